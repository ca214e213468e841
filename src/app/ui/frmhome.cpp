/*
 * Shows the home page file in a browser filling the window, and ignores close requests unless a
 * re-login is pending or the shared allowClose flag is on.
 */
#include "frmhome.h"

#include <QCloseEvent>
#include <QFile>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "data/homepage.h"
#include "shared/session.h"

namespace tovak {

namespace {
// One flag for every home window; the main window turns it on around its own closes and off right
// after.
bool gAllowClose = false;
}

frmHome::frmHome(QWidget* parent) : QWidget(parent), m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("frmHome"));
    setWindowTitle(QStringLiteral("Home"));
    m_browser->setObjectName(QStringLiteral("webHome"));
    m_browser->setOpenLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    reload();
}

void frmHome::reload()
{
    m_browser->clear();
    m_browser->setSource(QUrl::fromLocalFile(HomePagePath()));
    m_browser->reload();
}

void frmHome::allowClose(bool allow)
{
    gAllowClose = allow;
}

void frmHome::closeEvent(QCloseEvent* event)
{
    if (session().gReloginPending || gAllowClose)
        event->accept();
    else
        event->ignore();
}

}  // namespace tovak
