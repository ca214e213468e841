#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "app/session.h"
#include "data/database.h"
#include "inventory/stockline.h"
#include "inventory/trninv.h"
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
    QStringList out;
    auto rs = QueryRows(QStringLiteral("SELECT trn_wh_code, trn_type, trn_small, trn_notes_code, "
                                       "trn_seq FROM \"AA02c\" WHERE trn_no=? ORDER BY "
                                       "trn_wh_code"),
                        {trnNo});
    while (rs && rs->next()) {
        QString row = rs->value(0).toString() + QLatin1Char(':') + rs->value(1).toString() +
                      QLatin1Char(':') + QString::number(rs->value(2).toDouble());
        if (!rs->value(3).toString().isEmpty())
            row += QLatin1Char(':') + rs->value(3).toString();
        out << row;
    }
    return out;
}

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

StockLineSaved post(const StockHeader& h, const QString& product, double qty, int level = 3)
{
    StockLine line;
    line.product = product;
    line.qty = qty;
    line.packageLevel = level;
    return SaveStockLine(h, line, {});
}

}  // namespace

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

private:
    QStringList connection() const { return ConnectionArgs(m_db->params()); }
    TestDatabase* m_db = nullptr;
};

void tst_Stock::initTestCase()
{
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
    session().gUserCode = QStringLiteral("ADMIN");
    QVERIFY(RunScript(QStringLiteral(
                          "INSERT INTO mst_company (company_code, company_id, company_default, "
                          "company_name) VALUES ('C1', 'D01', true, 'DEPOT'), ('C2', 'D02', false, "
                          "'OTHER DEPOT');"
                          "INSERT INTO mst_warehouse (wh_code, wh_name, wh_tipe, wh_default, "
                          "wh_distric) VALUES ('GD01', 'MAIN', true, true, 'C1'), ('GD02', "
                          "'SECOND', true, false, 'C1'), ('VH01', 'TRUCK', false, false, 'C1'), "
                          "('GX01', 'OTHER', true, false, 'C2');"
                          "INSERT INTO mst_principal (princ_code, princ_name) VALUES ('PR1', 'PT "
                          "SATU');"
                          "INSERT INTO mst_product (prd_code, prd_name, prd_princ_code, prd_pack1, "
                          "prd_pack2, prd_pack3, prd_ctn1, prd_ctn2) SELECT p, 'PRODUCT ' || p, "
                          "'PR1', 'CTN', 'BOX', 'PCS', 12, 10 FROM unnest(ARRAY['P1', 'P2', 'P3', "
                          "'P4', 'P5']) p;"
                          "INSERT INTO mst_product (prd_code, prd_name, prd_pack1, prd_pack2, "
                          "prd_pack3, prd_ctn1, prd_ctn2) VALUES ('P0', 'NO CONTENT', 'CTN', "
                          "'BOX', 'PCS', 0, 10)"))
                .ok);
    // Opening stock through receipts: P1 10000 in GD01 and 50 in GD02.
    QVERIFY(post(header(QStringLiteral("PDR"), QStringLiteral("GD01"), QStringLiteral("PR1")),
                 QStringLiteral("P1"), 10000)
                .outcome);
    QVERIFY(post(header(QStringLiteral("PDR"), QStringLiteral("GD02"), QStringLiteral("PR1")),
                 QStringLiteral("P1"), 50)
                .outcome);
}

void tst_Stock::cleanupTestCase()
{
    delete m_db;
}

