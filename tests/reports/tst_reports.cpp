/*
 * Tests the report layouts shipped as resources and the code that loads, renders and shows them.
 * Each shipped layout is rendered to a PDF from the same 120-row fixture, and pdftotext extracts
 * the PDF's text. The checks therefore cover what a reader of the pages sees: headings repeated on
 * each page, page numbers, totals and formatted numbers. Other tests cover a missing and a
 * malformed layout, the preview windows that pick and share layouts, and the tovakctl command that
 * renders a layout from a CSV file.
 */
#include <QDirIterator>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "data/database.h"
#include "reports/reportrender.h"
#include "reports/ui/frmrpt.h"
#include "shared/session.h"
#include "support/recordingmessages.h"
#include "support/tempapphome.h"
#include "support/testdatabase.h"
#include "support/tovakctl.h"

using namespace tovak;
using namespace tovak::test;

namespace {

QString pdfText(const QString& path)
{
    QProcess p;
    // -layout keeps columns in place and "-" sends the text to stdout; if the tool is missing or
    // fails, the result is an empty string.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Rows with every field the shipped layouts name: two warehouses, two documents.
ReportData fixture(int rows)
{
    ReportData d;
    // Field names and row values are matched by position, so a new field needs its value at the
    // same place in the row below.
    d.fields = QStringList{"trn_seq",        "trn_prd_code", "prd_name",
                           "trn_qty",        "trn_pack",     "trn_small",
                           "prd_ctn1",       "prd_ctn2",     "trn_remarks_code",
                           "trn_doc_code",   "trn_no",       "trn_wh_code",
                           "wh_name",        "trn_date",     "trn_code",
                           "trn_reff",       "trn_ori",      "trn_expired",
                           "trn_type",       "trn_lines",    "bal_wh_code",
                           "bal_prd_code",   "bal_qty",      "princ_code",
                           "princ_name",     "prd_pack1",    "trn_source",
                           "trn_in",         "trn_out",      "trn_ending",
                           "wh_code",        "prd_code",     "qty_b",
                           "qty_i",          "qty_o",        "qty_e",
                           "dt_periode",     "company",      "depo",
                           "prd_princ_code", "sum_small",    "sum_small_sys",
                           "status"};
    for (int i = 1; i <= rows; ++i) {
        // The first half of the rows goes to GD01 with document ...1 and the rest to GD02 with
        // ...2. With 120 rows that is 60 each, so GD01's total is 60 × 12,340 = 740,400.
        const QString wh = i <= rows / 2 ? QStringLiteral("GD01") : QStringLiteral("GD02");
        d.rows.push_back({i,
                          QStringLiteral("P%1").arg(i),
                          QStringLiteral("PRODUCT %1").arg(i),
                          1234.0,
                          QStringLiteral("BOX"),
                          1234.0 * 10,
                          12.0,
                          10.0,
                          QStringLiteral("GOOD"),
                          QStringLiteral("PDR"),
                          QStringLiteral("PDR/D01/26/000000%1").arg(i <= rows / 2 ? 1 : 2),
                          wh,
                          QStringLiteral("GUDANG"),
                          QDate(2026, 12, 13),
                          QStringLiteral("PR1"),
                          QStringLiteral("REF"),
                          QStringLiteral("DO"),
                          QVariant(),
                          QStringLiteral("IN"),
                          1,
                          wh,
                          QStringLiteral("P%1").arg(i),
                          1234.0 * 10,
                          QStringLiteral("PR1"),
                          QStringLiteral("PT SATU"),
                          QStringLiteral("CTN"),
                          QStringLiteral("PRINCIPAL"),
                          QStringLiteral("1 / 0 / 0"),
                          QString(),
                          QStringLiteral("5 / 0 / 0"),
                          wh,
                          QStringLiteral("P%1").arg(i),
                          100.0,
                          20.0,
                          5.0,
                          115.0,
                          QStringLiteral("01/12/2026 - 13/12/2026"),
                          QStringLiteral("PT DEPOT"),
                          QStringLiteral("JL. RAYA 1"),
                          QStringLiteral("PR1"),
                          1234.0,
                          1200.0,
                          QStringLiteral("false")});
    }
    return d;
}

}  // namespace

class tst_Reports : public QObject {
    Q_OBJECT
private slots:
    void shippedLayoutsRender_data();
    void shippedLayoutsRender();
    void missingAndBrokenLayouts();
    void viewers();
    void renderCommand();
};

void tst_Reports::shippedLayoutsRender_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("total");   // a formatted sum the layout prints
    QTest::addColumn<QString>("number");  // a formatted value of a detail line
    // The trans layouts count 120 lines and print trn_qty 1234 as "1,234".
    QTest::newRow("trans") << "trans.rpt"
                           << "Description"
                           << "Lines: 120"
                           << "1,234";
    QTest::newRow("trans1") << "trans1.rpt"
                            << "Description"
                            << "Lines: 120"
                            << "1,234";
    // trn_small is 12,340 on each row, so 120 rows sum to 1,480,800.
    QTest::newRow("LogIv") << "LogIv.rpt"
                           << "Smallest"
                           << "Total: 1,480,800"
                           << "12,340";
    QTest::newRow("LogIvsum") << "LogIvsum.rpt"
                              << "Smallest"
                              << "Total: 120 lines, 1,480,800"
                              << "12,340";
    QTest::newRow("SOH") << "SOH.rpt"
                         << "Smallest"
                         << "Total GD01: 740,400"
                         << "12,340";
    QTest::newRow("SOH1") << "SOH1.rpt"
                          << "Smallest"
                          << "Total: 1,480,800"
                          << "12,340";
    // Here the checked texts are the trn_ending value "5 / 0 / 0" and trn_date printed as
    // dd/MM/yyyy.
    QTest::newRow("scard") << "scard.rpt"
                           << "Form/Source"
                           << "5 / 0 / 0"
                           << "13/12/2026";
    // 120 rows × 100, 20, 5 and 115 give 12,000, 2,400, 600 and 13,800; 115 is one row's qty_e.
    QTest::newRow("mutation") << "mutation.rpt"
                              << "Beginning"
                              << "Total: beginning 12,000, in 2,400, out 600, ending 13,800"
                              << "115";
    // "10 / 3 / 4" is 1234 smallest units split with the ratios 12 and 10: 1234 = 10 × 120 + 3 ×
    // 10 + 4.
    QTest::newRow("iv_10") << "iv_10.rpt"
                           << "Qty Fisik"
                           << "Lines: 120"
                           << "10 / 3 / 4";
}

