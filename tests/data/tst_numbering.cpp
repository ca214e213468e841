/*
 * Tests document numbering against a test database. A forecast from gNumber().GenerateNumber reads
 * a counter row in setting_number without moving it, while ClaimNumber inside a DbTransaction
 * advances the counter and returns the number with its prefix. Before each test, init puts every
 * counter back to zero and replaces gNumber() with a fresh cNumber, so the tests don't depend on
 * their order. The cases cover the number's layout, the fallback company code, a claim racing
 * another connection, a missing counter row and resetting all counters.
 */
#include <QtTest>

#include "data/database.h"
#include "data/numbering.h"
#include "data/period.h"
#include "data/system.h"
#include "shared/session.h"
#include "support/recordingmessages.h"
#include "support/testdatabase.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// The counter every test here uses. Its row must already exist, because init and format only
// update rows and never insert them; missingRowFails deletes it and then puts it back.
constexpr int kCounter = 104;

// Returns the stored seq_number of a counter row, or -1 when the query fails or no row matches. A
// missing row therefore fails the comparisons against 0, 1 or 2 instead of reading as zero.
double counter(int code = kCounter)
{
    auto rs =
        QueryRows(QStringLiteral("SELECT seq_number FROM setting_number WHERE code=?"), {code});
    return rs && rs->next() ? rs->value(0).toDouble() : -1;
}

// The period year of the system date: the calendar week's, not the date's own year.
QString year()
{
    // Keeps the last two digits and pads them to two characters: a period year of 2026 gives 26,
    // and 2005 gives 05.
    return QString::number(PeriodOf(gSystem().Date_System)->year % 100).rightJustified(2, u'0');
}

// One claim as a save makes it: the number in a transaction of its own.
QString claimInTransaction()
{
    DbTransaction tx;
    const ClaimedNumber claimed =
        ClaimNumber(kCounter, QStringLiteral("SRN"), PeriodOf(gSystem().Date_System)->year);
    // An empty string stands for either a refused claim or a failed commit. Tests compare the
    // result with an expected number, so either failure fails the comparison.
    if (!claimed.outcome || !tx.commit())
        return {};
    return claimed.number;
}

}  // namespace

class tst_Numbering : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void format_data();
    void format();
    void noDefaultCompanyIsQRL();
    void forecastUsesNothingUp();
    void anotherComputerClaimedFirst();
    void twoClaimsAtOnce();
    void missingRowFails();
    void firstNumberAfterReset();

private:
    TestDatabase* m_db = nullptr;
};

void tst_Numbering::initTestCase()
{
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
    // Two companies, with only C1 as the default, so its company_id D01 is the part that shows up
    // in generated numbers.
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_company (company_code, company_id, "
                                  "company_default, company_name) VALUES ('C1', 'D01', true, "
                                  "'DEPOT ONE'), ('C2', 'D02', false, 'DEPOT TWO')"))
                .ok);
    // Reads the system settings after the company rows exist; year() and claimInTransaction both
    // take their date from gSystem().Date_System.
    gSystem().Rec_Get();
}

void tst_Numbering::cleanupTestCase()
{
    delete m_db;
}

void tst_Numbering::init()
{
    // Sets every counter row to zero with a non-empty upd_date, so each test's first number is
    // sequence 1.
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_number SET seq_number=0, upd_date='seed'")).ok);
    // A fresh cNumber drops anything the previous test left in gNumber().
    gNumber() = cNumber();
}

void tst_Numbering::format_data()
{
    QTest::addColumn<double>("last");
    QTest::addColumn<QString>("sequence");
    QTest::newRow("first of the year") << 0.0 << "0000001";
    QTest::newRow("twelve") << 11.0 << "0000012";
    QTest::newRow("seven digits") << 9999998.0 << "9999999";
    // The sequence is padded to seven digits but never cut short: 9999999 + 1 comes out as the
    // eight digits 10000000.
    QTest::newRow("eight digits kept") << 9999999.0 << "10000000";
}

void tst_Numbering::format()
{
    QFETCH(double, last);
    QFETCH(QString, sequence);
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_number SET seq_number=? WHERE code=?"),
                   {last, kCounter})
                .ok);
    // With `last` stored, the forecast is last + 1. For example, 11 in period year 2026 gives
    // /D01/26/0000012.
    QCOMPARE(gNumber().GenerateNumber(kCounter),
             QStringLiteral("/D01/") + year() + QLatin1Char('/') + sequence);
}

void tst_Numbering::noDefaultCompanyIsQRL()
{
    QVERIFY(RunSQL(QStringLiteral("UPDATE mst_company SET company_default=false")).ok);
    // With no default company, QRL takes the company part. Afterwards the test sets C1 back as the
    // default, so later tests see D01 again.
    QCOMPARE(gNumber().GenerateNumber(kCounter), QStringLiteral("/QRL/") + year() + "/0000001");
    QVERIFY(RunSQL(QStringLiteral("UPDATE mst_company SET company_default=true WHERE "
                                  "company_code='C1'"))
                .ok);
}

