#include "frmbackup.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/ui/inputhelpers.h"
#include "maintenance/backup.h"
#include "shared/messages.h"

namespace tovak {

frmBackup::frmBackup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Backup Database"));
    MakeFixedDialog(this);
    capBackup = new QLabel(this);
    capBackup->setObjectName(QStringLiteral("capBackup"));
    PusBackup = new QPushButton(QStringLiteral("&Backup"), this);
    PusBackup->setObjectName(QStringLiteral("PusBackup"));
    PusBackup->setDefault(true);
    PusClose = new QPushButton(QStringLiteral("&Close"), this);
    PusClose->setObjectName(QStringLiteral("PusClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(PusBackup);
    buttons->addWidget(PusClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Backup file:"), this));
    layout->addWidget(capBackup);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(PusBackup, &QPushButton::clicked, this, [this] { Backup(); });
    connect(PusClose, &QPushButton::clicked, this, &QDialog::reject);

    const BackupOptions o = DefaultBackupOptions(false);
    capBackup->setText(QStringLiteral("WH_") + o.companyId + QStringLiteral("_Backup_") +
                       o.date.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".Backup"));
}

Outcome frmBackup::Backup(bool closing)
{
    PusBackup->setEnabled(false);
    const BackupOptions o = DefaultBackupOptions(closing);
    capBackup->setText(BackupBaseName(o.companyId, o.date, closing) + QStringLiteral(".Backup"));
    QProgressDialog progress(QString(), QStringLiteral("Cancel"), 0, 0, this);
    progress.setWindowTitle(windowTitle());
    progress.setMinimumDuration(0);
    progress.setWindowModality(Qt::WindowModal);
    // The outside programs run while the dialog waits; Cancel takes effect between steps.
    const Outcome r = RunBackup(o, [&progress](const QString& step) {
        progress.setLabelText(step);
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
    progress.close();
    // After the run the caption names the archive that exists, with its folder.
    if (r)
        capBackup->setText(QDir::toNativeSeparators(BackupArchivePath(o)));
    messages().show(kTitleInfo, r.message, r ? MsgIcon::Information : MsgIcon::Warning);
    PusBackup->setEnabled(true);
    return r;
}

}  // namespace tovak
