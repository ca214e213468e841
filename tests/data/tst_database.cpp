/*
 * Exercises the database layer against a live PostgreSQL test server: plain statements, existence
 * checks, transactions and savepoints, ended sessions, bound values and placeholder numbering. A
 * single TestDatabase is created in initTestCase and deleted in cleanupTestCase. init reconnects
 * before each test function when needed and clears the last recorded error, so a test that closes
 * or loses the session does not spoil the next one. RecordingMessages collects what the layer
 * shows the user into its all list, which lets tests check that failures come back as values
 * instead of messages. Several tests end the server session on purpose and expect the next call to
 * connect again.
 */
#include <QtTest>

#include "data/database.h"
#include "data/system.h"
#include "data/ui/inputhelpers.h"
#include "masters/simplemasters.h"
#include "masters/useraccount.h"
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
    void recordExistsFailureIsNoAnswer();
    void writeConventionRollsBack();
    void transactionGuardRollsBack();
    void droppedConnectionShowsTwoMessages();
    void lostConnectionFailsEveryWrite_data();
    void lostConnectionFailsEveryWrite();
    void nestedWriteIsASavepoint();
    void commitOfAbortedTransactionFails();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void textArrayRoundTrip();
    void readsSentAhead();
    void keptPlansAfterTheSessionEnded();
    void lastWriteGoesWithTheCommit();
    void unknownValuesRefused_data();
    void unknownValuesRefused();
    void placeholders_data();
    void placeholders();

private:
    // Owned here: created once in initTestCase and deleted in cleanupTestCase; init uses it to
    // reconnect whenever an earlier test left the connection closed.
    TestDatabase* m_db = nullptr;
};

namespace {

// Gives false both when no row matches and when the query fails, since a failed QueryRows and an
// empty result are treated alike.
bool packageExists(const QString& code)
{
    auto rs = QueryRows(QStringLiteral("SELECT 1 FROM mst_package WHERE pack_code = ?"), {code});
    return rs && rs->next();
}

}  // namespace

void tst_Database::initTestCase()
{
    m_db = new TestDatabase;
}

void tst_Database::cleanupTestCase()
{
    delete m_db;
}

// Reconnects only when an earlier test left the session closed, as
// droppedConnectionShowsTwoMessages does with CloseConnection. Clearing the error afterwards means
// LastDbError checks see only this test's failures.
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
    // An UPDATE that matches nothing still reports ok, so callers must look at rowsAffected, not
    // ok, to learn whether a row changed.
    QCOMPARE(r.rowsAffected, 0);
}

void tst_Database::failedStatementReturnsServerText()
{
    RecordingMessages msgs;
    const ExecResult r = RunSQL(QStringLiteral("UPDATE no_such_table SET a = 1"));
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(QStringLiteral("no_such_table")), qPrintable(r.error));
    QVERIFY(msgs.all.isEmpty());  // the caller decides what to show
    // The failure's error code stays recorded after the call returns; here it is the server's code
    // for the missing table.
    QCOMPARE(LastDbError().number, QStringLiteral("42P01"));
}

void tst_Database::boundValuesArriveUnchanged_data()
{
    QTest::addColumn<QString>("name");
    // Each name holds characters that would change the statement if pasted into SQL text; bound,
    // they must be stored as they are.
    QTest::newRow("apostrophe") << QStringLiteral("TOKO O'NEIL");
    QTest::newRow("backslash") << QStringLiteral("C:\\DEPO\\");
    QTest::newRow("statement text") << QStringLiteral("x'); DROP TABLE mst_package; --");
    QTest::newRow("percent and underscore") << QStringLiteral("50%_OFF");
}

