#include "startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>

#include "data/database.h"
#include "data/system.h"
#include "data/whcon.h"
#include "output/reportlayout.h"
#include "shared/messages.h"
#include "shared/session.h"
#include "shared/settingsstore.h"
#include "update/install.h"
#include "update/release.h"

namespace tovak {

SingleInstance::SingleInstance(const QString& lockPath)
    : m_lock(std::make_unique<QLockFile>(lockPath.isEmpty() ? defaultLockPath() : lockPath))
{
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    // A lock left by a crashed copy is stale (its process is gone) and is taken over.
    return m_lock->tryLock(0);
}

QString SingleInstance::defaultLockPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    return dir + QStringLiteral("/tovak-") + user + QStringLiteral(".lock");
}

void SetLocaleFormats()
{
    // English (United States) writes "." and ","; dates are formatted explicitly.
    QLocale locale(QLocale::English, QLocale::UnitedStates);
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    QLocale::setDefault(locale);
}

void FinishInterruptedUpdates(const QString& programFolder)
{
    RecoverSwappedFolder(ReportFolder());
    const Outcome o = FinishInterruptedInstall(programFolder);
    if (!o.message.isEmpty())
        qWarning("%s", qPrintable(o.message));
}

UpdateCheck RunUpdateCheck(const FtpServer& server, const QString& programFolder,
                           const QByteArray& publicKey)
{
    const FtpResult reports = DownloadReports(server, ReportFolder(), publicKey);
    if (reports.unreachable)
        return UpdateCheck::Unreachable;
    if (!reports.outcome) {
        // Printing with the old layouts is told once, as a release not taken is.
        qWarning("%s", qPrintable(reports.outcome.message));
        SettingsStore store;
        if (store.refusedReports() != reports.outcome.message) {
            store.setRefusedReports(reports.outcome.message);
            store.sync();
            messages().show(QStringLiteral("Update"), reports.outcome.message, MsgIcon::Warning);
        }
    }
    // A packaged program comes new with its package; only the report layouts come from here.
    if (PackageManagedFolder(programFolder))
        return UpdateCheck::Continue;
    const UpdateFound found = CheckForUpdate(server, programFolder, ProgramVersionText(), publicKey,
                                             SettingsStore().allowedOlderRelease());
    switch (found.state) {
    case UpdateState::UpToDate:
        return UpdateCheck::Continue;
    case UpdateState::Unreachable:
        return UpdateCheck::Unreachable;
    case UpdateState::Broken: {
        qWarning("%s", qPrintable(found.message));
        SettingsStore store;
        if (store.refusedRelease() != found.version) {
            store.setRefusedRelease(found.version);
            store.sync();
            messages().show(QStringLiteral("Update"), found.message, MsgIcon::Warning);
        }
        return UpdateCheck::Continue;
    }
    case UpdateState::Ready:
        break;
    }
    messages().show(QStringLiteral("Update"),
                    QStringLiteral("New Version of TOVAK SYSTEM its available!!!\r\n\r\n "
                                   "[TOVAK System will be close to continue this process]"),
                    MsgIcon::Information);
    CloseConnection();
    QProcess::startDetached(QDir(programFolder).filePath(QStringLiteral("Lumo_Update_WH")), {},
                            programFolder);
    return UpdateCheck::Updating;
}

StartOutcome StartApplication(const StartHooks& hooks)
{
    cWH_Con& con = gCon();
    con.LoadDatabaseReg();
    if (con.DB_IP_Loc == SettingsStore::kErrorCuy)
        return StartOutcome::SetupScreen;

    // A computer without an FTP server starts without asking; its home page says that report
    // downloads and updates are off. A server that is set is asked by the update check.
    const QString ftp = con.FTP_Server.trimmed();
    session().gUpdatesOff = ftp.isEmpty() || ftp == SettingsStore::kErrorCuy;
    if (!session().gUpdatesOff && hooks.updateCheck) {
        switch (hooks.updateCheck()) {
        case UpdateCheck::Continue:
            break;
        case UpdateCheck::Unreachable:
            // A server that does not answer keeps nobody from working: the program starts
            // with what it has, and the next start tries again.
            qWarning("The FTP server %s did not answer; no update was looked for.",
                     qPrintable(ftp));
            break;
        case UpdateCheck::Updating:
            return StartOutcome::EndProcess;
        }
    }

    if (const Outcome connected = con.ConnectDatabase(); !connected) {
        messages().show(kTitleInfo, connected.message, MsgIcon::Critical);
        return StartOutcome::SetupScreen;
    }

    // A locked database still lets a super user log in and open Setting to clear the lock;
    // the main window turns everyone else away after the login.
    if (const Outcome read = gSystem().Rec_Get(); !read) {
        messages().show(kTitleError, read.message, MsgIcon::Critical);
        return StartOutcome::EndProcess;
    }

    if (gSystem().TOVAK_Ver != session().gAppVersion) {
        messages().show(QStringLiteral("Wrong Version Database"),
                        QStringLiteral("Database Version not compatible with this QXD Version!!") +
                            QLatin1Char('\n') +
                            QStringLiteral(" Contact your's IT to Upgrade Database!"),
                        MsgIcon::Critical);
        return StartOutcome::EndProcess;
    }

    return StartOutcome::MainWindow;
}

}  // namespace tovak
