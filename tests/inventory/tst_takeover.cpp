/*
 * Tests loading staged DOP and SRL files into pending tables and taking those lines over into
 * stock documents, both through library calls and through the tovakctl command-line tool started
 * as child processes. initTestCase builds one shared database with a company, warehouses GD01 and
 * GD02, vehicles VH01 and VH02, products, and an opening stock of 1,000 pieces of each product in
 * GD01. The slots then run in declaration order against that database, so most checks compare a
 * balance read before a take-over with the balance after it. The helpers build CSV lines, write
 * files into a temporary directory, and read balances and pending counts with single queries.
 */
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "data/database.h"
#include "inventory/stagedimport.h"
#include "inventory/stockline.h"
#include "inventory/takeover.h"
#include "shared/session.h"
#include "support/testdatabase.h"
#include "support/tovakctl.h"

using namespace tovak;
using namespace tovak::test;

namespace {

const QByteArray kDopHeader =
    "trn_wh_code,trn_no,trn_prd_code,trn_small,trn_mp_code,trn_con,trn_creg_code,trn_da_date,"
    "trn_date,trn_reff,trn_remarks,trn_truck_no,trn_netto,trn_payment,trn_bns\n";

// A DOP line of warehouse wh: number, product and quantity, the rest plain.
QByteArray dopLine(const QString& wh, const QString& no, const QString& product, const QString& qty,
                   const QString& remark = QStringLiteral("R"))
{
    // Only warehouse, number, product, quantity and remark vary. The quantity is spliced in as raw
    // text, so rows can pass "\"1,000\"" or 400 digits straight to the parser.
    return QStringLiteral("%1,%2,%3,%4,S01,C01,CUST1,13/12/2026,2026-12-13,REF,%5,B 1234,0,0,0\n")
        .arg(wh, no, product, qty, remark)
        .toUtf8();
}

double balance(const QString& wh, const QString& prd)
{
    // coalesce turns "no balance row" into 0, which is how the vehicle balances are checked to
    // stay untouched.
    return Scalar(QStringLiteral("SELECT coalesce(sum(bal_qty), 0) FROM \"AA01a\" WHERE "
                                 "bal_wh_code=? AND bal_prd_code=?"),
                  {wh, prd})
        .toDouble();
}

int pending(const char* table, const QString& no)
{
    // The table name cannot be a bound parameter, so it is put into the SQL text; callers pass
    // AA02f for pending DOP lines and AA02h for pending SRL lines.
    return Scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE trn_no=?")
                      .arg(QLatin1String(table)),
                  {no})
        .toInt();
}

// With no product and quantity 0 the request takes the whole pending document; with a product and
// quantity it takes only that product.
TakeOverRequest dop(const QString& no, const QString& product = {}, double qty = 0)
{
    TakeOverRequest r;
    r.number = no;
    r.warehouse = QStringLiteral("GD01");
    r.vehicle = QStringLiteral("VH01");
    r.product = product;
    r.qty = qty;
    return r;
}

}  // namespace

class tst_TakeOver : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void importKeepsTextExactly();
    void datesAsOtherProgramsWriteThem_data();
    void datesAsOtherProgramsWriteThem();
    void badFilesRefusedWhole_data();
    void badFilesRefusedWhole();
    void dopTakenOverAllOrNothing();
    void refusedTakeOvers_data();
    void refusedTakeOvers();
    void reimportAfterTakeOver();
    void srlComesBackIn();
    void twoComputersTakeOneDop();
    void importsAtOnceLeaveTheFileOnce();
    void continuedNumberMustBeTheDocuments();

private:
    // Returns the path even if the open fails. Several rows reuse one file name because refusal
    // messages start with the name, e.g. dop_bad.csv:3.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }
    // Passed to every child tovakctl process so it reaches the same test database as the
    // in-process calls.
    QStringList connection() const { return ConnectionArgs(m_db->params()); }
    // Created in initTestCase and deleted in cleanupTestCase after the connection is closed.
    TestDatabase* m_db = nullptr;
    QTemporaryDir m_dir;
};

