/*
 * Tests the stock mutation report through four paths: the read function, the tovakctl command, the
 * database-file export and the viewing screen. For each warehouse and product the report gives the
 * opening stock, the quantities in and out over a span of days, and the ending stock. initTestCase
 * fills one shared database once with products, warehouses, an opening snapshot in "AA03a" for the
 * current week, and movements in "AA02c" on chosen days of that week. Every later figure follows
 * from that fixture. yearEndWeek works on its own database and reconnects the shared one
 * afterwards, and weekWithoutOpening deletes the movement it adds.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "data/database.h"
#include "data/period.h"
#include "output/ui/frmrpt.h"
#include "reports/mutation.h"
#include "reports/ui/frmviewmutation.h"
#include "support/guitest.h"
#include "support/readers.h"
#include "support/recordingmessages.h"
#include "support/tempapphome.h"
#include "support/testdatabase.h"
#include "support/tovakctl.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// The mutation as "warehouse:product:begin:in:out:ending", or the refusal.
QStringList mutated(const MutationQuery& q)
{
    const Mutation m = ReadMutation(q);
    // A failed outcome yields a one-element list holding its message, so a data row can expect
    // either result rows or a refusal text in the same column.
    if (!m.outcome)
        return {m.outcome.message};
    QStringList out;
    for (const MutationRow& r : m.rows)
        out << QStringLiteral("%1:%2:%3:%4:%5:%6")
                   .arg(r.warehouse, r.product)
                   .arg(r.begin)
                   .arg(r.in)
                   .arg(r.out)
                   .arg(r.ending);
    return out;
}

// Each movement is one 'PCS' of document type 'PDR' with source 0; the signed smallest-unit count
// and the period year, month and week are bound on each call.
const QString kMove = QStringLiteral(
    "INSERT INTO \"AA02c\" (trn_wh_code, trn_no, trn_type, trn_source, trn_date, trn_doc_code, "
    "trn_seq, trn_prd_code, trn_qty, trn_pack, trn_small, trn_year, trn_month, trn_week) VALUES "
    "(?, ?, ?, 0, ?, 'PDR', ?, ?, 1, 'PCS', ?, ?, ?, ?)");

bool move(const QString& wh, const QDate& day, const QString& product, double small, int seq,
          const PeriodKey& week)
{
    // A negative quantity is booked as "OUT" and any other as "IN"; the document number is "DOC/"
    // plus the sequence, which weekWithoutOpening uses to delete its own row.
    return RunSQL(kMove, {wh, QStringLiteral("DOC/%1").arg(seq), small < 0 ? "OUT" : "IN", day, seq,
                          product, small, week.year, week.month, week.week})
        .ok;
}

}  // namespace

class tst_Mutation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void spans_data();
    void spans();
    void yearEndWeek();
    void command();
    void exportFile();
    void weekWithoutOpening();
    void screen();

private:
    // Created in initTestCase so one connection serves every test function; cleanupTestCase
    // deletes it.
    TestDatabase* m_db = nullptr;
    // The period of today's date; its start day anchors every date the tests use.
    PeriodKey m_week;
};

void tst_Mutation::initTestCase()
{
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
    const PeriodOfDate week = PeriodOf(QDate::currentDate());
    QVERIFY(week);
    m_week = *week;
    const QDate start = m_week.start;
    // Puts the system date on the week's fourth day, the day of the last movement below.
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_system SET sys_date=?"), {start.addDays(3)}).ok);
    // A of P01 with group and brand; B of P01 without them; Z no longer in the master.
    QVERIFY(RunScript(
                QStringLiteral(
                    "INSERT INTO mst_principal (princ_code, princ_name) VALUES ('P01', 'FIRST');"
                    "INSERT INTO mst_product_group (pgr_code, pgr_name) VALUES ('G1', 'DRINK');"
                    "INSERT INTO mst_product_brand (pbr_code, pbr_name) VALUES ('R1', 'FRESH');"
                    "INSERT INTO mst_product (prd_code, prd_name, prd_princ_code, prd_pgr_code, "
                    "prd_pbr_code, prd_pack1, prd_pack2, prd_pack3, prd_ctn1, prd_ctn2) VALUES "
                    "('A', 'TEA', 'P01', 'G1', 'R1', 'CTN', 'BOX', 'PCS', 2, 12), ('B', 'COFFEE', "
                    "'P01', NULL, NULL, 'CTN', 'BOX', 'PCS', 2, 12);"
                    "INSERT INTO mst_warehouse (wh_code, wh_name, wh_tipe) VALUES ('GD01', "
                    "'MAIN', true), ('GD02', 'SECOND', true);"))
                .ok);
    // Opening snapshot for the current period: A has 100 in GD01 and 50 in GD02, and Z has 9 in
    // GD01 although Z has no product row, so only the snapshot brings Z into the report.
    for (const auto& [wh, prd, qty] :
         {std::tuple{"GD01", "A", 100}, std::tuple{"GD02", "A", 50}, std::tuple{"GD01", "Z", 9}})
        QVERIFY(RunSQL(QStringLiteral("INSERT INTO \"AA03a\" VALUES (?, ?, ?, ?, ?, ?)"),
                       {m_week.year, m_week.month, m_week.week, QLatin1String(wh),
                        QLatin1String(prd), qty})
                    .ok);
    // A in GD01: on the week's first day, on the span's first day in and out, on its last day
    // out, the day after it in; B first moves on the span's last day.
    QVERIFY(move("GD01", start, "A", 10, 1, m_week));
    QVERIFY(move("GD01", start.addDays(1), "A", 5, 2, m_week));
    QVERIFY(move("GD01", start.addDays(1), "A", -3, 3, m_week));
    QVERIFY(move("GD01", start.addDays(2), "A", -4, 4, m_week));
    QVERIFY(move("GD01", start.addDays(3), "A", 7, 5, m_week));
    QVERIFY(move("GD01", start.addDays(2), "B", 6, 6, m_week));
}

void tst_Mutation::cleanupTestCase()
{
    delete m_db;
}

void tst_Mutation::spans_data()
{
    QTest::addColumn<int>("first");  // days after the week's first
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("warehouse");
    // For days 1 to 2, GD01's A opens at 100 plus the 10 received on day 0, giving 110. It takes
    // in 5 and puts out 3 and 4, written as -7, and ends at 110 + 5 - 7 = 108; the 7 on day 3 is
    // left out.
    QTest::addColumn<QStringList>("rows");
    // Both days of the span count; the day before folds into the opening, the day after is
    // left out; a product first moving inside the span opens at 0; Z keeps its row.
    QTest::newRow("all warehouses") << 1 << 2 << ""
                                    << QStringList{"GD01:Z:9:0:0:9", "GD01:A:110:5:-7:108",
                                                   "GD01:B:0:6:0:6", "GD02:A:50:0:0:50"};
    QTest::newRow("one warehouse") << 1 << 2 << "GD02" << QStringList{"GD02:A:50:0:0:50"};
    // With day 0 alone, the 10 received counts as movement in, so A reads 100:10:0:110; B has no
    // opening and no movement yet, so it has no row.
    QTest::newRow("the week's first day")
        << 0 << 0 << "GD01" << QStringList{"GD01:Z:9:0:0:9", "GD01:A:100:10:0:110"};
    // A reversed span is refused with both dates in dd/MM/yyyy, the last day named first.
    QTest::newRow("last day before the first")
        << 2 << 1 << ""
        << QStringList{QStringLiteral("The last day %1 is before the first day %2.")
                           .arg(m_week.start.addDays(1).toString(QStringLiteral("dd/MM/yyyy")),
                                m_week.start.addDays(2).toString(QStringLiteral("dd/MM/yyyy")))};
    // A span two weeks after the week's start is expected to be refused with this message rather
    // than read.
    QTest::newRow("a week after the system's")
        << 14 << 15 << "" << QStringList{"Date is over an range active Calendar Operational"};
}

void tst_Mutation::spans()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, warehouse);
    QFETCH(QStringList, rows);
    // Designated initializers leave every other MutationQuery member at its default.
    QCOMPARE(mutated({.from = m_week.start.addDays(first),
                      .to = m_week.start.addDays(last),
                      .warehouse = warehouse}),
             rows);
}

void tst_Mutation::yearEndWeek()
{
    // The week 28/12/2026 - 03/01/2027 opens under period year 2026 (100), never under the
    // calendar year of its days (999).
    auto db = std::make_unique<TestDatabase>();
    // Runs on its own TestDatabase; the guard drops it first and then reconnects m_db, so the
    // tests after this one read the shared fixture again.
    QVERIFY(db->connect());
    const auto back = qScopeGuard([&] {
        db.reset();
        m_db->connect();
    });
    // The snapshot rows below use the literal years 2026 and 2027 with this week's month and week
    // numbers; only the 2026 row may supply the opening.
    const PeriodOfDate week = PeriodOf(QDate(2027, 1, 1));
    QVERIFY(week);
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_system SET sys_date='2027-01-02'")).ok);
    for (const auto& [year, qty] : {std::pair{2026, 100}, std::pair{2027, 999}})
        QVERIFY(RunSQL(QStringLiteral("INSERT INTO \"AA03a\" VALUES (?, ?, ?, 'GD01', 'A', ?)"),
                       {year, week->month, week->week, qty})
                    .ok);
    // The 5 received on 30/12/2026, before the span, folds into the opening: 100 + 5 = 105, then
    // out 2 leaves 103.
    QVERIFY(move("GD01", QDate(2026, 12, 30), "A", 5, 1, *week));
    QVERIFY(move("GD01", QDate(2027, 1, 2), "A", -2, 2, *week));
    QCOMPARE(mutated({.from = QDate(2027, 1, 1), .to = QDate(2027, 1, 2)}),
             QStringList{"GD01:A:105:0:-2:103"});
}

void tst_Mutation::command()
{
    // Connection arguments let the separately started tovakctl process reach the same test
    // database.
    const QStringList conn = ConnectionArgs(m_db->params());
    const QString from = m_week.start.addDays(1).toString(Qt::ISODate);
    const QString to = m_week.start.addDays(2).toString(Qt::ISODate);
    // Filtering on principal P01 drops Z, so three rows follow the header. The pack columns split
    // smallest units with the ratios 2 and 12: 110 = 4 × 24 + 1 × 12 + 2 gives "4 / 1 / 2", and
    // 108 gives "4 / 1 / 0". B's NULL group and brand print as empty fields.
    CtlRun r = RunTovakctl(
        QStringList{"mutation", "--from", from, "--to", to, "--principal", "P01"} + conn);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{
                 "WH Code\tPrincipal\tGroup\tBrand\tProduct Code\tProduct Name\tBegin\tIn\tOut\t"
                 "Ending\tBegin Packs\tIn Packs\tOut Packs\tEnding Packs",
                 "GD01\tFIRST\tDRINK\tFRESH\tA\tTEA\t110\t5\t-7\t108\t4 / 1 / 2\t0 / 0 / 5\t0 / "
                 "0 / 7\t4 / 1 / 0",
                 "GD01\tFIRST\t\t\tB\tCOFFEE\t0\t6\t0\t6\t0 / 0 / 0\t0 / 0 / 6\t0 / 0 / 0\t0 / "
                 "0 / 6",
                 "GD02\tFIRST\tDRINK\tFRESH\tA\tTEA\t50\t0\t0\t50\t2 / 0 / 2\t0 / 0 / 0\t0 / "
                 "0 / 0\t2 / 0 / 2"}));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("mutation.pdf"));
    r = RunTovakctl(
        QStringList{"mutation", "--from", from, "--to", to, "--format", "pdf", "--output", pdf} +
        conn);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString printed = PdfText(pdf);
    // The title and a warehouse heading in the extracted text show that the PDF was rendered with
    // data.
    QVERIFY2(printed.contains(QLatin1String("Mutation Report")) &&
                 printed.contains(QLatin1String("Warehouse GD02")),
             qPrintable(printed));
    // A refused span exits with 3, a command line lacking --to and the connection exits with 2,
    // and --help exits with 0.
    QCOMPARE(RunTovakctl(QStringList{"mutation", "--from", to, "--to", from} + conn).exitCode, 3);
    QCOMPARE(RunTovakctl({"mutation", "--from", from}).exitCode, 2);
    QCOMPARE(RunTovakctl({"mutation", "--help"}).exitCode, 0);
}

void tst_Mutation::exportFile()
{
    const QDate from = m_week.start.addDays(1), to = m_week.start.addDays(2);
    QTemporaryDir dir;
    // Without a default company row the export refuses before writing anything.
    const MutationExport none = ExportMutation(from, to, dir.path());
    QVERIFY(none.outcome.refused);
    QVERIFY(none.outcome.message.startsWith(QLatin1String("There is no default company")));
    QVERIFY(
        RunSQL(QStringLiteral("INSERT INTO mst_company (company_code, company_id, "
                              "company_default, company_name) VALUES ('C1', '../', true, 'DEPOT')"))
            .ok);
    // The company id starts the file name, so "../" is refused and the directory stays empty.
    const MutationExport unsafe = ExportMutation(from, to, dir.path());
    QVERIFY(unsafe.outcome.refused);
    QVERIFY(QDir(dir.path()).isEmpty());
    QVERIFY(RunSQL(QStringLiteral("UPDATE mst_company SET company_id = 'D01'")).ok);
    // Every warehouse and principal, whatever the screen shows; read back by mdbtools.
    const MutationExport done = ExportMutation(from, to, dir.path());
    QVERIFY2(done.outcome, qPrintable(done.outcome.message));
    QCOMPARE(QFileInfo(done.path).fileName(), QStringLiteral("D01_Mutation_%1_%2.Mdb")
                                                  .arg(from.toString(QStringLiteral("yyyyMMdd")),
                                                       to.toString(QStringLiteral("yyyyMMdd"))));
    // Four rows: Z, A and B in GD01, and A in GD02.
    QCOMPARE(done.rows, 4);
    QProcess reader;
    reader.start(QStringLiteral("mdb-export"), {QStringLiteral("-T"), QStringLiteral("%Y-%m-%d"),
                                                done.path, QStringLiteral("Mutation")});
    QVERIFY(reader.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(reader.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(
        lines[0],
        QStringLiteral("wh_code,date_period1,date_period2,prd_code,prd_ctn1,prd_ctn2,qty_e,depo"));
    // Only the ending quantity is exported, 108 for A in GD01, along with the pack ratios and the
    // company id as depo.
    QCOMPARE(lines[2], QStringLiteral("\"GD01\",\"%1\",\"%2\",\"A\",2,12,108,\"D01\"")
                           .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate)));
    // The command prints where it wrote.
    const CtlRun r = RunTovakctl(QStringList{"mutation", "--from", from.toString(Qt::ISODate),
                                             "--to", to.toString(Qt::ISODate), "--export"} +
                                 ConnectionArgs(m_db->params()));
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The command's trimmed stdout ends with the file's name and is the path of a file that
    // exists.
    QVERIFY(r.out.trimmed().endsWith(QFileInfo(done.path).fileName()));
    QVERIFY(QFileInfo::exists(r.out.trimmed()));
}

// The week before has no opening snapshot: the list says so, and nothing goes to the head
// office with openings of 0.
void tst_Mutation::weekWithoutOpening()
{
    // Days 0 and 1 of the week before the current one.
    const QDate from = m_week.start.addDays(-7), to = m_week.start.addDays(-6);
    const PeriodOfDate before = PeriodOf(from);
    QVERIFY(before);
    // Nothing moved before that week: its opening is truly 0, nothing to say.
    QVERIFY(!ReadMutation({.from = from, .to = to}).openingMissing);
    // Stock moved before it, and its closing never ran.
    const PeriodOfDate older = PeriodOf(from.addDays(-3));
    QVERIFY(older);
    // This movement falls in an older week that has no snapshot, so the span's week now has stock
    // history but no opening row; the guard deletes it by document number when the test ends.
    QVERIFY(move("GD02", from.addDays(-3), "B", 4, 99, *older));
    const auto gone = qScopeGuard(
        [] { RunSQL(QStringLiteral("DELETE FROM \"AA02c\" WHERE trn_no = 'DOC/99'")); });
    const Mutation m = ReadMutation({.from = from, .to = to});
    QVERIFY(m.outcome);
    QVERIFY(m.openingMissing);
    const QString words = QStringLiteral(
                              "Month %1, week %2 has no opening stock yet (its closing "
                              "has not run)")
                              .arg(before->month)
                              .arg(before->week);
    QTemporaryDir dir;
    // Export refuses rather than send openings of 0, and nothing is written.
    const MutationExport refused = ExportMutation(from, to, dir.path());
    QVERIFY(refused.outcome.refused);
    QVERIFY2(refused.outcome.message.startsWith(words), qPrintable(refused.outcome.message));
    QVERIFY(QDir(dir.path()).isEmpty());
    const QStringList span{"mutation", "--from", from.toString(Qt::ISODate), "--to",
                           to.toString(Qt::ISODate)};
    // The plain listing still succeeds with exit 0 but writes the warning to stderr, while the
    // export form exits 3.
    const CtlRun listed = RunTovakctl(span + ConnectionArgs(m_db->params()));
    QCOMPARE(listed.exitCode, 0);
    QVERIFY2(listed.err.contains(words), qPrintable(listed.err));
    QCOMPARE(RunTovakctl(span + QStringList{"--export"} + ConnectionArgs(m_db->params())).exitCode,
             3);
    // The current week has snapshot rows, so it is not flagged even though older movements exist
    // now.
    QVERIFY(!ReadMutation({.from = m_week.start, .to = m_week.start}).openingMissing);
}

void tst_Mutation::screen()
{
    TempAppHome home;
    RecordingMessages msgs;
    frmViewMutation screen;
    QVERIFY(showActive(screen));
    screen.setPeriod(m_week.start.addDays(1), m_week.start.addDays(2));
    screen.RefreshData();
    QAbstractItemModel* grid = screen.grid()->model();
    // The same four rows as the read, shown in ten grid columns.
    QCOMPARE(grid->rowCount(), 4);
    QCOMPARE(grid->columnCount(), 10);
    // Out shows positive.
    QCOMPARE(grid->index(1, 8).data().toString(), QStringLiteral("0 / 0 / 7"));
    screen.Preview();
    // Preview loads mutation.rpt into the single shared viewer, which is deleted here so it does
    // not outlive the test.
    frmRptCrystal* viewer = frmRptCrystal::shared();
    QVERIFY(viewer->reportPath().endsWith(QStringLiteral("/mutation.rpt")));
    QCOMPARE(viewer->pageCount(), 1);
    delete viewer;
    // Refresh and Preview refuse a bad span alike, and the grid is emptied.
    screen.setPeriod(m_week.start.addDays(2), m_week.start.addDays(1));
    // With a reversed span, refresh clears the grid instead of keeping the earlier rows.
    screen.RefreshData();
    QCOMPARE(grid->rowCount(), 0);
    msgs.clear();
    screen.Preview();
    QCOMPARE(msgs.all.size(), 1);
    QVERIFY(msgs.texts().first().startsWith(QLatin1String("The last day")));
    // Export checks the dates alike, and then says where it wrote.
    msgs.clear();
    // The export button is found by object name and runs the same date check before writing.
    child<QPushButton>(&screen, "PusExport")->click();
    QVERIFY(msgs.texts().first().startsWith(QLatin1String("The last day")));
    screen.setPeriod(m_week.start.addDays(1), m_week.start.addDays(2));
    msgs.clear();
    child<QPushButton>(&screen, "PusExport")->click();
    // On success the message starts with "Finish" and ends with the row count, 4.
    QVERIFY2(msgs.texts().first().startsWith(QLatin1String("Finish\n")) &&
                 msgs.texts().first().endsWith(QLatin1String("\n4 rows")),
             qPrintable(msgs.texts().join(QLatin1Char('|'))));
}

QTEST_MAIN(tst_Mutation)
#include "tst_mutation.moc"
