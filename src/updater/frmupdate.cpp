/*
 * Runs the updater's work, both for this window and for the headless path in main. The work is:
 * wait for the main program's lock, install the signed release with this computer's FTP settings
 * and the built-in key, then add a desktop entry. Upgrade drives one run. It disables both
 * buttons, takes the lock through TakeProgramLock, shows the step labels and calls RunUpdate with
 * a callback that moves the progress bar. It then reports the outcome and emits finished, which
 * main connects to quitting. The lock object belongs to the caller and stays held after a
 * successful take.
 */
#include "frmupdate.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QVBoxLayout>

#include "app/startup.h"
#include "shared/connectionsettings.h"
#include "shared/messages.h"
#include "shared/settingsstore.h"
#include "update/install.h"
#include "update/release.h"

namespace tovak {

namespace {

// "TOVAK System" on the desktop, made once and never rewritten.
void createDesktopEntry(const QString& folder)
{
    // An empty desktop location or a failed mkpath skips the entry silently; the install's outcome
    // never depends on it.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty() || !QDir().mkpath(desktop))
        return;
    const QString entry = QDir(desktop).filePath(QStringLiteral("TOVAK System.desktop"));
    // An existing entry is left as it is, so a user's own changes to it survive later updates.
    if (QFileInfo::exists(entry))
        return;
    QFile f(entry);
    if (!f.open(QIODevice::WriteOnly))
        return;
    // Exec and Icon both point at the program in the folder; Exec is quoted so a folder path with
    // spaces still launches.
    const QString program = QDir(folder).filePath(QStringLiteral("tovak"));
    f.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=TOVAK System\nExec=\"%1\"\n"
                           "Path=%2\nIcon=%1\nTerminal=false\n")
                .arg(program, folder)
                .toUtf8());
    f.close();
    // The owner execute bit is added because desktops can refuse to launch entry files that are
    // not executable.
    f.setPermissions(f.permissions() | QFile::ExeOwner);
}

}  // namespace

QString StillRunningText()
{
    return QStringLiteral("TOVAK Still running! Please Close all TOVAK System first.");
}

// Polls every 200 ms until the lock is taken or the time is past. With waitSeconds 0, the first
// try fails, 200 ms pass, and the check 200 > 0 gives up, so there is exactly one retry.
bool TakeProgramLock(SingleInstance& lock, int waitSeconds)
{
    // TOVAK ends right after starting the updater, so a few seconds are given for it to go.
    QElapsedTimer waited;
    waited.start();
    while (!lock.acquire()) {
        if (waited.elapsed() > waitSeconds * 1000)
            return false;
        QThread::msleep(200);
    }
    return true;
}

Outcome RunUpdate(const QString& folder, const std::function<void(int)>& percent)
{
    // A package-managed folder is refused before any settings are read or the server is contacted.
    if (PackageManagedFolder(folder))
        return Outcome::refusedWith(PackageManagedText(folder));
    ConnectionSettings con;
    con.LoadDatabaseReg();
    // The allowed older release is passed through, so a computer set to go back to that one
    // version is not refused.
    const Outcome installed =
        InstallRelease({con.FTP_Server, con.FTP_User, con.FTP_Pass}, folder, BuiltInReleaseKey(),
                       percent, SettingsStore().allowedOlderRelease());
    // The entry is written after the install whatever its outcome, but not when the folder was
    // refused as package-managed.
    createDesktopEntry(folder);
    return installed;
}

frmUpdate::frmUpdate(const QString& folder, int waitSeconds, SingleInstance* programLock,
                     QWidget* parent)
    : QWidget(parent), m_folder(folder), m_waitSeconds(waitSeconds), m_programLock(programLock)
{
    setObjectName(QStringLiteral("frmUpdate"));
    setWindowTitle(QStringLiteral("HVX Updater"));
    auto* root = new QVBoxLayout(this);
    auto* welcome = new QLabel(QStringLiteral("WELCOME TO TOVAK UPDATE PROGRAM"), this);
    welcome->setObjectName(QStringLiteral("lblWELCOMETO"));
    QFont bold = welcome->font();
    bold.setFamily(QStringLiteral("Arial Black"));
    bold.setBold(true);
    welcome->setFont(bold);
    root->addWidget(welcome);
    auto* all = new QLabel(QStringLiteral("All TOVAK must be close to running this update."), this);
    all->setObjectName(QStringLiteral("lblAllQXD"));
    root->addWidget(all);
    lblprog = new QLabel(this);
    lblprog->setObjectName(QStringLiteral("lblprog"));
    root->addWidget(lblprog);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    root->addWidget(ProgressBar1);
    auto* buttons = new QHBoxLayout;
    root->addLayout(buttons);
    buttons->addStretch(1);
    PusUpgrade = new QPushButton(QStringLiteral("&Download QXD"), this);
    PusUpgrade->setObjectName(QStringLiteral("PusUpgrade"));
    PusClose = new QPushButton(QStringLiteral("&Close"), this);
    PusClose->setObjectName(QStringLiteral("PusClose"));
    buttons->addWidget(PusUpgrade);
    buttons->addWidget(PusClose);
    connect(PusClose, &QPushButton::clicked, this, &frmUpdate::finished);
    connect(PusUpgrade, &QPushButton::clicked, this, &frmUpdate::Upgrade);
}

// Both buttons are disabled first because the progress callback processes events, and a second
// click would otherwise re-enter Upgrade during the transfer.
void frmUpdate::Upgrade()
{
    PusUpgrade->setEnabled(false);
    PusClose->setEnabled(false);
    // On a timeout the message is shown and finished ends the run with nothing installed.
    if (!TakeProgramLock(*m_programLock, m_waitSeconds)) {
        messages().show(QString(), StillRunningText(), MsgIcon::Critical);
        emit finished();
        return;
    }
    // Both steps are named before the transfer starts, the version first.
    for (const char* step : {"WH Version downloading...", "TOVAK Zip downloading..."}) {
        // Each label is repainted and events are processed before RunUpdate blocks the event loop,
        // so the second label stays visible during the whole transfer.
        lblprog->setText(QLatin1String(step));
        lblprog->repaint();
        QApplication::processEvents();
    }
    // The install runs on the GUI thread; processing events in the callback keeps the window
    // redrawing while files arrive.
    const Outcome o = RunUpdate(m_folder, [this](int percent) {
        ProgressBar1->setValue(percent);
        QApplication::processEvents();
    });
    if (o)
        lblprog->setText(QStringLiteral("Finish..."));
    else
        messages().show(QString(), o.message, MsgIcon::Critical);
    PusUpgrade->setEnabled(true);
    PusClose->setEnabled(true);
    // finished is emitted on every path, so a window started by main always ends the application.
    emit finished();
}

}  // namespace tovak
