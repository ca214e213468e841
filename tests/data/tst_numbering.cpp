#include <QtTest>

#include "app/session.h"
#include "app/system.h"
#include "data/database.h"
#include "data/numbering.h"
#include "support/recordingmessages.h"
#include "support/testdatabase.h"

using namespace tovak;
using namespace tovak::test;

namespace {

constexpr int kCounter = 104;

double counter(int code = kCounter)
{
    auto rs = QueryRows(QStringLiteral("SELECT seq_number FROM setting_number WHERE code=?"), {code});
    return rs && rs->next() ? rs->value(0).toDouble() : -1;
}

QString year()
{
    return QString::number(gSystem().Date_System.year() % 100).rightJustified(2, u'0');
}

// One claim as a save makes it: number and claim in a transaction of its own.
bool claimInTransaction(cNumber& n, const QDateTime& now = QDateTime::currentDateTime())
{
    DbTransaction tx;
    if (!ClaimNumber(kCounter, n, now))
        return false;
    return tx.commit();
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
    void sameSecondOnOneComputer();
    void identicalStampWrittenMeanwhile();
    void nullStampCanBeClaimed();
    void missingRowFails();
    void firstNumberAfterReset();

private:
    TestDatabase* m_db = nullptr;
};

void tst_Numbering::initTestCase()
{
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_company (company_code, company_id, "
                                  "company_default, company_name) VALUES ('C1', 'D01', true, "
                                  "'DEPOT ONE'), ('C2', 'D02', false, 'DEPOT TWO')"))
                .ok);
    gSystem().Rec_Get();
}

void tst_Numbering::cleanupTestCase()
{
    delete m_db;
}

void tst_Numbering::init()
{
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_number SET seq_number=0, upd_date='seed'")).ok);
    gNumber() = cNumber();
}

void tst_Numbering::format_data()
{
    QTest::addColumn<double>("last");
    QTest::addColumn<QString>("sequence");
    QTest::newRow("first of the year") << 0.0 << "0000001";
    QTest::newRow("twelve") << 11.0 << "0000012";
    QTest::newRow("seven digits") << 9999998.0 << "9999999";
    QTest::newRow("eight digits kept") << 9999999.0 << "10000000";
}

void tst_Numbering::format()
{
    QFETCH(double, last);
    QFETCH(QString, sequence);
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_number SET seq_number=? WHERE code=?"),
                   {last, kCounter})
                .ok);
    QCOMPARE(gNumber().GenerateNumber(kCounter),
             QStringLiteral("/D01/") + year() + QLatin1Char('/') + sequence);
}

void tst_Numbering::noDefaultCompanyIsQRL()
{
    QVERIFY(RunSQL(QStringLiteral("UPDATE mst_company SET company_default=false")).ok);
    QCOMPARE(gNumber().GenerateNumber(kCounter), QStringLiteral("/QRL/") + year() + "/0000001");
    QVERIFY(RunSQL(QStringLiteral("UPDATE mst_company SET company_default=true WHERE "
                                  "company_code='C1'"))
                .ok);
}

void tst_Numbering::forecastUsesNothingUp()
{
    const QString shown = gNumber().GenerateNumber(kCounter);
    QCOMPARE(gNumber().GenerateNumber(kCounter), shown);
    QCOMPARE(counter(), 0.0);
    QVERIFY(claimInTransaction(gNumber()));
    QCOMPARE(counter(), 1.0);
    QVERIFY(gNumber().GenerateNumber(kCounter).endsWith(QStringLiteral("/0000002")));
}

void tst_Numbering::anotherComputerClaimedFirst()
{
    gNumber().GenerateNumber(kCounter);
    // The other computer's claim on its own connection, between our read and our claim.
    QVERIFY(AdminExec(QStringLiteral("UPDATE setting_number SET seq_number=seq_number+1, "
                                     "upd_date='13/12/2026 09:00:00-OTHER-PC' WHERE code=%1")
                          .arg(kCounter),
                      m_db->name()));
    QVERIFY(!claimInTransaction(gNumber()));
    QCOMPARE(counter(), 1.0);  // only the other claim counted
}