void tst_Stock::rowsOfALine_data()
{
    QTest::addColumn<QString>("doc");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("qty");
    QTest::addColumn<QStringList>("rows");  // empty: refused for stock
    // GD01 holds 10000, GD02 50 (110 once the third case has moved 60 there), the truck
    // nothing: the quantities show whose stock is checked.
    QTest::newRow("receipt from a principal") << "PDR" << "" << "PR1" << 60.0
                                              << QStringList{"GD01:IN:60"};
    QTest::newRow("return to a principal") << "PRN" << "" << "PR1" << 60.0
                                           << QStringList{"GD01:OUT:-60"};
    QTest::newRow("sample") << "SMPL" << "" << "FAIR" << 2.0 << QStringList{"GD01:OUT:-2"};
    QTest::newRow("out to a building of the company")
        << "STL" << "OUT" << "GD02" << 60.0 << QStringList{"GD01:OUT:-60", "GD02:IN:60:VS"};
    QTest::newRow("in from a building of the company: its stock is checked")
        << "STL" << "IN" << "GD02" << 200.0 << QStringList{};
    QTest::newRow("in from a building of the company, enough there")
        << "STL" << "IN" << "GD02" << 40.0 << QStringList{"GD01:IN:40", "GD02:OUT:-40:VS"};
    QTest::newRow("in from another company: nothing checked, one row")
        << "STL" << "IN" << "GX01" << 60.0 << QStringList{"GD01:IN:60"};
    QTest::newRow("out to another company: one row")
        << "STL" << "OUT" << "GX01" << 60.0 << QStringList{"GD01:OUT:-60"};
    QTest::newRow("loading a truck: one row, own stock checked")
        << "SLD" << "" << "VH01" << 60.0 << QStringList{"GD01:OUT:-60"};
    QTest::newRow("return from a truck is never checked")
        << "SRD" << "" << "VH01" << 60.0 << QStringList{"GD01:IN:60"};
    QTest::newRow("in from a truck of the company: the truck's stock is checked")
        << "STL" << "IN" << "VH01" << 1000.0 << QStringList{};
}

void tst_Stock::rowsOfALine()
{
    QFETCH(QString, doc);
    QFETCH(QString, type);
    QFETCH(QString, code);
    QFETCH(double, qty);
    QFETCH(QStringList, rows);
    const StockHeader h = header(doc, QStringLiteral("GD01"), code, type);
    const StockLineSaved saved = post(h, QStringLiteral("P1"), qty);
    if (rows.isEmpty()) {
        QVERIFY(saved.outcome.refused);
        // The message names the chosen warehouse, also when the other one's stock was short.
        QCOMPARE(saved.outcome.message, QStringLiteral("Qty stock GD01 not enough!!"));
        return;
    }
    QVERIFY2(saved.outcome, qPrintable(saved.outcome.message));
    QVERIFY(saved.trnNo.startsWith(doc + QStringLiteral("/D01/")));
    QCOMPARE(rowsOf(saved.trnNo), rows);
    // Both rows of a transfer carry one line number, and the document sums to 0.
    auto rs = QueryRows(QStringLiteral("SELECT count(DISTINCT trn_seq), sum(trn_small), "
                                       "min(trn_code) FROM \"AA02c\" WHERE trn_no=?"),
                        {saved.trnNo});
    QVERIFY(rs && rs->next());
    QCOMPARE(rs->value(0).toInt(), 1);
    if (rows.size() == 2)
        QCOMPARE(rs->value(1).toDouble(), 0.0);
}

void tst_Stock::exactBalanceAndTransit()
{
    const StockHeader in = header(QStringLiteral("PDR"), QStringLiteral("GD01"), QStringLiteral("PR1"));
    QVERIFY(post(in, QStringLiteral("P2"), 1, 1).outcome);  // one carton: 120 pieces
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("P2")), 120.0);
    StockHeader out = header(QStringLiteral("PRN"), QStringLiteral("GD01"), QStringLiteral("PR1"));
    QVERIFY(post(out, QStringLiteral("P2"), 12, 2).outcome);  // 12 boxes: exactly the stock
    const StockLineSaved more = post(out, QStringLiteral("P2"), 1);
    QVERIFY(more.outcome.refused);
    QCOMPARE(more.outcome.message, QStringLiteral("Qty stock GD01 not enough!!"));
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("P2")), 0.0);
    // Reversing the receipt is saved without the check, and the balance may go below zero.
    StockHeader back = header(QStringLiteral("TRAN"), QStringLiteral("GD01"), QStringLiteral("PR1"),
                              QStringLiteral("OUT"));
    back.source = StockSource::Principal;
    const QString receipt =
        Scalar(QStringLiteral("SELECT trn_no FROM \"AA02c\" WHERE trn_doc_code='PDR' AND "
                              "trn_prd_code='P2'"))
            .toString();
    StockLine line;
    line.product = QStringLiteral("P2");
    line.qty = 1;
    line.packageLevel = 1;
    line.reverses = {receipt, 1};
    QVERIFY(SaveStockLine(back, line, {}).outcome);
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("P2")), -120.0);
    // Without a line to reverse there is no Transit line, and no other line skips the check.
    line.reverses = {};
    QVERIFY(SaveStockLine(back, line, {}).outcome.refused);
    line.reverses = {receipt, 1};
    QVERIFY(SaveStockLine(out, line, {}).outcome.refused);
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("P2")), -120.0);
}