void tst_TakeOver::initTestCase()
{
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
    // Imports stamp ins_user from this session value, which importKeepsTextExactly checks as
    // ADMIN.
    session().gUserCode = QStringLiteral("ADMIN");
    // PE has an empty third package, which is what refusedTakeOvers needs. The contents 12 and 10
    // are why 100 pieces show as 0 / 10 / 0 in dopTakenOverAllOrNothing.
    QVERIFY(RunScript(QStringLiteral(
                          "INSERT INTO mst_company (company_code, company_id, company_default, "
                          "company_name) VALUES ('C1', 'D01', true, 'DEPOT');"
                          "INSERT INTO mst_warehouse (wh_code, wh_name, wh_tipe, wh_default, "
                          "wh_second, wh_distric) VALUES ('GD01', 'MAIN', true, true, false, "
                          "'C1'), ('GD02', 'SECOND', true, false, true, 'C1'), ('VH01', 'TRUCK', "
                          "false, false, false, 'C1'), ('VH02', 'TRUCK 2', false, false, false, "
                          "'C1');"
                          "INSERT INTO mst_principal (princ_code, princ_name) VALUES ('PR1', 'PT "
                          "SATU');"
                          "INSERT INTO mst_product (prd_code, prd_name, prd_princ_code, prd_pack1, "
                          "prd_pack2, prd_pack3, prd_ctn1, prd_ctn2) SELECT p, 'PRODUCT ' || p, "
                          "'PR1', 'CTN', 'BOX', 'PCS', 12, 10 FROM unnest(ARRAY['P1', 'P2', 'P3', "
                          "'P4', '007']) p;"
                          "INSERT INTO mst_product (prd_code, prd_name, prd_princ_code, prd_pack1, "
                          "prd_pack2, prd_pack3, prd_ctn1, prd_ctn2) VALUES ('PE', 'NO SMALL "
                          "PACK', 'PR1', 'CTN', 'BOX', '', 12, 10)"))
                .ok);
    // Opening stock: 1,000 pieces of each product in GD01.
    StockHeader h;
    // A PDR IN document from principal PR1 puts the opening 1,000 pieces of each product into
    // GD01.
    h.docCode = QStringLiteral("PDR");
    h.warehouse = QStringLiteral("GD01");
    h.type = QStringLiteral("IN");
    h.source = StockSource::Principal;
    h.code = QStringLiteral("PR1");
    QList<StockLine> lines;
    for (const char* p : {"P1", "P2", "P3", "P4", "007"}) {
        StockLine line;
        line.product = QLatin1String(p);
        line.qty = 1000;
        // Sequences run 1 to 5 in the order of the product list.
        line.sequence = int(lines.size()) + 1;
        lines << line;
    }
    const StockLineSaved opened = SaveStockDocument(h, lines, {});
    QVERIFY2(opened.outcome, qPrintable(opened.outcome.message));
}

void tst_TakeOver::cleanupTestCase()
{
    // The connection is closed before the TestDatabase that owns its parameters is deleted.
    CloseConnection();
    delete m_db;
}

