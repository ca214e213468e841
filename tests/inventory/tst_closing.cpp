/*
 * Tests the closing that runs when the system date moves forward, on a test database seeded with
 * four calendar weeks around the 2025/2026 year end. Each test starts from the three balance rows
 * that init writes and from an empty snapshot table. The helpers read a period's snapshot back as
 * one sorted string and move the date through SaveSystemSettings, so most checks compare text or
 * dates. The same rules are checked at four levels: CheckDateMove alone, the settings save, the
 * tovakctl command and the frmSystem screen, including a second connection that holds the settings
 * row while a closing runs.
 */
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "data/database.h"
#include "data/homepage.h"
#include "data/system.h"
#include "inventory/closing.h"
#include "inventory/ui/frmsystem.h"
#include "shared/session.h"
#include "support/guitest.h"
#include "support/recordingmessages.h"
#include "support/tempapphome.h"
#include "support/testdatabase.h"
#include "support/tovakctl.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// The snapshot of a period as "warehouse:product:qty", in key order.
QString snapshot(int year, int month, int week)
{
    // string_agg over no rows gives NULL, which toString turns into an empty QString; that is how
    // a period with no snapshot compares equal to QString().
    return Scalar(QStringLiteral("SELECT string_agg(bal_wh_code || ':' || bal_prd_code || ':' || "
                                 "bal_qty, ',' ORDER BY bal_wh_code, bal_prd_code) FROM \"AA03a\" "
                                 "WHERE bal_year=? AND bal_month=? AND bal_week=?"),
                  {year, month, week})
        .toString();
}

// Writes the date directly, with none of the move rules, so a test can put the date anywhere,
// backwards too, before the move it checks. Returns only whether the statement succeeded.
bool setSystemDate(const QDate& date)
{
    return RunSQL(QStringLiteral("UPDATE setting_system SET sys_date=?"), {date}).ok;
}

QDate systemDate()
{
    // Read back after each move to see whether the date was written or left where it was.
    return Scalar(QStringLiteral("SELECT sys_date FROM setting_system")).toDate();
}

// Each move saves a tax of 11, which closingReplacesTheSnapshot reads back. Passing agreed as
// false lets a test check that a closing the user did not accept is refused before anything is
// written.
Outcome moveTo(const QDate& date, bool agreed = true)
{
    SystemSettingsChange change;
    change.date = date;
    change.tax = 11;
    change.closingAgreed = agreed;
    return SaveSystemSettings(change);
}

}  // namespace

class tst_Closing : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void weekRules_data();
    void weekRules();
    void closingReplacesTheSnapshot();
    void failedClosingChangesNothing();
    void newYearResetsTheCounters();
    void lineSavedDuringTheClosing();
    void systemDateCommand();
    void settingsScreen();
    void calendarEndWarning();
    void typedDatesAreJudgedWhole_data();
    void typedDatesAreJudgedWhole();

private:
    // Owned by the test: created in initTestCase and deleted in cleanupTestCase;
    // lineSavedDuringTheClosing passes it to OtherComputer.
    TestDatabase* m_db = nullptr;
};

// The calendar rows for December and January are deleted first so that the four inserted weeks
// alone decide the periods. The week of 22 December is week 4 of month 12 and is the only one with
// closingreport true; 29 December already falls in week 1 of January 2026, although the civil year
// is still 2025.
void tst_Closing::initTestCase()
{
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
    session().gUserCode = QStringLiteral("ADMIN");
    // Four weeks around a year end; the week of 22 December ends December.
    QVERIFY(RunScript(QStringLiteral(
                          "DELETE FROM setting_calendar WHERE startdate BETWEEN '2025-12-01' AND "
                          "'2026-01-31'; INSERT INTO setting_calendar (startdate, enddate, "
                          "localperiodweek, localperiodmonth, localperiodyear, internationalweek, "
                          "closingreport) VALUES ('2025-12-15', '2025-12-21', 3, 12, 2025, 51, "
                          "false), ('2025-12-22', '2025-12-28', 4, 12, 2025, 52, true), "
                          "('2025-12-29', '2026-01-04', 1, 1, 2026, 1, false), ('2026-01-05', "
                          "'2026-01-11', 2, 1, 2026, 2, false)"))
                .ok);
}

