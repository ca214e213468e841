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

// Dumps the database of the open connection with pg_dump (its host, port, user and
// password; the password through pg_dump's environment only), packs the dump into
// folder/Backup/<base>.7z under the archive password, removes the dump and uploads the
// archive to "/Backup/" on the FTP server. Each step is checked; the message of a failure
// starts with "Backup maybe failed!! Please info your's IT Dept". step is told each step
// and may answer false to cancel.
Outcome RunBackup(const BackupOptions& options,
                  const std::function<bool(const QString& step)>& step = {});

// Fills company, date and FTP settings from the database and this computer's settings.
BackupOptions DefaultBackupOptions(bool closing);

}  // namespace tovak
