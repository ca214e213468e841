/*
 * Drives StartApplication against a temporary application home and a scratch test database, and
 * checks which screen each startup case ends on and which messages it raises. storeSettings writes
 * the connection settings through cWH_Con. RecordingMessages collects raised messages so they can
 * be inspected. StartHooks replaces the update check with a lambda whose return value steers the
 * outcome. The session is reset in init and the connection closed in cleanup, so each test starts
 * unconnected and with the program's own version text; tests that change setting_system connect
 * directly, run SQL, then close before starting.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "app/startup.h"
#include "data/database.h"
#include "data/homepage.h"
#include "data/system.h"
#include "data/whcon.h"
#include "shared/session.h"
#include "shared/settingsstore.h"
#include "support/recordingmessages.h"
#include "support/tempapphome.h"
#include "support/testdatabase.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// Stores settings that reach the test database (or, with a wrong name, do not).
void storeSettings(const TestDatabase& db, const QString& ftpServer, const QString& dbName = {})
{
    cWH_Con con;
    con.DB_IP_Loc = TestDatabase::serverSetting();
    // An empty dbName means the test database's own name; databaseCannotBeOpened passes a name
    // that exists nowhere, to force the open to fail.
    con.DB_Name_Loc = dbName.isEmpty() ? db.name() : dbName;
    con.DB_User_Loc = ServerParams().user;
    con.DB_Pwd_Loc = QString();
    con.FTP_Server = ftpServer;
    con.FTP_User = QStringLiteral("upd");
    con.FTP_Pass = QStringLiteral("x");
    QVERIFY(con.SaveReg());
}

}  // namespace

class tst_Startup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void versionText_data();
    void versionText();
    void secondCopyRefused();
    void settingsMissingOpensSetup();
    void unreachableServerStartsQuietly();
    void noFtpServerStartsWithoutQuestionOrCheck();
    void ftpServerRunsUpdateCheckWithoutQuestion();
    void databaseCannotBeOpened();
    void lockedDatabaseGoesOnToTheLogin();
    void otherVersionEnds();
};

// Each test starts from a fresh Session carrying the program's own version text; otherVersionEnds
// writes a copy of that text that differs only in case into the database.
void tst_Startup::init()
{
    session() = Session();
    session().gAppVersion = ProgramVersionText();
}

// Closing after every test means each StartApplication opens its own connection rather than
// inheriting one.
void tst_Startup::cleanup()
{
    CloseConnection();
}

void tst_Startup::versionText_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("patch");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.0.15") << 1 << 0 << 15 << "TOVAK_1015";
    QTest::newRow("1.2.10") << 1 << 2 << 10 << "TOVAK_1210";
    // The parts are joined without separators, so 1, 21, 0 gives "1" "21" "0" = 1210, the same
    // text as 1, 2, 10; this row records that the two versions read alike.
    QTest::newRow("1.21.0 reads the same") << 1 << 21 << 0 << "TOVAK_1210";
}

void tst_Startup::versionText()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, patch);
    QFETCH(QString, text);
    QCOMPARE(VersionText(major, minor, patch), text);
}

void tst_Startup::secondCopyRefused()
{
    QTemporaryDir dir;
    const QString lock = dir.filePath(QStringLiteral("tovak.lock"));
    {
        // While first holds the lock file, a second SingleInstance on the same path must fail to
        // acquire.
        SingleInstance first(lock);
        QVERIFY(first.acquire());
        SingleInstance second(lock);
        QVERIFY(!second.acquire());
    }
    // Both objects above are destroyed at the closing brace, and a fresh acquire now succeeds, so
    // destruction releases the lock.
    SingleInstance again(lock);
    QVERIFY(again.acquire());
}

void tst_Startup::settingsMissingOpensSetup()
{
    TempAppHome home;
    RecordingMessages msgs;
    // With no stored settings, startup goes straight to setup without any message and without
    // opening a connection.
    QCOMPARE(StartApplication(), StartOutcome::SetupScreen);
    QVERIFY(msgs.all.isEmpty());
    QVERIFY(!IsConnected());
}

void tst_Startup::unreachableServerStartsQuietly()
{
    // A server that is set but does not answer: no question, the program starts.
    TempAppHome home;
    TestDatabase db;
    // Port 1 on the loopback address stands for a server that is set but does not answer; the hook
    // reports Unreachable without any real attempt.
    storeSettings(db, QStringLiteral("127.0.0.1:1"));
    RecordingMessages msgs;
    StartHooks hooks;
    hooks.updateCheck = [] { return UpdateCheck::Unreachable; };
    QCOMPARE(StartApplication(hooks), StartOutcome::MainWindow);
    QVERIFY(msgs.all.isEmpty());
    QVERIFY(IsConnected());
    CloseConnection();
}

void tst_Startup::noFtpServerStartsWithoutQuestionOrCheck()
{
    // No server set: no question, no check; the home page says updates are off.
    TempAppHome home;
    TestDatabase db;
    // Both an empty server and SettingsStore::kErrorCuy count as no server; each round first
    // closes the connection the previous round left open, then stores settings again.
    for (const QString& none : {QString(), SettingsStore::kErrorCuy}) {
        CloseConnection();
        storeSettings(db, none);
        RecordingMessages msgs;
        bool checked = false;
        StartHooks hooks;
        // The hook only records whether it ran; checked must stay false, because no server means
        // no update check at all.
        hooks.updateCheck = [&] {
            checked = true;
            return UpdateCheck::Continue;
        };
        QCOMPARE(StartApplication(hooks), StartOutcome::MainWindow);
        QVERIFY(!checked);
        QVERIFY(msgs.all.isEmpty());
        QVERIFY(session().gUpdatesOff);
    }
    // A home page built with UpdatesOffText as its last argument must show that text.
    QVERIFY(HomePageHtml(QStringLiteral("T"), QDate(2026, 12, 13), QStringLiteral("U"), false,
                         UpdatesOffText())
                .contains(UpdatesOffText()));
    QVERIFY(IsConnected());
}

void tst_Startup::ftpServerRunsUpdateCheckWithoutQuestion()
{
    TempAppHome home;
    TestDatabase db;
    // Entered but unreachable: no FTP question; the update check deals with it.
    storeSettings(db, QStringLiteral("127.0.0.1:1"));
    RecordingMessages msgs;
    int checks = 0;
    StartHooks hooks;
    hooks.updateCheck = [&] {
        ++checks;
        return UpdateCheck::Continue;
    };
    QCOMPARE(StartApplication(hooks), StartOutcome::MainWindow);
    // Exactly one update check runs per start, and updates stay on.
    QCOMPARE(checks, 1);
    QVERIFY(msgs.all.isEmpty());
    QVERIFY(!session().gUpdatesOff);

    CloseConnection();
    // When the check reports Updating, startup ends the process and leaves no connection open.
    hooks.updateCheck = [] { return UpdateCheck::Updating; };  // the updater takes over
    QCOMPARE(StartApplication(hooks), StartOutcome::EndProcess);
    QVERIFY(!IsConnected());
}

void tst_Startup::databaseCannotBeOpened()
{
    TempAppHome home;
    TestDatabase db;
    // The FTP server is set, so only the database name can fail, and that name has to appear in
    // the message.
    storeSettings(db, QStringLiteral("ftp.example"), QStringLiteral("no_such_database"));
    RecordingMessages msgs;
    // A database that cannot be opened sends the user back to setup with one critical message
    // titled Quarlo System.
    QCOMPARE(StartApplication({}), StartOutcome::SetupScreen);
    QCOMPARE(msgs.all.size(), 1);
    QCOMPARE(msgs.all[0].title, QStringLiteral("Quarlo System"));
    QCOMPARE(msgs.all[0].icon, MsgIcon::Critical);
    QVERIFY2(msgs.all[0].text.contains(QStringLiteral("no_such_database")),
             qPrintable(msgs.all[0].text));
}

void tst_Startup::lockedDatabaseGoesOnToTheLogin()
{
    // The lock is decided after the login: a super user may come in to clear it.
    TempAppHome home;
    TestDatabase db;
    QVERIFY(db.connect());
    // The lock is set over a direct connection that is closed again, so StartApplication opens its
    // own.
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_system SET sys_lock = true")).ok);
    CloseConnection();
    storeSettings(db, QStringLiteral("ftp.example"));
    RecordingMessages msgs;
    // Startup still reaches the main window without any message; the lock is only read into
    // gSystem() for the login to decide.
    QCOMPARE(StartApplication({}), StartOutcome::MainWindow);
    QVERIFY(msgs.all.isEmpty());
    QVERIFY(gSystem().Lock_System);
}

void tst_Startup::otherVersionEnds()
{
    TempAppHome home;
    TestDatabase db;
    QVERIFY(db.connect());
    // Same digits, other case: the comparison is exact.
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_system SET sys_ver = ?"),
                   {ProgramVersionText().toLower()})
                .ok);
    CloseConnection();
    storeSettings(db, QStringLiteral("ftp.example"));
    RecordingMessages msgs;
    // A version mismatch ends the process with one message whose title and text are checked word
    // for word.
    QCOMPARE(StartApplication({}), StartOutcome::EndProcess);
    QCOMPARE(msgs.all.size(), 1);
    QCOMPARE(msgs.all[0].title, QStringLiteral("Wrong Version Database"));
    QCOMPARE(msgs.all[0].text,
             QStringLiteral("Database Version not compatible with this QXD Version!!\n Contact "
                            "your's IT to Upgrade Database!"));
}

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"
