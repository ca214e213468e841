/*
 * Keeps the session singleton, the version texts and the program-ending switch that tests can
 * redirect.
 */
#include "session.h"

#include <QCoreApplication>
#include <QSysInfo>

#include "version.h"

namespace tovak {

Session& session()
{
    // Built on first use and shared by every caller for the rest of the process.
    static Session s;
    return s;
}

QString VersionText(int major, int minor, int patch)
{
    return QStringLiteral("TOVAK_%1%2%3").arg(major).arg(minor).arg(patch);
}

QString ProgramVersionText()
{
    return VersionText(kVersionMajor, kVersionMinor, kVersionPatch);
}

QString ProgramVersionDotted()
{
    return QStringLiteral("%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionPatch);
}

QString ComputerName()
{
    // The audit columns hold 20 characters.
    return QSysInfo::machineHostName().left(20).toUpper();
}

namespace {
bool gEnding = false;
std::function<void()> gEndHandler;
}  // namespace

void EndProgram()
{
    // Set before the handler runs, so the handler and ProgramEnding already see the program as
    // ending.
    gEnding = true;
    if (gEndHandler)
        gEndHandler();
    else
        QCoreApplication::exit(0);
}

bool ProgramEnding()
{
    return gEnding;
}

void setEndProgramHandler(std::function<void()> handler)
{
    gEndHandler = std::move(handler);
    // Installing a handler also clears the ending flag, so each test starts with the program not
    // ending.
    gEnding = false;
}

}  // namespace tovak
