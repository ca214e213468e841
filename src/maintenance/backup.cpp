#include "backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <libpq-fe.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

#include "data/database.h"
#include "data/system.h"
#include "data/whcon.h"
#include "shared/paths.h"
#include "shared/settingsstore.h"
#include "update/ftpclient.h"

namespace tovak {

namespace {

const QString kFailed = QStringLiteral("Backup maybe failed!! Please info your's IT Dept");

Outcome failure(const QString& detail)
{
    return Outcome::failed(kFailed + QStringLiteral("\n") + detail);
}

// Runs a program with an argument list (a folder with blanks is one argument), the input
// given on its standard input, and checks how it ended. The program ends with us: killed
// or interrupted, we take it along instead of leaving it writing the database out.
Outcome runProgram(const QString& program, const QStringList& args,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                   const QByteArray& input = {})
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_LINUX
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    p.start(program, args);
    if (!p.waitForStarted(30000))
        return failure(QStringLiteral("%1 could not be started: %2").arg(program, p.errorString()));
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return failure(QStringLiteral("%1 ended with code %2: %3")
                           .arg(QFileInfo(program).fileName())
                           .arg(p.exitCode())
                           .arg(QString::fromLocal8Bit(p.readAll()).trimmed().right(600)));
    return Outcome::done();
}

// The working folders of backups, by a name no user gives a folder.
const QString kWorkPrefix = QStringLiteral(".tovak-backup-");

// What a backup that was killed left behind: its private working folders, and only those.
void removeLeftovers(const QString& folder)
{
    const QFileInfoList left = QDir(folder).entryInfoList(
        {kWorkPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& f : left)
        QDir(f.absoluteFilePath()).removeRecursively();
}

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

QString sevenZip()
{
    for (const char* name : {"7zz", "7z", "7za"})
        if (const QString path = QStandardPaths::findExecutable(QLatin1String(name));
            !path.isEmpty())
            return path;
    return {};
}

Outcome upload(const QString& archive, const BackupOptions& o)
{
    const FtpClient ftp({o.ftpServer, o.ftpUser, o.ftpPassword});
    const FtpResult sent =
        ftp.put(archive, QStringLiteral("/Backup/") + QFileInfo(archive).fileName());
    if (!sent.outcome)
        return failure(QStringLiteral("The upload failed: ") + sent.outcome.message);
    return Outcome::done();
}

}  // namespace

QString BackupBaseName(const QString& companyId, const QDate& date, bool closing)
{
    return QStringLiteral("WH_") + companyId + QStringLiteral("_Backup_") +
           date.toString(QStringLiteral("yyyyMMdd")) +
           (closing ? QStringLiteral("_Closing") : QString());
}

QString BackupArchivePath(const BackupOptions& o)
{
    return QDir(QDir(o.folder).filePath(QStringLiteral("Backup")))
        .filePath(BackupBaseName(o.companyId, o.date, o.closing) + QStringLiteral(".7z"));
}

BackupOptions DefaultBackupOptions(bool closing)
{
    BackupOptions o;
    o.folder = AppFolder();
    o.closing = closing;
    auto rs =
        QueryRows(QStringLiteral("SELECT company_id FROM mst_company WHERE "
                                 "company_default=true LIMIT 1"));
    if (rs && rs->next())
        o.companyId = rs->value(0).toString().trimmed();
    gSystem().Rec_Get();
    o.date = gSystem().Date_System;
    if (SettingsStore().exists())
        cWH_Con().LoadDatabaseReg();  // the FTP server and its account as saved now
    o.archivePassword = SettingsStore().archivePassword(o.archivePassword);
    if (cWH_Con::FTP_Server != SettingsStore::kErrorCuy)
        o.ftpServer = cWH_Con::FTP_Server;
    o.ftpUser = cWH_Con::FTP_User;
    o.ftpPassword = cWH_Con::FTP_Pass;
    return o;
}

Outcome RunBackup(const BackupOptions& o, const std::function<bool(const QString&)>& step)
{
    pg_conn* pg = NativeConnection();
    if (!pg || PQstatus(pg) != CONNECTION_OK)
        return failure(QStringLiteral("There is no database connection."));
    if (o.companyId.isEmpty())  // the archive is named after it
        return Outcome::refusedWith(QStringLiteral("There is no default company."));
    auto going = [&](const QString& text) { return !step || step(text); };
    const QString cancelled = QStringLiteral("The backup was cancelled.");
    const QString pgDump = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    const QString zip = sevenZip();
    if (pgDump.isEmpty() || zip.isEmpty())
        return failure(QStringLiteral("pg_dump and 7-Zip must be installed."));
    const QString base = BackupBaseName(o.companyId, o.date, o.closing);
    const QString folder = QDir(o.folder).filePath(QStringLiteral("Backup"));
    const QString archive = BackupArchivePath(o);
    if (!QDir().mkpath(folder))
        return failure(QStringLiteral("cannot create %1").arg(folder));
    // The archives hold the whole database: the folder is its owner's alone.
    QFile::setPermissions(folder, kOwnerOnly);
    // One backup at a time into a folder; a lock whose owner died is taken over.
    QLockFile lock(QDir(folder).filePath(QStringLiteral(".backup.lock")));
    if (!lock.tryLock(0)) {
        if (lock.error() == QLockFile::LockFailedError)
            return Outcome::refusedWith(
                QStringLiteral("Another backup is running into %1; try again when it has "
                               "finished.")
                    .arg(QDir::toNativeSeparators(folder)));
        return failure(QStringLiteral("cannot make the lock file in %1: %2")
                           .arg(QDir::toNativeSeparators(folder),
                                lock.error() == QLockFile::PermissionError
                                    ? QStringLiteral("permission denied")
                                    : QStringLiteral("the file system refused it")));
    }
    removeLeftovers(folder);
    // The dump and the new archive are made in a folder only this user can read, on the
    // file system of the Backup folder (a USB disk or a share may be another), and the
    // archive is renamed over the old one only once it is complete and tested: at every
    // moment the day's archive is the old one or the new one.
    QTemporaryDir work(QDir(folder).filePath(kWorkPrefix + QStringLiteral("XXXXXX")));
    if (!work.isValid())
        return failure(QStringLiteral("cannot create a working folder in %1").arg(folder));
    QFile::setPermissions(work.path(), kOwnerOnly);
    const QString dump = QDir(work.path()).filePath(base + QStringLiteral(".Backup"));
    const QString partial = QDir(work.path()).filePath(base + QStringLiteral(".7z"));

    // The connection's own values; the password only in pg_dump's environment, and no
    // password file of the user's is read or written.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), QString::fromUtf8(PQpass(pg)));
    env.insert(QStringLiteral("PGPASSFILE"), QStringLiteral("/dev/null"));
    const QStringList dumpArgs{QStringLiteral("--host"),
                               QString::fromUtf8(PQhost(pg)),
                               QStringLiteral("--port"),
                               QString::fromUtf8(PQport(pg)),
                               QStringLiteral("--username"),
                               QString::fromUtf8(PQuser(pg)),
                               QStringLiteral("--no-password"),
                               QStringLiteral("--format"),
                               QStringLiteral("custom"),
                               QStringLiteral("--file"),
                               dump,
                               QString::fromUtf8(PQdb(pg))};
    if (!going(QStringLiteral("Dumping the database...")))
        return Outcome::refusedWith(cancelled);
    if (Outcome r = runProgram(pgDump, dumpArgs, env); !r)
        return r;
    if (!going(QStringLiteral("Compressing ") + base + QStringLiteral(".Backup...")))
        return Outcome::refusedWith(cancelled);
    // The password reaches 7-Zip on its standard input, never its command line; the
    // names inside the archive are encrypted too.
    const QByteArray password = o.archivePassword.toUtf8() + '\n';
    if (Outcome r = runProgram(zip,
                               {QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-t7z"),
                                QStringLiteral("-mhe=on"), QStringLiteral("-p"), partial, dump},
                               QProcessEnvironment::systemEnvironment(), password + password);
        !r)
        return r;
    QFile::remove(dump);
    if (QFileInfo(partial).size() < 1000)
        return failure(QStringLiteral("%1 is smaller than 1000 bytes.").arg(partial));
    if (Outcome r = runProgram(zip, {QStringLiteral("t"), QStringLiteral("-bd"), partial},
                               QProcessEnvironment::systemEnvironment(), password);
        !r)
        return r;
    QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner);
    if (std::rename(QFile::encodeName(partial).constData(),
                    QFile::encodeName(archive).constData()) != 0)
        return failure(QStringLiteral("cannot put %1 in place: %2")
                           .arg(archive, QString::fromLocal8Bit(std::strerror(errno))));
    if (!o.ftpServer.trimmed().isEmpty()) {
        if (!going(QStringLiteral("Uploading ") + base + QStringLiteral(".7z...")))
            return Outcome::refusedWith(cancelled);
        if (Outcome r = upload(archive, o); !r)
            return r;
    }
    return Outcome::done(QStringLiteral("Backup Done!!"));
}

}  // namespace tovak