void tst_TakeOver::importKeepsTextExactly()
{
    // Columns reordered, quotes with doubled quotes, commas, apostrophes, backslashes, the
    // text \N and a leading zero kept exactly; an empty optional field takes its default.
    const QByteArray file =
        "TRN_NO,trn_prd_code,trn_small,trn_wh_code,trn_remarks,trn_reff,trn_mp_code,trn_con,"
        "trn_creg_code,trn_da_date,trn_date,trn_truck_no,trn_netto,trn_payment,trn_bns\r\n"
        "D-TEXT,007,5,GD01,\"a \"\"b\"\", c\",O'Neil\\path\\N,S01,,CUST1,1/2/2026,2026-02-01,,"
        "1.5,true,3\r\n";
    const StagedImport done = ImportStagedFile(StagedKind::Dop, write("dop_text.csv", file));
    QVERIFY2(done.outcome, qPrintable(done.outcome.message));
    QCOMPARE(done.lines, 1);
    auto rs =
        QueryRows(QStringLiteral("SELECT trn_prd_code, trn_remarks, trn_reff, trn_con, "
                                 "trn_da_date, trn_truck_no, trn_netto, trn_payment, trn_bns, "
                                 "ins_user FROM \"AA02f\" WHERE trn_no='D-TEXT'"));
    QVERIFY(rs && rs->next());
    QCOMPARE(rs->value(0).toString(), QStringLiteral("007"));
    // The doubled quotes collapse to one and the comma inside the quotes stays part of the field.
    QCOMPARE(rs->value(1).toString(), QStringLiteral("a \"b\", c"));
    // Backslashes and the text \N stay literal text rather than being read as escapes or NULL.
    QCOMPARE(rs->value(2).toString(), QStringLiteral("O'Neil\\path\\N"));
    QCOMPARE(rs->value(3).toString(), QStringLiteral("0"));
    // 1/2/2026 is read day first, so it becomes 1 February 2026, not 2 January.
    QCOMPARE(rs->value(4).toDate(), QDate(2026, 2, 1));
    QCOMPARE(rs->value(5).toString(), QStringLiteral("0"));
    QCOMPARE(rs->value(6).toDouble(), 1.5);
    QCOMPARE(rs->value(7).toBool(), true);
    QCOMPARE(rs->value(8).toInt(), 3);
    // ins_user comes from session().gUserCode set in initTestCase, not from the file.
    QCOMPARE(rs->value(9).toString(), QStringLiteral("ADMIN"));
}

void tst_TakeOver::datesAsOtherProgramsWriteThem_data()
{
    QTest::addColumn<QByteArray>("date");
    // Every form must land on 2026-12-13; any time of day is dropped.
    QTest::newRow("Access, with midnight") << QByteArray("13/12/2026 00:00:00");
    QTest::newRow("with a time of day") << QByteArray("13/12/2026 14:05");
    QTest::newRow("year first, slashes") << QByteArray("2026/12/13");
    QTest::newRow("ISO") << QByteArray("2026-12-13");
    QTest::newRow("points") << QByteArray("13.12.2026");
}

void tst_TakeOver::datesAsOtherProgramsWriteThem()
{
    QFETCH(QByteArray, date);
    // The same text fills both date columns, so one query checks both parsers.
    const QByteArray file =
        kDopHeader + "GD01,D-DATE,P1,1,S,C,CU," + date + "," + date + ",R,R,T,0,0,0\n";
    const StagedImport done = ImportStagedFile(StagedKind::Dop, write("dop_date.csv", file));
    QVERIFY2(done.outcome, qPrintable(done.outcome.message));
    QCOMPARE(Scalar(QStringLiteral("SELECT trn_da_date || ' ' || trn_date FROM \"AA02f\" WHERE "
                                   "trn_no='D-DATE'"))
                 .toString(),
             QStringLiteral("2026-12-13 2026-12-13"));
}