void tst_Database::boundValuesArriveUnchanged()
{
    QFETCH(QString, name);
    // The key is built from the row tag and cut to 20 characters, so "percent and underscore"
    // gives "Bpercent and undersc" and "statement text" gives "Bstatement text"; each row
    // therefore inserts its own key.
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
    // CheckRecordExists answers with an optional: true for a matching row, false for none, and
    // empty when the check itself fails.
    QCOMPARE(CheckRecordExists(QStringLiteral("mst_remarks"), QStringLiteral("remarks_code"),
                               QStringLiteral("remarks_code=?"), {QStringLiteral("RX")}),
             std::optional<bool>(true));
    QCOMPARE(CheckRecordExists(QStringLiteral("mst_remarks"), QStringLiteral("remarks_code"),
                               QStringLiteral("remarks_code=?"), {QStringLiteral("RY")}),
             std::optional<bool>(false));
}

// A failed test answers nothing (never "no row"), and the core shows nothing.
void tst_Database::recordExistsFailureIsNoAnswer()
{
    RecordingMessages msgs;
    // Negating the optional tests that it holds no answer at all, which is different from holding
    // false.
    QVERIFY(!CheckRecordExists(QStringLiteral("no_such_table"), QStringLiteral("a"),
                               QStringLiteral("a=?"), {1}));
    QCOMPARE(LastDbError().number, QStringLiteral("42P01"));
    // DbFailure builds an Outcome from the last error: not ok, with the error's description as its
    // message.
    QVERIFY(!DbFailure().ok && DbFailure().message == LastDbError().description);
    QVERIFY(msgs.all.isEmpty());
}

void tst_Database::writeConventionRollsBack()
{
    RecordingMessages msgs;
    // The Outcome converts to true on success; this first W1 row is committed.
    QVERIFY(WriteInTransaction(
        QStringLiteral("INSERT INTO mst_package (pack_code, pack_name) VALUES (?, ?)"),
        {QStringLiteral("W1"), QStringLiteral("first")}));
    // A duplicate key fails: rolled back, the server's text returned, nothing shown.
    const Outcome duplicate = WriteInTransaction(
        QStringLiteral("INSERT INTO mst_package (pack_code, pack_name) VALUES (?, ?)"),
        {QStringLiteral("W1"), QStringLiteral("second")});
    QVERIFY(!duplicate && !duplicate.refused);
    // The message is the server's own text for the unique-key failure.
    QVERIFY2(duplicate.message.contains(QStringLiteral("duplicate key")),
             qPrintable(duplicate.message));
    QVERIFY(msgs.all.isEmpty());
    // The connection is usable again and no transaction is left open.
    auto rs = OpenRowSet(QStringLiteral("SELECT pack_name FROM mst_package WHERE pack_code='W1'"));
    QVERIFY(rs && rs->next());
    // Column 0 still reads "first", so the failed second insert changed nothing.
    QCOMPARE(rs->value(0).toString(), QStringLiteral("first"));
}

void tst_Database::transactionGuardRollsBack()
{
    {
        // The guard begins a transaction when constructed; leaving the scope without commit undoes
        // the insert, so T1 must be absent afterwards.
        DbTransaction tx;
        QVERIFY(tx.isActive());
        QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_package (pack_code) VALUES ('T1')")).ok);
    }
    QVERIFY(!packageExists(QStringLiteral("T1")));
    {
        DbTransaction tx;
        QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_package (pack_code) VALUES ('T2')")).ok);
        // After a successful commit, leaving the scope keeps T2.
        QVERIFY(tx.commit());
    }
    QVERIFY(packageExists(QStringLiteral("T2")));
}

