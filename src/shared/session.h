#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

// The process-wide session state: who is logged in, with what rights, and how this program
// runs.
namespace tovak {

struct Session {
    QString gUserCode;
    QString gUserName;  // of the logged-in user, for the home page
    bool gIsAdmin = false;
    bool gReloginPending = false;
    bool gAuthGranted = false;
    QString gAppVersion;

    // The print size of the stock entry's document report.
    bool UseLetterForm = false;
    bool gUpdatesOff = false;  // no FTP server is set: no report downloads, no updates
};

Session& session();

// "TOVAK_" and the three version numbers without separators: 1.2.10 gives TOVAK_1210.
QString VersionText(int major, int minor, int patch);
// The version text of this program.
QString ProgramVersionText();
// "1.0.0" for headers and "--version".
QString ProgramVersionDotted();

// The computer name stored in the audit columns.
QString ComputerName();

// Ends the program: the main window's Exit, Cancel on the login, Exit on the setup screen.
void EndProgram();
bool ProgramEnding();
// Tests replace what ending does; nullptr restores quitting the event loop.
void setEndProgramHandler(std::function<void()> handler);

}  // namespace tovak