void tst_TakeOver::badFilesRefusedWhole_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    const QByteArray good = dopLine("GD01", "D-BAD", "P1", "10");
    QTest::newRow("impossible date")
        << kDopHeader + good +
               QByteArray("GD01,D-BAD,P2,5,S,C,CU,31/02/2026,2026-12-13,R,R,T,0,0,0\n")
        << "dop_bad.csv:3: trn_da_date: \"31/02/2026\" is not a date (day/month/year or "
           "year-month-day)";
    QTest::newRow("thousands separator")
        << kDopHeader + good + dopLine("GD01", "D-BAD", "P2", "\"1,000\"")
        << "dop_bad.csv:3: trn_small: \"1,000\" is not a number";
    QTest::newRow("missing column") << QByteArray("trn_no,trn_prd_code\nD-BAD,P1\n")
                                    << "dop_bad.csv:1: trn_mp_code: the column is missing";
    QTest::newRow("empty product")
        << kDopHeader + dopLine("GD01", "D-BAD", "", "10") << "dop_bad.csv:2: trn_prd_code: empty";
    QTest::newRow("NUL in a text")
        << kDopHeader + good +
               dopLine("GD01", "D-BAD", "P2", "1", QStringLiteral("A%1B").arg(QChar(0)))
        << QStringLiteral("dop_bad.csv:3: trn_remarks: \"A%1B\" holds a NUL character")
               .arg(QChar(0));
    QTest::newRow("letters for a year")
        << kDopHeader + good +
               QByteArray("GD01,D-BAD,P2,5,S,C,CU,abcd-01-01,2026-12-13,R,R,T,0,0,0\n")
        << "dop_bad.csv:3: trn_da_date: \"abcd-01-01\" is not a date (day/month/year or "
           "year-month-day)";
    QTest::newRow("a time that is none")
        << kDopHeader + good +
               QByteArray("GD01,D-BAD,P2,5,S,C,CU,13/12/2026 25:00,2026-12-13,R,R,T,0,0,0\n")
        << "dop_bad.csv:3: trn_da_date: \"13/12/2026 25:00\" is not a date (day/month/year or "
           "year-month-day)";
    // A long value is quoted only as its first 40 characters plus "..." and its full length.
    QTest::newRow("400 digits") << kDopHeader + good +
                                       dopLine("GD01", "D-BAD", "P2", QString(400, u'9'))
                                << "dop_bad.csv:3: trn_small: \"" + QString(40, u'9') +
                                       "...\" (400 characters) is not a number";
    // 10 << 20 is 10485760 characters, against a 20-character limit for trn_remarks.
    QTest::newRow("a 10 MB field")
        << kDopHeader + good + dopLine("GD01", "D-BAD", "P2", "1", QString(10 << 20, u'x'))
        << "dop_bad.csv:3: trn_remarks: \"" + QString(40, u'x') +
               "...\" (10485760 characters) is longer than 20 characters";
    QByteArray many = kDopHeader;
    for (int i = 0; i < 49999; ++i)
        many += good;
    many += dopLine("GD01", "D-BAD", "P1234567890123456789012", "10");
    QTest::newRow("too long at line 50,001")
        << many
        << "dop_bad.csv:50001: trn_prd_code: \"P1234567890123456789012\" is longer than 20 "
           "characters";
}

// Each row first loads dop_old.csv again. Re-importing a document replaces its pending lines
// instead of adding to them, so exactly one P3=7 line is expected after every row.
void tst_TakeOver::badFilesRefusedWhole()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    // The pending lines loaded before stay as they were.
    QVERIFY(ImportStagedFile(StagedKind::Dop,
                             write("dop_old.csv", kDopHeader + dopLine("GD01", "D-BAD", "P3", "7")))
                .outcome);
    const StagedImport refused = ImportStagedFile(StagedKind::Dop, write("dop_bad.csv", file));
    QVERIFY(refused.outcome.refused);
    QCOMPARE(refused.outcome.message, message);
    QCOMPARE(Scalar(QStringLiteral("SELECT string_agg(trn_prd_code || '=' || trn_small, ' ') FROM "
                                   "\"AA02f\" WHERE trn_no='D-BAD'"))
                 .toString(),
             QStringLiteral("P3=7"));
}

