#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>

// The process-wide session state: who is logged in, the shared statement buffer, the
// lookup hand-over values and the names of the inventory tables.
namespace tovak {

struct Session {
    QString gUserCode;
    QString gUserName;  // of the logged-in user, for the home page
    bool gIsAdmin = false;
    bool gReloginPending = false;
    bool gAuthGranted = false;
    QString gAppVersion;

    // Lookup hand-over between a calling screen and the browser.
    QString gBrowseTarget;
    QString gBrowseCode;
    QString gBrowseName;
    // The box whose lookup is open; only the screen that holds it takes the code back.
    QPointer<QObject> gBrowseBox;

    // The stock entry: lines saved without the question (the transaction list's Process
    // All), and the print size of the document report.
    bool gSaveNoConfirm = false;
    bool gUpdatesOff = false;  // no FTP server is set: no report downloads, no updates
    bool UseLetterForm = false;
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