void tst_Database::droppedConnectionShowsTwoMessages()
{
    // The program's own server process id, which the admin call below uses to end this session
    // from outside.
    auto rs = OpenRowSet(QStringLiteral("SELECT pg_backend_pid()"));
    QVERIFY(rs && rs->next());
    const int pid = rs->value(0).toInt();
    QVERIFY(AdminExec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)));
    // Gives the server time to close the session before the next read finds it gone.
    QTest::qWait(200);

    RecordingMessages msgs;
    // The read fails with no row set; unlike statement failures, a dropped connection makes the
    // layer show messages itself.
    QVERIFY(!OpenRowSet(QStringLiteral("SELECT 1")).has_value());
    QCOMPARE(msgs.all.size(), 2);
    QVERIFY(msgs.all[0].title.isEmpty());
    QVERIFY(msgs.all[1].title.isEmpty());
    QCOMPARE(msgs.all[0].icon, MsgIcon::Critical);
    QVERIFY2(msgs.all[0].text.endsWith(
                 QStringLiteral(" Or Connection to Server is Closed!!\nQXD will be done.")),
             qPrintable(msgs.all[0].text));
    QVERIFY(!msgs.all[1].text.isEmpty());
    // The first message is the second's text followed by the connection notice, so both carry the
    // same underlying error text.
    QVERIFY(msgs.all[0].text.startsWith(msgs.all[1].text));
    // Leaves the connection closed on purpose; init of the next test reconnects.
    CloseConnection();
}

namespace {

// Ends the program's server session as an administrator would, and waits until it is gone.
void terminateSession()
{
    auto rs = OpenRowSet(QStringLiteral("SELECT pg_backend_pid()"));
    QVERIFY(rs && rs->next());
    const int pid = rs->value(0).toInt();
    // The second argument is a timeout in milliseconds: the call waits up to 5000 ms for the
    // session to end.
    QVERIFY(AdminExec(QStringLiteral("SELECT pg_terminate_backend(%1, 5000)").arg(pid)));
}

using WritePath = std::function<Outcome()>;

}  // namespace

// Plans kept on a session the server ended are made again on the new one.
void tst_Database::keptPlansAfterTheSessionEnded()
{
    // One statement with a bound value, used both before and after the session ends.
    const QString sql = QStringLiteral("SELECT ?::int + 1");
    {
        // While this KeepPlans lives, the statement's plan is kept on the session; the QueryRows
        // inside makes one for sql.
        const KeepPlans plans;
        QVERIFY(QueryRows(sql, {1}));
    }
    terminateSession();
    (void)QueryRows(QStringLiteral("SELECT 1"));  // finds the session gone
    const KeepPlans plans;
    // A new KeepPlans on the reconnected session must prepare the plan again instead of using the
    // one from the ended session; 1 + 1 gives 2.
    auto rs = QueryRows(sql, {1});
    QVERIFY2(rs && rs->next(), qPrintable(LastDbError().description));
    QCOMPARE(rs->value(0).toInt(), 2);
}

// The last write and the COMMIT in one round trip: a write that fails, or a session that is
// gone, keeps nothing of the transaction and says why.
void tst_Database::lastWriteGoesWithTheCommit()
{
    // A real table: a temporary one would vanish with the session ended in the third block and
    // rows() would then fail.
    QVERIFY(RunSQL(QStringLiteral("CREATE TABLE commit_with (n int PRIMARY KEY)")).ok);
    const QString insert = QStringLiteral("INSERT INTO commit_with VALUES (?)");
    // Returns the stored values in order, joined by commas, such as "1,2".
    auto rows = [] {
        return Scalar(QStringLiteral("SELECT string_agg(n::text, ',' ORDER BY n) FROM "
                                     "commit_with"))
            .toString();
    };
    {
        DbTransaction tx;
        QVERIFY(RunSQL(insert, {1}).ok);
        // commitWith sends this write together with COMMIT; 2 joins 1 and both are kept.
        QVERIFY(tx.commitWith({insert, {2}}));
    }
    QCOMPARE(rows(), QStringLiteral("1,2"));
    {
        DbTransaction tx;
        QVERIFY(RunSQL(insert, {3}).ok);
        // Inserting 1 again breaks the primary key, so the whole transaction, including 3, is
        // dropped and commitWith returns false.
        QVERIFY(!tx.commitWith({insert, {1}}));
        // The server's code for the duplicate key on n.
        QCOMPARE(LastDbError().number, QStringLiteral("23505"));
    }
    // Still "1,2": 3 was not kept.
    QCOMPARE(rows(), QStringLiteral("1,2"));
    {
        DbTransaction tx;
        QVERIFY(RunSQL(insert, {4}).ok);
        // Ending the session between writes: 4 existed only in the open transaction and is lost
        // with it, so commitWith cannot succeed.
        terminateSession();
        QVERIFY(!tx.commitWith({insert, {5}}));
        QVERIFY(LastDbError().isSet());
    }
    QCOMPARE(rows(), QStringLiteral("1,2"));
    QVERIFY(RunSQL(QStringLiteral("DROP TABLE commit_with")).ok);
}