// P2 asks for 600 + 401 = 1001 pieces against the 1,000 on hand in GD01, one piece short.
void tst_TakeOver::dopTakenOverAllOrNothing()
{
    // P2 is one piece short: the whole take-over is undone, its lines stay pending.
    QVERIFY(
        ImportStagedFile(StagedKind::Dop,
                         write("dop_all.csv", kDopHeader + dopLine("GD01", "D-ALL", "P1", "100") +
                                                  dopLine("GD01", "D-ALL", "P2", "600") +
                                                  dopLine("GD01", "D-ALL", "P2", "401") +
                                                  dopLine("GD01", "D-ALL", "P3", "5")))
            .outcome);
    const double p1 = balance("GD01", "P1");
    const TakeOver shortOne = TakeOverStaged(dop(QStringLiteral("D-ALL")));
    QVERIFY(shortOne.saved.outcome.refused);
    QCOMPARE(shortOne.saved.outcome.message, QStringLiteral("Qty stock GD01 not enough!!"));
    // All four lines stay pending and P1's balance is unchanged, so the P1 line was rolled back
    // too.
    QCOMPARE(pending("AA02f", QStringLiteral("D-ALL")), 4);
    QCOMPARE(balance("GD01", "P1"), p1);

    // One product, its quantity typed in boxes (1 box = 10 pieces): 10 boxes = 100 pieces.
    const TakeOver wrongQty = TakeOverStaged(dop(QStringLiteral("D-ALL"), QStringLiteral("P1"), 9));
    QVERIFY(wrongQty.saved.outcome.refused);
    QCOMPARE(
        wrongQty.saved.outcome.message,
        QStringLiteral("The quantity 0 / 0 / 9 is not the DOP quantity 0 / 10 / 0 of product P1."));
    TakeOverRequest oneProduct = dop(QStringLiteral("D-ALL"), QStringLiteral("P1"), 10);
    // Level 2 reads the quantity as boxes: 10 boxes × 10 = 100 pieces, which matches the DOP line.
    oneProduct.packageLevel = 2;
    const TakeOver first = TakeOverStaged(oneProduct);
    QVERIFY2(first.saved.outcome, qPrintable(first.saved.outcome.message));
    QCOMPARE(balance("GD01", "P1"), p1 - 100);
    // The rest continues the document; P2 short still refuses, after it is fixed all go.
    QVERIFY(RunSQL(QStringLiteral("UPDATE \"AA02f\" SET trn_small=400 WHERE trn_no='D-ALL' AND "
                                  "trn_small=401"))
                .ok);
    TakeOverRequest rest = dop(QStringLiteral("D-ALL"));
    // Setting trnNo continues the document saved for P1 instead of starting a new one.
    rest.trnNo = first.saved.trnNo;
    const TakeOver all = TakeOverStaged(rest);
    QVERIFY2(all.saved.outcome, qPrintable(all.saved.outcome.message));
    QCOMPARE(all.saved.trnNo, first.saved.trnNo);
    // Only two lines are added because the two P2 lines, 600 + 400, are saved as one line of
    // -1000.
    QCOMPARE(all.lines, 2);
    QCOMPARE(pending("AA02f", QStringLiteral("D-ALL")), 0);
    // The product taken alone keeps the package and quantity typed: 10 BOX.
    QCOMPARE(
        Scalar(QStringLiteral("SELECT trn_qty || ' ' || trn_pack FROM \"AA02c\" WHERE trn_no=? "
                              "AND trn_seq=1"),
               {first.saved.trnNo})
            .toString(),
        QStringLiteral("-10 BOX"));
    auto rs =
        QueryRows(QStringLiteral("SELECT string_agg(trn_seq || ':' || trn_prd_code || ':' || "
                                 "trn_type || ':' || trn_small || ':' || trn_truck_no || ':' "
                                 "|| trn_remarks_code || ':' || trn_ori || ':' || trn_code, ' ' "
                                 "ORDER BY trn_seq) FROM \"AA02c\" WHERE trn_no=?"),
                  {first.saved.trnNo});
    QVERIFY(rs && rs->next());
    // trn_small is in pieces. trn_ori holds the DOP number and trn_code the vehicle from the
    // request.
    QCOMPARE(
        rs->value(0).toString(),
        QStringLiteral("1:P1:OUT:-100:IMPORT:GS:D-ALL:VH01 2:P2:OUT:-1000:IMPORT:GS:D-ALL:VH01 "
                       "3:P3:OUT:-5:IMPORT:GS:D-ALL:VH01"));
    // Only the depot's side is written.
    QCOMPARE(balance("VH01", "P2"), 0.0);
}