void tst_Stock::transferReversedOnce()
{
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_product (prd_code, prd_name, prd_pack1, "
                                  "prd_pack2, prd_pack3, prd_ctn1, prd_ctn2) VALUES ('P6', 'SIX', "
                                  "'CTN', 'BOX', 'PCS', 12, 10)"))
                .ok);
    QVERIFY(post(header(QStringLiteral("PDR"), QStringLiteral("GD01"), QStringLiteral("PR1")),
                 QStringLiteral("P6"), 20)
                .outcome);
    const StockHeader transfer = header(QStringLiteral("STL"), QStringLiteral("GD01"),
                                        QStringLiteral("GD02"), QStringLiteral("OUT"));
    const StockLineSaved moved = post(transfer, QStringLiteral("P6"), 7);
    QVERIFY(moved.outcome);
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
    QCOMPARE(Scalar(marks, {moved.trnNo}).toString(), QStringLiteral("GD01:true,GD02:true"));
    QCOMPARE(rowsOf(reversed.trnNo),
             (QStringList{QStringLiteral("GD01:IN:7"), QStringLiteral("GD02:OUT:-7:VS")}));
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("P6")), 20.0);
    QCOMPARE(balance(QStringLiteral("GD02"), QStringLiteral("P6")), 0.0);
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
    QVERIFY(!RaceAgainst([&] { return bool((raced = SaveStockLine(back, line, {})).outcome); },
                         [&] { QVERIFY(other.exec(QStringLiteral("COMMIT"))); }));
    QVERIFY(raced.outcome.refused);
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("P6")), 15.0);
    QCOMPARE(balance(QStringLiteral("GD02"), QStringLiteral("P6")), 5.0);
}

void tst_Stock::packageWithoutContentRefused()
{
    const StockHeader in = header(QStringLiteral("PDR"), QStringLiteral("GD01"), QStringLiteral("PR1"));
    const StockLineSaved cartons = post(in, QStringLiteral("P0"), 10, 1);
    QVERIFY(cartons.outcome.refused);
    QVERIFY2(cartons.outcome.message.contains(QStringLiteral("P0")) &&
                 cartons.outcome.message.contains(QStringLiteral("CTN")),
             qPrintable(cartons.outcome.message));
    QVERIFY(!Scalar(QStringLiteral("SELECT 1 FROM \"AA02c\" WHERE trn_prd_code='P0'")).isValid());
    QVERIFY(post(in, QStringLiteral("P0"), 3, 2).outcome);  // the box has its content
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("P0")), 30.0);
}