// Each row picks one entry of the paths list by index, and the index also names the code LOST<n>
// checked afterwards; paths 0, 1 and 5 insert exactly those codes.
void tst_Database::lostConnectionFailsEveryWrite_data()
{
    QTest::addColumn<int>("path");
    QTest::newRow("master save") << 0;
    QTest::newRow("write convention") << 1;
    QTest::newRow("system settings") << 2;
    QTest::newRow("account password") << 3;
    QTest::newRow("lock flag") << 4;
    QTest::newRow("transaction guard") << 5;
}

void tst_Database::lostConnectionFailsEveryWrite()
{
    QFETCH(int, path);
    // ON CONFLICT DO NOTHING lets this run for every data row, since the account stays from the
    // first row.
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_user_id (uid_code, uid_name, uid_pass, "
                                  "uid_super) VALUES ('LOSTU', 'x', '', false) "
                                  "ON CONFLICT DO NOTHING"))
                .ok);
    // The account and settings rows are read before the session ends, as a screen has them.
    cSystem system;
    // Both rows are loaded while the session is alive; the lambdas below capture copies of system
    // and account.
    QVERIFY(system.Rec_Get());
    cMasterUID account;
    QVERIFY(account.Rec_Get_Code(QStringLiteral("LOSTU")));
    // The index order must match the data rows above.
    const QList<WritePath> paths{
        [] {
            cMasterPackage p;
            p.Code = QStringLiteral("LOST0");
            p.Name = QStringLiteral("lost");
            return p.Rec_Save();
        },
        [] {
            return WriteInTransaction(
                QStringLiteral("INSERT INTO mst_package (pack_code) VALUES ('LOST1')"));
        },
        [system]() mutable {
            system.Tax_Default = 11;
            return system.Rec_Save();
        },
        [account]() mutable {
            account.Password = QStringLiteral("newpass");
            return account.Rec_Save();
        },
        [system]() mutable {
            system.Lock_System = true;
            return system.Rec_Save();
        },
        [] {
            DbTransaction tx;
            const bool written =
                tx.isActive() &&
                RunSQL(QStringLiteral("INSERT INTO mst_package (pack_code) VALUES ('LOST5')")).ok &&
                tx.commit();
            // Turns the guard's result into the same Outcome type the other paths return.
            return written ? Outcome::done() : DbFailure();
        },
    };
    // Ended after the reads and the list are built, so only the write itself meets the ended
    // session.
    terminateSession();

    RecordingMessages msgs;
    const Outcome written = paths[path]();
    // Each path must fail, and not as a refusal.
    QVERIFY(!written && !written.refused);
    QVERIFY2(!written.message.trimmed().isEmpty() &&
                 !written.message.trimmed().startsWith(QLatin1Char('[')),
             qPrintable(written.message));
    // Nothing is shown: each write path hands its reason back to the caller.
    QVERIFY(msgs.all.isEmpty());

    // The next action connects again with the same values; nothing was written.
    msgs.clear();
    // This read connects again; LOST<n> is absent for every row, including paths 2 to 4, which
    // insert no package.
    QVERIFY(!packageExists(QStringLiteral("LOST%1").arg(path)));
    QVERIFY(msgs.all.isEmpty());
    auto rs = QueryRows(QStringLiteral("SELECT sys_def_tax, sys_lock FROM setting_system"));
    QVERIFY(rs && rs->next());
    // Tax 10 and lock false are expected, so the settings row kept its values despite paths 2 and
    // 4.
    QCOMPARE(rs->value(0).toInt(), 10);
    QCOMPARE(rs->value(1).toBool(), false);
    rs = QueryRows(QStringLiteral("SELECT uid_pass FROM mst_user_id WHERE uid_code='LOSTU'"));
    QVERIFY(rs && rs->next());
    // The password stays empty as inserted above, despite path 3.
    QCOMPARE(rs->value(0).toString(), QString());
}

