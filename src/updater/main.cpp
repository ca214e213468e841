// Lumo_Update_WH: installs the release the version check found, while no TOVAK runs.
// "--headless" works without a window; "--folder DIR" names the program folder (its own
// folder by default).
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

#include "app/startup.h"
#include "shared/connectionsettings.h"
#include "shared/ui/widgetmessages.h"
#include "shared/messages.h"
#include "update/release.h"

using namespace tovak;

namespace {

const QString kStillRunning =
    QStringLiteral("TOVAK Still running! Please Close all TOVAK System first.");

// "TOVAK System" on the desktop, made once and never rewritten.
void createDesktopEntry(const QString& folder)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty() || !QDir().mkpath(desktop))
        return;
    const QString entry = QDir(desktop).filePath(QStringLiteral("TOVAK System.desktop"));
    if (QFileInfo::exists(entry))
        return;
    QFile f(entry);
    if (!f.open(QIODevice::WriteOnly))
        return;
    const QString program = QDir(folder).filePath(QStringLiteral("tovak"));
    f.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=TOVAK System\nExec=\"%1\"\n"
                           "Path=%2\nIcon=%1\nTerminal=false\n")
                .arg(program, folder)
                .toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFile::ExeOwner);
}

// The lock TOVAK holds while it runs: TOVAK ends right after starting the updater, so a
// few seconds are given for it to go.
bool takeProgramLock(SingleInstance& lock, int waitSeconds)
{
    QElapsedTimer waited;
    waited.start();
    while (!lock.acquire()) {
        if (waited.elapsed() > waitSeconds * 1000)
            return false;
        QThread::msleep(200);
    }
    return true;
}

Outcome runUpdate(const QString& folder, const std::function<void(int)>& percent)
{
    ConnectionSettings con;
    con.LoadDatabaseReg();
    const Outcome installed = InstallRelease({con.FTP_Server, con.FTP_User, con.FTP_Pass}, folder,
                                             BuiltInReleaseKey(), percent);
    createDesktopEntry(folder);
    return installed;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Lumo_Update_WH"));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("headless"), QStringLiteral("Install without a window.")});
    parser.addOption({QStringLiteral("folder"), QStringLiteral("The program folder."),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("wait"),
                      QStringLiteral("Seconds to wait for TOVAK to end (15)."),
                      QStringLiteral("seconds"), QStringLiteral("15")});
    parser.process(app);
    const QString folder = parser.isSet(QStringLiteral("folder"))
                               ? QDir(parser.value(QStringLiteral("folder"))).absolutePath()
                               : QCoreApplication::applicationDirPath();
    SingleInstance updater(QDir::tempPath() + QStringLiteral("/tovak-updater.lock"));
    if (!updater.acquire())
        return 0;  // one updater at a time
    SingleInstance program;
    const int waitSeconds = std::max(0, parser.value(QStringLiteral("wait")).toInt());
    const bool headless = parser.isSet(QStringLiteral("headless"));
    if (headless) {
        if (!takeProgramLock(program, waitSeconds)) {
            std::fprintf(stderr, "%s\n", qPrintable(kStillRunning));
            return 3;
        }
        const Outcome o = runUpdate(folder, {});
        std::fprintf(o ? stdout : stderr, "%s\n",
                     qPrintable(o ? QStringLiteral("Finish...") : o.message));
        return o ? 0 : (o.refused ? 3 : 1);
    }

    WidgetMessages boxes;
    setMessageService(&boxes);
    QWidget frmUpdate;
    frmUpdate.setObjectName(QStringLiteral("frmUpdate"));
    frmUpdate.setWindowTitle(QStringLiteral("HVX Updater"));
    auto* root = new QVBoxLayout(&frmUpdate);
    auto* welcome = new QLabel(QStringLiteral("WELCOME TO TOVAK UPDATE PROGRAM"), &frmUpdate);
    welcome->setObjectName(QStringLiteral("lblWELCOMETO"));
    QFont bold = welcome->font();
    bold.setFamily(QStringLiteral("Arial Black"));
    bold.setBold(true);
    welcome->setFont(bold);
    root->addWidget(welcome);
    auto* all = new QLabel(QStringLiteral("All TOVAK must be close to running this update."), &frmUpdate);
    all->setObjectName(QStringLiteral("lblAllQXD"));
    root->addWidget(all);
    auto* progressText = new QLabel(&frmUpdate);
    progressText->setObjectName(QStringLiteral("lblprog"));
    root->addWidget(progressText);
    auto* bar = new QProgressBar(&frmUpdate);
    bar->setObjectName(QStringLiteral("ProgressBar1"));
    root->addWidget(bar);
    auto* buttons = new QHBoxLayout;
    root->addLayout(buttons);
    buttons->addStretch(1);
    auto* upgrade = new QPushButton(QStringLiteral("Download QXD"), &frmUpdate);
    upgrade->setObjectName(QStringLiteral("PusUpgrade"));
    auto* closing = new QPushButton(QStringLiteral("&Close"), &frmUpdate);
    closing->setObjectName(QStringLiteral("PusClose"));
    buttons->addWidget(upgrade);
    buttons->addWidget(closing);
    QObject::connect(closing, &QPushButton::clicked, &app, &QApplication::quit);
    auto start = [&] {
        upgrade->setEnabled(false);
        closing->setEnabled(false);
        if (!takeProgramLock(program, waitSeconds)) {
            messages().show(QString(), kStillRunning, MsgIcon::Critical);
            app.quit();
            return;
        }
        progressText->setText(QStringLiteral("TOVAK Zip downloading..."));
        QApplication::processEvents();
        const Outcome o = runUpdate(folder, [&](int percent) {
            bar->setValue(percent);
            QApplication::processEvents();
        });
        if (!o)
            messages().show(QString(), o.message, MsgIcon::Critical);
        else
            progressText->setText(QStringLiteral("Finish..."));
        app.quit();
    };
    QObject::connect(upgrade, &QPushButton::clicked, &frmUpdate, start);
    frmUpdate.show();
    // The upgrade starts at once, as if "Download QXD" were pressed.
    QTimer::singleShot(0, &frmUpdate, start);
    return app.exec();
}