void tst_Closing::cleanupTestCase()
{
    delete m_db;
}

// Every test starts from the same three balances: a positive one (120), a zero one and a negative
// one (-4). A closing has to carry all three, and the snapshot table is emptied so that only this
// test's closings appear in it.
void tst_Closing::init()
{
    QVERIFY(RunScript(QStringLiteral("DELETE FROM \"AA03a\"; DELETE FROM \"AA01a\"; INSERT INTO "
                                     "\"AA01a\" (bal_wh_code, bal_prd_code, bal_qty) VALUES "
                                     "('GD01', 'P1', 120), ('GD01', 'P2', 0), ('GD02', 'P1', -4)"))
                .ok);
}

// Each row gives a move and what CheckDateMove should report. For example, 28 December (week 4 of
// 12/2025) to 4 January (week 1 of 1/2026) is one week forward, so it is a closing, monthly and a
// new year. 30 December to 5 January is weekly only, because the calendar already counts both
// weeks in 2026.
void tst_Closing::weekRules_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("refusal");  // empty when the move is allowed
    QTest::addColumn<bool>("closing");
    QTest::addColumn<bool>("monthly");
    QTest::addColumn<bool>("newYear");
    // Used by both two-week rows. 16 December (week 3) to 29 December (week 1 of 2026) skips week
    // 4 and is refused, just as 22 December to 5 January is.
    const QString twoWeeks = QStringLiteral("Can't change Date over 2 week!!");
    QTest::newRow("same day") << QDate(2025, 12, 16) << QDate(2025, 12, 16) << QString() << false
                              << false << false;
    QTest::newRow("same week") << QDate(2025, 12, 16) << QDate(2025, 12, 21) << QString() << false
                               << false << false;
    QTest::newRow("next week, weekly")
        << QDate(2025, 12, 21) << QDate(2025, 12, 22) << QString() << true << false << false;
    QTest::newRow("next week, monthly, next year")
        << QDate(2025, 12, 28) << QDate(2026, 1, 4) << QString() << true << true << true;
    QTest::newRow("new year's week to its next")
        << QDate(2025, 12, 30) << QDate(2026, 1, 5) << QString() << true << false << false;
    QTest::newRow("two weeks") << QDate(2025, 12, 16) << QDate(2025, 12, 29) << twoWeeks << false
                               << false << false;
    QTest::newRow("two weeks across the year end")
        << QDate(2025, 12, 22) << QDate(2026, 1, 5) << twoWeeks << false << false << false;
    QTest::newRow("outside the calendar")
        << QDate(2025, 12, 22) << QDate(2199, 1, 1)
        << QStringLiteral("Date not found at Calendar Operational") << false << false << false;
    // The refusal for a backward move names both dates in dd/MM/yyyy.
    QTest::newRow("backwards") << QDate(2025, 12, 22) << QDate(2025, 12, 21)
                               << QStringLiteral(
                                      "The system date cannot go back: 21/12/2025 is "
                                      "before 22/12/2025.")
                               << false << false << false;
}

void tst_Closing::weekRules()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, refusal);
    QFETCH(bool, closing);
    QFETCH(bool, monthly);
    QFETCH(bool, newYear);
    const DateMove move = CheckDateMove(from, to);
    QCOMPARE(move.outcome.message, refusal);
    // ok must be true exactly when the expected refusal is empty, so a refusal that carries no
    // message also fails the row.
    QCOMPARE(move.outcome.ok, refusal.isEmpty());
    QCOMPARE(move.closing, closing);
    QCOMPARE(move.monthly, monthly);
    QCOMPARE(move.newYear, newYear);
}

