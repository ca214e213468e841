#include "paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tovak {

QString AppFolder()
{
    const QString home = qEnvironmentVariable("TOVAK_HOME");
    QString folder;
    if (!home.isEmpty()) {
        folder = home;
    } else {
        const QString exeDir = QCoreApplication::applicationDirPath();
        if (!exeDir.isEmpty() && QFileInfo(exeDir).isWritable())
            folder = exeDir;
        else
            folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    QDir().mkpath(folder);
    return QDir::cleanPath(folder);
}

QString AppSubFolder(const QString& name)
{
    const QString path = AppFolder() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    return path;
}

}  // namespace tovak