void tst_Stock::failedSecondWriteUndoesTheLine()
{
    QVERIFY(RunScript(QStringLiteral(
                          "CREATE FUNCTION refuse_vs() RETURNS trigger LANGUAGE plpgsql AS $$ "
                          "BEGIN IF NEW.trn_notes_code = 'VS' THEN RAISE EXCEPTION 'no mirror'; "
                          "END IF; RETURN NEW; END $$; CREATE TRIGGER refuse_vs BEFORE INSERT ON "
                          "\"AA02c\" FOR EACH ROW EXECUTE FUNCTION refuse_vs()"))
                .ok);
    const double before = balance(QStringLiteral("GD01"), QStringLiteral("P1"));
    const double counter =
        Scalar(QStringLiteral("SELECT seq_number FROM setting_number WHERE code=109")).toDouble();
    const qlonglong rows = Scalar(QStringLiteral("SELECT count(*) FROM \"AA02c\"")).toLongLong();
    const StockLineSaved saved = post(header(QStringLiteral("STL"), QStringLiteral("GD01"),
                                             QStringLiteral("GD02"), QStringLiteral("OUT")),
                                      QStringLiteral("P1"), 5);
    QVERIFY(!saved.outcome);
    QVERIFY(saved.outcome.message.contains(QStringLiteral("no mirror")));
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("P1")), before);
    QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM \"AA02c\"")).toLongLong(), rows);
    QCOMPARE(Scalar(QStringLiteral("SELECT seq_number FROM setting_number WHERE code=109")).toDouble(),
             counter);
    QVERIFY(RunScript(QStringLiteral("DROP TRIGGER refuse_vs ON \"AA02c\"; DROP FUNCTION refuse_vs()")).ok);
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
                          // This week's snapshot, and last year's of the same week numbers.
                          "INSERT INTO \"AA03a\" VALUES (2026, 1, 1, 'GD01', 'P3', 100), "
                          "(2025, 1, 1, 'GD01', 'P3', 5)"))
                .ok);
    const StockHeader out = header(QStringLiteral("PRN"), QStringLiteral("GD01"), QStringLiteral("PR1"));
    for (const auto& [date, qty] : {std::pair{QDate(2025, 12, 30), 50.0},
                                    std::pair{QDate(2026, 1, 2), 40.0}}) {
        QVERIFY(RunSQL(QStringLiteral("UPDATE setting_system SET sys_date=?"), {date}).ok);
        const StockLineSaved saved = post(out, QStringLiteral("P3"), qty);
        QVERIFY2(saved.outcome, qPrintable(date.toString() + saved.outcome.message));
    }
    // 100 - 50 - 40 leaves 10 in this week's stock card: 11 is too many.
    QVERIFY(post(out, QStringLiteral("P3"), 11).outcome.refused);
    cBalanceIV card;
    card.Product_Code = QStringLiteral("P3");
    card.Warehouse_Code = QStringLiteral("GD01");
    QVERIFY(card.SetPeriodFor(QDate(2026, 1, 2)));
    QCOMPARE(card.Year_Period, qint16(2026));
    card.BalanceStockCard();
    QCOMPARE(card.Qty_Begin, 10.0);
    // The rows carry the period key of their week.
    QCOMPARE(Scalar(QStringLiteral("SELECT string_agg(DISTINCT trn_year || '/' || trn_month || "
                                   "'/' || trn_week, ',') FROM \"AA02c\" WHERE trn_prd_code='P3'"))
                 .toString(),
             QStringLiteral("2026/1/1"));
    QVERIFY(RunScript(QStringLiteral("UPDATE setting_system SET sys_date=current_date; DELETE "
                                     "FROM \"AA02c\" WHERE trn_prd_code='P3'; DELETE FROM "
                                     "\"AA01a\" WHERE bal_prd_code='P3'; DELETE FROM \"AA03a\""))
                .ok);
}