// From 19 December (week 3) the move to 22 December enters week 4, so the snapshot is written
// under the key 2025/12/4.
void tst_Closing::closingReplacesTheSnapshot()
{
    QVERIFY(setSystemDate(QDate(2025, 12, 19)));
    QVERIFY(moveTo(QDate(2025, 12, 22)));
    // Every balance row, the empty and the negative one too, under the new week's key.
    QCOMPARE(snapshot(2025, 12, 4), QStringLiteral("GD01:P1:120,GD01:P2:0,GD02:P1:-4"));
    QCOMPARE(systemDate(), QDate(2025, 12, 22));
    QCOMPARE(Scalar(QStringLiteral("SELECT sys_def_tax FROM setting_system")).toInt(), 11);
    // The same week closed again takes the balances as they stand now, once.
    QVERIFY(RunSQL(QStringLiteral("UPDATE \"AA01a\" SET bal_qty = 7 WHERE bal_prd_code='P2'")).ok);
    // The date is put back to 19 December with no rules applied so that week 4 can be closed a
    // second time. If the second closing added rows instead of replacing them, the string would
    // list P2 twice.
    QVERIFY(setSystemDate(QDate(2025, 12, 19)));
    QVERIFY(moveTo(QDate(2025, 12, 23)));
    QCOMPARE(snapshot(2025, 12, 4), QStringLiteral("GD01:P1:120,GD01:P2:7,GD02:P1:-4"));
    // A move within the week takes no snapshot.
    QVERIFY(RunSQL(QStringLiteral("DELETE FROM \"AA03a\"")).ok);
    // 23 to 24 December stays inside week 4, so the emptied table must stay empty.
    QVERIFY(moveTo(QDate(2025, 12, 24)));
    QCOMPARE(snapshot(2025, 12, 4), QString());
}

// The seeded row of 99 sits under the key the closing will write. The trigger makes the insert of
// GD02's -4 balance fail, so the closing breaks partway through its writes.
void tst_Closing::failedClosingChangesNothing()
{
    QVERIFY(RunScript(QStringLiteral(
                          "INSERT INTO \"AA03a\" VALUES (2025, 12, 4, 'GD01', 'P1', 99);"
                          "CREATE FUNCTION refuse_negative() RETURNS trigger LANGUAGE plpgsql AS "
                          "$$BEGIN IF NEW.bal_qty < 0 THEN RAISE EXCEPTION 'no negative "
                          "snapshot'; END IF; RETURN NEW; END$$;"
                          "CREATE TRIGGER refuse_negative BEFORE INSERT ON \"AA03a\" FOR EACH ROW "
                          "EXECUTE FUNCTION refuse_negative()"))
                .ok);
    QVERIFY(setSystemDate(QDate(2025, 12, 19)));
    const Outcome o = moveTo(QDate(2025, 12, 22));
    // The move fails without being marked refused: refused is kept for moves stopped by the rules
    // or by the user, while this one failed in the database.
    QVERIFY(!o && !o.refused);
    QVERIFY2(o.message.contains(QStringLiteral("no negative snapshot")), qPrintable(o.message));
    // The old snapshot is back and the date has not moved.
    QCOMPARE(snapshot(2025, 12, 4), QStringLiteral("GD01:P1:99"));
    QCOMPARE(systemDate(), QDate(2025, 12, 19));
    // The trigger is dropped before the next move, because otherwise that move could fail on the
    // trigger instead of on the missing agreement.
    QVERIFY(RunScript(QStringLiteral("DROP TRIGGER refuse_negative ON \"AA03a\"; DROP FUNCTION "
                                     "refuse_negative()"))
                .ok);
    // A closing the user did not agree to is refused before anything is written.
    const Outcome unasked = moveTo(QDate(2025, 12, 22), false);
    QVERIFY(unasked.refused);
    QCOMPARE(systemDate(), QDate(2025, 12, 19));
}

// All counters are set to 5 so that both min and max show whether every row was reset or none was.
void tst_Closing::newYearResetsTheCounters()
{
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_number SET seq_number = 5")).ok);
    QVERIFY(setSystemDate(QDate(2025, 12, 22)));
    QVERIFY(moveTo(QDate(2025, 12, 28)));  // within the week: counters stay
    QCOMPARE(Scalar(QStringLiteral("SELECT min(seq_number) FROM setting_number")).toInt(), 5);
    // 28 to 29 December crosses into week 1 of January 2026, so every counter goes back to 0 and
    // the snapshot is keyed 2026/1/1.
    QVERIFY(moveTo(QDate(2025, 12, 29)));
    QCOMPARE(Scalar(QStringLiteral("SELECT max(seq_number) FROM setting_number")).toInt(), 0);
    QCOMPARE(snapshot(2026, 1, 1), QStringLiteral("GD01:P1:120,GD01:P2:0,GD02:P1:-4"));
}

