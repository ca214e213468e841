/*
 * A fixed-size dialog that shows where the next backup archive will go and runs the backup on
 * request. The constructor fills the caption from the default options without the closing flag.
 * Backup works the path out again from its own options, so the caption then names the archive that
 * call writes. RunBackup reports each step through a callback that updates a modal progress
 * dialog, pumps events and reports whether Cancel was pressed. The outcome is shown in a message
 * box and also returned.
 */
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

    // The archive a backup now writes, in its folder.
    capBackup->setText(QDir::toNativeSeparators(BackupArchivePath(DefaultBackupOptions(false))));
}

Outcome frmBackup::Backup(bool closing)
{
    // Disabled for the whole run and enabled again only after the message, whether the backup
    // succeeded or failed.
    PusBackup->setEnabled(false);
    const BackupOptions o = DefaultBackupOptions(closing);
    const QString archive = QDir::toNativeSeparators(BackupArchivePath(o));
    capBackup->setText(archive);
    // A minimum and maximum of 0 make the bar a busy indicator with no percentage. A minimum
    // duration of 0 shows it at once instead of after the usual delay.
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
    // On success the archive path is added on a second line under the message. A failure shows
    // only its message, with a warning icon.
    messages().show(kTitleInfo, r ? r.message + QLatin1Char('\n') + archive : r.message,
                    r ? MsgIcon::Information : MsgIcon::Warning);
    PusBackup->setEnabled(true);
    return r;
}

}  // namespace tovak
