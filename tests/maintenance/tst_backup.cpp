/*
 * Tests backups. RunBackup dumps the database with pg_dump, packs the dump with 7-Zip (7zz) into a
 * password-protected archive in the folder's Backup subfolder, and uploads it by FTP to the server
 * named by the TOVAK_TEST_FTP_* variables. The same run is reached through the tovakctl backup
 * command and the frmBackup dialog. Several tests put a shell script of their own named pg_dump or
 * 7zz first on PATH, either by hand or through OnPath, to cause a failure, log arguments or hang a
 * run. m_db is one connection for all tests. backupScreen counts on the default company and system
 * date that backupCommand inserts, so backupCommand must run first.
 */
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include "data/database.h"
#include "maintenance/backup.h"
#include "maintenance/ui/frmbackup.h"
#include "shared/settingsstore.h"
#include "support/recordingmessages.h"
#include "support/tempapphome.h"
#include "support/testdatabase.h"
#include "support/tovakctl.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// 7-Zip itself tests the archive with the given password.
int testArchive(const QString& archive, const QString& password)
{
    // "7zz t" tests the archive with the given password; exit code 0 means it opened and checked,
    // and a crash gives −1.
    QProcess p;
    p.start(QStringLiteral("7zz"), {QStringLiteral("t"), QStringLiteral("-p") + password, archive});
    p.waitForFinished(60000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

BackupOptions options(const QString& folder)
{
    BackupOptions o;
    o.folder = folder;
    o.companyId = QStringLiteral("D01");
    o.date = QDate(2024, 1, 31);
    o.ftpServer = QStringLiteral("127.0.0.1:") + qEnvironmentVariable("TOVAK_TEST_FTP_PORT");
    o.ftpUser = qEnvironmentVariable("TOVAK_TEST_FTP_USER");
    o.ftpPassword = qEnvironmentVariable("TOVAK_TEST_FTP_PASSWORD");
    return o;
}

}  // namespace

class tst_Backup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void names_data();
    void names();
    void dumpPackAndUpload();
    void failuresAreReported();
    void backupCommand();
    void backupScreen();
    void archivesAreNeverLostOrLeaked();
    void killedRunLeavesNoDump();
    void backupFolderOnAnotherFileSystem();

private:
    // Created and connected in initTestCase and deleted in cleanupTestCase; its params() are what
    // the tovakctl runs are given to reach the same database.
    TestDatabase* m_db = nullptr;
};

void tst_Backup::initTestCase()
{
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
}

void tst_Backup::cleanupTestCase()
{
    delete m_db;
}

void tst_Backup::names_data()
{
    QTest::addColumn<bool>("closing");
    QTest::addColumn<QString>("name");
    // A monthly closing only adds "_Closing" to the weekly name.
    QTest::newRow("weekly") << false << "WH_D01_Backup_20240131";
    QTest::newRow("monthly closing") << true << "WH_D01_Backup_20240131_Closing";
}

void tst_Backup::names()
{
    QFETCH(bool, closing);
    QFETCH(QString, name);
    QCOMPARE(BackupBaseName(QStringLiteral("D01"), QDate(2024, 1, 31), closing), name);
}

void tst_Backup::dumpPackAndUpload()
{
    QTemporaryDir dir;
    // The blank in "Program Files" checks that paths reach pg_dump, 7zz and the upload intact.
    const QString folder = dir.filePath(QStringLiteral("Program Files/TOVAK"));  // blanks
    QVERIFY(QDir().mkpath(folder));
    QStringList steps;
    const BackupOptions o = options(folder);
    for (int run = 0; run < 2; ++run) {  // the second on the same day replaces the first
        // The callback sees each step's name before it runs and lets it go on by returning true; a
        // false stops the run.
        const Outcome r = RunBackup(o, [&](const QString& step) {
            steps << step;
            return true;
        });
        QVERIFY2(r, qPrintable(r.message));
        QCOMPARE(r.message, QStringLiteral("Backup Done!!"));
    }
    // Two identical runs give 6 steps, three per run.
    QCOMPARE(steps.size(), 6);
    const QString archive = folder + QStringLiteral("/Backup/WH_D01_Backup_20240131.7z");
    QVERIFY(QFile::exists(archive));
    // The plain dump file beside the folder must be gone once it is packed.
    QVERIFY(!QFile::exists(folder + QStringLiteral("/WH_D01_Backup_20240131.Backup")));
    // The archive opens with the default password and not with another, so it is really encrypted.
    QCOMPARE(testArchive(archive, QString::fromLatin1(kDefaultArchivePassword)), 0);
    QVERIFY(testArchive(archive, QStringLiteral("wrong")) != 0);
    // The FTP server's root lies on this disk, so the uploaded file can be compared byte for byte
    // with the local archive.
    const QString remote = qEnvironmentVariable("TOVAK_TEST_FTP_ROOT") +
                           QStringLiteral("/Backup/WH_D01_Backup_20240131.7z");
    QFile uploaded(remote);
    QFile local(archive);
    QVERIFY(uploaded.open(QIODevice::ReadOnly) && local.open(QIODevice::ReadOnly));
    QCOMPARE(uploaded.readAll(), local.readAll());
}

