#include "startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QLockFile>
#include <QStandardPaths>

#include "data/system.h"
#include "data/whcon.h"
#include "shared/messages.h"
#include "shared/session.h"
#include "shared/settingsstore.h"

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

QString FtpQuestionText()
{
    return QStringLiteral("Failed connect to FTP Server! Do you want to setup connection?");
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
            if (messages().ask(kTitleInfo, FtpQuestionText(), MsgIcon::Information, false))
                return StartOutcome::SetupScreen;
            break;
        case UpdateCheck::Updating:
            return StartOutcome::EndProcess;
        }
    }

    if (!con.ConnectDatabase())
        return StartOutcome::SetupScreen;

    // A locked database still lets a super user log in and open Setting to clear the lock;
    // the main window turns everyone else away after the login.
    gSystem().Rec_Get();

    if (gSystem().TOVAK_Ver != session().gAppVersion) {
        messages().show(QStringLiteral("Wrong Version Database"),
                        QStringLiteral("Database Version not compatible with this QXD Version!!") +
                            QLatin1Char('\n') +
                            QStringLiteral(" Contact your's IT to Upgrade Database!"),
                        MsgIcon::Critical);
        return StartOutcome::EndProcess;
    }

    SetTableNames();
    return StartOutcome::MainWindow;
}

}  // namespace tovak
