#pragma once

#include <QString>

namespace tovak {

// The application folder that holds Report, Export, Backup and Support: TOVAK_HOME when
// set, else the program's own folder when writable, else the per-user data folder.
QString AppFolder();
// A sub-folder of the application folder, created when missing.
QString AppSubFolder(const QString& name);

}  // namespace tovak