void tst_Closing::lineSavedDuringTheClosing()
{
    // Another computer is saving a line: it holds the settings row shared, as a line save
    // does, and has changed a balance. The closing waits and its snapshot holds the line.
    QVERIFY(setSystemDate(QDate(2025, 12, 19)));
    // The second connection begins a transaction, holds the settings row with FOR SHARE and lowers
    // GD01/P1 by 20 without committing yet.
    OtherComputer other(*m_db);
    QVERIFY(other.exec(QStringLiteral("BEGIN")));
    QVERIFY(other.exec(QStringLiteral("SELECT sys_date FROM setting_system FOR SHARE")));
    QVERIFY(
        other.exec(QStringLiteral("UPDATE \"AA01a\" SET bal_qty = bal_qty - 20 WHERE "
                                  "bal_wh_code='GD01' AND bal_prd_code='P1'")));
    // The move runs while the other connection commits. The expected 100 is 120 less the other
    // computer's 20, so the snapshot must have been taken after that commit.
    const bool closed = RaceAgainst([] { return bool(moveTo(QDate(2025, 12, 22))); },
                                    [&] { QVERIFY(other.exec(QStringLiteral("COMMIT"))); });
    QVERIFY(closed);
    QCOMPARE(snapshot(2025, 12, 4), QStringLiteral("GD01:P1:100,GD01:P2:0,GD02:P1:-4"));
}

void tst_Closing::systemDateCommand()
{
    QVERIFY(setSystemDate(QDate(2025, 12, 19)));
    // Connection arguments go last on every command so that the command reaches this test
    // database.
    const QStringList conn = ConnectionArgs(m_db->params());
    const QStringList cmd{QStringLiteral("system"), QStringLiteral("date")};
    QCOMPARE(RunTovakctl(cmd + QStringList{QStringLiteral("--help")}).exitCode, 0);
    // Day-first order, a trailing character and 30 February are each rejected as malformed input
    // with exit code 2, separate from the rule refusals, which exit with 3.
    for (const char* malformed : {"19-12-2025", "2025-12-22x", "2025-02-30"})
        QCOMPARE(RunTovakctl(cmd + QStringList{QLatin1String(malformed)} + conn).exitCode, 2);
    // Moving 19 to 22 December is a closing, and without --closing-ok it is refused with the
    // "tovakctl: " prefix on the error stream.
    const CtlRun unasked = RunTovakctl(cmd + QStringList{QStringLiteral("2025-12-22")} + conn);
    QCOMPARE(unasked.exitCode, 3);
    QVERIFY2(unasked.err.startsWith(QStringLiteral("tovakctl: ")), qPrintable(unasked.err));
    // From 19 December, 5 January is more than two weeks on, so it is refused even though no
    // closing agreement was given.
    const CtlRun tooFar = RunTovakctl(cmd + QStringList{QStringLiteral("2026-01-05")} + conn);
    QCOMPARE(tooFar.exitCode, 3);
    QVERIFY(tooFar.err.contains(QStringLiteral("Can't change Date over 2 week!!")));
    const CtlRun closed = RunTovakctl(
        cmd + QStringList{QStringLiteral("2025-12-22"), QStringLiteral("--closing-ok")} + conn);
    QCOMPARE(closed.exitCode, 0);
    QVERIFY2(closed.out.startsWith(QStringLiteral("Closing Weekly\nOK.")), qPrintable(closed.out));
    QCOMPARE(systemDate(), QDate(2025, 12, 22));
    QCOMPARE(snapshot(2025, 12, 4), QStringLiteral("GD01:P1:120,GD01:P2:0,GD02:P1:-4"));
    // Into the new year: a monthly closing backs up first without being asked, and a
    // backup that cannot be made leaves the date.
    const QStringList backup =
        cmd + QStringList{QStringLiteral("2025-12-29"), QStringLiteral("--closing-ok")} + conn;
    // --backup together with --no-backup is a usage error (exit 2) before anything is tried.
    QCOMPARE(
        RunTovakctl(backup + QStringList{QStringLiteral("--backup"), QStringLiteral("--no-backup")})
            .exitCode,
        2);
    // With no default company the backup cannot be made, so the command exits with 3 and the date
    // stays on 22 December.
    const CtlRun noCompany = RunTovakctl(backup);
    QCOMPARE(noCompany.exitCode, 3);
    QCOMPARE(noCompany.err.trimmed(), QStringLiteral("tovakctl: There is no default company."));
    QCOMPARE(systemDate(), QDate(2025, 12, 22));
    QVERIFY(
        RunSQL(QStringLiteral("INSERT INTO mst_company (company_code, company_id, "
                              "company_default, company_name) VALUES ('C1', 'D01', true, 'DEPOT')"))
            .ok);
    // The backup is written under this temporary home. Its name carries the company_id D01 and the
    // date before the move, 20251222.
    TempAppHome home;
    const CtlRun backedUp = RunTovakctl(backup);
    QCOMPARE(backedUp.exitCode, 0);
    QVERIFY2(backedUp.out.startsWith(QStringLiteral("Backup Done!!\nClosing Montlhy\nOK.")),
             qPrintable(backedUp.out));
    QVERIFY(
        QFile::exists(home.path() + QStringLiteral("/Backup/WH_D01_Backup_20251222_Closing.7z")));
    QCOMPARE(systemDate(), QDate(2025, 12, 29));
}