void tst_Backup::failuresAreReported()
{
    QTemporaryDir dir;
    // A pg_dump that fails, first on the path.
    const QString bin = dir.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QFile fake(bin + QStringLiteral("/pg_dump"));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    // The script prints a pg_dump-style error to stderr and exits 1, and RunBackup's message must
    // carry that error text on.
    fake.write("#!/bin/sh\necho 'pg_dump: error: connection refused' >&2\nexit 1\n");
    fake.close();
    fake.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The folder goes first on PATH so the run finds this pg_dump; PATH is put back right after
    // the run, before any check can end the test early.
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    BackupOptions o = options(dir.filePath(QStringLiteral("app")));
    o.closing = true;
    const Outcome dumpFailed = RunBackup(o);
    qputenv("PATH", path);
    QVERIFY(!dumpFailed);
    QVERIFY2(dumpFailed.message.startsWith(
                 QStringLiteral("Backup maybe failed!! Please info your's IT Dept")) &&
                 dumpFailed.message.contains(QStringLiteral("connection refused")),
             qPrintable(dumpFailed.message));
    // A failed dump makes no archive.
    QVERIFY(!QFile::exists(o.folder + QStringLiteral("/Backup/WH_D01_Backup_20240131_Closing.7z")));

    // A refused upload is a failure too; the archive stays on this computer.
    o.ftpPassword = QStringLiteral("not the password");
    const Outcome uploadFailed = RunBackup(o);
    QVERIFY(!uploadFailed);
    QVERIFY2(uploadFailed.message.contains(QStringLiteral("upload")),
             qPrintable(uploadFailed.message));
    QVERIFY(QFile::exists(o.folder + QStringLiteral("/Backup/WH_D01_Backup_20240131_Closing.7z")));

    // Cancelled before the dump: nothing written.
    const Outcome cancelled = RunBackup(options(dir.filePath(QStringLiteral("other"))),
                                        [](const QString&) { return false; });
    QVERIFY(cancelled.refused);
    QVERIFY(QDir(dir.filePath(QStringLiteral("other/Backup"))).isEmpty());
}

void tst_Backup::backupCommand()
{
    // TempAppHome keeps this test's settings and files apart from the user's own.
    TempAppHome home;
    QTemporaryDir dir;
    const QStringList cmd = QStringList{QStringLiteral("backup"), QStringLiteral("--no-upload"),
                                        QStringLiteral("--folder"), dir.path()} +
                            ConnectionArgs(m_db->params());
    QCOMPARE(RunTovakctl({QStringLiteral("backup"), QStringLiteral("--help")}).exitCode, 0);
    const CtlRun noCompany = RunTovakctl(cmd);
    // Without a default company the command must exit with 3 and print the message below on
    // stderr.
    QCOMPARE(noCompany.exitCode, 3);
    QCOMPARE(noCompany.err.trimmed(), QStringLiteral("tovakctl: There is no default company."));
    // The archive's date comes from setting_system.sys_date, not today, so it is named …_20261213.
    // The company D07 and this date stay in the database for backupScreen.
    QVERIFY(RunScript(QStringLiteral("INSERT INTO mst_company (company_code, company_id, "
                                     "company_default, company_name) VALUES ('C1', 'D07', true, "
                                     "'DEPOT'); UPDATE setting_system SET sys_date='2026-12-13'"))
                .ok);
    const CtlRun done = RunTovakctl(cmd);
    QCOMPARE(done.exitCode, 0);
    QVERIFY2(done.out.endsWith(QStringLiteral("Backup Done!!\n")), qPrintable(done.out));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Backup/WH_D07_Backup_20261213.7z"))));
}

