#include "session.h"

#include <QSysInfo>

#include "version.h"

namespace tovak {

Session& session()
{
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

void SetTableNames()
{
    // Assembled from their pieces: the names are mixed case and always written quoted.
    const QString aa = QStringLiteral("AA");
    Session& s = session();
    s.gTblBalance = aa + QStringLiteral("01") + QStringLiteral("a");
    s.gTblYearBalance = aa + QStringLiteral("03") + QStringLiteral("a");
    s.gTblTransaction = aa + QStringLiteral("02") + QStringLiteral("c");
    s.gTblOpname = aa + QStringLiteral("02") + QStringLiteral("d");
}

QString ComputerName()
{
    // The audit columns hold 20 characters.
    return QSysInfo::machineHostName().left(20).toUpper();
}

}  // namespace tovak
