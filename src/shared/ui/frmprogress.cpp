/*
 * Shows a fixed caption, a progress bar and a status label in a dialog; callers move it along with
 * setProgress and setLabel.
 */
#include "frmprogress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "shared/session.h"

namespace tovak {

frmProgress::frmProgress(QWidget* parent)
    : QDialog(parent), m_label(new QLabel(this)), m_bar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Progress"));
    // Removes the context-help button from the title bar.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMinimumWidth(420);
    auto* caption =
        new QLabel(QStringLiteral(",Please wait executing Closing Procedure ...."), this);
    caption->setObjectName(QStringLiteral("capTitle"));
    caption->setStyleSheet(QStringLiteral(
        "background-color: #3c5a82; color: white; font-weight: bold; padding: 3px 6px;"));
    m_bar->setObjectName(QStringLiteral("prg"));
    m_label->setObjectName(QStringLiteral("lblLabel1"));
    auto* ok = new QPushButton(this);
    ok->setObjectName(QStringLiteral("PusOK"));
    ok->hide();
    connect(ok, &QPushButton::clicked, this, [] { EndProgram(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_bar);
    layout->addWidget(m_label);
}

void frmProgress::setLabel(const QString& text)
{
    m_label->setText(text);
}

void frmProgress::setProgress(int value, int maximum)
{
    // The maximum is set first because QProgressBar ignores a value outside its current range:
    // going from a maximum of 100 to value 150 of 200 works only in this order.
    m_bar->setMaximum(maximum);
    m_bar->setValue(value);
}

}  // namespace tovak