void tst_Numbering::twoClaimsAtOnce()
{
    // Both read the counter; the other computer's claim holds the row while ours waits.
    gNumber().GenerateNumber(kCounter);
    OtherComputer other(*m_db);
    QVERIFY(other.exec(QStringLiteral("BEGIN")));
    QVERIFY(other.exec(QStringLiteral("UPDATE setting_number SET seq_number=seq_number+1, "
                                      "upd_date='13/12/2026 09:00:00-OTHER-PC' WHERE code=%1 "
                                      "AND upd_date='seed'")
                           .arg(kCounter)));
    const bool won = RaceAgainst([] { return claimInTransaction(gNumber()); },
                                 [&] { QVERIFY(other.exec(QStringLiteral("COMMIT"))); });
    QVERIFY(!won);
    QCOMPARE(counter(), 1.0);  // exactly one claim won: no number twice
}

void tst_Numbering::sameSecondOnOneComputer()
{
    // Two programs on this computer read the same counter; the other claims first, within
    // the second our claim runs in, so it writes the very stamp ours would write.
    const QDateTime now = QDateTime::currentDateTime();
    gNumber().GenerateNumber(kCounter);
    QVERIFY(AdminExec(QStringLiteral("UPDATE setting_number SET seq_number=seq_number+1, "
                                     "upd_date='%1' WHERE code=%2")
                          .arg(ClaimStamp(now))
                          .arg(kCounter),
                      m_db->name()));
    QVERIFY(!claimInTransaction(gNumber(), now));
    QCOMPARE(counter(), 1.0);
}

void tst_Numbering::identicalStampWrittenMeanwhile()
{
    // The other program's claim left the stamp we read as it was (same text): our update
    // matches, but it does not get the forecast number, so it is no win and rolls back.
    gNumber().GenerateNumber(kCounter);
    QVERIFY(AdminExec(
        QStringLiteral("UPDATE setting_number SET seq_number=seq_number+1 WHERE code=%1").arg(kCounter),
        m_db->name()));
    QVERIFY(!claimInTransaction(gNumber()));
    QCOMPARE(counter(), 1.0);
}

void tst_Numbering::nullStampCanBeClaimed()
{
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_number SET upd_date=NULL WHERE code=?"),
                   {kCounter})
                .ok);
    gNumber().GenerateNumber(kCounter);
    QVERIFY(gNumber().Time_Stamp.isNull());
    QVERIFY(claimInTransaction(gNumber()));
    QCOMPARE(counter(), 1.0);
}

void tst_Numbering::missingRowFails()
{
    RecordingMessages msgs;
    gNumber().GenerateNumber(kCounter);
    const double before = gNumber().Seq_Number;
    QVERIFY(RunSQL(QStringLiteral("DELETE FROM setting_number WHERE code=?"), {kCounter}).ok);
    gNumber().GenerateNumber(kCounter);
    QCOMPARE(gNumber().Seq_Number, before);  // the previous values stay
    QVERIFY(!claimInTransaction(gNumber()));
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO setting_number (code, seq_number, upd_date) "
                                  "VALUES (?, 0, 'seed')"),
                   {kCounter})
                .ok);
}

void tst_Numbering::firstNumberAfterReset()
{
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_number SET seq_number=57")).ok);
    {
        DbTransaction tx;
        QVERIFY(ResetNumberCounters());
        QVERIFY(tx.commit());
    }
    QCOMPARE(counter(kFirstCounter), 0.0);
    QCOMPARE(counter(kLastCounter), 0.0);
    QVERIFY(gNumber().GenerateNumber(kCounter).endsWith(QStringLiteral("/0000001")));
    QVERIFY(claimInTransaction(gNumber()));
    QCOMPARE(counter(), 1.0);
}

QTEST_GUILESS_MAIN(tst_Numbering)
#include "tst_numbering.moc"
