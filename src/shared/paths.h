#pragma once

#include <QString>

namespace tovak {

// The mark a package leaves in the program folder it installed: that folder is the package
// manager's, never written by the program or its updater.
inline constexpr char kPackagedMark[] = "tovak.packaged";

// The application folder that holds Report, Export, Backup and Support: TOVAK_HOME when
// set, else the program's own folder when it is writable and no package's, else the user's
// data folder "TOVAK" (one for the program and tovakctl alike).
QString AppFolder();
// The same for a program in the folder given (AppFolder's rule, for the tests).
QString AppFolderFor(const QString& programFolder);
// A sub-folder of the application folder, created when missing.
QString AppSubFolder(const QString& name);

}  // namespace tovak
