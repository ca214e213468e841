#include "mdimain.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>

#include "app/session.h"
#include "app/system.h"
#include "app/whcon.h"

namespace tovak {

MDI_Main::MDI_Main(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MDI_Main"));
    setWindowTitle(QStringLiteral("Warehouse System"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);

    m_userPane = new QLabel(session().gUserCode, this);
    m_userPane->setObjectName(QStringLiteral("paneUser"));
    m_datePane = new QLabel(gSystem().Date_System.toString(QStringLiteral("dd/MM/yyyy")), this);
    m_datePane->setObjectName(QStringLiteral("paneDate"));
    statusBar()->addWidget(m_userPane, 1);
    statusBar()->addPermanentWidget(m_datePane);
    statusBar()->addPermanentWidget(new QLabel(ProgramVersionDotted(), this));
}

MDI_Main::~MDI_Main() = default;

void MDI_Main::closeEvent(QCloseEvent* event)
{
    m_mdi->closeAllSubWindows();
    gCon().CloseDBLoc();
    event->accept();
}

}  // namespace tovak
