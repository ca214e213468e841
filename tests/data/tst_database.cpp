#include <QtTest>

#include "data/database.h"
#include "support/recordingmessages.h"
#include "support/testdatabase.h"

using namespace tovak;
using namespace tovak::test;

class tst_Database : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void statementAffectingNoRowIsNoError();
    void failedStatementReturnsServerText();
    void boundValuesArriveUnchanged_data();
    void boundValuesArriveUnchanged();
    void recordExists();
    void recordExistsFailureShowsErrorBox();
    void writeConventionRollsBack();
    void transactionGuardRollsBack();
    void droppedConnectionShowsTwoMessages();

private:
    TestDatabase* m_db = nullptr;
};

void tst_Database::initTestCase()
{
    m_db = new TestDatabase;
}

void tst_Database::cleanupTestCase()
{
    delete m_db;
}

void tst_Database::init()
{
    if (!IsConnected())
        QVERIFY(m_db->connect());
    ClearDbError();
}

void tst_Database::statementAffectingNoRowIsNoError()
{
    const ExecResult r =
        RunSQL(QStringLiteral("UPDATE mst_package SET pack_name = 'X' WHERE pack_code = ?"),
               {QStringLiteral("NONE")});
    QVERIFY(r.ok);
    QCOMPARE(r.rowsAffected, 0);
}

void tst_Database::failedStatementReturnsServerText()
{
    RecordingMessages msgs;
    const ExecResult r = RunSQL(QStringLiteral("UPDATE no_such_table SET a = 1"));
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(QStringLiteral("no_such_table")), qPrintable(r.error));
    QVERIFY(msgs.all.isEmpty());  // the caller decides what to show
    QCOMPARE(LastDbError().number, QStringLiteral("42P01"));
}

void tst_Database::boundValuesArriveUnchanged_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("apostrophe") << QStringLiteral("TOKO O'NEIL");
    QTest::newRow("backslash") << QStringLiteral("C:\\DEPO\\");
    QTest::newRow("statement text") << QStringLiteral("x'); DROP TABLE mst_package; --");
    QTest::newRow("percent and underscore") << QStringLiteral("50%_OFF");
}

void tst_Database::boundValuesArriveUnchanged()
{
    QFETCH(QString, name);
    const QString code = QStringLiteral("B%1").arg(QTest::currentDataTag()).left(20);
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_package (pack_code, pack_name) VALUES (?, ?)"),
                   {code, name})
                .ok);
    auto rs =
        OpenRowSet(QStringLiteral("SELECT pack_name FROM mst_package WHERE pack_code = ?"), {code});
    QVERIFY(rs && rs->next());
    QCOMPARE(rs->value(QStringLiteral("pack_name")).toString(), name);
    QCOMPARE(rs->size(), 1);
}

void tst_Database::recordExists()
{
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_remarks (remarks_code) VALUES ('RX')")).ok);
    QVERIFY(RecordExists(QStringLiteral("mst_remarks"), QStringLiteral("remarks_code"),
                         QStringLiteral("remarks_code=?"), {QStringLiteral("RX")}));
    QVERIFY(!RecordExists(QStringLiteral("mst_remarks"), QStringLiteral("remarks_code"),
                          QStringLiteral("remarks_code=?"), {QStringLiteral("RY")}));
}

void tst_Database::recordExistsFailureShowsErrorBox()
{
    RecordingMessages msgs;
    QVERIFY(!RecordExists(QStringLiteral("no_such_table"), QStringLiteral("a"),
                          QStringLiteral("a=?"), {1}));
    QCOMPARE(msgs.all.size(), 1);
    QCOMPARE(msgs.all[0].title, QStringLiteral("Error!!"));
    QCOMPARE(msgs.all[0].icon, MsgIcon::Critical);
    QVERIFY(msgs.all[0].text.endsWith(QStringLiteral(" [42P01]")));
    QVERIFY(!LastDbError().isSet());  // shown errors are cleared
}

void tst_Database::writeConventionRollsBack()
{
    RecordingMessages msgs;
    QVERIFY(WriteInTransaction(
        QStringLiteral("INSERT INTO mst_package (pack_code, pack_name) VALUES (?, ?)"),
        {QStringLiteral("W1"), QStringLiteral("first")}));
    // A duplicate key fails: rolled back, the server's text shown in a plain box.
    QVERIFY(!WriteInTransaction(
        QStringLiteral("INSERT INTO mst_package (pack_code, pack_name) VALUES (?, ?)"),
        {QStringLiteral("W1"), QStringLiteral("second")}));
    QCOMPARE(msgs.all.size(), 1);
    QCOMPARE(msgs.all[0].icon, MsgIcon::None);
    QVERIFY2(msgs.all[0].text.contains(QStringLiteral("duplicate key")),
             qPrintable(msgs.all[0].text));
    // The connection is usable again and no transaction is left open.
    auto rs = OpenRowSet(QStringLiteral("SELECT pack_name FROM mst_package WHERE pack_code='W1'"));
    QVERIFY(rs && rs->next());
    QCOMPARE(rs->value(0).toString(), QStringLiteral("first"));
}

void tst_Database::transactionGuardRollsBack()
{
    {
        DbTransaction tx;
        QVERIFY(tx.isActive());
        QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_package (pack_code) VALUES ('T1')")).ok);
    }
    QVERIFY(!RecordExists(QStringLiteral("mst_package"), QStringLiteral("pack_code"),
                          QStringLiteral("pack_code='T1'")));
    {
        DbTransaction tx;
        QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_package (pack_code) VALUES ('T2')")).ok);
        QVERIFY(tx.commit());
    }
    QVERIFY(RecordExists(QStringLiteral("mst_package"), QStringLiteral("pack_code"),
                         QStringLiteral("pack_code='T2'")));
}

void tst_Database::droppedConnectionShowsTwoMessages()
{
    auto rs = OpenRowSet(QStringLiteral("SELECT pg_backend_pid()"));
    QVERIFY(rs && rs->next());
    const int pid = rs->value(0).toInt();
    QVERIFY(AdminExec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)));
    QTest::qWait(200);

    RecordingMessages msgs;
    QVERIFY(!OpenRowSet(QStringLiteral("SELECT 1")).has_value());
    QCOMPARE(msgs.all.size(), 2);
    QVERIFY(msgs.all[0].title.isEmpty());
    QVERIFY(msgs.all[1].title.isEmpty());
    QCOMPARE(msgs.all[0].icon, MsgIcon::Critical);
    QVERIFY2(msgs.all[0].text.endsWith(
                 QStringLiteral(" Or Connection to Server is Closed!!\nQXD will be done.")),
             qPrintable(msgs.all[0].text));
    QVERIFY(!msgs.all[1].text.isEmpty());
    QVERIFY(msgs.all[0].text.startsWith(msgs.all[1].text));
    CloseConnection();
}

QTEST_GUILESS_MAIN(tst_Database)
#include "tst_database.moc"