void tst_Backup::backupScreen()
{
    // The default company D07 and the system date of the command's test.
    TempAppHome home;
    // Records the messages the dialog would show, so the closing message can be checked without a
    // window.
    RecordingMessages msgs;
    {
        // A depot's own archive password in this computer's settings.
        QSettings store(SettingsStore::location(), QSettings::IniFormat);
        // The dialog must pack with this computer's own password, which testArchive checks below.
        store.setValue(QStringLiteral("BackupArchivePassword"), QStringLiteral("depot-own"));
    }
    frmBackup screen;
    auto* caption = screen.findChild<QLabel*>(QStringLiteral("capBackup"));
    // The dialog names the archive it writes, in its folder, before and after the run.
    const QString archive =
        QDir::toNativeSeparators(home.path() + QStringLiteral("/Backup/WH_D07_Backup_20261213.7z"));
    QCOMPARE(caption->text(), archive);
    // Backup() runs the whole backup and returns true on success.
    QVERIFY(screen.Backup());
    QCOMPARE(caption->text(), archive);
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Backup Done!!\n") + archive});
    QCOMPARE(testArchive(home.path() + QStringLiteral("/Backup/WH_D07_Backup_20261213.7z"),
                         QStringLiteral("depot-own")),
             0);
}

namespace {

// A program of the test first on the path, for the rest of the scope.
class OnPath {
public:
    // Writes the script with a shebang, makes it executable by its owner, and puts its folder
    // first on PATH, keeping the old PATH to put back.
    OnPath(const QString& folder, const QString& name, const QByteArray& script)
        : m_path(qgetenv("PATH"))
    {
        QDir().mkpath(folder);
        QFile f(folder + QLatin1Char('/') + name);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n" + script);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(folder) + ':' + m_path);
    }
    // Putting the saved PATH back ends the script's turn when the object goes out of scope, even
    // after a failed check returns early.
    ~OnPath() { qputenv("PATH", m_path); }

private:
    // PATH as it was when the object was made.
    QByteArray m_path;
};

}  // namespace

