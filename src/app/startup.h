#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

#include "update/ftpclient.h"

class QLockFile;

namespace tovak {

// Refuses a second running copy of the program for the same user.
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockPath = {});
    ~SingleInstance();
    // False when another copy holds the lock.
    bool acquire();
    static QString defaultLockPath();

private:
    std::unique_ptr<QLockFile> m_lock;
};

// Number and date formats of the program: "." decimal, "," grouping, dd/MM/yyyy dates.
// Applied inside the program only; the desktop's settings stay as they are.
void SetLocaleFormats();

enum class StartOutcome {
    MainWindow,   // connected, unlocked, right version: show the main window
    SetupScreen,  // show the database setup screen; the program ends when it closes
    EndProcess,   // a refusal was shown; end the program
};

// What the update check against a configured FTP server found.
enum class UpdateCheck {
    Continue,     // start as usual
    Unreachable,  // the server did not answer: the program starts as usual
    Updating,     // the updater takes over: the program ends
};

struct StartHooks {
    // Report download and version check against the configured FTP server; not run when no
    // server is set.
    std::function<UpdateCheck()> updateCheck;
};

// The start's update check against a set FTP server: the reports renewed when a signed
// archive is offered; a signed release of another version announced ("New Version of TOVAK
// SYSTEM its available!!!"), the connection closed and the updater started (Updating); a
// release that cannot be checked logged and shown once per version, then the usual start.
// What an update cut off by a kill or a power cut left in the program folder or the report
// folder is finished or undone; said in the log when something was.
void FinishInterruptedUpdates(const QString& programFolder);

UpdateCheck RunUpdateCheck(const FtpServer& server, const QString& programFolder,
                           const QByteArray& publicKey);

// Reads the settings, runs the update check, connects, tests the lock flag and the
// database version and names the inventory tables.
StartOutcome StartApplication(const StartHooks& hooks = {});

}  // namespace tovak
