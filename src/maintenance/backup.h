#pragma once

#include <QDate>
#include <QString>

#include <functional>

#include "data/outcome.h"

namespace tovak {

// The archive password when the settings name none.
inline constexpr char kDefaultArchivePassword[] = "RQM_47k";

struct BackupOptions {
    QString folder;        // the dump is written here, the archive into its "Backup" folder
    QString companyId;     // ID of the default company
    QDate date;            // the system date
    bool closing = false;  // a backup before a monthly closing
    QString archivePassword = QString::fromLatin1(kDefaultArchivePassword);
    QString ftpServer;  // empty: no upload
    QString ftpUser;
    QString ftpPassword;
};

// "WH_" + company ID + "_Backup_" + yyyyMMdd, with "_Closing" for a closing backup.
QString BackupBaseName(const QString& companyId, const QDate& date, bool closing);

// folder/Backup/<base>.7z
QString BackupArchivePath(const BackupOptions& options);

// Dumps the database of the open connection with pg_dump (its host, port, user and
// password; the password through pg_dump's environment only) into a working folder inside
// folder/Backup that only this user can read, packs the dump under the archive password
// (given on 7-Zip's standard input, file names encrypted), tests the new archive and only
// then renames it over folder/Backup/<base>.7z (owner-only, like its folder), and uploads it
// to "/Backup/" on the FTP server. One backup runs into a folder at a time; the working
// folders a killed run left are removed by the next. Each step is
// checked; the message of a failure starts with "Backup maybe failed!! Please info your's
// IT Dept". step is told each step and may answer false to cancel.
Outcome RunBackup(const BackupOptions& options,
                  const std::function<bool(const QString& step)>& step = {});

// Fills company, date and FTP settings from the database and this computer's settings.
BackupOptions DefaultBackupOptions(bool closing);

}  // namespace tovak