void tst_Numbering::forecastUsesNothingUp()
{
    const QString shown = gNumber().GenerateNumber(kCounter);
    // A second forecast shows the same number and the counter stays at 0, so forecasting reserves
    // nothing. Only the claim moves the counter to 1, and it returns the forecast with SRN in
    // front.
    QCOMPARE(gNumber().GenerateNumber(kCounter), shown);
    QCOMPARE(counter(), 0.0);
    QCOMPARE(claimInTransaction(), QStringLiteral("SRN") + shown);
    QCOMPARE(counter(), 1.0);
    QVERIFY(gNumber().GenerateNumber(kCounter).endsWith(QStringLiteral("/0000002")));
}

void tst_Numbering::anotherComputerClaimedFirst()
{
    // The forecast is a forecast: another computer took its number, ours is the next one.
    const QString shown = gNumber().GenerateNumber(kCounter);
    // Moves the counter from 0 to 1 outside our own claim, after the forecast was taken, so the
    // forecast's number is already used.
    QVERIFY(AdminExec(QStringLiteral("UPDATE setting_number SET seq_number=seq_number+1, "
                                     "upd_date='13/12/2026 09:00:00-OTHER-PC' WHERE code=%1")
                          .arg(kCounter),
                      m_db->name()));
    const QString taken = claimInTransaction();
    QVERIFY(taken.endsWith(QStringLiteral("/0000002")));
    // Our claim reads the counter at claim time rather than reusing the forecast, so the claim
    // takes 2.
    QVERIFY(QString(QStringLiteral("SRN") + shown) != taken);
    QCOMPARE(counter(), 2.0);
}

void tst_Numbering::twoClaimsAtOnce()
{
    // The other computer's claim holds the counter row; ours waits, then takes the next
    // number instead of failing.
    OtherComputer other(*m_db);
    // The other connection's uncommitted UPDATE holds a lock on the counter row until its COMMIT.
    QVERIFY(other.exec(QStringLiteral("BEGIN")));
    QVERIFY(other.exec(QStringLiteral("UPDATE setting_number SET seq_number=seq_number+1 "
                                      "WHERE code=%1")
                           .arg(kCounter)));
    QString ours;
    // Our claim runs against the other connection's commit. It is expected to wait for that
    // commit, read the committed 1 and take 2, rather than come back empty.
    QVERIFY(RaceAgainst([&] { return !(ours = claimInTransaction()).isEmpty(); },
                        [&] { QVERIFY(other.exec(QStringLiteral("COMMIT"))); }));
    QCOMPARE(ours, QStringLiteral("SRN/D01/") + year() + QStringLiteral("/0000002"));
    QCOMPARE(counter(), 2.0);
}

void tst_Numbering::missingRowFails()
{
    QVERIFY(RunSQL(QStringLiteral("DELETE FROM setting_number WHERE code=?"), {kCounter}).ok);
    {
        DbTransaction tx;
        const ClaimedNumber claimed = ClaimNumber(kCounter, QStringLiteral("SRN"), 2026);
        // A missing row is a failure with refused false, and its message names the counter code so
        // the missing row can be found.
        QVERIFY(!claimed.outcome && !claimed.outcome.refused);
        QVERIFY2(claimed.outcome.message.contains(QString::number(kCounter)),
                 qPrintable(claimed.outcome.message));
    }
    // Restores the row exactly as init leaves it, so later tests still find kCounter at zero.
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO setting_number (code, seq_number, upd_date) "
                                  "VALUES (?, 0, 'seed')"),
                   {kCounter})
                .ok);
}

void tst_Numbering::firstNumberAfterReset()
{
    // All counters are set to 57, so the reset has to touch each row; the checks on kFirstCounter
    // and kLastCounter cover both ends of its range.
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_number SET seq_number=57")).ok);
    {
        DbTransaction tx;
        QVERIFY(ResetNumberCounters());
        QVERIFY(tx.commit());
    }
    QCOMPARE(counter(kFirstCounter), 0.0);
    QCOMPARE(counter(kLastCounter), 0.0);
    // After the reset, the forecast and the first claim both come out as sequence 1, and only the
    // claim moves the counter.
    QVERIFY(gNumber().GenerateNumber(kCounter).endsWith(QStringLiteral("/0000001")));
    QVERIFY(claimInTransaction().endsWith(QStringLiteral("/0000001")));
    QCOMPARE(counter(), 1.0);
}

QTEST_GUILESS_MAIN(tst_Numbering)
#include "tst_numbering.moc"