void tst_Stock::manyComputersIssueOneProduct()
{
    QVERIFY(post(header(QStringLiteral("PDR"), QStringLiteral("GD01"), QStringLiteral("PR1")),
                 QStringLiteral("P4"), 30)
                .outcome);
    // Eight computers issue 4 pieces each, three times, all at once: 7 issues fit in 30.
    const QStringList args = QStringList{QStringLiteral("stock"), QStringLiteral("post"),
                                         QStringLiteral("--as"), QStringLiteral("ADMIN"),
                                         QStringLiteral("--doc"), QStringLiteral("PRN"),
                                         QStringLiteral("--wh"), QStringLiteral("GD01"),
                                         QStringLiteral("--code"), QStringLiteral("PR1"),
                                         QStringLiteral("--product"), QStringLiteral("P4"),
                                         QStringLiteral("--qty"), QStringLiteral("4")} +
                             connection();
    QString loop;
    for (const QString& a : args)
        loop += QLatin1Char(' ') + a;
    const QString script = QStringLiteral("for i in 1 2 3; do \"%1\"%2 >/dev/null 2>&1; echo $?; done")
                               .arg(QStringLiteral(TOVAKCTL_PATH), loop);
    QList<QProcess*> computers;
    for (int i = 0; i < 8; ++i) {
        auto* p = new QProcess(this);
        p->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        computers << p;
    }
    QMap<QString, int> codes;
    for (QProcess* p : computers) {
        QVERIFY(p->waitForFinished(120000));
        for (const QString& code :
             QString::fromLatin1(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            ++codes[code];
        delete p;
    }
    QCOMPARE(codes.value(QStringLiteral("0")), 7);
    QCOMPARE(codes.value(QStringLiteral("3")), 17);  // refused for stock, never an error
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
    for (const QString& wh : {QStringLiteral("GD01"), QStringLiteral("GD02")})
        QVERIFY(post(header(QStringLiteral("PDR"), wh, QStringLiteral("PR1")), QStringLiteral("P5"), 100)
                    .outcome);
    auto transfer = [this](const QString& from, const QString& to) {
        auto* p = new QProcess(this);
        const QString one = QStringLiteral("\"%1\" stock post --as ADMIN --doc STL --type OUT "
                                           "--wh %2 --code %3 --product P5 --qty 1 %4")
                                .arg(QStringLiteral(TOVAKCTL_PATH), from, to,
                                     connection().join(QLatin1Char(' ')));
        p->start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("for i in 1 2 3 4 5 6 7 8 9 10; do %1 >/dev/null || echo failed; done").arg(one)});
        return p;
    };
    QProcess* a = transfer(QStringLiteral("GD01"), QStringLiteral("GD02"));
    QProcess* b = transfer(QStringLiteral("GD02"), QStringLiteral("GD01"));
    for (QProcess* p : {a, b}) {
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(QString::fromLatin1(p->readAllStandardOutput()), QString());
        delete p;
    }
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("P5")), 100.0);
    QCOMPARE(balance(QStringLiteral("GD02"), QStringLiteral("P5")), 100.0);
    QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM \"AA02c\" WHERE trn_prd_code='P5' AND "
                                   "trn_doc_code='STL'"))
                 .toInt(),
             40);
}

void tst_Stock::postAndVerifyCommands()
{
    const QStringList base = QStringList{QStringLiteral("stock"), QStringLiteral("post"),
                                         QStringLiteral("--as"), QStringLiteral("ADMIN"),
                                         QStringLiteral("--wh"), QStringLiteral("GD01"),
                                         QStringLiteral("--code"), QStringLiteral("PR1")} +
                             connection();
    // A document of several lines from a file: all of it, or nothing.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lines.csv"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("product,package,qty,remark\nP1,1,2,\nP1,3,7,GOOD\n");
    f.close();
    CtlRun r = RunTovakctl(base + QStringList{QStringLiteral("--doc"), QStringLiteral("PDR"),
                                              QStringLiteral("--lines"), file});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString number = r.out.trimmed();
    QVERIFY(number.startsWith(QStringLiteral("PDR/D01/")));
    QCOMPARE(rowsOf(number), (QStringList{"GD01:IN:240", "GD01:IN:7"}));

    // The second line cannot be issued: the first is not kept either.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("P1,3,1\nP2,1,500\n");
    f.close();
    const double before = balance(QStringLiteral("GD01"), QStringLiteral("P1"));
    r = RunTovakctl(base + QStringList{QStringLiteral("--doc"), QStringLiteral("PRN"),
                                       QStringLiteral("--lines"), file});
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.contains(QStringLiteral("Qty stock GD01 not enough!!")), qPrintable(r.err));
    QCOMPARE(balance(QStringLiteral("GD01"), QStringLiteral("P1")), before);

    r = RunTovakctl(base + QStringList{QStringLiteral("--doc"), QStringLiteral("PDR"),
                                       QStringLiteral("--product"), QStringLiteral("P1"),
                                       QStringLiteral("--qty"), QStringLiteral("-3")});
    QCOMPARE(r.exitCode, 2);

    // The balances and the stock cards agree; a balance changed behind the system's back
    // is found.
    const QStringList verify = QStringList{QStringLiteral("stock"), QStringLiteral("verify")} + connection();
    r = RunTovakctl(verify);
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    QVERIFY(AdminExec(QStringLiteral("UPDATE \"AA01a\" SET bal_qty = bal_qty + 1 WHERE "
                                     "bal_wh_code='GD02' AND bal_prd_code='P1'"),
                      m_db->name()));
    r = RunTovakctl(verify);
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.out.startsWith(QStringLiteral("GD02\tP1\t")), qPrintable(r.out));
}

QTEST_GUILESS_MAIN(tst_Stock)
#include "tst_stock.moc"
