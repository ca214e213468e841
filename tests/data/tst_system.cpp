/*
 * Checks cSystem, whose Rec_Get loads the settings row and the calendar week of the system date
 * into public fields. Rec_Get_Period looks up another date's week, and Rec_Save writes the
 * settings back. The lock command and calendar generation are driven through tovakctl.
 * initTestCase puts the system date in calendar week 50, and later slots rely on that. Slots that
 * change the settings row restore it: missingRowsKeepPreviousValues inserts a new row after
 * deleting it, and recSaveNeverWritesTheVersion resets the version and lock.
 */
#include <QProcess>
#include <QtTest>

#include "data/database.h"
#include "data/system.h"
#include "shared/session.h"
#include "support/recordingmessages.h"
#include "support/tempapphome.h"
#include "support/testdatabase.h"
#include "support/tovakctl.h"

using namespace tovak;
using namespace tovak::test;

class tst_System : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void recGetReadsTheSystemWeek();
    void recGetPeriodInsideAndOutside();
    void missingRowsKeepPreviousValues();
    void recSaveNeverWritesTheVersion();
    void lockCommand();
    void calendarKeepsWeeksUpToTheSystemWeek();

private:
    TestDatabase* m_db = nullptr;
};

void tst_System::initTestCase()
{
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
    // ADMIN stays the user code until recSaveNeverWritesTheVersion switches to CHIEF.
    session().gUserCode = QStringLiteral("ADMIN");
    // A known week: Monday 7 to Sunday 13 December 2026.
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_system SET sys_date = '2026-12-09'")).ok);
}

void tst_System::cleanupTestCase()
{
    delete m_db;
}

void tst_System::recGetReadsTheSystemWeek()
{
    cSystem s;
    // One call fills both the settings fields and the week fields for sys_date: Monday start,
    // Sunday end, week 50.
    QVERIFY(s.Rec_Get());
    QCOMPARE(s.Date_System, QDate(2026, 12, 9));
    QCOMPARE(s.Date_Start_System, QDate(2026, 12, 7));
    QCOMPARE(s.Date_End_System, QDate(2026, 12, 13));
    QCOMPARE(s.Int_Week_System, qint16(50));
    QCOMPARE(s.Year_Period, qint16(2026));
    QCOMPARE(s.Tax_Default, qint16(10));
    // The version must read back as the program's own version text.
    QCOMPARE(s.TOVAK_Ver, ProgramVersionText());
    // Accepts either month number for this week rather than one value.
    QVERIFY(s.Month_System >= 11 && s.Month_System <= 12);
}

void tst_System::recGetPeriodInsideAndOutside()
{
    cSystem s;
    s.Rec_Get();
    // A date in the following year fills Date_Start, Date_End, Int_Week and the period fields and
    // overwrites Year_Period, while the _System fields keep the system week.
    QVERIFY(s.Rec_Get_Period(QDate(2027, 1, 6)));
    QCOMPARE(s.Date_Start, QDate(2027, 1, 4));
    QCOMPARE(s.Date_End, QDate(2027, 1, 10));
    QCOMPARE(s.Int_Week, qint16(1));
    QCOMPARE(s.Month_Period, qint16(1));
    QCOMPARE(s.Week_Period, qint16(1));
    QCOMPARE(s.Year_Period, qint16(2027));
    // The system week stays as it was.
    QCOMPARE(s.Int_Week_System, qint16(50));

    RecordingMessages msgs;
    // A date with no calendar row returns false, leaves the period fields as they were and records
    // no message.
    QVERIFY(!s.Rec_Get_Period(QDate(1990, 5, 5)));
    QCOMPARE(s.Date_Start, QDate(2027, 1, 4));  // nothing found: nothing changed
    QCOMPARE(s.Year_Period, qint16(2027));
    QVERIFY(msgs.all.isEmpty());

    // Rec_Get sets Year_Period again from the system week but leaves Int_Week alone, so
    // Year_Period is written by both paths while Int_Week belongs to Rec_Get_Period.
    s.Rec_Get();  // the system week's year comes back
    QCOMPARE(s.Year_Period, qint16(2026));
    QCOMPARE(s.Int_Week, qint16(1));  // the looked-up week is left as it was
}

void tst_System::missingRowsKeepPreviousValues()
{
    cSystem s;
    s.Rec_Get();
    // This date has no calendar week: Date_System follows the row, but the week fields keep the
    // values from the first Rec_Get.
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_system SET sys_date = '1990-05-05'")).ok);
    s.Rec_Get();
    QCOMPARE(s.Date_System, QDate(1990, 5, 5));
    QCOMPARE(s.Int_Week_System, qint16(50));  // no calendar week for 1990: unchanged
    // With no settings row at all, Rec_Get leaves Date_System as it was.
    QVERIFY(RunSQL(QStringLiteral("DELETE FROM setting_system")).ok);
    s.Rec_Get();
    QCOMPARE(s.Date_System, QDate(1990, 5, 5));
    // Puts a settings row back for the later slots, with the system week's date and the program's
    // version.
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO setting_system (sys_auth, sys_date, sys_ver) "
                                  "VALUES ('P', '2026-12-09', ?)"),
                   {ProgramVersionText()})
                .ok);
}