void tst_TakeOver::refusedTakeOvers_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("message");
    // Each row loads one pending D-R line and expects the take-over refused with the line still
    // pending.
    QTest::newRow("another warehouse's DOP")
        << dopLine("GD02", "D-R", "P1", "1") << "DOP D-R is for warehouse GD02, not GD01.";
    QTest::newRow("unknown product")
        << dopLine("GD01", "D-R", "ZZ9", "1") << "Product code not verified!!\nZZ9";
    QTest::newRow("quantity 0") << dopLine("GD01", "D-R", "P1", "0")
                                << "DOP D-R holds 0 of product P1; only a quantity above 0 can be "
                                   "taken over.";
    QTest::newRow("no smallest package")
        << dopLine("GD01", "D-R", "PE", "1")
        << "The product PE has no smallest package or no contents above 0; set them in the "
           "product master first.";
}

void tst_TakeOver::refusedTakeOvers()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, message);
    QVERIFY(ImportStagedFile(StagedKind::Dop, write("dop_r.csv", kDopHeader + line)).outcome);
    const TakeOver refused = TakeOverStaged(dop(QStringLiteral("D-R")));
    QVERIFY(refused.saved.outcome.refused);
    QCOMPARE(refused.saved.outcome.message, message);
    QCOMPARE(pending("AA02f", QStringLiteral("D-R")), 1);
    // A cancelled DOP is refused as well.
    QVERIFY(RunSQL(QStringLiteral("UPDATE \"AA02f\" SET trn_cancel=true, trn_wh_code='GD01' "
                                  "WHERE trn_no='D-R'"))
                .ok);
    QCOMPARE(TakeOverStaged(dop(QStringLiteral("D-R"))).saved.outcome.message,
             QStringLiteral("DOP D-R is cancelled."));
}

void tst_TakeOver::reimportAfterTakeOver()
{
    const QString file = write("dop_again.csv", kDopHeader + dopLine("GD01", "D-AGAIN", "P1", "3") +
                                                    dopLine("GD01", "D-AGAIN", "P2", "4"));
    QVERIFY(ImportStagedFile(StagedKind::Dop, file).outcome);
    // Takes P1 alone so the same file can be loaded a second time after part of it is saved.
    QVERIFY(TakeOverStaged(dop(QStringLiteral("D-AGAIN"), QStringLiteral("P1"), 3)).saved.outcome);
    // The same file again: P1 is left out and named, P2 replaced, not doubled.
    const StagedImport again = ImportStagedFile(StagedKind::Dop, file);
    QVERIFY2(again.outcome, qPrintable(again.outcome.message));
    QCOMPARE(again.lines, 1);
    QCOMPARE(again.dropped,
             QStringList{"dop_again.csv:2: DOP D-AGAIN: product P1 was taken over already; the "
                         "line is left out"});
    QCOMPARE(pending("AA02f", QStringLiteral("D-AGAIN")), 1);
}

void tst_TakeOver::srlComesBackIn()
{
    // The SRL header differs from the DOP one: it has trn_seq and lacks netto, payment and bonus.
    const QByteArray srl =
        "trn_wh_code,trn_no,trn_mp_code,trn_con,trn_creg_code,trn_da_date,trn_date,trn_seq,"
        "trn_prd_code,trn_reff,trn_remarks,trn_small,trn_truck_no\n"
        "GD01,S-1,S01,C01,CUST1,13/12/2026,13/12/2026,1,P4,D-ALL,R,7,B 1\n"
        "GD01,S-1,S01,C01,CUST1,13/12/2026,13/12/2026,2,P4,D-ALL,R,3,B 1\n";
    QVERIFY(ImportStagedFile(StagedKind::Srl, write("srl_1.csv", srl)).outcome);
    const double before = balance("GD01", "P4");
    TakeOverRequest r = dop(QStringLiteral("S-1"));
    r.kind = StagedKind::Srl;
    const TakeOver back = TakeOverStaged(r);
    QVERIFY2(back.saved.outcome, qPrintable(back.saved.outcome.message));
    // 7 + 3 = 10 pieces of P4 come back into GD01, and the vehicle balance stays 0.
    QCOMPARE(balance("GD01", "P4"), before + 10);
    QCOMPARE(balance("VH01", "P4"), 0.0);
    QCOMPARE(pending("AA02h", QStringLiteral("S-1")), 0);
    // The returned document is of code SRD and type IN, read joined as SRDIN.
    QCOMPARE(Scalar(QStringLiteral("SELECT trn_doc_code || trn_type FROM \"AA02c\" WHERE trn_no=?"),
                    {back.saved.trnNo})
                 .toString(),
             QStringLiteral("SRDIN"));
}

