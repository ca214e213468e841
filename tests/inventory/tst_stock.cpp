/*
 * Checks the stock-posting core and the tovakctl command line against one database that
 * initTestCase fills once. QtTest runs the private slots in declaration order, and they share
 * state: the opening receipts of P1, and the balances and counters each slot leaves behind, are
 * what the expected numbers of later slots are worked out from. The anonymous-namespace helpers
 * build a header from a document kind, post one line, and read back balances and document rows.
 * The concurrency slots start several shell loops of tovakctl at once. They then judge the outcome
 * by exit codes, printed output, balances, and the server's own deadlock statistics.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "data/database.h"
#include "data/numbering.h"
#include "inventory/closing.h"
#include "inventory/stockline.h"
#include "inventory/trninv.h"
#include "shared/session.h"
#include "support/testdatabase.h"
#include "support/tovakctl.h"

using namespace tovak;
using namespace tovak::test;

namespace {

double balance(const QString& wh, const QString& prd)
{
    return Scalar(QStringLiteral("SELECT bal_qty FROM \"AA01a\" WHERE bal_wh_code=? AND "
                                 "bal_prd_code=?"),
                  {wh, prd})
        .toDouble();
}

// The rows of a document as "warehouse:type:small[:VS]", in warehouse order.
QStringList rowsOf(const QString& trnNo)
{
    // Each row is built as warehouse, type and quantity in the smallest package, with the notes
    // code added when there is one; the query's trn_seq column is not read.
    QStringList out;
    auto rs = QueryRows(QStringLiteral("SELECT trn_wh_code, trn_type, trn_small, trn_notes_code, "
                                       "trn_seq FROM \"AA02c\" WHERE trn_no=? ORDER BY "
                                       "trn_wh_code"),
                        {trnNo});
    // A failed query leaves rs empty, and the loop then returns an empty list, which no expected
    // row list matches.
    while (rs && rs->next()) {
        // QString::number prints 60.0 as "60" and -60.0 as "-60", so whole quantities compare
        // without decimals.
        QString row = rs->value(0).toString() + QLatin1Char(':') + rs->value(1).toString() +
                      QLatin1Char(':') + QString::number(rs->value(2).toDouble());
        // Only rows with a non-empty notes code, such as the VS mirror row of a transfer, get the
        // fourth part.
        if (!rs->value(3).toString().isEmpty())
            row += QLatin1Char(':') + rs->value(3).toString();
        out << row;
    }
    return out;
}

// Fills a StockHeader from the registered document kind. A non-empty type overrides the kind's own
// type, but the source always comes from the kind. doc must be a code that FindStockDocument
// finds, because its result is dereferenced at once.
StockHeader header(const QString& doc, const QString& wh, const QString& code,
                   const QString& type = {})
{
    const StockDocumentKind* kind = FindStockDocument(doc);
    StockHeader h;
    h.docCode = doc;
    h.warehouse = wh;
    h.code = code;
    h.type = type.isEmpty() ? kind->type : type;
    h.source = kind->source;
    return h;
}

// Posts a single line as a new document; the empty third argument of SaveStockLine means no
// existing number is continued. Level 3 counts in the smallest package: with contents 12 and 10,
// level 1 (a carton) is 120 pieces and level 2 (a box) is 10.
StockLineSaved post(const StockHeader& h, const QString& product, double qty, int level = 3)
{
    StockLine line;
    line.product = product;
    line.qty = qty;
    line.packageLevel = level;
    return SaveStockLine(h, line, {});
}

}  // namespace

// The slots are not independent. Most expected balances assume the P1 stock posted in initTestCase
// and whatever earlier slots left behind, so reordering or removing a slot can change the numbers
// later slots compare against.
class tst_Stock : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void rowsOfALine_data();
    void rowsOfALine();
    void exactBalanceAndTransit();
    void transferReversedOnce();
    void packageWithoutContentRefused();
    void failedSecondWriteUndoesTheLine();
    void weekAcrossTheYearEnd();
    void manyComputersIssueOneProduct();
    void opposedTransfersAtOnce();
    void postAndVerifyCommands();
    void refusedEverywhere_data();
    void refusedEverywhere();
    void lockAndLimits();
    void failedReadsAreFailures();
    void yearEndNumbersNeverTwice();
    void givenNumberContinuesItsDocument_data();
    void givenNumberContinuesItsDocument();
    void claimedNumberOnADocumentIsSkipped();
    void longTextsAndHugeBalancesRefused();
    void documentsInOppositeOrder();
    void postersOfOneKindNeverCollide();
    void warehouseLookupOffersWhatTheSaveTakes();

private:
    // Appended to every tovakctl command, so the child processes reach the same database as the
    // in-process core.
    QStringList connection() const { return ConnectionArgs(m_db->params()); }
    QStringList runAtOnce(const QStringList& scripts);
    // tovakctl stock post for ADMIN with the options (separated by blanks) on this database.
    QStringList postArgs(const QString& options) const
    {
        // The options are split on blanks with SkipEmptyParts, so a value can contain no blank and
        // an empty value would vanish; callers append such values as separate list items.
        return QStringList{QStringLiteral("stock"), QStringLiteral("post"), QStringLiteral("--as"),
                           QStringLiteral("ADMIN")} +
               options.split(QLatin1Char(' '), Qt::SkipEmptyParts) + connection();
    }
    // Turns the same arguments into one shell command line, with the program path quoted and the
    // arguments unquoted.
    QString postCommand(const QString& options) const;
    // Owned by the test object: created in initTestCase and deleted in cleanupTestCase.
    TestDatabase* m_db = nullptr;
};

void tst_Stock::initTestCase()
{
    // Every later query helper and tovakctl run uses the database this connects to.
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
    // Saves made in this process run as ADMIN, the same user that postArgs passes to tovakctl with
    // --as.
    session().gUserCode = QStringLiteral("ADMIN");
    // Master data every slot relies on. D01 is the id of the default company and appears in
    // document numbers. GD01 and GD02 are two buildings of C1, VH01 is C1's truck, and GX01
    // belongs to C2. Products P1 to P5 hold 12 boxes of 10 pieces per carton. P2 also has a
    // barcode, P0 has a carton content of 0, PN a negative one, PA has lock_days 30, and Q1
    // belongs to principal PR2.
    QVERIFY(RunScript(QStringLiteral(
                          "INSERT INTO mst_company (company_code, company_id, company_default, "
                          "company_name) VALUES ('C1', 'D01', true, 'DEPOT'), ('C2', 'D02', false, "
                          "'OTHER DEPOT');"
                          "INSERT INTO mst_warehouse (wh_code, wh_name, wh_tipe, wh_default, "
                          "wh_second, wh_distric) VALUES ('GD01', 'MAIN', true, true, false, "
                          "'C1'), ('GD02', 'SECOND', true, false, true, 'C1'), ('VH01', "
                          "'TRUCK', false, false, false, 'C1'), ('GX01', 'OTHER', true, false, "
                          "false, 'C2');"
                          "INSERT INTO mst_principal (princ_code, princ_name) VALUES ('PR1', 'PT "
                          "SATU'), ('PR2', 'PT DUA');"
                          "INSERT INTO mst_remarks (remarks_code, remarks_desc) VALUES ('GOOD', "
                          "'GOOD STOCK');"
                          "INSERT INTO mst_cust_reg (creg_code, creg_name) VALUES ('CUST1', "
                          "'TOKO SATU');"
                          "INSERT INTO mst_product (prd_code, prd_name, prd_princ_code, prd_pack1, "
                          "prd_pack2, prd_pack3, prd_ctn1, prd_ctn2) SELECT p, 'PRODUCT ' || p, "
                          "'PR1', 'CTN', 'BOX', 'PCS', 12, 10 FROM unnest(ARRAY['P1', 'P2', 'P3', "
                          "'P4', 'P5']) p;"
                          "UPDATE mst_product SET prd_barcode = '8990001' WHERE prd_code = 'P2';"
                          "INSERT INTO mst_product (prd_code, prd_name, prd_pack1, prd_pack2, "
                          "prd_pack3, prd_ctn1, prd_ctn2, prd_princ_code, lock_days) VALUES "
                          "('P0', 'NO CONTENT', 'CTN', 'BOX', 'PCS', 0, 10, 'PR1', 0), ('PN', "
                          "'NEGATIVE', 'CTN', 'BOX', 'PCS', -12, 10, 'PR1', 0), ('PA', 'AGED', "
                          "'CTN', 'BOX', 'PCS', 12, 10, 'PR1', 30), ('Q1', 'OF PR2', 'CTN', "
                          "'BOX', 'PCS', 12, 10, 'PR2', 0)"))
                .ok);
    // Opening stock through receipts: P1 10000 in GD01 and 50 in GD02.
    QVERIFY(post(header(QStringLiteral("PDR"), QStringLiteral("GD01"), QStringLiteral("PR1")),
                 QStringLiteral("P1"), 10000)
                .outcome);
    // The 50 pieces in GD02 are the small stock that rowsOfALine checks against when GD02 has to
    // give stock.
    QVERIFY(post(header(QStringLiteral("PDR"), QStringLiteral("GD02"), QStringLiteral("PR1")),
                 QStringLiteral("P1"), 50)
                .outcome);
}

void tst_Stock::cleanupTestCase()
{
    delete m_db;
}

// The rows run in the order given, and each leaves its movements behind, so GD02's stock of P1
// changes as the rows run: 50, then 110 after the transfer out, then 70 after the 40 taken back.
void tst_Stock::rowsOfALine_data()
{
    QTest::addColumn<QString>("doc");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("qty");
    QTest::addColumn<QStringList>("rows");  // empty: refused for stock
    // GD01 holds 10000, GD02 50 (110 once the third case has moved 60 there), the truck
    // nothing: the quantities show whose stock is checked.
    QTest::newRow("receipt from a principal") << "PDR"
                                              << ""
                                              << "PR1" << 60.0 << QStringList{"GD01:IN:60"};
    // A return to a principal issues from GD01, which holds 10000 pieces, so the 60 pass the
    // check.
    QTest::newRow("return to a principal") << "PRN"
                                           << ""
                                           << "PR1" << 60.0 << QStringList{"GD01:OUT:-60"};
    QTest::newRow("sample") << "SMPL"
                            << ""
                            << "FAIR" << 2.0 << QStringList{"GD01:OUT:-2"};
    // An internal transfer writes the issuing row in GD01 and a mirror receipt in GD02, marked VS,
    // under the same line number.
    QTest::newRow("out to a building of the company")
        << "STL"
        << "OUT"
        << "GD02" << 60.0 << QStringList{"GD01:OUT:-60", "GD02:IN:60:VS"};
    // GD02 holds 110 by now, fewer than 200, so the line is refused although GD01, the document's
    // own warehouse, has plenty.
    QTest::newRow("in from a building of the company: its stock is checked")
        << "STL"
        << "IN"
        << "GD02" << 200.0 << QStringList{};
    // 40 pieces fit in GD02's 110, so both rows are written and GD02 drops to 70.
    QTest::newRow("in from a building of the company, enough there")
        << "STL"
        << "IN"
        << "GD02" << 40.0 << QStringList{"GD01:IN:40", "GD02:OUT:-40:VS"};
    // GX01 belongs to company C2, so no mirror row is written there and its stock is not checked.
    QTest::newRow("in from another company: nothing checked, one row")
        << "STL"
        << "IN"
        << "GX01" << 60.0 << QStringList{"GD01:IN:60"};
    QTest::newRow("out to another company: one row")
        << "STL"
        << "OUT"
        << "GX01" << 60.0 << QStringList{"GD01:OUT:-60"};
    // The truck gets no row of its own; only GD01's stock is checked.
    QTest::newRow("loading a truck: one row, own stock checked")
        << "SLD"
        << ""
        << "VH01" << 60.0 << QStringList{"GD01:OUT:-60"};
    // VH01 holds no P1, yet the return is saved, because this kind is not checked against the
    // truck's stock.
    QTest::newRow("return from a truck is never checked")
        << "SRD"
        << ""
        << "VH01" << 60.0 << QStringList{"GD01:IN:60"};
}

void tst_Stock::rowsOfALine()
{
    QFETCH(QString, doc);
    QFETCH(QString, type);
    QFETCH(QString, code);
    QFETCH(double, qty);
    QFETCH(QStringList, rows);
    // Every row posts from GD01; only the counterpart, type and quantity differ.
    const StockHeader h = header(doc, QStringLiteral("GD01"), code, type);
    const StockLineSaved saved = post(h, QStringLiteral("P1"), qty);
    if (rows.isEmpty()) {
        // An empty expected list marks a stock refusal: refused is set rather than a failure, and
        // no number is checked.
        QVERIFY(saved.outcome.refused);
        // The message names the chosen warehouse, also when the other one's stock was short.
        QCOMPARE(saved.outcome.message, QStringLiteral("Qty stock GD01 not enough!!"));
        return;
    }
    QVERIFY2(saved.outcome, qPrintable(saved.outcome.message));
    // Numbers begin with the document code and the default company's id, D01.
    QVERIFY(saved.trnNo.startsWith(doc + QStringLiteral("/D01/")));
    QCOMPARE(rowsOf(saved.trnNo), rows);
    // Both rows of a transfer carry one line number, and the document sums to 0.
    auto rs = QueryRows(QStringLiteral("SELECT count(DISTINCT trn_seq), sum(trn_small), "
                                       "min(trn_code) FROM \"AA02c\" WHERE trn_no=?"),
                        {saved.trnNo});
    QVERIFY(rs && rs->next());
    QCOMPARE(rs->value(0).toInt(), 1);
    // Single-row documents sum to plus or minus the quantity, so only transfers are checked for a
    // zero sum.
    if (rows.size() == 2)
        QCOMPARE(rs->value(1).toDouble(), 0.0);
}

void tst_Stock::exactBalanceAndTransit()
{
    const StockHeader in =
        header(QStringLiteral("PDR"), QStringLiteral("GD01"), QStringLiteral("PR1"));
    // Level 1 is a carton: 1 × 12 × 10 = 120 pieces of P2 in GD01.
    QVERIFY(post(in, QStringLiteral("P2"), 1, 1).outcome);  // one carton: 120 pieces
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("P2")), 120.0);
    StockHeader out = header(QStringLiteral("PRN"), QStringLiteral("GD01"), QStringLiteral("PR1"));
    // 12 boxes of 10 pieces take exactly the 120 held, so a balance reaching exactly 0 must be
    // allowed.
    QVERIFY(post(out, QStringLiteral("P2"), 12, 2).outcome);  // 12 boxes: exactly the stock
    // One more piece would take the balance to -1 and is refused with GD01 named; the balance
    // stays at 0.
    const StockLineSaved more = post(out, QStringLiteral("P2"), 1);
    QVERIFY(more.outcome.refused);
    QCOMPARE(more.outcome.message, QStringLiteral("Qty stock GD01 not enough!!"));
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("P2")), 0.0);
    // Reversing the receipt is saved without the check, and the balance may go below zero.
    StockHeader back = header(QStringLiteral("TRAN"), QStringLiteral("GD01"), QStringLiteral("PR1"),
                              QStringLiteral("OUT"));
    // The source is set to Principal over TRAN's own source, so the header matches the receipt
    // being reversed.
    back.source = StockSource::Principal;
    // The number of the PDR document of P2 is fetched from the movement table, so the reversal can
    // name it.
    const QString receipt =
        Scalar(QStringLiteral("SELECT trn_no FROM \"AA02c\" WHERE trn_doc_code='PDR' AND "
                              "trn_prd_code='P2'"))
            .toString();
    StockLine line;
    line.product = QStringLiteral("P2");
    line.qty = 1;
    line.packageLevel = 1;
    // Reverses holds the document number and its line number; this pairing is what lets the TRAN
    // line skip the stock check.
    line.reverses = {receipt, 1};
    // One carton, 120 pieces, goes out of a balance of 0, leaving -120.
    QVERIFY(SaveStockLine(back, line, {}).outcome);
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("P2")), -120.0);
    // Without a line to reverse there is no Transit line, and no other line skips the check.
    line.reverses = {};
    // The same TRAN line without anything to reverse is refused, even though only the reversal
    // target changed.
    QVERIFY(SaveStockLine(back, line, {}).outcome.refused);
    line.reverses = {receipt, 1};
    // A PRN header carrying the same reversal still goes through the stock check and is refused,
    // so the balance stays at -120.
    QVERIFY(SaveStockLine(out, line, {}).outcome.refused);
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("P2")), -120.0);
}

void tst_Stock::transferReversedOnce()
{
    // P6 is used only here, so its balances start at 0 and the arithmetic below depends on nothing
    // else.
    QVERIFY(
        RunSQL(QStringLiteral("INSERT INTO mst_product (prd_code, prd_name, prd_pack1, "
                              "prd_pack2, prd_pack3, prd_ctn1, prd_ctn2, prd_princ_code) VALUES "
                              "('P6', 'SIX', 'CTN', 'BOX', 'PCS', 12, 10, 'PR1')"))
            .ok);
    QVERIFY(post(header(QStringLiteral("PDR"), QStringLiteral("GD01"), QStringLiteral("PR1")),
                 QStringLiteral("P6"), 20)
                .outcome);
    const StockHeader transfer = header(QStringLiteral("STL"), QStringLiteral("GD01"),
                                        QStringLiteral("GD02"), QStringLiteral("OUT"));
    const StockLineSaved moved = post(transfer, QStringLiteral("P6"), 7);
    QVERIFY(moved.outcome);
    // A row of another warehouse under the same number and line (an old duplicate) is not
    // the reversed line and stays as it is.
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO \"AA02c\" (trn_wh_code, trn_no, trn_type, "
                                  "trn_date, trn_prd_code, trn_seq, trn_doc_code, trn_notes_code) "
                                  "VALUES ('GX01', ?, 'OUT', current_date, 'P6', 1, 'STL', '')"),
                   {moved.trnNo})
                .ok);
    const StockHeader back = header(QStringLiteral("TRAN"), QStringLiteral("GD01"),
                                    QStringLiteral("GD02"), QStringLiteral("IN"));
    StockLine line;
    line.product = QStringLiteral("P6");
    line.qty = 7;
    line.reverses = {moved.trnNo, 1};
    const StockLineSaved reversed = SaveStockLine(back, line, {});
    QVERIFY(reversed.outcome);
    // Both rows of the transfer are marked; the stock is back where it was.
    const QString marks = QStringLiteral(
        "SELECT string_agg(trn_wh_code || ':' || trn_transit, "
        "',' ORDER BY trn_wh_code) FROM \"AA02c\" WHERE "
        "trn_no=?");
    // string_agg ordered by warehouse gives one fixed string, so both marks and the untouched GX01
    // row are checked in a single comparison.
    QCOMPARE(Scalar(marks, {moved.trnNo}).toString(),
             QStringLiteral("GD01:true,GD02:true,GX01:false"));
    // The extra GX01 row is removed again before any later slot reads the movement table.
    QVERIFY(RunSQL(QStringLiteral("DELETE FROM \"AA02c\" WHERE trn_wh_code='GX01' AND trn_no=?"),
                   {moved.trnNo})
                .ok);
    QCOMPARE(rowsOf(reversed.trnNo),
             (QStringList{QStringLiteral("GD01:IN:7"), QStringLiteral("GD02:OUT:-7:VS")}));
    // 20 - 7 + 7 leaves 20 in GD01, and 0 + 7 - 7 leaves 0 in GD02.
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("P6")), 20.0);
    QCOMPARE(balance(QStringLiteral("GD02"), QStringLiteral("P6")), 0.0);
    // A second reversal of the same line is refused by name, and nothing more moves.
    const StockLineSaved again = SaveStockLine(back, line, {});
    QVERIFY(again.outcome.refused);
    QCOMPARE(again.outcome.message,
             QStringLiteral("Line 1 of %1 is reversed already.").arg(moved.trnNo));

    // Another computer reverses a line while ours is saving the same: ours waits for it,
    // then finds the line marked and writes nothing.
    const StockLineSaved moved2 = post(transfer, QStringLiteral("P6"), 5);
    QVERIFY(moved2.outcome);
    line.qty = 5;
    line.reverses = {moved2.trnNo, 1};
    OtherComputer other(*m_db);
    QVERIFY(other.exec(QStringLiteral("BEGIN")));
    QVERIFY(other.exec(QStringLiteral("UPDATE \"AA02c\" SET trn_transit=true WHERE trn_no='") +
                       moved2.trnNo + QStringLiteral("' AND trn_seq=1")));
    StockLineSaved raced;
    // Our save is started against that open transaction, and the other side's COMMIT is run
    // alongside it; the save has to come back refused, not saved.
    QVERIFY(!RaceAgainst([&] { return bool((raced = SaveStockLine(back, line, {})).outcome); },
                         [&] { QVERIFY(other.exec(QStringLiteral("COMMIT"))); }));
    QVERIFY(raced.outcome.refused);
    // The balances after the first transfer of 5 are unchanged, so the refused save moved nothing.
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("P6")), 15.0);
    QCOMPARE(balance(QStringLiteral("GD02"), QStringLiteral("P6")), 5.0);
}

void tst_Stock::packageWithoutContentRefused()
{
    const StockHeader in =
        header(QStringLiteral("PDR"), QStringLiteral("GD01"), QStringLiteral("PR1"));
    // P0 has a carton content of 0, so a carton cannot be converted to pieces and the line is
    // refused.
    const StockLineSaved cartons = post(in, QStringLiteral("P0"), 10, 1);
    QVERIFY(cartons.outcome.refused);
    // The refusal has to name both the product and the package that lacks a content.
    QVERIFY2(cartons.outcome.message.contains(QStringLiteral("P0")) &&
                 cartons.outcome.message.contains(QStringLiteral("CTN")),
             qPrintable(cartons.outcome.message));
    // Scalar of an empty result is invalid, which proves no row of P0 was written.
    QVERIFY(!Scalar(QStringLiteral("SELECT 1 FROM \"AA02c\" WHERE trn_prd_code='P0'")).isValid());
    // Boxes of P0 hold 10 pieces, so 3 boxes give 30.
    QVERIFY(post(in, QStringLiteral("P0"), 3, 2).outcome);  // the box has its content
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("P0")), 30.0);
}

void tst_Stock::failedSecondWriteUndoesTheLine()
{
    // The trigger raises only for rows with notes code VS, so a transfer's issuing row is written
    // and its mirror row then fails within the same save.
    QVERIFY(RunScript(QStringLiteral(
                          "CREATE FUNCTION refuse_vs() RETURNS trigger LANGUAGE plpgsql AS $$ "
                          "BEGIN IF NEW.trn_notes_code = 'VS' THEN RAISE EXCEPTION 'no mirror'; "
                          "END IF; RETURN NEW; END $$; CREATE TRIGGER refuse_vs BEFORE INSERT ON "
                          "\"AA02c\" FOR EACH ROW EXECUTE FUNCTION refuse_vs()"))
                .ok);
    // The balance, the counter and the row count are read before the save, so each can be compared
    // after it.
    const double before = balance(QStringLiteral("GD01"), QStringLiteral("P1"));
    const double counter =
        Scalar(QStringLiteral("SELECT seq_number FROM setting_number WHERE code=109")).toDouble();
    const qlonglong rows = Scalar(QStringLiteral("SELECT count(*) FROM \"AA02c\"")).toLongLong();
    const StockLineSaved saved = post(header(QStringLiteral("STL"), QStringLiteral("GD01"),
                                             QStringLiteral("GD02"), QStringLiteral("OUT")),
                                      QStringLiteral("P1"), 5);
    // An exception raised by the server is a failure and not a rule refusal, and its text reaches
    // the message.
    QVERIFY(!saved.outcome);
    QVERIFY(saved.outcome.message.contains(QStringLiteral("no mirror")));
    // Balance, row count and counter all compare equal, so the first row, the balance change and
    // the number were undone together.
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("P1")), before);
    QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM \"AA02c\"")).toLongLong(), rows);
    QCOMPARE(
        Scalar(QStringLiteral("SELECT seq_number FROM setting_number WHERE code=109")).toDouble(),
        counter);
    // The trigger is dropped so that later transfers can write their mirror rows again.
    QVERIFY(
        RunScript(QStringLiteral("DROP TRIGGER refuse_vs ON \"AA02c\"; DROP FUNCTION refuse_vs()"))
            .ok);
}

void tst_Stock::weekAcrossTheYearEnd()
{
    // The week of Monday 29 December 2025 to Sunday 4 January 2026 opens the period year 2026.
    QVERIFY(RunScript(QStringLiteral(
                          "DELETE FROM setting_calendar WHERE startdate BETWEEN '2025-12-01' AND "
                          "'2026-01-31'; INSERT INTO setting_calendar (startdate, enddate, "
                          "localperiodweek, localperiodmonth, localperiodyear, internationalweek) "
                          "VALUES ('2025-12-22', '2025-12-28', 4, 12, 2025, 52), ('2025-12-29', "
                          "'2026-01-04', 1, 1, 2026, 1); "
                          // This week's snapshot, and last year's of the same week numbers;
                          // the balance agrees with this week's card.
                          "INSERT INTO \"AA03a\" VALUES (2026, 1, 1, 'GD01', 'P3', 100), "
                          "(2025, 1, 1, 'GD01', 'P3', 5); INSERT INTO \"AA01a\" VALUES ('GD01', "
                          "'P3', 100) ON CONFLICT (bal_wh_code, bal_prd_code) DO UPDATE SET "
                          "bal_qty = 100"))
                .ok);
    const StockHeader out =
        header(QStringLiteral("PRN"), QStringLiteral("GD01"), QStringLiteral("PR1"));
    // One issue is posted on each side of the calendar year end, each with the system date moved
    // to it first.
    for (const auto& [date, qty] :
         {std::pair{QDate(2025, 12, 30), 50.0}, std::pair{QDate(2026, 1, 2), 40.0}}) {
        QVERIFY(RunSQL(QStringLiteral("UPDATE setting_system SET sys_date=?"), {date}).ok);
        const StockLineSaved saved = post(out, QStringLiteral("P3"), qty);
        // The date is prefixed to the message, so a failure shows which side of the year end was
        // refused.
        QVERIFY2(saved.outcome, qPrintable(date.toString() + saved.outcome.message));
    }
    // 100 - 50 - 40 leaves 10 in this week's stock card: 11 is too many.
    QVERIFY(post(out, QStringLiteral("P3"), 11).outcome.refused);
    // Qty_Begin of 10 equals 100 - 50 - 40, so the card starts from the 2026 snapshot of 100 and
    // not from the 5 stored for 2025.
    cBalanceIV card;
    card.Product_Code = QStringLiteral("P3");
    card.Warehouse_Code = QStringLiteral("GD01");
    // SetPeriodFor must place 2 January 2026 in period year 2026, even though the card is read
    // from a week that began in 2025.
    QVERIFY(card.SetPeriodFor(QDate(2026, 1, 2)));
    QCOMPARE(card.Year_Period, qint16(2026));
    card.BalanceStockCard();
    QCOMPARE(card.Qty_Begin, 10.0);
    // The rows carry the period key of their week.
    QCOMPARE(Scalar(QStringLiteral("SELECT string_agg(DISTINCT trn_year || '/' || trn_month || "
                                   "'/' || trn_week, ',') FROM \"AA02c\" WHERE trn_prd_code='P3'"))
                 .toString(),
             QStringLiteral("2026/1/1"));
    // The system date is reset and P3's rows and every snapshot are deleted, so later slots start
    // from an empty snapshot table.
    QVERIFY(RunScript(QStringLiteral("UPDATE setting_system SET sys_date=current_date; DELETE "
                                     "FROM \"AA02c\" WHERE trn_prd_code='P3'; DELETE FROM "
                                     "\"AA01a\" WHERE bal_prd_code='P3'; DELETE FROM \"AA03a\""))
                .ok);
}

void tst_Stock::manyComputersIssueOneProduct()
{
    // The receipt leaves 30 pieces of P4 in GD01, the only stock the issues below compete for.
    QVERIFY(post(header(QStringLiteral("PDR"), QStringLiteral("GD01"), QStringLiteral("PR1")),
                 QStringLiteral("P4"), 30)
                .outcome);
    // Eight computers issue 4 pieces each, three times, all at once: 7 issues fit in 30.
    const QStringList args =
        postArgs(QStringLiteral("--doc PRN --wh GD01 --code PR1 --product P4 --qty 4"));
    // The arguments are joined with a leading blank each and no quoting, so no argument may
    // contain a blank or a shell character.
    QString loop;
    for (const QString& a : args)
        loop += QLatin1Char(' ') + a;
    // Each shell prints the exit code of each of its three runs on a line of its own, and throws
    // away the program's own output.
    const QString script =
        QStringLiteral("for i in 1 2 3; do \"%1\"%2 >/dev/null 2>&1; echo $?; done")
            .arg(QStringLiteral(TOVAKCTL_PATH), loop);
    QList<QProcess*> computers;
    // All eight shells are started before any is waited for, so their saves overlap.
    for (int i = 0; i < 8; ++i) {
        auto* p = new QProcess(this);
        p->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        computers << p;
    }
    QMap<QString, int> codes;
    for (QProcess* p : computers) {
        // Waits up to two minutes for each shell, then collects its printed exit codes.
        QVERIFY(p->waitForFinished(120000));
        for (const QString& code : QString::fromLatin1(p->readAllStandardOutput())
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            ++codes[code];
        delete p;
    }
    // 8 shells × 3 runs = 24 issues of 4 pieces: 7 × 4 = 28 fits in 30 and an eighth would need
    // 32. That gives 7 successes and 24 - 7 = 17 refusals, with no run failing outright.
    QCOMPARE(codes.value(QStringLiteral("0")), 7);
    QCOMPARE(codes.value(QStringLiteral("3")), 17);  // refused for stock, never an error
    // 30 - 28 = 2, both in the held balance and in the sum of GD01's movement rows, so no issue
    // was counted twice or lost.
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("P4")), 2.0);
    QCOMPARE(Scalar(QStringLiteral("SELECT sum(trn_small) FROM \"AA02c\" WHERE "
                                   "trn_prd_code='P4' AND trn_wh_code='GD01'"))
                 .toDouble(),
             2.0);
    QCOMPARE(Scalar(QStringLiteral("SELECT count(DISTINCT trn_no) FROM \"AA02c\" WHERE "
                                   "trn_doc_code='PRN' AND trn_prd_code='P4'"))
                 .toInt(),
             7);  // every issue its own number
}

void tst_Stock::opposedTransfersAtOnce()
{
    // Both buildings hold 100 pieces of P5, so neither transfer direction can run short.
    for (const QString& wh : {QStringLiteral("GD01"), QStringLiteral("GD02")})
        QVERIFY(post(header(QStringLiteral("PDR"), wh, QStringLiteral("PR1")), QStringLiteral("P5"),
                     100)
                    .outcome);
    auto transfer = [this](const QString& from, const QString& to) {
        auto* p = new QProcess(this);
        // One transfer of a single piece; the connection arguments are joined unquoted into the
        // command line.
        const QString one =
            QStringLiteral(
                "\"%1\" stock post --as ADMIN --doc STL --type OUT "
                "--wh %2 --code %3 --product P5 --qty 1 %4")
                .arg(QStringLiteral(TOVAKCTL_PATH), from, to, connection().join(QLatin1Char(' ')));
        // Ten transfers per shell, printing "failed" for any non-zero exit, so empty output means
        // all ten were saved.
        p->start(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("for i in 1 2 3 4 5 6 7 8 9 10; do %1 >/dev/null || echo failed; done")
                 .arg(one)});
        return p;
    };
    // The two shells move stock in opposite directions at the same time, each locking the same two
    // balance rows from the other end.
    QProcess* a = transfer(QStringLiteral("GD01"), QStringLiteral("GD02"));
    QProcess* b = transfer(QStringLiteral("GD02"), QStringLiteral("GD01"));
    for (QProcess* p : {a, b}) {
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(QString::fromLatin1(p->readAllStandardOutput()), QString());
        delete p;
    }
    // Each building sends 10 and receives 10, so both end at 100.
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("P5")), 100.0);
    QCOMPARE(balance(QStringLiteral("GD02"), QStringLiteral("P5")), 100.0);
    // 20 transfers of two rows each make 40 rows.
    QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM \"AA02c\" WHERE trn_prd_code='P5' AND "
                                   "trn_doc_code='STL'"))
                 .toInt(),
             40);
}

void tst_Stock::postAndVerifyCommands()
{
    // Every run below posts into GD01 with principal PR1; only the document and the lines file
    // change.
    const QStringList base = postArgs(QStringLiteral("--wh GD01 --code PR1"));
    // A document of several lines from a file: all of it, or nothing.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lines.csv"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The CRLF line ends, a quoted product, a quoted remark and an empty remark must all be read.
    // The first line is 2 cartons, 2 × 120 = 240 pieces, and the second is 7 pieces marked GOOD.
    f.write("product,package,qty,remark\r\nP1,1,2,\r\n\"P1\",3,7,\"GOOD\"\r\n");
    f.close();
    CtlRun r = RunTovakctl(base + QStringList{QStringLiteral("--doc"), QStringLiteral("PDR"),
                                              QStringLiteral("--lines"), file});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // On success tovakctl prints the new document number on standard output.
    const QString number = r.out.trimmed();
    QVERIFY(number.startsWith(QStringLiteral("PDR/D01/")));
    QCOMPARE(rowsOf(number), (QStringList{"GD01:IN:240", "GD01:IN:7"}));

    // The second line cannot be issued: the first is not kept either.
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A byte-order mark, headers in mixed case and a different column order must still be
    // accepted. The second line asks for 500 cartons of P2, far more than GD01 holds after the
    // earlier slots.
    f.write("\xef\xbb\xbfQTY,Product,PACKAGE\n1,P1,3\n500,P2,1\n");
    f.close();
    const double before = balance(QStringLiteral("GD01"), QStringLiteral("P1"));
    r = RunTovakctl(base + QStringList{QStringLiteral("--doc"), QStringLiteral("PRN"),
                                       QStringLiteral("--lines"), file});
    // Exit 3 is a refusal, and P1's balance is unchanged, so the accepted first line was not kept
    // either.
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.contains(QStringLiteral("Qty stock GD01 not enough!!")), qPrintable(r.err));
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("P1")), before);

    // A file whose fields are not named is no document.
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Without a header row the file is rejected with exit 2, which is distinct from a stock
    // refusal.
    f.write("P1,3,1\n");
    f.close();
    r = RunTovakctl(base + QStringList{QStringLiteral("--doc"), QStringLiteral("PDR"),
                                       QStringLiteral("--lines"), file});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QStringLiteral("product, package and qty")), qPrintable(r.err));

    // The balances and the stock cards agree; a balance changed behind the system's back
    // is found.
    const QStringList verify =
        QStringList{QStringLiteral("stock"), QStringLiteral("verify")} + connection();
    // With every balance in line with its movements, verify exits with 0.
    r = RunTovakctl(verify);
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    // The balance is changed directly, bypassing the posting code, so only verify's own comparison
    // can notice it.
    QVERIFY(AdminExec(QStringLiteral("UPDATE \"AA01a\" SET bal_qty = bal_qty + 1 WHERE "
                                     "bal_wh_code='GD02' AND bal_prd_code='P1'"),
                      m_db->name()));
    r = RunTovakctl(verify);
    QCOMPARE(r.exitCode, 3);
    // A disagreement is reported as a tab-separated line that starts with warehouse and product,
    // with exit 3.
    QVERIFY2(r.out.startsWith(QStringLiteral("GD02\tP1\t")), qPrintable(r.out));
    // The extra piece is taken back before the next check.
    QVERIFY(AdminExec(QStringLiteral("UPDATE \"AA01a\" SET bal_qty = bal_qty - 1 WHERE "
                                     "bal_wh_code='GD02' AND bal_prd_code='P1'"),
                      m_db->name()));
    // Stock on the card whose balance row is gone is found too.
    QVERIFY(AdminExec(QStringLiteral("CREATE TABLE kept AS SELECT * FROM \"AA01a\" WHERE "
                                     "bal_wh_code='GD02' AND bal_prd_code='P1'; DELETE FROM "
                                     "\"AA01a\" WHERE bal_wh_code='GD02' AND bal_prd_code='P1'"),
                      m_db->name()));
    r = RunTovakctl(verify);
    // The row is restored before the checks below, so a failing comparison cannot leave GD02's
    // balance row missing for later slots.
    QVERIFY(AdminExec(QStringLiteral("INSERT INTO \"AA01a\" SELECT * FROM kept; DROP TABLE kept"),
                      m_db->name()));
    QCOMPARE(r.exitCode, 3);
    // A missing balance row is reported with a held quantity of 0, next to what the card holds.
    QVERIFY2(r.out.startsWith(QStringLiteral("GD02\tP1\t0\t")), qPrintable(r.out));
}

void tst_Stock::refusedEverywhere_data()
{
    QTest::addColumn<QString>("doc");
    QTest::addColumn<QString>("type");  // empty: the document's own
    QTest::addColumn<QString>("wh");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("product");
    QTest::addColumn<int>("level");
    QTest::addColumn<double>("qty");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QDate>("expiry");
    QTest::addColumn<QString>("message");
    // The expected age-limit text is built from the system date, so it matches whatever day the
    // slot runs on.
    const QDate today = Scalar(QStringLiteral("SELECT sys_date FROM setting_system")).toDate();
    // Dates in the message use dd/MM/yyyy, counted 30 days on from the system date to match PA's
    // lock_days.
    const QString aged = QStringLiteral(
                             "Product PA must keep 30 days: an expiry date from %1 "
                             "on, or a supervisor's authorisation, is needed.")
                             .arg(today.addDays(30).toString(QStringLiteral("dd/MM/yyyy")));
    const QDate none;
    QTest::newRow("unknown warehouse")
        << "PDR"
        << ""
        << "GD99"
        << "PR1"
        << "P1" << 3 << 1.0 << "" << none << "GD99 code not verified!!";
    // VH01 exists but is a truck, so it cannot be the warehouse a receipt is posted into.
    QTest::newRow("receipt into a vehicle")
        << "PDR"
        << ""
        << "VH01"
        << "PR1"
        << "P1" << 3 << 1.0 << "" << none << "VH01 code not verified!!";
    // PDR only takes type IN from a principal, so forcing OUT is refused before anything else is
    // checked.
    QTest::newRow("receipt as an issue")
        << "PDR"
        << "OUT"
        << "GD01"
        << "PR1"
        << "P1" << 3 << 1.0 << "" << none << "Document PDR takes type IN and source PRINCIPAL.";
    QTest::newRow("unknown principal")
        << "PDR"
        << ""
        << "GD01"
        << "PR9"
        << "P1" << 3 << 1.0 << "" << none << "Principal Code not found!";
    QTest::newRow("unknown vehicle")
        << "SLD"
        << ""
        << "GD01"
        << "VH99"
        << "P1" << 3 << 1.0 << "" << none << "Warehouse Code not found!";
    QTest::newRow("transfer to itself")
        << "STL"
        << "OUT"
        << "GD01"
        << "GD01"
        << "P1" << 3 << 1.0 << "" << none
        << "Warehouse code must be different form warehouse source!!";
    QTest::newRow("location transfer from a vehicle")
        << "STL"
        << "IN"
        << "GD01"
        << "VH01"
        << "P1" << 3 << 1.0 << "" << none << "Warehouse Code not found!";
    QTest::newRow("unknown company")
        << "STII"
        << ""
        << "GD01"
        << "NOCO"
        << "P1" << 3 << 1.0 << "" << none << "Company Internal Code not found!";
    // An empty counterpart code is refused with its own message; refusedEverywhere passes it as a
    // separate argument so the command line still carries it.
    QTest::newRow("no customer") << "SRN"
                                 << ""
                                 << "GX01"
                                 << ""
                                 << "P1" << 3 << 1.0 << "" << none
                                 << "CUSTOMER code not verified!!";
    QTest::newRow("customer not registered")
        << "SRN"
        << ""
        << "GX01"
        << "NOSUCHCUST"
        << "P1" << 3 << 1.0 << "" << none << "Customer NOSUCHCUST is not registered.";
    QTest::newRow("unknown product")
        << "PDR"
        << ""
        << "GD01"
        << "PR1"
        << "NOPE" << 3 << 1.0 << "" << none << "Product Code not found!";
    // Q1 exists but belongs to PR2, so a receipt from PR1 cannot name it.
    QTest::newRow("another principal's product")
        << "PDR"
        << ""
        << "GD01"
        << "PR1"
        << "Q1" << 3 << 1.0 << "" << none << "The product Q1 belongs to principal PR2, not to PR1.";
    // The barcode of P2 is found, but a line has to name the product by its code.
    QTest::newRow("a barcode on a document line")
        << "PDR"
        << ""
        << "GD01"
        << "PR1"
        << "8990001" << 3 << 1.0 << "" << none
        << "8990001 is the barcode of product P2; a document line names its product by code.";
    QTest::newRow("unknown remark")
        << "PDR"
        << ""
        << "GD01"
        << "PR1"
        << "P1" << 3 << 1.0 << "NOPE" << none << "Remark Code not found!";
    // PN's carton content is -12, so level 1 is refused like a content of 0.
    QTest::newRow("negative content")
        << "PDR"
        << ""
        << "GD01"
        << "PR1"
        << "PN" << 1 << 1.0 << "" << none
        << "The product PN has no content above 0 for the package CTN; set its contents in the "
           "product master first.";
    QTest::newRow("quantity below 0")
        << "PDR"
        << ""
        << "GD01"
        << "PR1"
        << "P1" << 3 << -3.0 << "" << none << "The quantity must be a whole number above 0.";
    // 1e15 pieces is one more than the largest quantity the limit in the message allows.
    QTest::newRow("quantity too large")
        << "PDR"
        << ""
        << "GD01"
        << "PR1"
        << "P1" << 3 << 1e15 << "" << none
        << "The quantity is too large: a line holds less than 1,000,000,000,000,000 of the "
           "smallest package.";
    QTest::newRow("age limit without expiry") << "PDR"
                                              << ""
                                              << "GD01"
                                              << "PR1"
                                              << "PA" << 3 << 1.0 << "" << none << aged;
    // An expiry 5 days ahead is shorter than the 30 days PA must keep, so it gets the same text as
    // a missing expiry.
    QTest::newRow("age limit, too short") << "PDR"
                                          << ""
                                          << "GD01"
                                          << "PR1"
                                          << "PA" << 3 << 1.0 << "" << today.addDays(5) << aged;
}

// The same input is refused with the same text by the core and by tovakctl (exit 3), and
// nothing is written: no row, no balance, no number.
void tst_Stock::refusedEverywhere()
{
    QFETCH(QString, doc);
    QFETCH(QString, type);
    QFETCH(QString, wh);
    QFETCH(QString, code);
    QFETCH(QString, product);
    QFETCH(int, level);
    QFETCH(double, qty);
    QFETCH(QString, remark);
    QFETCH(QDate, expiry);
    QFETCH(QString, message);
    // Row counts of both tables and the sum of all counters form one string, so a single
    // comparison shows that nothing was written.
    const QString written = QStringLiteral(
        "SELECT (SELECT count(*) FROM \"AA02c\") || '/' || (SELECT count(*) FROM \"AA01a\") || "
        "'/' || (SELECT sum(seq_number) FROM setting_number)");
    const QString before = Scalar(written).toString();

    StockHeader h = header(doc, wh, code, type);
    StockLine line;
    line.product = product;
    line.packageLevel = level;
    line.qty = qty;
    line.remark = remark;
    line.expiry = expiry;
    const StockLineSaved saved = SaveStockLine(h, line, {});
    QVERIFY(saved.outcome.refused);
    QCOMPARE(saved.outcome.message, message);

    // An empty code stays an argument of its own.
    QStringList args = postArgs(QStringLiteral("--doc %1 --wh %2 --product %3 --package %4 "
                                               "--qty=%5")
                                    .arg(doc, wh, product)
                                    .arg(level)
                                    .arg(qty, 0, 'f', 0))
                       << QStringLiteral("--code") << code;
    if (!type.isEmpty())
        args << QStringLiteral("--type") << type;
    if (!remark.isEmpty())
        args << QStringLiteral("--remark") << remark;
    if (expiry.isValid())
        args << QStringLiteral("--expiry") << expiry.toString(Qt::ISODate);
    // tovakctl is run with the same input as the core call above and must exit 3 with the core's
    // text after its "tovakctl: " prefix.
    const CtlRun r = RunTovakctl(args);
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.startsWith(QStringLiteral("tovakctl: ")) && r.err.contains(message),
             qPrintable(r.err));
    QCOMPARE(Scalar(written).toString(), before);
}

void tst_Stock::lockAndLimits()
{
    // The lock flag is read under the settings row the save holds.
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_system SET sys_lock=true")).ok);
    const StockHeader in =
        header(QStringLiteral("PDR"), QStringLiteral("GD01"), QStringLiteral("PR1"));
    const StockLineSaved locked = post(in, QStringLiteral("P1"), 1);
    QVERIFY(locked.outcome.refused);
    QCOMPARE(locked.outcome.message,
             QStringLiteral("Connection database is locking by Administrator! Try again later"));
    const CtlRun r = RunTovakctl(
        postArgs(QStringLiteral("--doc PDR --wh GD01 --code PR1 --product P1 --qty 1")));
    QCOMPARE(r.exitCode, 3);
    QVERIFY(r.err.contains(locked.outcome.message));
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_system SET sys_lock=false")).ok);

    // Line numbers are 16-bit: the last one fits, the next is refused rather than wrapped.
    StockLine line;
    line.product = QStringLiteral("P1");
    line.qty = 1;
    // kMaxDocumentLines + 1 is the first line number beyond the limit and is refused with the
    // 32,767 text.
    line.sequence = kMaxDocumentLines + 1;
    const StockLineSaved beyond = SaveStockLine(in, line, {});
    QVERIFY(beyond.outcome.refused);
    QCOMPARE(beyond.outcome.message, QStringLiteral("A document holds at most 32,767 lines."));
    line.sequence = kMaxDocumentLines;
    const StockLineSaved last = SaveStockLine(in, line, {});
    QVERIFY2(last.outcome, qPrintable(last.outcome.message));
    // The stored line number reads back as kMaxDocumentLines, so the largest value was kept and
    // not wrapped to a negative.
    QCOMPARE(Scalar(QStringLiteral("SELECT trn_seq FROM \"AA02c\" WHERE trn_no=?"), {last.trnNo})
                 .toInt(),
             kMaxDocumentLines);

    // An expiry that is too short passes with a super user's authorisation, given with the
    // password on standard input; a wrong password writes nothing.
    const QStringList aged = postArgs(QStringLiteral(
        "--doc PDR --wh GD01 --code PR1 --product PA --qty 2 --authorised-by ADMIN"));
    const CtlRun wrong = RunTovakctl(aged, "not-the-password\n");
    QCOMPARE(wrong.exitCode, 3);
    const CtlRun granted = RunTovakctl(aged, "TEMPLATEPASS\n");
    QVERIFY2(granted.exitCode == 0, qPrintable(granted.err));
    // Only the granted run wrote anything: PA's balance is its 2 pieces, and the row records ADMIN
    // as the authorising user.
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("PA")), 2.0);
    QCOMPARE(Scalar(QStringLiteral("SELECT trn_auth_user FROM \"AA02c\" WHERE trn_prd_code='PA'"))
                 .toString(),
             QStringLiteral("ADMIN"));
    // An authorisation names a super user, whoever calls the core.
    line = {};
    line.product = QStringLiteral("PA");
    line.qty = 1;
    line.authorisedBy = QStringLiteral("NOBODY");
    // NOBODY is no super user, so the authorisation is refused even though the session user is
    // ADMIN.
    QCOMPARE(SaveStockLine(in, line, {}).outcome.message,
             QStringLiteral("Must Administrator to authorization this Procedure!!"));
}

// A read that fails is a failure with the server's text, never a rule's message.
void tst_Stock::failedReadsAreFailures()
{
    const StockHeader out =
        header(QStringLiteral("PRN"), QStringLiteral("GD01"), QStringLiteral("PR1"));
    const QStringList args =
        postArgs(QStringLiteral("--doc PRN --wh GD01 --code PR1 --product P1 --qty 1"));
    // The calendar gives the document its week; the held balance rows decide the stock; the
    // products are read with the other checks, sent ahead; the movements are written with the
    // COMMIT. Nothing of a failed save stays.
    const double before = balance(QStringLiteral("GD01"), QStringLiteral("P1"));
    // Each table is renamed away in turn, so that each read or write the save makes fails at a
    // different point; the rename is undone before the next table, since only one table can be
    // called gone at a time.
    for (const QString& table : {QStringLiteral("setting_calendar"), QStringLiteral("\"AA01a\""),
                                 QStringLiteral("mst_product"), QStringLiteral("\"AA02c\"")}) {
        QVERIFY(RunSQL(QStringLiteral("ALTER TABLE %1 RENAME TO gone").arg(table)).ok);
        const StockLineSaved saved = post(out, QStringLiteral("P1"), 1);
        // A failure has outcome false and refused false, unlike a rule refusal, and carries the
        // server's "does not exist" text.
        QVERIFY2(!saved.outcome && !saved.outcome.refused, qPrintable(saved.outcome.message));
        QVERIFY2(saved.outcome.message.contains(QStringLiteral("does not exist")),
                 qPrintable(saved.outcome.message));
        const CtlRun r = RunTovakctl(args);
        // On the command line a server failure exits with 1, apart from refusals (3) and bad input
        // (2).
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("does not exist")), qPrintable(r.err));
        QVERIFY(RunSQL(QStringLiteral("ALTER TABLE gone RENAME TO %1").arg(table)).ok);
    }
    // The stock line of the screen says so too, instead of showing a stock of 0.
    cBalanceIV card;
    card.Product_Code = QStringLiteral("P1");
    card.Warehouse_Code = QStringLiteral("GD01");
    // The card gets its period for the current system date before the movement table is taken
    // away.
    QVERIFY(
        card.SetPeriodFor(Scalar(QStringLiteral("SELECT sys_date FROM setting_system")).toDate()));
    QVERIFY(RunSQL(QStringLiteral("ALTER TABLE \"AA02c\" RENAME TO gone")).ok);
    // With the movements unreadable, BalanceStockCard reports failure instead of a stock of 0, and
    // succeeds again once the table is back.
    QVERIFY(!card.BalanceStockCard());
    QVERIFY(RunSQL(QStringLiteral("ALTER TABLE gone RENAME TO \"AA02c\"")).ok);
    QVERIFY(card.BalanceStockCard());
    // After the table returns, the card's opening quantity matches the held balance of P1 in GD01.
    QCOMPARE(card.Qty_Begin, balance(QStringLiteral("GD01"), QStringLiteral("P1")));
}

void tst_Stock::yearEndNumbersNeverTwice()
{
    // Its own product, and everything of it gone afterwards: the balances of the other
    // tests keep agreeing with their stock cards.
    QVERIFY(
        RunSQL(QStringLiteral("CREATE TEMP TABLE counters AS SELECT * FROM setting_number")).ok);
    // The guard runs however the slot ends, even when a QVERIFY returns early. It puts the
    // counters and the system date back and deletes PY's rows and the 2027 snapshots.
    const auto restore = qScopeGuard([] {
        RunScript(
            QStringLiteral("UPDATE setting_number n SET seq_number=c.seq_number FROM "
                           "counters c WHERE c.code=n.code; DROP TABLE counters; "
                           "UPDATE setting_system SET sys_date=current_date; DELETE FROM "
                           "\"AA02c\" WHERE trn_prd_code='PY'; DELETE FROM \"AA01a\" "
                           "WHERE bal_prd_code='PY'; DELETE FROM \"AA03a\" WHERE "
                           "bal_year=2027"));
    });
    // The week of Monday 28 December 2026 to Sunday 3 January 2027 belongs to the period
    // year 2026; the counters start again when the period year 2027 begins on 4 January.
    QVERIFY(RunScript(QStringLiteral(
                          "INSERT INTO mst_product (prd_code, prd_name, prd_princ_code, "
                          "prd_pack1, prd_pack2, prd_pack3, prd_ctn1, prd_ctn2) VALUES ('PY', "
                          "'YEAR END', 'PR1', 'CTN', 'BOX', 'PCS', 12, 10);"
                          "DELETE FROM setting_calendar WHERE enddate >= '2026-12-28' AND "
                          "startdate <= '2027-01-10'; INSERT INTO setting_calendar (startdate, "
                          "enddate, localperiodweek, localperiodmonth, localperiodyear, "
                          "internationalweek) VALUES ('2026-12-28', '2027-01-03', 5, 12, 2026, "
                          "53), ('2027-01-04', "
                          "'2027-01-10', 1, 1, 2027, 1); UPDATE setting_system SET "
                          "sys_date='2027-01-01'"))
                .ok);
    const StockHeader in =
        header(QStringLiteral("PDR"), QStringLiteral("GD01"), QStringLiteral("PR1"));
    // On 1 January the number still carries the period year 2026...
    const StockLineSaved before = post(in, QStringLiteral("PY"), 1);
    QVERIFY2(before.outcome, qPrintable(before.outcome.message));
    // Although the calendar year is 2027, the number carries 26 because the period year is still
    // 2026.
    QVERIFY2(before.trnNo.startsWith(QStringLiteral("PDR/D01/26/")), qPrintable(before.trnNo));
    // The number the counter would produce next also carries /D01/26/; the left eight characters
    // are compared, not the sequence part.
    QCOMPARE(
        gNumber().GenerateNumber(FindStockDocument(QStringLiteral("PDR"))->numberCode()).left(8),
        QStringLiteral("/D01/26/"));
    // Moving the system date to 4 January with the closing agreed starts period year 2027, and the
    // counters then restart.
    SystemSettingsChange change;
    change.date = QDate(2027, 1, 4);
    change.closingAgreed = true;
    QVERIFY(SaveSystemSettings(change, nullptr));
    // ...and on 4 January the counters start again under 2027.
    const StockLineSaved after = post(in, QStringLiteral("PY"), 1);
    // The first number of the new period year has sequence 0000001 under 27.
    QCOMPARE(after.trnNo, QStringLiteral("PDR/D01/27/0000001"));

    // The index refuses a line written twice, whoever writes it.
    StockLine again;
    again.product = QStringLiteral("PY");
    again.qty = 1;
    // Passing an existing number with the default line writes that document's line a second time.
    // The database index named in the message refuses it, and this is a failure, not a refusal.
    const StockLineSaved twice = SaveStockLine(in, again, after.trnNo);
    QVERIFY(!twice.outcome && !twice.outcome.refused);
    QVERIFY2(twice.outcome.message.contains(QStringLiteral("AA02c_line")),
             qPrintable(twice.outcome.message));
    QVERIFY(!RunSQL(QStringLiteral("INSERT INTO \"AA02c\" (trn_wh_code, trn_no, trn_type, "
                                   "trn_date, trn_prd_code, trn_seq) VALUES ('GD01', ?, 'IN', "
                                   "'2027-01-04', 'PY', 1)"),
                    {before.trnNo})
                 .ok);
}

void tst_Stock::givenNumberContinuesItsDocument_data()
{
    QTest::addColumn<QString>("doc");
    QTest::addColumn<QString>("wh");
    QTest::addColumn<QString>("code");
    // An empty number means the slot uses the number of the receipt it has just posted.
    QTest::addColumn<QString>("number");   // empty: the receipt's own
    QTest::addColumn<QString>("message");  // %1: the number
    // This number is never issued, so it cannot belong to GD01.
    QTest::newRow("a number never issued")
        << "PDR"
        << "GD01"
        << "PR1"
        << "PDR/D01/26/9999999"
        << "%1 is not a document of warehouse GD01; a new document takes its number when it is "
           "saved.";
    QTest::newRow("another warehouse") << "PDR"
                                       << "GD02"
                                       << "PR1"
                                       << ""
                                       << "%1 is not a document of warehouse GD02; a new document "
                                          "takes its number when it is saved.";
    // The receipt's own number is continued under a PRN header, so the kind does not match.
    QTest::newRow("another kind") << "PRN"
                                  << "GD01"
                                  << "PR1"
                                  << ""
                                  << "%1 is a document PDR, not PRN.";
    QTest::newRow("another counterpart") << "PDR"
                                         << "GD01"
                                         << "PR2"
                                         << ""
                                         << "%1 is a document with PR1, not PR2.";
}

// A document is continued only by a save of its own kind, warehouse and counterpart; any
// other number is refused before anything is written.
void tst_Stock::givenNumberContinuesItsDocument()
{
    QFETCH(QString, doc);
    QFETCH(QString, wh);
    QFETCH(QString, code);
    QFETCH(QString, number);
    QFETCH(QString, message);
    // Each row posts a fresh receipt of 5 pieces of P2 from GD01, which the continuation below
    // tries to extend.
    const StockLineSaved receipt =
        post(header(QStringLiteral("PDR"), QStringLiteral("GD01"), QStringLiteral("PR1")),
             QStringLiteral("P2"), 5);
    QVERIFY(receipt.outcome);
    if (number.isEmpty())
        number = receipt.trnNo;
    const QString lines = QStringLiteral("SELECT count(*) FROM \"AA02c\"");
    const int before = Scalar(lines).toInt();
    StockLine line;
    line.product = QStringLiteral("P2");
    line.qty = 1;
    line.sequence = 2;
    const StockLineSaved saved = SaveStockLine(header(doc, wh, code), line, number);
    QVERIFY(saved.outcome.refused);
    QCOMPARE(saved.outcome.message, message.arg(number));
    // The row count is unchanged, so the refusal came before any write.
    QCOMPARE(Scalar(lines).toInt(), before);
    // Its own header continues it.
    QVERIFY(
        SaveStockLine(header(QStringLiteral("PDR"), QStringLiteral("GD01"), QStringLiteral("PR1")),
                      line, receipt.trnNo)
            .outcome);
}

// A number the counter issues that a document carries already (written before the counter
// was set back) is passed over, instead of failing every later save of that kind.
void tst_Stock::claimedNumberOnADocumentIsSkipped()
{
    const StockHeader in =
        header(QStringLiteral("PDR"), QStringLiteral("GD01"), QStringLiteral("PR1"));
    // first has the next PDR number, and numbered() builds the numbers that follow it.
    const StockLineSaved first = post(in, QStringLiteral("P3"), 1);
    QVERIFY(first.outcome);
    // The part after the last slash is raised by ahead and padded back to seven digits: for a
    // number ending /0000005, numbered(1) ends /0000006.
    const auto numbered = [&first](int ahead) {
        const qsizetype cut = first.trnNo.lastIndexOf(QLatin1Char('/')) + 1;
        return first.trnNo.left(cut) +
               QStringLiteral("%1").arg(first.trnNo.mid(cut).toInt() + ahead, 7, 10,
                                        QLatin1Char('0'));
    };
    // A copy of first's rows under the next number, with quantities of 0, claims that number
    // without changing any balance.
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO \"AA02c\" (trn_wh_code, trn_no, trn_type, "
                                  "trn_source, trn_date, trn_code, trn_doc_code, trn_seq, "
                                  "trn_prd_code, trn_qty, trn_small) SELECT trn_wh_code, ?, "
                                  "trn_type, trn_source, trn_date, trn_code, trn_doc_code, "
                                  "trn_seq, trn_prd_code, 0, 0 FROM \"AA02c\" WHERE trn_no = ?"),
                   {numbered(1), first.trnNo})
                .ok);
    const StockLineSaved second = post(in, QStringLiteral("P3"), 1);
    QVERIFY2(second.outcome, qPrintable(second.outcome.message));
    // The counter hands out the claimed number, and the save passes over it to the one after.
    QCOMPARE(second.trnNo, numbered(2));
    // The next save then follows on normally, without skipping a second time.
    QCOMPARE(post(in, QStringLiteral("P3"), 1).trnNo, numbered(3));
}

// What the columns cannot hold is refused by a rule, the same on the command line, never a
// server failure.
void tst_Stock::longTextsAndHugeBalancesRefused()
{
    // PH is used only here, so its balance starts at 0.
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_product (prd_code, prd_name, prd_princ_code, "
                                  "prd_pack1, prd_pack2, prd_pack3, prd_ctn1, prd_ctn2) VALUES "
                                  "('PH', 'HUGE', 'PR1', 'CTN', 'BOX', 'PCS', 12, 10)"))
                .ok);
    StockHeader in = header(QStringLiteral("PDR"), QStringLiteral("GD01"), QStringLiteral("PR1"));
    // 51 characters are one more than the reference column takes; the check is expected to refuse
    // before the server does.
    in.reff = QString(51, u'R');
    QCOMPARE(post(in, QStringLiteral("PH"), 1).outcome.message,
             QStringLiteral("The reference (Reff No) takes at most 50 characters."));
    // The external number is checked the same way, through tovakctl, with exit 3.
    const CtlRun ext = RunTovakctl(
        postArgs(QStringLiteral("--doc PDR --wh GD01 --code PR1 --product PH --qty 1 --ext ") +
                 QString(51, u'E')));
    QCOMPARE(ext.exitCode, 3);
    QVERIFY2(ext.err.contains(QStringLiteral("The external number (Ext No) takes at most 50 "
                                             "characters.")),
             qPrintable(ext.err));

    in.reff.clear();
    // 9e14 pieces is below the line limit, so it is saved.
    QVERIFY(post(in, QStringLiteral("PH"), 9e14).outcome);
    // A second 9e14 would bring the balance to 1.8e15, past the limit, so it is refused while each
    // line on its own is allowed.
    const StockLineSaved over = post(in, QStringLiteral("PH"), 9e14);
    QVERIFY(over.outcome.refused);
    QCOMPARE(over.outcome.message,
             QStringLiteral("The balance of product PH in GD01 would pass 1,000,000,000,000,000 "
                            "of the smallest package."));
    // Only the first 9e14 is held.
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("PH")), 9e14);
    // PH's rows and balance are deleted, so later verify runs do not meet them.
    QVERIFY(RunScript(QStringLiteral("DELETE FROM \"AA02c\" WHERE trn_prd_code='PH'; DELETE FROM "
                                     "\"AA01a\" WHERE bal_prd_code='PH'"))
                .ok);
}

// Runs the shell loops at once and returns what they printed, one string each.
QStringList tst_Stock::runAtOnce(const QStringList& scripts)
{
    // Every shell is started before any is waited for, so the loops run side by side.
    QList<QProcess*> running;
    for (const QString& script : scripts) {
        auto* p = new QProcess(this);
        p->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        running << p;
    }
    QStringList outputs;
    for (QProcess* p : running) {
        // Waits up to three minutes per shell. Standard error is added after standard output, so
        // any error text makes the returned string non-empty.
        p->waitForFinished(180000);
        outputs << QString::fromUtf8(p->readAllStandardOutput() + p->readAllStandardError());
        delete p;
    }
    return outputs;
}

QString tst_Stock::postCommand(const QString& options) const
{
    // The path is quoted and the arguments are joined with blanks and no quoting, so the options
    // must hold no shell characters.
    return QStringLiteral("\"%1\" ").arg(QStringLiteral(TOVAKCTL_PATH)) +
           postArgs(options).join(QLatin1Char(' '));
}

void tst_Stock::documentsInOppositeOrder()
{
    // R1 to R3 belong only to this slot, so their balances start at 0.
    QVERIFY(RunScript(
                QStringLiteral("INSERT INTO mst_product (prd_code, prd_name, prd_princ_code, "
                               "prd_pack1, prd_pack2, prd_pack3, prd_ctn1, prd_ctn2) SELECT p, p, "
                               "'PR1', 'CTN', 'BOX', 'PCS', 12, 10 FROM unnest(ARRAY['R1', 'R2', "
                               "'R3']) p"))
                .ok);
    QTemporaryDir dir;
    // The QFile closes when the lambda returns, so the text is on disk before any shell reads the
    // file.
    auto file = [&dir](const char* name, const QByteArray& text) {
        QFile f(dir.filePath(QLatin1String(name)));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    };
    // Receipts of three products in one order and returns of them in the other, from two
    // computers each: every document holds all three balance rows at once.
    const QString up = file("up.csv", "product,package,qty\nR1,3,5\nR2,3,5\nR3,3,5\n");
    const QString down = file("down.csv", "product,package,qty\nR3,3,1\nR2,3,1\nR1,3,1\n");
    // Fifteen runs per shell; each non-zero exit prints "failed", so an empty result means every
    // run was saved.
    auto loop = [this](const QString& options) {
        return QStringLiteral("for i in $(seq 15); do %1 >/dev/null || echo failed; done")
            .arg(postCommand(options));
    };
    // Enough opening stock that every return finds what it takes.
    for (const QString& p : {QStringLiteral("R1"), QStringLiteral("R2"), QStringLiteral("R3")}) {
        const StockLineSaved opening = post(
            header(QStringLiteral("PDR"), QStringLiteral("GD01"), QStringLiteral("PR1")), p, 100);
        QVERIFY2(opening.outcome, qPrintable(opening.outcome.message));
    }
    // The server's deadlock count for this database is read before and after, so any deadlock
    // during the runs shows as a difference.
    const QString deadlocks =
        QStringLiteral("SELECT deadlocks FROM pg_stat_database WHERE datname = current_database()");
    const qlonglong deadlocksBefore = Scalar(deadlocks).toLongLong();
    const QString in = QStringLiteral("--doc PDR --wh GD01 --code PR1 --lines ") + up;
    const QString out = QStringLiteral("--doc PRN --wh GD01 --code PR1 --lines ") + down;
    // Two receipt loops and two return loops run at once.
    const QStringList outputs = runAtOnce({loop(in), loop(out), loop(in), loop(out)});
    for (const QString& o : outputs)
        QVERIFY2(o.isEmpty(), qPrintable(o));
    // One lock order: the documents waited for each other, but never in a circle.
    QCOMPARE(Scalar(deadlocks).toLongLong(), deadlocksBefore);
    // 100 opening + 2 loops × 15 runs × 5 = 150 received - 2 × 15 × 1 = 30 returned leaves 220,
    // the same for each product.
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("R1")), 100.0 + 150 - 30);
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("R3")), 100.0 + 150 - 30);
    // verify confirms that the balances and movement rows still agree after the concurrent saves.
    const CtlRun verify =
        RunTovakctl(QStringList{QStringLiteral("stock"), QStringLiteral("verify")} + connection());
    QVERIFY2(verify.exitCode == 0, qPrintable(verify.out + verify.err));
}

void tst_Stock::postersOfOneKindNeverCollide()
{
    // The counter is read once before the runs, and the 40 expected numbers are the ones that
    // follow it.
    const double first =
        Scalar(QStringLiteral("SELECT seq_number FROM setting_number WHERE code=111")).toDouble();
    // The program's standard output is kept, so each successful post adds its number as a line,
    // and a failure prints "failed".
    const QString loop = QStringLiteral("for i in $(seq 10); do %1 || echo failed; done")
                             .arg(postCommand(QStringLiteral("--doc WTL --wh GD01 --code GD02 "
                                                             "--product P1 --qty 1")));
    const QStringList outputs = runAtOnce({loop, loop, loop, loop});
    QStringList numbers;
    for (const QString& o : outputs) {
        QVERIFY2(!o.contains(QStringLiteral("failed")), qPrintable(o));
        numbers += o.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // 4 shells × 10 posts must give exactly 40 numbers.
    QCOMPARE(numbers.size(), 40);
    QStringList expected;
    for (int i = 1; i <= 40; ++i)
        expected << QStringLiteral("/%1").arg(first + i, 7, 'f', 0, u'0');
    QStringList sequences;
    for (const QString& n : numbers)
        sequences << n.mid(n.lastIndexOf(QLatin1Char('/')));
    sequences.sort();
    // The sorted list equals the expected one, so the numbers have no gap and no duplicate across
    // the four shells.
    QCOMPARE(sequences, expected);
}

// The code box's F1 lists exactly the warehouses the counterpart check accepts, for every
// document that names another warehouse.
void tst_Stock::warehouseLookupOffersWhatTheSaveTakes()
{
    QStringList all;
    // Every warehouse code is tried below, whether the lookup lists it or not.
    auto everyone = QueryRows(QStringLiteral("SELECT wh_code FROM mst_warehouse ORDER BY 1"));
    QVERIFY(everyone);
    while (everyone->next())
        all << everyone->value(0).toString();
    int documents = 0;
    for (const StockDocumentKind& kind : StockDocuments()) {
        // Only kinds whose counterpart is another warehouse have a lookup to compare.
        if (kind.source != StockSource::OtherWarehouse)
            continue;
        ++documents;
        // The lookup is built for the same own warehouse, GD01, that the headers below use.
        const Statement lookup = OtherWarehouseLookup(kind.code, QStringLiteral("GD01"));
        auto rows = QueryRows(lookup.sql, lookup.values);
        QVERIFY(rows);
        QStringList listed;
        while (rows->next())
            listed << rows->value(0).toString();
        for (const QString& code : std::as_const(all)) {
            StockHeader h;
            h.docCode = kind.code;
            h.warehouse = QStringLiteral("GD01");
            // A kind with no fixed type is tried as OUT, so that CheckCounterpart gets a complete
            // header.
            h.type = kind.type.isEmpty() ? QStringLiteral("OUT") : kind.type;
            h.source = kind.source;
            h.code = code;
            const bool accepted = CheckCounterpart(h).outcome.ok;
            // A code is accepted exactly when the lookup lists it. The message names the kind and
            // code that disagree.
            QVERIFY2(accepted == listed.contains(code),
                     qPrintable(kind.code + QLatin1Char(' ') + code));
        }
    }
    // The comparison has to have run for at least three kinds, so an empty document list cannot
    // pass by skipping the loop.
    QVERIFY(documents >= 3);
}

// The test runs without a GUI application object, and the moc output is included because Q_OBJECT
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_Stock)
#include "tst_stock.moc"