void tst_System::recSaveNeverWritesTheVersion()
{
    // A version text the program would not write, so the read-back proves that Rec_Save left
    // sys_ver alone.
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_system SET sys_ver = 'TOVAK_X'")).ok);
    cSystem s;
    s.Rec_Get();
    s.Date_System = QDate(2026, 12, 14);
    s.Lock_System = true;
    s.Tax_Default = 11;
    s.Inv_System = 1;
    session().gUserCode = QStringLiteral("CHIEF");
    // The new date falls in the next calendar week, so the reloaded object reports week 51 along
    // with CHIEF as the updating user.
    QVERIFY(s.Rec_Save());
    cSystem t;
    t.Rec_Get();
    QCOMPARE(t.Date_System, QDate(2026, 12, 14));
    QVERIFY(t.Lock_System);
    QCOMPARE(t.Tax_Default, qint16(11));
    QCOMPARE(t.Inv_System, qint16(1));
    QCOMPARE(t.TOVAK_Ver, QStringLiteral("TOVAK_X"));
    QCOMPARE(t.Upd_User, QStringLiteral("CHIEF"));
    QCOMPARE(t.Int_Week_System, qint16(51));
    // Restores the program's version and clears the lock, so later slots start unlocked.
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_system SET sys_ver = ?, sys_lock = false"),
                   {ProgramVersionText()})
                .ok);
}

void tst_System::lockCommand()
{
    TempAppHome home;
    // Runs "tovakctl lock <verb>" against the test database and returns its trimmed standard
    // output.
    auto run = [&](const QString& verb) {
        return RunTovakctl(QStringList{QStringLiteral("lock"), verb} +
                           ConnectionArgs(m_db->params()))
            .out.trimmed();
    };
    QCOMPARE(run(QStringLiteral("on")), QStringLiteral("locked"));
    // While locked, CheckDatabaseOpen refuses with the administrator's lock message; once the lock
    // is off it passes again.
    const Outcome locked = CheckDatabaseOpen();
    QVERIFY(!locked && locked.refused);
    QCOMPARE(locked.message,
             QStringLiteral("Connection database is locking by Administrator! Try again later"));
    QCOMPARE(run(QStringLiteral("status")), QStringLiteral("locked"));
    QCOMPARE(run(QStringLiteral("off")), QStringLiteral("unlocked"));
    QVERIFY(CheckDatabaseOpen());
}

// The weeks up to the system week key the stock's snapshots: a replacement that would
// change one is refused whole; weeks still to come may change.
void tst_System::calendarKeepsWeeksUpToTheSystemWeek()
{
    // One text for every calendar week that starts up to year end: each start date joined with its
    // month and week numbers, comma-separated in date order. Any rewrite of such a week changes
    // this text.
    const QString weeks = QStringLiteral(
        "SELECT string_agg(startdate || localperiodmonth || "
        "localperiodweek, ',' ORDER BY startdate) FROM "
        "setting_calendar WHERE startdate <= '2026-12-31'");
    const QString before = Scalar(weeks).toString();
    auto generate = [&](const QString& from, const QString& scheme) {
        return RunTovakctl(QStringList{"calendar", "generate", "--from", from, "--years", "1",
                                       "--scheme", scheme, "--replace"} +
                           ConnectionArgs(m_db->params()));
    };
    // Generating this year with the iso scheme would alter weeks up to the system week, so
    // tovakctl exits 3 with the refusal text and the calendar stays as it was.
    const CtlRun changed = generate(QStringLiteral("2026"), QStringLiteral("iso"));
    QCOMPARE(changed.exitCode, 3);
    QVERIFY2(changed.err.contains(QStringLiteral("are never rewritten")), qPrintable(changed.err));
    QCOMPARE(Scalar(weeks).toString(), before);
    // The same weeks again change nothing and pass; so do weeks to come.
    QCOMPARE(generate(QStringLiteral("2026"), QStringLiteral("445")).exitCode, 0);
    QCOMPARE(generate(QStringLiteral("2027"), QStringLiteral("iso")).exitCode, 0);
    QCOMPARE(generate(QStringLiteral("2027"), QStringLiteral("445")).exitCode, 0);
    // Generating the next year cannot show here, because the query only covers weeks that start up
    // to this year's end.
    QCOMPARE(Scalar(weeks).toString(), before);
}

QTEST_GUILESS_MAIN(tst_System)
#include "tst_system.moc"
