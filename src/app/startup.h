#pragma once

#include <QString>

#include <functional>
#include <memory>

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

struct StartHooks {
    // Report download and version check against the configured FTP server; false ends
    // the program (the updater takes over).
    std::function<bool()> updateCheck;
};

// Reads the settings, runs the update check, connects, tests the lock flag and the
// database version and names the inventory tables.
StartOutcome StartApplication(const StartHooks& hooks = {});

}  // namespace tovak
