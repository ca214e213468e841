/*
 * Starts the program. It names the application, refuses a second running copy, settles any
 * interrupted update, installs the widget message boxes and locale formats, and then follows
 * StartApplication's verdict: the database setup dialog, an early end, or the maximised main
 * window. The update check goes to startup as a hook, so the FTP settings are read only when it
 * runs.
 */
#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include "app/startup.h"
#include "app/ui/frmsetupdatabase.h"
#include "app/ui/mdimain.h"
#include "shared/connectionsettings.h"
#include "shared/messages.h"
#include "shared/session.h"
#include "shared/ui/widgetmessages.h"
#include "update/release.h"

using namespace tovak;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TOVAK"));
    QApplication::setApplicationVersion(ProgramVersionDotted());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/home/images/logo.gif")));

    // instance lives until main returns, holding the single-copy lock for the whole run.
    SingleInstance instance;
    if (!instance.acquire()) {
        QMessageBox::information(nullptr, tovak::kTitleInfo,
                                 QStringLiteral("Application Was Loaded!"));
        return 0;
    }

    // An update a kill cut off is finished or undone before anything runs from the folder;
    // the updater holds this same lock while it installs.
    FinishInterruptedUpdates(QCoreApplication::applicationDirPath());
    session().gAppVersion = ProgramVersionText();
    // boxes stays registered as the message service until main returns.
    WidgetMessages boxes;
    setMessageService(&boxes);
    SetLocaleFormats();

    StartHooks hooks;
    hooks.updateCheck = [] {
        const ConnectionSettings con;
        return RunUpdateCheck({con.FTP_Server, con.FTP_User, con.FTP_Pass},
                              QCoreApplication::applicationDirPath(), BuiltInReleaseKey());
    };
    switch (StartApplication(hooks)) {
    case StartOutcome::SetupScreen: {
        // After the setup dialog closes, the program ends; it does not go on to the main window.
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
    // When LoadWindow fails, main returns 0 without entering the event loop.
    if (!window.LoadWindow())
        return 0;
    return app.exec();
}