void tst_Database::nestedWriteIsASavepoint()
{
    RecordingMessages msgs;
    const QString insert = QStringLiteral("INSERT INTO mst_package (pack_code) VALUES (?)");
    {
        DbTransaction outer;
        QVERIFY(outer.isActive());
        // Inside an open transaction this write joins it instead of committing on its own.
        QVERIFY(WriteInTransaction(insert, {QStringLiteral("N1")}));
        // A failed inner write undoes itself only; the outer transaction goes on.
        QVERIFY(!WriteInTransaction(insert, {QStringLiteral("N1")}));
        // The outer transaction still accepts statements after the inner failure; an unguarded
        // failure would have left PostgreSQL's transaction aborted.
        QVERIFY(RunSQL(insert, {QStringLiteral("N2")}).ok);
    }  // rolled back: the inner write did not commit the outer one
    QVERIFY(!packageExists(QStringLiteral("N1")));
    QVERIFY(!packageExists(QStringLiteral("N2")));
    {
        DbTransaction outer;
        QVERIFY(WriteInTransaction(insert, {QStringLiteral("N3")}));
        // N3 is kept only through the outer commit.
        QVERIFY(outer.commit());
    }
    QVERIFY(packageExists(QStringLiteral("N3")));
}

void tst_Database::commitOfAbortedTransactionFails()
{
    DbTransaction tx;
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_package (pack_code) VALUES ('AB1')")).ok);
    QVERIFY(!RunSQL(QStringLiteral("INSERT INTO no_such_table VALUES (1)")).ok);
    // The failed insert leaves the transaction aborted; clearing the error means the check below
    // sees only what commit() records.
    ClearDbError();
    // The server answers COMMIT of a failed transaction with ROLLBACK.
    QVERIFY(!tx.commit());
    QVERIFY(LastDbError().isSet());
    // AB1, written before the failure, is gone with the rest.
    QVERIFY(!packageExists(QStringLiteral("AB1")));
}

void tst_Database::valuesRoundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("cast");
    QTest::addColumn<QVariant>("expected");
    // The 250 milliseconds check that timestamp(3) keeps milliseconds.
    const QDateTime stamp(QDate(2026, 12, 13), QTime(14, 5, 9, 250));
    QTest::newRow("text") << QVariant(QStringLiteral("Kopi ☕ 'susu'")) << "text"
                          << QVariant(QStringLiteral("Kopi ☕ 'susu'"));
    QTest::newRow("integer") << QVariant(-42) << "integer" << QVariant(-42);
    QTest::newRow("big integer") << QVariant(qlonglong(9000000000)) << "bigint"
                                 << QVariant(qlonglong(9000000000));
    QTest::newRow("double") << QVariant(1234.5625) << "double precision" << QVariant(1234.5625);
    // Expected back as a double, not as Decimal: numeric is read as a double, so "-12.50" reads
    // -12.5.
    QTest::newRow("decimal") << QVariant::fromValue(Decimal{QStringLiteral("-12.50")}) << "numeric"
                             << QVariant(-12.5);
    QTest::newRow("boolean") << QVariant(true) << "boolean" << QVariant(true);
    QTest::newRow("date") << QVariant(QDate(2026, 2, 28)) << "date" << QVariant(QDate(2026, 2, 28));
    QTest::newRow("date-time") << QVariant(stamp) << "timestamp(3)" << QVariant(stamp);
    // A typed but null QDate must come back with the same type and still null.
    QTest::newRow("null date") << QVariant(QMetaType::fromType<QDate>()) << "date"
                               << QVariant(QMetaType::fromType<QDate>());
    // An invalid QVariant is bound as null and, cast to text, comes back as a null QString.
    QTest::newRow("null") << QVariant() << "text" << QVariant(QMetaType::fromType<QString>());
}