void tst_Closing::settingsScreen()
{
    TempAppHome home;
    // Questions and messages are recorded, and the yes/no answers queued with answer() are used in
    // order.
    RecordingMessages msgs;
    QVERIFY(setSystemDate(QDate(2025, 12, 19)));
    frmSystem screen;
    auto* date = screen.findChild<QDateEdit*>(QStringLiteral("updDate"));
    auto* closing = screen.findChild<QLabel*>(QStringLiteral("capClosing"));
    auto* change = screen.findChild<QLabel*>(QStringLiteral("capPeriodChange"));
    auto* tax = screen.findChild<QLineEdit*>(QStringLiteral("txtTax"));
    QCOMPARE(date->date(), QDate(2025, 12, 19));
    QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("capPeriod"))->text(),
             QStringLiteral("Month : 12 , Week : 3 , Year : 2025"));
    // 29 December from 19 December skips week 4, so the picker shows the refusal and goes back to
    // 19 December.
    date->setDate(QDate(2025, 12, 29));
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Can't change Date over 2 week!!")});
    QCOMPARE(date->date(), QDate(2025, 12, 19));
    date->setDate(QDate(2025, 12, 18));  // backwards: back without a word
    QCOMPARE(date->date(), QDate(2025, 12, 19));
    QCOMPARE(msgs.texts().size(), 1);
    // A one-week move shows, before anything is saved, which closing it will run and the period it
    // leads to.
    date->setDate(QDate(2025, 12, 22));
    QCOMPARE(closing->text(), QStringLiteral("Closing Weekly"));
    QCOMPARE(change->text(), QStringLiteral("Month : 12 , Week : 4 , Year : 2025"));

    // A tax that is not a whole number stops the save with a message of its own, before any
    // question is asked.
    tax->setText(QStringLiteral("1x"));
    QVERIFY(!screen.SaveSettings());
    QVERIFY(msgs.texts().last().startsWith(QStringLiteral("Default Tax must be a whole number")));
    tax->setText(QStringLiteral("11"));
    // Two answers are queued for the two questions of a save; the second is the closing, and
    // answering No leaves the date on 19 December.
    msgs.answer(true);
    msgs.answer(false);  // no to the closing: nothing saved
    QVERIFY(!screen.SaveSettings());
    QCOMPARE(systemDate(), QDate(2025, 12, 19));
    msgs.answer(true);
    msgs.answer(true);
    QVERIFY(screen.SaveSettings());
    QCOMPARE(msgs.texts().last(), QStringLiteral("OK."));
    QCOMPARE(systemDate(), QDate(2025, 12, 22));
    QCOMPARE(snapshot(2025, 12, 4), QStringLiteral("GD01:P1:120,GD01:P2:0,GD02:P1:-4"));
    // A successful save with a closing also writes the home page into the app home.
    QVERIFY(QFile::exists(home.path() + QStringLiteral("/Index.html")));
    // Every question the screen asked had a queued answer.
    QCOMPARE(msgs.unscripted(), 0);
}