void tst_TakeOver::twoComputersTakeOneDop()
{
    QVERIFY(
        ImportStagedFile(StagedKind::Dop,
                         write("dop_race.csv", kDopHeader + dopLine("GD01", "D-RACE", "P3", "20") +
                                                   dopLine("GD01", "D-RACE", "007", "30")))
            .outcome);
    const double p3 = balance("GD01", "P3");
    // Both processes get identical arguments, including the vehicle and the connection, so they
    // compete for the same pending lines.
    const QStringList args = QStringList{"takeover", "dop",  "D-RACE", "--as", "ADMIN",
                                         "--wh",     "GD01", "--code", "VH01"} +
                             connection();
    QList<QProcess*> computers;
    for (int i = 0; i < 2; ++i) {
        auto* p = new QProcess(this);
        p->start(QStringLiteral(TOVAKCTL_PATH), args);
        computers << p;
    }
    QStringList codes;
    for (QProcess* p : computers) {
        QVERIFY(p->waitForFinished(60000));
        codes << QString::number(p->exitCode());
        delete p;
    }
    // Sorting removes the finishing order. One process must save (exit 0) and the other be refused
    // (exit 3).
    codes.sort();
    QCOMPARE(codes, (QStringList{"0", "3"}));
    // P3 is lowered by 20 only once, so the loser saved nothing.
    QCOMPARE(balance("GD01", "P3"), p3 - 20);
    QCOMPARE(balance("GD01", "007"), 1000.0 - 30);

    // The command line's own refusals and help.
    QCOMPARE(RunTovakctl(args).exitCode, 3);
    QCOMPARE(RunTovakctl({"takeover", "dop", "--help"}).exitCode, 0);
    // Without --as, --wh, --code and the connection options the tool exits 2, distinct from a
    // refusal's 3.
    QCOMPARE(RunTovakctl({"takeover", "dop", "D-RACE"}).exitCode, 2);
    // --check runs without connection options and prints lines, documents and document numbers
    // separated by tabs.
    const CtlRun checked = RunTovakctl(
        {"import", "dop", write("dop_check.csv", kDopHeader + dopLine("GD01", "D-C", "P1", "1")),
         "--as", "ADMIN", "--check"});
    QCOMPARE(checked.exitCode, 0);
    QCOMPARE(checked.out, QStringLiteral("1 lines\t1 documents\tD-C\n"));
    // A file holding only trn_no fails the check with the refusal code 3.
    QCOMPARE(RunTovakctl(
                 {"import", "dop", write("dop_no.csv", "trn_no\nX\n"), "--as", "ADMIN", "--check"})
                 .exitCode,
             3);
}