void tst_Database::valuesRoundTrip()
{
    QFETCH(QVariant, value);
    QFETCH(QString, cast);
    QFETCH(QVariant, expected);
    // The cast tells the server the type, for example "SELECT ?::bigint".
    auto rs = QueryRows(QStringLiteral("SELECT ?::") + cast, {value});
    QVERIFY2(rs && rs->next(), qPrintable(LastDbError().description));
    const QVariant got = rs->value(0);
    // The type is compared first, so equal values of different types, such as int 2 and double
    // 2.0, still fail.
    QCOMPARE(got.metaType(), expected.metaType());
    QCOMPARE(got.isNull(), expected.isNull());
    QCOMPARE(got, expected);
}

void tst_Database::textArrayRoundTrip()
{
    // The characters an array literal quotes, a null and an empty text, in their order.
    const QStringList items{QStringLiteral("a\"b"), QStringLiteral("c\\d"), QString(),
                            QLatin1String(""),      QStringLiteral("é ☕"),  QStringLiteral("x,y"),
                            QStringLiteral("{z}"),  QStringLiteral("NULL"), QStringLiteral(" s ")};
    // WITH ORDINALITY numbers the elements so ORDER BY n keeps the list's order; column 0 tells a
    // null element from an empty one, and the text "NULL" must come back as text.
    auto rs = QueryRows(QStringLiteral("SELECT x IS NULL, coalesce(x, '') FROM "
                                       "unnest(?::text[]) WITH ORDINALITY u(x, n) ORDER BY n"),
                        {items});
    QVERIFY2(rs, qPrintable(LastDbError().description));
    QCOMPARE(rs->size(), items.size());
    for (const QString& item : items) {
        QVERIFY(rs->next());
        QCOMPARE(rs->value(0).toBool(), item.isNull());
        // Null items come back as empty through coalesce; column 0 already showed they were null.
        QCOMPARE(rs->text(1), item.isNull() ? QString() : item);
    }
}

void tst_Database::readsSentAhead()
{
    // A temporary table, dropped at the end.
    QVERIFY(RunSQL(QStringLiteral("CREATE TEMP TABLE ahead (n int)")).ok);
    const QString count = QStringLiteral("SELECT count(*) FROM ahead");
    const QString twice = QStringLiteral("SELECT ?::int * 2");
    // The four reads are sent now, while the table is still empty, before the insert below.
    const ReadAhead ahead({{count, {}},
                           {twice, {21}},
                           {QStringLiteral("SELECT 1 / 0"), {}},
                           {QStringLiteral("SELECT ?::text"), {QStringLiteral("x")}}});
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO ahead VALUES (1)")).ok);
    // The answer of when it was sent, taken once; then the server is asked.
    auto rs = QueryRows(count);
    QVERIFY(rs && rs->next());
    // 0 is the answer from before the insert; the second ask goes to the server and sees 1.
    QCOMPARE(rs->value(0).toInt(), 0);
    rs = QueryRows(count);
    QVERIFY(rs && rs->next());
    QCOMPARE(rs->value(0).toInt(), 1);
    // Other values are another read.
    rs = QueryRows(twice, {5});
    QVERIFY(rs && rs->next());
    QCOMPARE(rs->value(0).toInt(), 10);
    rs = QueryRows(twice, {21});
    QVERIFY(rs && rs->next());
    QCOMPARE(rs->value(0).toInt(), 42);
    // A failed read fails where it is asked, with the server's words; the reads the server
    // skipped after it are asked again.
    QVERIFY(!QueryRows(QStringLiteral("SELECT 1 / 0")));
    QVERIFY2(LastDbError().description.contains(QStringLiteral("division by zero")),
             qPrintable(LastDbError().description));
    // Sent after the failing read, so the server skipped it; it must still succeed when asked.
    rs = QueryRows(QStringLiteral("SELECT ?::text"), {QStringLiteral("x")});
    QVERIFY2(rs && rs->next(), qPrintable(LastDbError().description));
    QCOMPARE(rs->text(0), QStringLiteral("x"));
    QVERIFY(RunSQL(QStringLiteral("DROP TABLE ahead")).ok);
}

