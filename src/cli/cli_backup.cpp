/*
 * Runs a database backup from the command line. The shared connection helper parses the three
 * backup options and connects first. The work then starts from the default backup options, applies
 * the options given and hands them to RunBackup, and report turns the outcome into the exit code.
 */
#include "cli.h"
#include "maintenance/backup.h"

namespace tovak::cli {

int backupCommand(const QStringList& args)
{
    const CommandHelp help{
        QStringLiteral("backup"),
        QStringLiteral("[--folder DIR] [--closing] [--no-upload] [connection options]"),
        QStringLiteral("Dumps the database with pg_dump, packs the dump under the archive "
                       "password into DIR/Backup/WH_<company>_Backup_<yyyymmdd>.7z (a second "
                       "backup on one day replaces it) and uploads it to \"/Backup/\" on the FTP "
                       "server of this computer's settings. For scheduled backups: exit 1 when "
                       "any step failed.")};
    return connectedCommandWith(
        args, help,
        {{QStringLiteral("folder"),
          QStringLiteral("Where the dump and the Backup folder go "
                         "(default: the application folder)."),
          QStringLiteral("dir")},
         {QStringLiteral("closing"),
          QStringLiteral("Name it as the backup before a monthly closing.")},
         {QStringLiteral("no-upload"), QStringLiteral("Keep the archive on this computer only.")}},
        [](const QCommandLineParser& parser) {
            // The defaults are made with --closing already decided; --folder and --no-upload then
            // override fields of those defaults.
            BackupOptions o = DefaultBackupOptions(parser.isSet(QStringLiteral("closing")));
            if (parser.isSet(QStringLiteral("folder")))
                o.folder = parser.value(QStringLiteral("folder"));
            if (parser.isSet(QStringLiteral("no-upload")))
                o.ftpServer.clear();
            // Each step RunBackup names is printed on standard output as it comes, and the
            // callback returns true for every step.
            return report(RunBackup(o, [](const QString& step) {
                out(step);
                return true;
            }));
        });
}

}  // namespace tovak::cli