// Two computers loading one file at once end with the file's lines once; a lock of the
// database refuses imports as it refuses stock saves.
void tst_TakeOver::importsAtOnceLeaveTheFileOnce()
{
    QByteArray file = kDopHeader;
    // 20,000 lines spread over 40 numbers (500 each), so both imports replace the same documents;
    // a count of 20,000 shows nothing was doubled.
    for (int i = 0; i < 20000; ++i)
        file += dopLine("GD01", QStringLiteral("D-TWICE%1").arg(i % 40), QStringLiteral("P1"), "1");
    const QString path = write("dop_twice.csv", file);
    const QStringList args = QStringList{"import", "dop", path, "--as", "ADMIN"} + connection();
    QList<QProcess*> computers;
    for (int i = 0; i < 2; ++i) {
        auto* p = new QProcess(this);
        p->start(QStringLiteral(TOVAKCTL_PATH), args);
        computers << p;
    }
    for (QProcess* p : computers) {
        QVERIFY(p->waitForFinished(120000));
        // The child's standard error becomes the failure message.
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        delete p;
    }
    QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM \"AA02f\" WHERE trn_no LIKE 'D-TWICE%'"))
                 .toInt(),
             20000);

    // Both imports run while the lock is set, and it is cleared before any check, so a failed
    // check cannot leave the database locked for later slots.
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_system SET sys_lock=true")).ok);
    const StagedImport locked = ImportStagedFile(StagedKind::Dop, path);
    const CtlRun ctl = RunTovakctl(args);
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_system SET sys_lock=false")).ok);
    QVERIFY(locked.outcome.refused);
    QCOMPARE(locked.outcome.message,
             QStringLiteral("Connection database is locking by Administrator! Try again later"));
    QCOMPARE(ctl.exitCode, 3);
    // The tool reports the same lock message as the library call on its standard error.
    QVERIFY2(ctl.err.contains(locked.outcome.message), qPrintable(ctl.err));
    // Removes the 20,000 pending lines so they are not left behind.
    QVERIFY(RunSQL(QStringLiteral("DELETE FROM \"AA02f\" WHERE trn_no LIKE 'D-TWICE%'")).ok);
}

// A take-over continues only a document of its own kind, warehouse and vehicle.
void tst_TakeOver::continuedNumberMustBeTheDocuments()
{
    QVERIFY(
        ImportStagedFile(StagedKind::Dop,
                         write("dop_cont.csv", kDopHeader + dopLine("GD01", "D-CONT", "P1", "1") +
                                                   dopLine("GD01", "D-CONT", "P4", "1")))
            .outcome);
    // Saves P1 alone, leaving P4 pending for the continuation attempts below.
    const TakeOver first = TakeOverStaged(dop(QStringLiteral("D-CONT"), QStringLiteral("P1"), 1));
    QVERIFY2(first.saved.outcome, qPrintable(first.saved.outcome.message));
    const QStringList base{"takeover", "dop", "D-CONT", "--as", "ADMIN", "--wh", "GD01"};
    // One number that is not a GD01 document, and a real document continued with the wrong
    // vehicle, VH02 instead of VH01.
    const struct {
        QStringList options;
        QString message;
    } cases[] = {
        {{"--code", "VH01", "--trn", "SLD/D01/26/7777777"},
         "SLD/D01/26/7777777 is not a document of warehouse GD01"},
        {{"--code", "VH02", "--trn", first.saved.trnNo},
         QStringLiteral("%1 is a document with VH01, not VH02.").arg(first.saved.trnNo)},
    };
    for (const auto& c : cases) {
        const CtlRun r = RunTovakctl(base + c.options + connection());
        // Each refusal exits 3 and prints an error prefixed "tovakctl: ".
        QCOMPARE(r.exitCode, 3);
        QVERIFY2(r.err.startsWith(QStringLiteral("tovakctl: ")) && r.err.contains(c.message),
                 qPrintable(r.err));
    }
    // P4 is still pending after both refusals.
    QCOMPARE(pending("AA02f", QStringLiteral("D-CONT")), 1);
    // With the matching vehicle the same document number is continued and P4 is taken over.
    const CtlRun rest = RunTovakctl(
        base + QStringList{"--code", "VH01", "--trn", first.saved.trnNo} + connection());
    QVERIFY2(rest.exitCode == 0, qPrintable(rest.err));
    QCOMPARE(pending("AA02f", QStringLiteral("D-CONT")), 0);
}

// Runs the tests on a QCoreApplication with no GUI; the moc include below is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_TakeOver)
#include "tst_takeover.moc"