void tst_Database::unknownValuesRefused_data()
{
    QTest::addColumn<QVariant>("value");
    // Each row holds a value the layer must refuse with an error text, such as NUL characters or a
    // Decimal written with an exponent.
    QTest::newRow("bytes") << QVariant(QByteArray("x"));
    QTest::newRow("time") << QVariant(QTime(1, 2));
    QTest::newRow("point") << QVariant(QPoint(1, 2));
    QTest::newRow("not a number") << QVariant(qQNaN());
    QTest::newRow("infinite") << QVariant(qInf());
    QTest::newRow("NUL in text") << QVariant(QStringLiteral("a") + QChar(u'\0'));
    QTest::newRow("NUL in a list")
        << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b") + QChar(u'\0')});
    QTest::newRow("decimal that is not one") << QVariant::fromValue(Decimal{QStringLiteral("1e5")});
}

void tst_Database::unknownValuesRefused()
{
    QFETCH(QVariant, value);
    const ExecResult r = RunSQL(QStringLiteral("SELECT ?"), {value});
    QVERIFY(!r.ok);
    QVERIFY(!r.error.isEmpty());
    // A refusal is not a lost connection, and the session stays usable for the next statement.
    QVERIFY(!LastDbError().connectionLost);
    QVERIFY(RunSQL(QStringLiteral("SELECT 1")).ok);
}

void tst_Database::placeholders_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("count");
    // Only a ? outside quotes, quoted identifiers, comments and dollar-quoted text becomes $n,
    // numbered from 1 in order; count is how many were replaced.
    QTest::newRow("plain") << "a=? AND b=?"
                           << "a=$1 AND b=$2" << 2;
    QTest::newRow("quoted") << "a='?' AND b=?"
                            << "a='?' AND b=$1" << 1;
    QTest::newRow("doubled quote") << "a='it''s ?' AND b=?"
                                   << "a='it''s ?' AND b=$1" << 1;
    // In an E'' string a backslash escapes the quote, so the string ends only at the third quote
    // and its ? stays.
    QTest::newRow("escape string") << "a=E'\\'?' AND b=?"
                                   << "a=E'\\'?' AND b=$1" << 1;
    QTest::newRow("identifier") << "\"a?\"=?"
                                << "\"a?\"=$1" << 1;
    QTest::newRow("line comment") << "a=? -- b=?\nAND c=?"
                                  << "a=$1 -- b=?\nAND c=$2" << 2;
    QTest::newRow("block comment") << "a=? /* b=? /* ? */ ? */ AND c=?"
                                   << "a=$1 /* b=? /* ? */ ? */ AND c=$2" << 2;
    // Both $$ and $x$ tags quote text, so the ? between them is kept.
    QTest::newRow("dollar quote") << "a=$$?$$ AND b=$x$ ? $x$ AND c=?"
                                  << "a=$$?$$ AND b=$x$ ? $x$ AND c=$1" << 1;
}

void tst_Database::placeholders()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QFETCH(int, count);
    // Starts at -1 so the test fails if NumberPlaceholders does not set it.
    int n = -1;
    QCOMPARE(NumberPlaceholders(sql, &n), expected);
    QCOMPARE(n, count);
}

QTEST_GUILESS_MAIN(tst_Database)
#include "tst_database.moc"
