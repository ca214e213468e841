/*
 * Chooses and creates the application folder, with TOVAK_HOME taking precedence over the program
 * folder and then the user's data folder.
 */
#include "paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tovak {

QString AppFolder()
{
    return AppFolderFor(QCoreApplication::applicationDirPath());
}

QString AppFolderFor(const QString& programFolder)
{
    QString folder = qEnvironmentVariable("TOVAK_HOME");
    if (folder.isEmpty()) {
        if (!programFolder.isEmpty() && QFileInfo(programFolder).isWritable() &&
            !QFileInfo::exists(QDir(programFolder).filePath(QLatin1String(kPackagedMark))))
            folder = programFolder;
        else
            folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                     QStringLiteral("/TOVAK");
    }
    // The folder is created on every call and the path returned even when creating it failed;
    // cleanPath drops doubled or trailing separators.
    QDir().mkpath(folder);
    return QDir::cleanPath(folder);
}

QString AppSubFolder(const QString& name)
{
    // Each call recomputes AppFolder, so a changed TOVAK_HOME takes effect at once.
    const QString path = AppFolder() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    return path;
}

}  // namespace tovak
