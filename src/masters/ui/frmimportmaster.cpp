/*
 * A modal dialog that picks an Access file, checks it, and imports the product master from it with
 * a progress bar. chooseFile shows the chosen path in capAccess and clears it again when
 * ReadMaskedMasterFile refuses the file. Import takes its path back from that caption, so an empty
 * caption is the one sign that no usable file is chosen.
 */
#include "frmimportmaster.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/ui/inputhelpers.h"
#include "masters/masterimport.h"
#include "shared/messages.h"

namespace tovak {

frmImportMaster::frmImportMaster(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImportMaster"));
    setWindowTitle(QStringLiteral("Import Data Master"));
    setModal(true);
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Import Saldo"), this);
    auto* g = new QVBoxLayout(group);
    auto* buttons = new QHBoxLayout;
    g->addLayout(buttons);
    QPushButton* choose = AddButton(group, buttons, "PusDBAccess", QStringLiteral("&DB Access"));
    // Import stays a Tab stop between the two: with no file chosen it says what to do.
    PusImport = AddButton(group, buttons, "PusImport", QStringLiteral("&Import"));
    buttons->addStretch(1);
    capAccess = NamedCaption(group, "capAccess");
    capAccess->setWordWrap(true);
    capAccess->setMinimumWidth(420);
    g->addWidget(capAccess);
    prg = new QProgressBar(group);
    prg->setObjectName(QStringLiteral("prg"));
    prg->setValue(0);
    g->addWidget(prg);
    capProg = NamedCaption(group, "capProg");
    capProg->setWordWrap(true);
    capProg->setMinimumWidth(420);
    g->addWidget(capProg);
    root->addWidget(group);
    auto* bottom = new QHBoxLayout;
    root->addLayout(bottom);
    bottom->addStretch(1);
    QPushButton* closing = AddButton(this, bottom, "PusClose", QStringLiteral("&Close"));
    // The dialog grows with the result it reports, never cutting a line of it.
    root->setSizeConstraint(QLayout::SetFixedSize);

    // Created once with the dialog as its parent, and reused by every DB Access click.
    cdg = new QFileDialog(this, QStringLiteral("DB Access"), QDir::homePath(),
                          QStringLiteral("Access (*.mdb *.Access)"));
    cdg->setObjectName(QStringLiteral("cdg"));
    cdg->setFileMode(QFileDialog::ExistingFile);
    // An empty path means the user cancelled, and leaves the earlier choice as it was.
    connect(choose, &QPushButton::clicked, this, [this] {
        if (const QString path = ChooseFile(cdg); !path.isEmpty())
            chooseFile(path);
    });
    connect(PusImport, &QPushButton::clicked, this, &frmImportMaster::Import);
    connect(closing, &QPushButton::clicked, this, &QDialog::reject);
}

void frmImportMaster::chooseFile(const QString& path)
{
    capAccess->setText(QDir::toNativeSeparators(path));
    capProg->clear();
    prg->setValue(0);
    QByteArray restored;
    // On refusal the caption is cleared, so Import then asks for a file instead of reading this
    // one.
    if (const Outcome o = ReadMaskedMasterFile(path, &restored); !o) {
        messages().show(kTitleWarning, o.message, MsgIcon::Critical);
        capAccess->clear();
        return;
    }
    PusImport->setFocus();
}

void frmImportMaster::Import()
{
    // An empty caption means no file or a refused one, so the user is pointed back to the DB
    // Access button.
    if (capAccess->text().isEmpty()) {
        messages().show(kTitleInfo, QStringLiteral("Choose the Access file first (DB Access)."),
                        MsgIcon::Information);
        findChild<QPushButton*>(QStringLiteral("PusDBAccess"))->setFocus();
        return;
    }
    // The button stays disabled and the wait cursor stays on until the import returns; both are
    // undone before either result is reported.
    PusImport->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    capProg->setText(QStringLiteral("Reading the file..."));
    const MasterImport done = ImportMasterFile(
        QDir::fromNativeSeparators(capAccess->text()), false, [this](int rows, int total) {
            prg->setMaximum(total);
            prg->setValue(rows);
            capProg->setText(QStringLiteral("Checking row %1 of %2").arg(rows).arg(total));
            // Repaints the bar and caption during the run while ignoring clicks and keys, so no
            // second import can start from the dialog.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    QApplication::restoreOverrideCursor();
    PusImport->setEnabled(true);
    if (!done.outcome) {
        capProg->setText(QStringLiteral("Nothing was imported."));
        ShowOutcome(done.outcome, kTitleWarning);
        return;
    }
    const QString summary = MasterImportSummary(done);
    capProg->setText(summary);
    QString text = QStringLiteral("Finish\n") + summary;
    // The repeats list, when not empty, follows the summary after a blank line, one entry per
    // line.
    if (!done.repeats.isEmpty())
        text += QStringLiteral("\n\n") + done.repeats.join(QLatin1Char('\n'));
    messages().show(kTitleInfo, text, MsgIcon::Information);
}

}  // namespace tovak