void tst_Backup::archivesAreNeverLostOrLeaked()
{
    QTemporaryDir dir;
    BackupOptions o = options(dir.filePath(QStringLiteral("app")));
    // An empty server turns the upload off, so only the local archive is made.
    o.ftpServer.clear();
    o.archivePassword = QStringLiteral("secret-of-the-depot");
    const QString archive = BackupArchivePath(o);
    // The real 7zz is found before the wrapper is put on PATH; the wrapper then execs it by full
    // path, because a plain "7zz" would find the wrapper again.
    const QString real7z = QStandardPaths::findExecutable(QStringLiteral("7zz"));
    const QString log = dir.filePath(QStringLiteral("7zz.args"));
    {
        // 7-Zip as every local user sees it in the process list: its arguments.
        OnPath wrap(
            dir.filePath(QStringLiteral("wrap")), QStringLiteral("7zz"),
            "echo \"$@\" >> '" + log.toUtf8() + "'\nexec '" + real7z.toUtf8() + "' \"$@\"\n");
        const Outcome r = RunBackup(o);
        QVERIFY2(r, qPrintable(r.message));
    }
    QFile args(log);
    QVERIFY(args.open(QIODevice::ReadOnly));
    const QByteArray seen = args.readAll();
    // -mhe=on has the file names inside the archive encrypted too.
    QVERIFY(seen.contains("-mhe=on"));
    // The password must appear in no argument, so 7zz has to get it some other way than its
    // command line.
    QVERIFY2(!seen.contains("secret-of-the-depot"), seen.constData());
    QCOMPARE(testArchive(archive, o.archivePassword), 0);
    const QByteArray first = [&] {
        QFile f(archive);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    // A second run that fails (a full disk, a broken 7-Zip) keeps the first archive.
    {
        // This 7zz fails as on a full disk, exits 2, and writes no archive.
        OnPath broken(dir.filePath(QStringLiteral("broken")), QStringLiteral("7zz"),
                      "echo 'E_FAIL: There is not enough space on the disk' >&2\nexit 2\n");
        const Outcome r = RunBackup(o);
        QVERIFY(!r);
        QVERIFY2(r.message.contains(QStringLiteral("not enough space")), qPrintable(r.message));
    }
    QFile kept(archive);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The failed second run must leave the first archive byte for byte.
    QCOMPARE(kept.readAll(), first);

    // Two runs into one folder at once: the second says so instead of spoiling the first.
    QLockFile running(
        QDir(dir.filePath(QStringLiteral("app/Backup"))).filePath(QStringLiteral(".backup.lock")));
    QVERIFY(running.tryLock(0));
    const Outcome second = RunBackup(o);
    // A run that finds the lock held is refused with a message and writes nothing.
    QVERIFY(second.refused);
    QVERIFY2(second.message.startsWith(QStringLiteral("Another backup is running")),
             qPrintable(second.message));
    running.unlock();
    QCOMPARE(testArchive(archive, o.archivePassword), 0);
}

void tst_Backup::killedRunLeavesNoDump()
{
    TempAppHome home;
    QTemporaryDir dir;
    // A pg_dump that writes part of a dump and then takes its time.
    const QString pidFile = dir.filePath(QStringLiteral("pg_dump.pid"));
    // The script writes its pid, skips arguments up to --file, writes part of a dump to the path
    // after it, then execs sleep, which keeps the same pid, so the pid file names the process that
    // must end.
    OnPath slow(dir.filePath(QStringLiteral("bin")), QStringLiteral("pg_dump"),
                "echo $$ > '" + pidFile.toUtf8() +
                    "'\nwhile [ \"$1\" != --file ]; do shift; done\necho PART-OF-A-DUMP > "
                    "\"$2\"\nexec sleep 60\n");
    QProcess backup;
    // tovakctl runs as a separate process so it can be killed with SIGKILL without ending the
    // test.
    backup.setProgram(QStringLiteral(TOVAKCTL_PATH));
    backup.setArguments(QStringList{QStringLiteral("backup"), QStringLiteral("--no-upload"),
                                    QStringLiteral("--folder"),
                                    dir.filePath(QStringLiteral("app"))} +
                        ConnectionArgs(m_db->params()));
    backup.start();
    QVERIFY(backup.waitForStarted());
    // Waits up to 20 s for the script to start and write its pid.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pidFile), 20000);
    QFile pf(pidFile);
    QVERIFY(pf.open(QIODevice::ReadOnly));
    const QByteArray dumpPid = pf.readAll().trimmed();
    // The dump lies in a folder no other user can enter.
    const QFileInfoList work =
        QDir(dir.filePath(QStringLiteral("app/Backup")))
            .entryInfoList({QStringLiteral(".tovak-backup-*")}, QDir::Dirs | QDir::Hidden);
    QCOMPARE(work.size(), 1);
    // The single working folder must give no read to group or others and no entry to others.
    QCOMPARE(work.first().permissions() & (QFile::ReadOther | QFile::ReadGroup | QFile::ExeOther),
             QFile::Permissions());
    ::kill(pid_t(backup.processId()), SIGKILL);
    QVERIFY(backup.waitForFinished());
    // pg_dump ends with it.
    QTRY_VERIFY_WITH_TIMEOUT(
        !QFile::exists(QStringLiteral("/proc/") + QString::fromLatin1(dumpPid)), 10000);
    // The next run removes what the killed one left.
    const Outcome next = RunBackup(options(dir.filePath(QStringLiteral("app"))),
                                   [](const QString&) { return false; });
    QVERIFY(next.refused);
    QVERIFY(QDir(dir.filePath(QStringLiteral("app/Backup")))
                .entryInfoList({QStringLiteral(".tovak-backup-*")}, QDir::Dirs | QDir::Hidden)
                .isEmpty());
}

// A Backup folder on another file system (a USB disk, a share) takes the archive by a
// rename there; the archive and its folder are the owner's alone; a folder of the user's
// that looks like a working folder is left alone.
void tst_Backup::backupFolderOnAnotherFileSystem()
{
    QTemporaryDir dir;
    // /dev/shm is a memory file system, usually not the one the temporary folder is on, so a
    // rename from one to the other would not work.
    QTemporaryDir other(QStringLiteral("/dev/shm/tovak-usb-XXXXXX"));
    QVERIFY(other.isValid());
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("app"))));
    // Backup is a symbolic link to the other file system, so the archive is made there.
    QVERIFY(QFile::link(other.path(), dir.filePath(QStringLiteral("app/Backup"))));
    // A folder of the user's whose name is close to a working folder's, which the runs must not
    // remove.
    QVERIFY(QDir().mkpath(other.filePath(QStringLiteral(".backup-mine"))));
    BackupOptions o = options(dir.filePath(QStringLiteral("app")));
    o.ftpServer.clear();
    for (int run = 0; run < 2; ++run) {  // the second replaces the day's archive
        const Outcome r = RunBackup(o);
        QVERIFY2(r, qPrintable(r.message));
    }
    const QString archive = BackupArchivePath(o);
    QCOMPARE(testArchive(archive, o.archivePassword), 0);
    // The archive may have no permission bit but the owner's read and write.
    QCOMPARE(QFileInfo(archive).permissions() &
                 ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
             QFile::Permissions());
    // The Backup folder gives no read or entry to group or others.
    QCOMPARE(QFileInfo(other.path()).permissions() &
                 (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
             QFile::Permissions());
    QVERIFY(QFileInfo(other.filePath(QStringLiteral(".backup-mine"))).isDir());
    // No working folder of the runs is left on the other file system.
    QCOMPARE(QDir(other.path())
                 .entryList({QStringLiteral(".tovak-backup-*")}, QDir::Dirs | QDir::Hidden)
                 .size(),
             0);
}

// QTEST_MAIN makes a full application object, which frmBackup needs as a widget.
QTEST_MAIN(tst_Backup)
#include "tst_backup.moc"