void tst_Closing::calendarEndWarning()
{
    // The warning is measured from the last calendar end date: 28 days before it gives no warning,
    // and 27 days before gives one that names the end date in English long form, e.g. "28 December
    // 2025" style.
    const QDate end = Scalar(QStringLiteral("SELECT max(enddate) FROM setting_calendar")).toDate();
    QVERIFY(end.isValid());
    QCOMPARE(CalendarWarning(end.addDays(-28)), QString());
    const QString warning = CalendarWarning(end.addDays(-27));
    QVERIFY2(warning.startsWith(QStringLiteral("The operational calendar ends on ")) &&
                 warning.contains(
                     QLocale(QLocale::English).toString(end, QStringLiteral("dd MMMM yyyy"))),
             qPrintable(warning));
    // The home page built with the warning carries the hint on how to extend the calendar.
    QVERIFY(HomePageHtml(QStringLiteral("T"), end, QStringLiteral("U"), false, warning)
                .contains(QStringLiteral("extend it with 'tovakctl calendar generate'.")));
}

// Each row types a full date one section at a time over the picker's current date, so the dates in
// between are partial. In the last row, 22/12/2025 becomes 05/12/2025, then 05/01/2025 and then
// 05/01/2026; only that final date is two weeks ahead and refused.
void tst_Closing::typedDatesAreJudgedWhole_data()
{
    QTest::addColumn<QDate>("system");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("period");  // empty: refused, the picker back on the system date
    // The first row types 29 over the day, which gives 29/12/2025, week 1 of 2026.
    QTest::newRow("next week across a year end, the day typed first")
        << QDate(2025, 12, 22) << "29/12/2025"
        << "Month : 1 , Week : 1 , Year : 2026";
    // Typing 02 over the day of 29/12/2025 passes through 02/12/2025, which is backwards, so it
    // would jump back if each section were judged as it was typed.
    QTest::newRow("into January, the month typed second") << QDate(2025, 12, 29) << "02/01/2026"
                                                          << "Month : 1 , Week : 1 , Year : 2026";
    QTest::newRow("two weeks: refused only when whole") << QDate(2025, 12, 22) << "05/01/2026"
                                                        << "";
}

void tst_Closing::typedDatesAreJudgedWhole()
{
    QFETCH(QDate, system);
    QFETCH(QString, typed);
    QFETCH(QString, period);
    RecordingMessages msgs;
    QVERIFY(setSystemDate(system));
    frmSystem screen;
    // The screen must be shown and active for the key clicks to reach the focused picker.
    QVERIFY(showActive(screen));
    auto* date = screen.findChild<QDateEdit*>(QStringLiteral("updDate"));
    date->setFocus();
    date->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(date, typed.left(2));
    date->setSelectedSection(QDateTimeEdit::MonthSection);
    QTest::keyClicks(date, typed.mid(3, 2));
    date->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(date, typed.right(4));
    // Nothing judged while typing: no jump back, no message.
    QVERIFY(msgs.all.isEmpty());
    // The picker displays dd/MM/yyyy, which is the form the rows type.
    QCOMPARE(date->text(), typed);
    // Return is what submits the whole date for judging.
    QTest::keyClick(date, Qt::Key_Return);
    if (period.isEmpty()) {
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Can't change Date over 2 week!!")});
        QCOMPARE(date->date(), system);
        return;
    }
    QVERIFY2(msgs.all.isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
    QCOMPARE(date->date(), QDate::fromString(typed, QStringLiteral("dd/MM/yyyy")));
    QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("capPeriodChange"))->text(), period);
}

QTEST_MAIN(tst_Closing)
#include "tst_closing.moc"
