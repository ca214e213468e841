#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QIcon>
#include <QMessageBox>

#include "app/startup.h"
#include "app/ui/frmsetupdatabase.h"
#include "app/ui/mdimain.h"
#include "data/database.h"
#include "reports/reportlayout.h"
#include "shared/connectionsettings.h"
#include "shared/messages.h"
#include "shared/session.h"
#include "shared/settingsstore.h"
#include "shared/ui/widgetmessages.h"
#include "update/release.h"

using namespace tovak;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TOVAK"));
    QApplication::setApplicationVersion(ProgramVersionDotted());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/home/images/logo.gif")));

    SingleInstance instance;
    if (!instance.acquire()) {
        QMessageBox::information(nullptr, tovak::kTitleInfo,
                                 QStringLiteral("Application Was Loaded!"));
        return 0;
    }

    session().gAppVersion = ProgramVersionText();
    WidgetMessages boxes;
    setMessageService(&boxes);
    SetLocaleFormats();

    StartHooks hooks;
    // The reports are renewed when the server offers a signed archive; a signed release of
    // another version hands over to the updater. A release that cannot be checked is told
    // once and the program starts as usual.
    hooks.updateCheck = [] {
        const ConnectionSettings con;
        const FtpServer server{con.FTP_Server, con.FTP_User, con.FTP_Pass};
        const FtpResult reports = DownloadReports(server, ReportFolder(), BuiltInReleaseKey());
        if (reports.unreachable)
            return UpdateCheck::Unreachable;
        if (!reports.outcome)
            qWarning("%s", qPrintable(reports.outcome.message));
        const QString folder = QCoreApplication::applicationDirPath();
        const UpdateFound found =
            CheckForUpdate(server, folder, ProgramVersionText(), BuiltInReleaseKey());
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
        QProcess::startDetached(QDir(folder).filePath(QStringLiteral("Lumo_Update_WH")), {}, folder);
        return UpdateCheck::Updating;
    };
    switch (StartApplication(hooks)) {
    case StartOutcome::SetupScreen: {
        frmSetupDatabase setup;
        setup.exec();
        return 0;
    }
    case StartOutcome::EndProcess:
        return 0;
    case StartOutcome::MainWindow:
        break;
    }

    MDI_Main window;
    window.showMaximized();
    if (!window.LoadWindow())
        return 0;
    return app.exec();
}
