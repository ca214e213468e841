// Lumo_Update_WH: installs the release the version check found, while no TOVAK runs.
// "--headless" works without a window; "--folder DIR" names the program folder (its own
// folder by default).
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/startup.h"
#include "shared/messages.h"
#include "shared/ui/widgetmessages.h"
#include "updater/frmupdate.h"

using namespace tovak;

namespace {

// Headless, no window system is touched: a server without a display installs too.
bool headless(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--headless") == 0)
            return true;
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::unique_ptr<QCoreApplication> application =
        headless(argc, argv) ? std::make_unique<QCoreApplication>(argc, argv)
                             : std::make_unique<QApplication>(argc, argv);
    QCoreApplication& app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("Lumo_Update_WH"));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("headless"), QStringLiteral("Install without a window.")});
    parser.addOption(
        {QStringLiteral("folder"), QStringLiteral("The program folder."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("wait"),
                      QStringLiteral("Seconds to wait for TOVAK to end (15)."),
                      QStringLiteral("seconds"), QStringLiteral("15")});
    parser.process(app);
    const QString folder = parser.isSet(QStringLiteral("folder"))
                               ? QDir(parser.value(QStringLiteral("folder"))).absolutePath()
                               : QCoreApplication::applicationDirPath();
    const int waitSeconds = std::max(0, parser.value(QStringLiteral("wait")).toInt());
    SingleInstance updater(QDir::tempPath() + QStringLiteral("/tovak-updater.lock"));
    if (!updater.acquire())
        return 0;  // one updater at a time
    SingleInstance program;
    if (parser.isSet(QStringLiteral("headless"))) {
        if (!TakeProgramLock(program, waitSeconds)) {
            std::fprintf(stderr, "%s\n", qPrintable(StillRunningText()));
            return 3;
        }
        const Outcome o = RunUpdate(folder, {});
        std::fprintf(o ? stdout : stderr, "%s\n",
                     qPrintable(o ? QStringLiteral("Finish...") : o.message));
        return o ? 0 : (o.refused ? 3 : 1);
    }
    WidgetMessages boxes;
    setMessageService(&boxes);
    frmUpdate window(folder, waitSeconds, &program);
    QObject::connect(&window, &frmUpdate::finished, &app, &QCoreApplication::quit);
    window.show();
    // The upgrade starts at once, as if "Download QXD" were pressed.
    QTimer::singleShot(0, &window, &frmUpdate::Upgrade);
    return app.exec();
}