void tst_Reports::shippedLayoutsRender()
{
    QFETCH(QString, file);
    QFETCH(QString, heading);
    QFETCH(QString, total);
    QFETCH(QString, number);
    ReportLayout layout;
    // The ":/reports/" prefix loads the layout copies compiled into the test binary.
    QVERIFY(LoadReportLayout(QStringLiteral(":/reports/") + file, &layout));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    int pages = 0;
    {
        // The writer lives in its own block so that its destructor finishes the PDF before
        // pdftotext reads it.
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        ReportContext context;
        context.company = QStringLiteral("PT DEPOT");
        // 120 rows need more than one page; RenderReport returns how many pages it drew.
        pages = RenderReport(&writer, layout, fixture(120), context);
    }
    QVERIFY(pages > 1);
    const QString text = pdfText(pdf);
    // The column headings on every page, the page count, the sums, the formatted numbers.
    QCOMPARE(int(text.count(heading)), pages);
    QVERIFY2(text.contains(QStringLiteral("Page %1 of %1").arg(pages)),
             qPrintable(text.right(400)));
    QVERIFY2(text.contains(total), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("PT DEPOT")));
    QVERIFY2(text.contains(number), qPrintable(text.left(2000)));
}

void tst_Reports::missingAndBrokenLayouts()
{
    ReportLayout layout;
    const Outcome missing = LoadReportLayout(QStringLiteral("/nowhere/scard.rpt"), &layout);
    QVERIFY(missing.refused);
    // A missing file is a refusal carrying the message the user sees.
    QCOMPARE(missing.message, QStringLiteral("Can't find template!!"));
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.rpt"));
    QFile f(broken);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{\n  \"columns\": [\n    {\"field\": \"a\",}\n  ]\n}\n");
    f.close();
    const Outcome bad = LoadReportLayout(broken, &layout);
    // A malformed layout is a failure rather than a refusal, and its message names the line of the
    // error.
    QVERIFY(!bad && !bad.refused);
    QVERIFY2(bad.message.contains(QStringLiteral("line 3")), qPrintable(bad.message));
}

void tst_Reports::viewers()
{
    TempAppHome home;
    TestDatabase db;
    QVERIFY(db.connect());
    RecordingMessages msgs;
    const QString sql = QStringLiteral("select * from v_wh_server_log where trn_no = ?");
    for (const bool letter : {false, true}) {
        // UseLetterForm picks the layout: trans1.rpt when set and trans.rpt otherwise.
        session().UseLetterForm = letter;
        frmRptTrans viewer;
        QVERIFY(viewer.PreviewRpt(sql, {QStringLiteral("NONE")}));
        QVERIFY(viewer.reportPath().endsWith(letter ? QStringLiteral("/trans1.rpt")
                                                    : QStringLiteral("/trans.rpt")));
        QCOMPARE(viewer.windowTitle(), QStringLiteral("Transaction"));
    }
    // Previewing writes the field definition file rpt_wh.ttx into the application home.
    QVERIFY(QFile::exists(home.path() + QStringLiteral("/rpt_wh.ttx")));
    // One shared "Preview" window: a second preview replaces the first.
    frmRptCrystal* first = frmRptCrystal::shared();
    // shared() returns the same window on each call until it is deleted.
    QCOMPARE(frmRptCrystal::shared(), first);
    // A template path that does not exist makes PreviewRpt return false and show "Can't find
    // template!!".
    QVERIFY(!first->PreviewRpt(sql, {}, home.path() + QStringLiteral("/Report/nothing.rpt")));
    QCOMPARE(msgs.texts().last(), QStringLiteral("Can't find template!!"));
    delete first;
}

void tst_Reports::renderCommand()
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("rows.csv"));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(
        "bal_wh_code,wh_name,princ_code,princ_name,bal_prd_code,prd_name,prd_pack1,bal_qty,"
        "prd_ctn1,prd_ctn2\nGD01,MAIN,PR1,PT SATU,P1,TEH,CTN,1234,12,10\n");
    f.close();
    const QString pdf = dir.filePath(QStringLiteral("soh.pdf"));
    const QString layout = dir.filePath(QStringLiteral("SOH.rpt"));
    // The command takes a file path, so the layout is copied out of the resources first.
    QVERIFY(QFile::copy(QStringLiteral(":/reports/SOH.rpt"), layout));
    CtlRun r = RunTovakctl({QStringLiteral("render-report"), layout, csv, pdf});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The single CSV row has bal_qty 1234 with ratios 12 and 10, which prints as "10 / 3 / 4".
    QVERIFY(pdfText(pdf).contains(QStringLiteral("10 / 3 / 4")));
    QVERIFY(f.open(QIODevice::Append));
    f.write("GD01,MAIN,PR1\n");
    f.close();
    r = RunTovakctl({QStringLiteral("render-report"), layout, csv, pdf});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("line 3")), qPrintable(r.err));
}

QTEST_MAIN(tst_Reports)
#include "tst_reports.moc"
