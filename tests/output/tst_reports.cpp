/*
 * Qt Test suite for the report engine: layouts are JSON files loaded by LoadReportLayout,
 * RenderReport paints rows onto a QPdfWriter, and PdfText reads the PDF back so each slot can
 * assert on headings, page counts, sums and formatted figures. Other slots drive the render-report
 * command through RunTovakctl, the preview windows frmRptTrans and frmRptCrystal, and
 * InstallShippedLayouts. fixture builds rows for the shipped layouts, layoutOf writes JSON to a
 * temporary .rpt and loads it, and rendered renders and splits the text on form feeds. The slots
 * share global state: layoutOf's static directory, session().UseLetterForm and
 * frmRptCrystal::shared().
 */
#include <QDirIterator>
#include <QLabel>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "data/database.h"
#include "output/reportrender.h"
#include "output/ui/frmrpt.h"
#include "shared/session.h"
#include "support/readers.h"
#include "support/recordingmessages.h"
#include "support/tempapphome.h"
#include "support/testdatabase.h"
#include "support/tovakctl.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// Rows with every field the shipped layouts name: two warehouses, two documents.
ReportData fixture(int rows)
{
    // Values in each row are positional: the n-th value of a row belongs to the n-th name in
    // fields.
    ReportData d;
    // The order here must match the order of the values pushed below; a field added here needs a
    // value at the same position in the row initializer, or every later column shifts.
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
    // Codes as long as their columns hold (20 characters): printed whole, never cut.
    const QString principal = QStringLiteral("PRINCIPALCODE1234567");
    // The first rows/2 rows go to GD01 and document 1, the rest to GD02 and document 2; with 120
    // rows that is 60 and 60, and with 5 rows it is 2 and 3.
    for (int i = 1; i <= rows; ++i) {
        const QString wh = i <= rows / 2 ? QStringLiteral("GD01") : QStringLiteral("GD02");
        // "PRD" plus the index zero-padded to 17 digits gives 20 characters, e.g. i = 7 gives
        // PRD00000000000000007.
        const QString product = QStringLiteral("PRD%1").arg(i, 17, 10, QLatin1Char('0'));
        // Smallest units are 1234 × 10 = 12,340 per row, so 120 rows sum to 1,480,800 and one
        // warehouse's 60 rows to 740,400; these are the totals shippedLayoutsRender_data expects.
        // trn_expired is a null QVariant and trn_out an empty string.
        d.rows.push_back({i,
                          product,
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
                          principal,
                          QStringLiteral("REF"),
                          QStringLiteral("DO"),
                          QVariant(),
                          QStringLiteral("IN"),
                          1,
                          wh,
                          product,
                          1234.0 * 10,
                          principal,
                          QStringLiteral("PT SATU"),
                          QStringLiteral("CTN"),
                          QStringLiteral("PRINCIPAL"),
                          QStringLiteral("1 / 0 / 0"),
                          QString(),
                          QStringLiteral("5 / 0 / 0"),
                          wh,
                          product,
                          100.0,
                          20.0,
                          -5.0,
                          115.0,
                          QStringLiteral("01/12/2026 - 13/12/2026"),
                          QStringLiteral("PT DEPOT"),
                          QStringLiteral("JL. RAYA 1"),
                          principal,
                          1234.0,
                          1200.0,
                          false});
    }
    return d;
}

}  // namespace

// Each slot is independent; a slot with a matching _data slot runs once per row that the _data
// slot adds.
class tst_Reports : public QObject {
    Q_OBJECT
private slots:
    void shippedLayoutsRender_data();
    void shippedLayoutsRender();
    void missingAndBrokenLayouts();
    void viewers();
    void renderCommand();
    void numbersNeverClipped_data();
    void numbersNeverClipped();
    void groupsAndPages();
    void strictLayouts_data();
    void strictLayouts();
    void rowsLackingAField();
    void searchableAndOnThePrintersPaper();
    void previewShowsPagesOnDemand();
    void shippedLayoutsReachEveryUser();
    void logoInTheHeader();
};

// Columns: the layout file, a heading that must appear exactly once per page, a summary text and a
// detail value. For LogIv, 12,340 is trn_small (1234 × 10) with thousands separators.
void tst_Reports::shippedLayoutsRender_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("total");   // a formatted sum the layout prints
    QTest::addColumn<QString>("number");  // a formatted value of a detail line
    // Each document on pages of its own, its lines counted and signed under it.
    QTest::newRow("trans") << "trans.rpt"
                           << "Description"
                           << "Lines: 60"
                           << "1,234";
    QTest::newRow("trans1") << "trans1.rpt"
                            << "Description"
                            << "Lines: 60"
                            << "1,234";
    // 1,480,800 is 120 rows × 12,340, the grand total of trn_small.
    QTest::newRow("LogIv") << "LogIv.rpt"
                           << "Smallest"
                           << "Total: 1,480,800"
                           << "12,340";
    QTest::newRow("LogIvsum") << "LogIvsum.rpt"
                              << "Smallest"
                              << "Total: 120 lines, 1,480,800"
                              << "12,340";
    // Only the GD01 half is named here: 60 rows × 12,340 = 740,400.
    QTest::newRow("SOH") << "SOH.rpt"
                         << "Smallest"
                         << "Total GD01: 740,400"
                         << "12,340";
    QTest::newRow("SOH1") << "SOH1.rpt"
                          << "Smallest"
                          << "Total: 1,480,800"
                          << "12,340";
    QTest::newRow("scard") << "scard.rpt"
                           << "Form/Source"
                           << "5 / 0 / 0"
                           << "13/12/2026";
    // Out as a positive figure; company, depot and period from the caller; totals under
    // their columns in smallest units.
    QTest::newRow("mutation") << "mutation.rpt"
                              << "Ending"
                              << "01/12/2026 - 13/12/2026"
                              << "600";
    // The variance of 1,200 counted against 1,234 in the system, and the status in words.
    QTest::newRow("iv_10") << "iv_10.rpt"
                           << "Variant"
                           << "0 / -3 / -4"
                           << "Open";
}

// Renders each shipped layout against 120 fixture rows with a company and period in the context.
void tst_Reports::shippedLayoutsRender()
{
    QFETCH(QString, file);
    QFETCH(QString, heading);
    QFETCH(QString, total);
    QFETCH(QString, number);
    ReportLayout layout;
    QVERIFY(LoadReportLayout(QStringLiteral(":/reports/") + file, &layout));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    RenderResult r;
    {
        // The writer lives only inside this block, so the PDF is finished before PdfText reads the
        // file.
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        ReportContext context;
        context.company = QStringLiteral("PT DEPOT");
        context.period = QStringLiteral("01/12/2026 - 13/12/2026");
        r = RenderReport(&writer, layout, fixture(120), context);
    }
    QVERIFY2(r.outcome, qPrintable(r.outcome.message));
    QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join(QLatin1Char('\n'))));
    // More than one page is required so that the per-page heading count below actually tests
    // repetition.
    const int pages = r.pages;
    QVERIFY(pages > 1);
    const QString text = PdfText(pdf);
    // The column headings on every page, the page count, the sums, the formatted numbers.
    QCOMPARE(int(text.count(heading)), pages);
    // Both numbers are the page count, so this matches only the last page's footer and checks that
    // {pages} agrees with r.pages.
    QVERIFY2(text.contains(QStringLiteral("Page %1 of %1").arg(pages)),
             qPrintable(text.right(400)));
    QVERIFY2(text.contains(total), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("PT DEPOT")));
    QVERIFY2(text.contains(number), qPrintable(text.left(2000)));
}

// Two kinds of failure are told apart: a missing file is "refused" with a fixed message, while a
// file that exists but does not parse is a plain failure.
void tst_Reports::missingAndBrokenLayouts()
{
    ReportLayout layout;
    const Outcome missing = LoadReportLayout(QStringLiteral("/nowhere/scard.rpt"), &layout);
    QVERIFY(missing.refused);
    QCOMPARE(missing.message, QStringLiteral("Can't find template!!"));
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.rpt"));
    QFile f(broken);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The trailing comma after "a" on the third line of this JSON is a parse error there.
    f.write("{\n  \"columns\": [\n    {\"field\": \"a\",}\n  ]\n}\n");
    f.close();
    const Outcome bad = LoadReportLayout(broken, &layout);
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
    // The transaction viewer picks trans1.rpt when UseLetterForm is set and trans.rpt otherwise;
    // both passes need the test database connected.
    for (const bool letter : {false, true}) {
        // session() is process-wide, and after the loop the setting is left true.
        session().UseLetterForm = letter;
        frmRptTrans viewer;
        QVERIFY(viewer.PreviewRpt(sql, {QStringLiteral("NONE")}));
        QVERIFY(viewer.reportPath().endsWith(letter ? QStringLiteral("/trans1.rpt")
                                                    : QStringLiteral("/trans.rpt")));
        QCOMPARE(viewer.windowTitle(), QStringLiteral("Transaction"));
    }
    QVERIFY(QFile::exists(home.path() + QStringLiteral("/rpt_wh.ttx")));
    // One shared "Preview" window: a second preview replaces the first.
    frmRptCrystal* first = frmRptCrystal::shared();
    // Two calls to shared() give the same window, which is how a second preview replaces the
    // first.
    QCOMPARE(frmRptCrystal::shared(), first);
    // A layout path that does not exist makes PreviewRpt return false and report through the
    // message sink that RecordingMessages captures.
    QVERIFY(!first->PreviewRpt(sql, {}, home.path() + QStringLiteral("/Report/nothing.rpt"),
                               ReportContext()));
    QCOMPARE(msgs.texts().last(), QStringLiteral("Can't find template!!"));
    delete first;
}

// Exit codes of render-report as checked here: 0 for a printed report, even with warnings; 3 when
// --check rejects a layout; 1 when the CSV rows are bad.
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
    QVERIFY(QFile::copy(QStringLiteral(":/reports/SOH.rpt"), layout));
    // Arguments are layout, CSV rows, output PDF. The one row has bal_qty 1234, prd_ctn1 12 and
    // prd_ctn2 10, so 1234 = 10 × (12 × 10) + 3 × 10 + 4 prints as "10 / 3 / 4".
    CtlRun r = RunTovakctl({QStringLiteral("render-report"), layout, csv, pdf});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(PdfText(pdf).contains(QStringLiteral("10 / 3 / 4")));
    // --check: the layout and its rows, without printing.
    r = RunTovakctl({QStringLiteral("render-report"), QStringLiteral("--check"), layout, csv});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString wrong = dir.filePath(QStringLiteral("wrong.rpt"));
    QFile w(wrong);
    QVERIFY(w.open(QIODevice::WriteOnly));
    w.write(R"({"columns": [{"field": "bal_qty", "width": 12}], "summary": ["{sum:bal_qty}"]})");
    w.close();
    // --check with only a layout still checks its sums: bal_qty is not marked "sum", so
    // {sum:bal_qty} is rejected with exit code 3.
    r = RunTovakctl({QStringLiteral("render-report"), QStringLiteral("--check"), wrong});
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.contains(QStringLiteral("{sum:bal_qty} sums a field")), qPrintable(r.err));
    QVERIFY(w.open(QIODevice::WriteOnly));
    w.write(R"({"columns": [{"field": "nosuch", "width": 12}]})");
    w.close();
    // Given the CSV too, --check compares the layout's fields with the CSV header, so the absent
    // field "nosuch" is rejected.
    r = RunTovakctl({QStringLiteral("render-report"), QStringLiteral("--check"), wrong, csv});
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.contains(QStringLiteral("no field nosuch")), qPrintable(r.err));
    // A figure too wide for its column is said on standard error, and printed as ###.
    QVERIFY(w.open(QIODevice::WriteOnly));
    // A width of 5 cannot hold "1,234"; rendering still succeeds, warns on standard error and
    // prints ### instead of a cut figure.
    w.write(R"({"columns": [{"field": "bal_qty", "width": 5, "format": "#,##0"}]})");
    w.close();
    r = RunTovakctl({QStringLiteral("render-report"), wrong, csv, pdf});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.contains(QStringLiteral("1,234 does not fit its column")), qPrintable(r.err));
    QVERIFY(PdfText(pdf).contains(QStringLiteral("###")));
    QVERIFY(f.open(QIODevice::Append));
    f.write("GD01,MAIN,PR1\n");
    f.close();
    r = RunTovakctl({QStringLiteral("render-report"), layout, csv, pdf});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("line 3")), qPrintable(r.err));
}

namespace {

// A layout of the given JSON, checked as a file of the Report folder is.
Outcome layoutOf(const QByteArray& json, ReportLayout* layout)
{
    // Static, so the directory outlives each call and every call overwrites the same test.rpt; a
    // layout is loaded before the next call truncates the file.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("test.rpt"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(json);
    f.close();
    return LoadReportLayout(path, layout);
}

// Renders to a PDF and gives its text, page by page.
QStringList rendered(const ReportLayout& layout, const ReportData& data, RenderResult* result,
                     const ReportContext& context = {})
{
    // The temporary directory and its PDF are removed on return, after the text has been read.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        *result = RenderReport(&writer, layout, data, context);
    }
    // Pages are separated by form feeds in the extracted text; groupsAndPages indexes pages only
    // up to r.pages.
    return PdfText(pdf).split(QLatin1Char('\f'));
}

// %1 is the column width and %2 an optional format fragment that starts with a comma, or nothing.
const QByteArray kNumbers = R"({"columns": [{"field": "q", "width": %1, "align": "right"%2}]})";

}  // namespace

// Each row gives a width, a format (empty: none), a value, text that must appear, text that must
// never appear and whether a warning is expected.
void tst_Reports::numbersNeverClipped_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("printed");  // what the page shows
    QTest::addColumn<QString>("never");    // what it must never show
    QTest::addColumn<bool>("warned");
    QTest::newRow("wide number shrinks")
        << 22.0 << "#,##0" << QVariant(1922121676.0) << "1,922,121,676"
        << "" << false;
    // In width 7 the figure does not fit: it must print as ### and never as a trailing fragment
    // such as 121,676.
    QTest::newRow("too wide: ###") << 7.0 << "#,##0" << QVariant(1922121676.0) << "###"
                                   << "121,676" << true;
    QTest::newRow("the minus stays") << 14.0 << "#,##0" << QVariant(-9999999.0) << "-9,999,999"
                                     << "" << false;
    QTest::newRow("line 19,981") << 9.0 << "#,##0" << QVariant(19981) << "19,981"
                                 << "" << false;
    // 1e300 cannot be formatted as a whole number; -9,223 is how the smallest 64-bit integer
    // begins, which an overflowing integer conversion can produce, so it must not appear.
    QTest::newRow("beyond range") << 30.0 << "#,##0" << QVariant(1e300) << "###"
                                  << "-9,223" << true;
    QTest::newRow("not a number") << 30.0 << "" << QVariant(qQNaN()) << "###"
                                  << "nan" << true;
    // Without a format, 100000 must print in full digits, never in exponent notation.
    QTest::newRow("plain, no exponent") << 30.0 << "" << QVariant(100000.0) << "100000"
                                        << "e+" << false;
    QTest::newRow("plain fraction") << 30.0 << "" << QVariant(1234.5) << "1234.5"
                                    << "" << false;
}

void tst_Reports::numbersNeverClipped()
{
    QFETCH(double, width);
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(QString, printed);
    QFETCH(QString, never);
    QFETCH(bool, warned);
    ReportLayout layout;
    // An empty format omits the key, e.g. width 22 and "#,##0" give {"columns": [{"field": "q",
    // "width": 22, "align": "right", "format": "#,##0"}]}.
    const QString fmt =
        format.isEmpty() ? QString() : QStringLiteral(", \"format\": \"%1\"").arg(format);
    QVERIFY(layoutOf(QString::fromLatin1(kNumbers).arg(width).arg(fmt).toUtf8(), &layout));
    ReportData data;
    data.fields = {QStringLiteral("q")};
    data.rows.push_back({value});
    RenderResult r;
    const QString text = rendered(layout, data, &r).join(QString());
    QVERIFY2(r.outcome, qPrintable(r.outcome.message));
    QVERIFY2(text.contains(printed), qPrintable(text));
    if (!never.isEmpty())
        QVERIFY2(!text.contains(never), qPrintable(text));
    // Only whether any warning arose is compared, not its text.
    QCOMPARE(!r.warnings.isEmpty(), warned);
}

void tst_Reports::groupsAndPages()
{
    // Rows in no order, groups of one to seven rows, long enough for many pages.
    ReportLayout layout;
    // Two nested groups: warehouse, which starts a new page, with a summed footer; document, whose
    // header repeats after a page break. The page header names the warehouse of the page's first
    // row.
    QVERIFY(layoutOf(R"({
      "header": ["Warehouse of the page: {field:wh}", "{period}"],
      "columns": [{"field": "wh", "width": 20}, {"field": "doc", "width": 40},
                  {"field": "q", "width": 30, "align": "right", "format": "#,##0", "sum": true}],
      "groups": [{"field": "wh", "newPage": true,
                  "footer": [{"text": "Total {field:wh}", "cells": {"q": "{sum:q}"}}]},
                 {"field": "doc", "repeatHeader": true,
                  "header": ["Document {field:doc}"], "footer": ["End of {field:doc}"]}],
      "footer": ["Page {page} of {pages}"]
    })",
                     &layout));
    ReportData data;
    data.fields = {QStringLiteral("wh"), QStringLiteral("doc"), QStringLiteral("q")};
    for (int i = 0; i < 600; ++i) {
        // Warehouses cycle with i % 3, so the rows interleave and each of GD01..GD03 gets 200
        // rows; at 1000 each, every warehouse totals 200,000.
        const QString wh = QStringLiteral("GD0%1").arg(i % 3 + 1);
        data.rows.push_back({wh,
                             QStringLiteral("%1-D%2").arg(wh).arg(i / 3 / (1 + i % 7) % 40, 2, 10,
                                                                  QLatin1Char('0')),
                             1000.0});
    }
    ReportContext context;
    context.period = QStringLiteral("December 2026");
    RenderResult r;
    const QStringList pages = rendered(layout, data, &r, context);
    QVERIFY2(r.outcome, qPrintable(r.outcome.message));
    QVERIFY(r.pages > 6);
    // One group per warehouse whatever the order of the rows; totals under their column.
    const QString all = pages.join(QString());
    // Exactly one "Total" per warehouse shows the rows are grouped by value, not by consecutive
    // runs, since they arrive interleaved.
    for (const char* wh : {"GD01", "GD02", "GD03"})
        QCOMPARE(int(all.count(QStringLiteral("Total %1").arg(QLatin1String(wh)))), 1);
    QVERIFY2(all.contains(QStringLiteral("200,000")), qPrintable(all.right(500)));
    QVERIFY(pages.first().contains(QStringLiteral("December 2026")));
    QString previousWarehouse;
    for (int p = 0; p < r.pages; ++p) {
        QStringList lines = pages[p].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (QString& l : lines)
            l = l.trimmed();
        lines.removeIf([](const QString& l) { return l.isEmpty(); });
        // The header names the warehouse of the page's own first row.
        const QString first = lines.first().section(QLatin1Char(' '), -1);
        // The first detail line starts with the warehouse code, whose first four characters must
        // equal the header's warehouse.
        const auto row = std::find_if(lines.begin(), lines.end(), [](const QString& l) {
            return l.startsWith(QLatin1String("GD0"));
        });
        if (row != lines.end())
            QCOMPARE(first, row->left(4));
        // Each warehouse starts on a page of its own.
        if (first != previousWarehouse && p > 0)
            QVERIFY2(!pages[p - 1].contains(QStringLiteral("Document ") + first),
                     qPrintable(pages[p - 1]));
        previousWarehouse = first;
        // Never a group header alone at the bottom, never a footer alone at the top.
        const QString last = lines.at(lines.size() - 2);  // above "Page x of y"
        QVERIFY2(!last.startsWith(QLatin1String("Document ")), qPrintable(pages[p]));
        // The first body line must be a group header or a detail row; a footer there would be
        // orphaned from its group.
        const auto body = std::find_if(lines.begin(), lines.end(), [](const QString& l) {
            return l.startsWith(QLatin1String("Document ")) || l.startsWith(QLatin1String("GD0")) ||
                   l.startsWith(QLatin1String("End of")) || l.startsWith(QLatin1String("Total"));
        });
        QVERIFY(body != lines.end());
        QVERIFY2(
            !body->startsWith(QLatin1String("End of")) && !body->startsWith(QLatin1String("Total")),
            qPrintable(pages[p]));
    }
    // A document group crossing a page break is expected to have its header repeated with
    // "(continued)" at least once.
    QVERIFY(all.contains(QStringLiteral("(continued)")));
}

void tst_Reports::strictLayouts_data()
{
    // An empty reason means the JSON must load; otherwise the load must fail with a message
    // containing the reason.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("reason");  // empty: loads
    const QByteArray columns =
        R"("columns": [{"field": "a", "width": 30, "sum": true}, {"field": "b", "width": 30}])";
    QTest::newRow("unknown key") << QByteArray("{" + columns + R"(, "colour": "red"})")
                                 << "unknown key \"colour\"";
    QTest::newRow("unknown column key")
        << QByteArray(R"({"columns": [{"field": "a", "widht": 30}]})") << "unknown key \"widht\"";
    // The only row that loads; strictLayouts checks its orientation, so "Landscape" and "a4" must
    // be accepted in any case.
    QTest::newRow("enum without regard to case")
        << QByteArray(R"({"page": {"orientation": "Landscape", "size": "a4"}, )" + columns + "}")
        << "";
    QTest::newRow("unknown enum value")
        << QByteArray(R"({"page": {"orientation": "sideways"}, )" + columns + "}")
        << "\"sideways\" is not one of portrait, landscape";
    QTest::newRow("unknown align")
        << QByteArray(R"({"columns": [{"field": "a", "align": "middle"}]})")
        << "\"middle\" is not one of left, center, right";
    QTest::newRow("sum of a column not summed")
        << QByteArray("{" + columns + R"(, "summary": ["{sum:b}"]})") << "{sum:b} sums a field";
    QTest::newRow("misspelt sum") << QByteArray("{" + columns + R"(, "summary": ["{sum:aa}"]})")
                                  << "{sum:aa} sums a field";
    // Placeholders in braces are checked against the engine's known kinds, so a misspelt {pagez}
    // is refused at load time.
    QTest::newRow("unknown field kind") << QByteArray("{" + columns + R"(, "footer": ["{pagez}"]})")
                                        << "{pagez} is not a field of the engine";
    QTest::newRow("unknown format")
        << QByteArray(R"({"columns": [{"field": "a", "format": "0.00"}]})")
        << "the format \"0.00\"";
    // 150 + 60 = 210 mm of columns against 190 mm of printable width, as the expected message
    // states.
    QTest::newRow("columns wider than the page")
        << QByteArray(R"({"columns": [{"field": "a", "width": 150}, {"field": "b", "width": 60}]})")
        << "the columns are 210.0 mm wide; the printable width of the page is 190.0 mm";
    QTest::newRow("a cell that is no column")
        << QByteArray("{" + columns + R"(, "summary": [{"text": "x", "cells": {"c": "{sum:a}"}}]})")
        << "the cell c is not a column";
}

void tst_Reports::strictLayouts()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, reason);
    ReportLayout layout;
    const Outcome o = layoutOf(json, &layout);
    if (reason.isEmpty()) {
        QVERIFY2(o, qPrintable(o.message));
        QCOMPARE(layout.orientation, QPageLayout::Landscape);
        return;
    }
    QVERIFY(!o);
    // A substring match lets the message carry more context around the reason.
    QVERIFY2(o.message.contains(reason), qPrintable(o.message));
}

// The header's {field:wh_name} and the "pack" format both need fields the rows lack; the "pack"
// format needs prd_ctn1 and prd_ctn2 though the layout does not name them.
void tst_Reports::rowsLackingAField()
{
    ReportLayout layout;
    QVERIFY(layoutOf(R"({"header": ["{field:wh_name}"], "columns": [{"field": "a"},
                        {"field": "q", "format": "pack"}]})",
                     &layout));
    ReportData data;
    data.fields = {QStringLiteral("a"), QStringLiteral("q")};
    data.rows.push_back({1, 2});
    RenderResult r;
    rendered(layout, data, &r);
    QVERIFY(r.outcome.refused);
    // All three missing names come in one refusal, rather than one at a time.
    QCOMPARE(r.outcome.message,
             QStringLiteral("The rows have no field prd_ctn1, prd_ctn2, wh_name, which the layout "
                            "names."));
}

// The heading and the value contain ff, ffi and ffl letter runs, which must come back from the PDF
// as plain searchable text.
void tst_Reports::searchableAndOnThePrintersPaper()
{
    ReportLayout layout;
    QVERIFY(layoutOf(R"({"columns": [{"field": "r", "heading": "Reff office", "width": 80}]})",
                     &layout));
    ReportData data;
    data.fields = {QStringLiteral("r")};
    data.rows.push_back({QStringLiteral("Effluent office affairs")});
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("letter.pdf"));
    {
        // A printer set up for Letter, landscape: the layout's A4 is only the default.
        QPdfWriter writer(pdf);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                                         QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        // The fifth argument, true, makes the render use the writer's Letter landscape page
        // instead of the layout's default A4.
        QVERIFY(RenderReport(&writer, layout, data, {}, true).outcome);
    }
    const QString text = PdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Reff office")) &&
                 text.contains(QStringLiteral("Effluent office affairs")),
             qPrintable(text));
    QProcess info;
    // Needs pdfinfo on the PATH; if it cannot start, waitForFinished returns false and the test
    // fails.
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(30000));
    // pdfinfo gives the page in points; Letter is 612 × 792, so landscape reads 792 x 612.
    QVERIFY2(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("792 x 612")),
             "the page is not Letter landscape");
}

// A new program's layouts replace the copies an earlier one shipped, and only those: a
// depot's own file, and a folder a downloaded archive filled, stay as they are.
void tst_Reports::shippedLayoutsReachEveryUser()
{
    // v1 and v2 stand for the layouts two program releases ship, user for a depot's Report folder,
    // and downloaded for a folder filled from elsewhere.
    QTemporaryDir v1, v2, user, downloaded;
    // QVERIFY inside the lambda returns only from the lambda: a failed open records a failure, but
    // the test carries on.
    auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(v1.filePath(QStringLiteral("A.rpt")), "A1");
    write(v1.filePath(QStringLiteral("B.rpt")), "B1");
    InstallShippedLayouts(v1.path(), user.path());
    QCOMPARE(contentOf(user.filePath(QStringLiteral("A.rpt"))), QByteArray("A1"));
    // The depot changes A; the next program ships A2, B2 and a new C.
    write(user.filePath(QStringLiteral("A.rpt")), "A mine");
    write(v2.filePath(QStringLiteral("A.rpt")), "A2");
    write(v2.filePath(QStringLiteral("B.rpt")), "B2");
    write(v2.filePath(QStringLiteral("C.rpt")), "C2");
    // A was edited after the first install and stays; B, untouched, is replaced; C is new and
    // added.
    InstallShippedLayouts(v2.path(), user.path());
    QCOMPARE(contentOf(user.filePath(QStringLiteral("A.rpt"))), QByteArray("A mine"));
    QCOMPARE(contentOf(user.filePath(QStringLiteral("B.rpt"))), QByteArray("B2"));
    QCOMPARE(contentOf(user.filePath(QStringLiteral("C.rpt"))), QByteArray("C2"));
    // A downloaded archive's layouts are newer than any shipped one: they stay.
    write(downloaded.filePath(QStringLiteral("B.rpt")), "B from the server");
    // This folder never received B from an install, so its B stays; A was absent there and is
    // copied in.
    InstallShippedLayouts(v2.path(), downloaded.path());
    QCOMPARE(contentOf(downloaded.filePath(QStringLiteral("B.rpt"))),
             QByteArray("B from the server"));
    QCOMPARE(contentOf(downloaded.filePath(QStringLiteral("A.rpt"))), QByteArray("A2"));
}

void tst_Reports::previewShowsPagesOnDemand()
{
    TempAppHome home;
    RecordingMessages msgs;
    const QString folder = ReportFolder();
    // 2000 rows, so the preview spans many pages.
    ReportData data = fixture(2000);
    ReportContext context;
    context.period = QStringLiteral("Week 50");
    frmRptCrystal* viewer = frmRptCrystal::shared();
    QVERIFY(viewer->PreviewRows(data, folder + QStringLiteral("/LogIv.rpt"), context));
    QVERIFY(viewer->pageCount() > 10);
    QCOMPARE(viewer->currentPage(), 1);
    // The current page is drawn as a pixmap on the label named "pageImage".
    auto* page = viewer->findChild<QLabel*>(QStringLiteral("pageImage"));
    QVERIFY(page && !page->pixmap().isNull());
    // Jumping to the last page updates the caption label "capPage".
    viewer->showPage(viewer->pageCount());
    QCOMPARE(viewer->findChild<QLabel*>(QStringLiteral("capPage"))->text(),
             QStringLiteral("Page %1 of %1").arg(viewer->pageCount()));
    // Rows that lack what the layout needs are refused with the reason, not printed blank.
    data.fields.removeAll(QStringLiteral("trn_reff"));
    QVERIFY(!viewer->PreviewRows(data, folder + QStringLiteral("/LogIv.rpt"), context));
    QVERIFY(msgs.texts().last().contains(QStringLiteral("trn_reff")));
    delete viewer;
}

void tst_Reports::logoInTheHeader()
{
    // The picture lies beside the layout in the Report folder.
    QTemporaryDir dir;
    // The logo's file name is resolved beside the .rpt file, so it is saved into the same
    // temporary directory.
    QImage logo(QSize(300, 100), QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QVERIFY(logo.save(dir.filePath(QStringLiteral("logo.png"))));
    const QString path = dir.filePath(QStringLiteral("doc.rpt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(R"({"logo": {"file": "logo.png", "height": 15}, "header": ["PT DEPOT"],
               "columns": [{"field": "a", "width": 40}]})");
    f.close();
    ReportLayout layout;
    QVERIFY(LoadReportLayout(path, &layout));
    // The loaded logo keeps its 300 × 100 pixel size; the layout's "height" does not rescale the
    // stored image.
    QCOMPARE(layout.logo.size(), QSize(300, 100));
    ReportData data;
    data.fields = {QStringLiteral("a")};
    data.rows.push_back({QStringLiteral("ROW")});
    RenderResult r;
    const QString text = rendered(layout, data, &r).join(QString());
    QVERIFY(r.outcome);
    QVERIFY(text.contains(QStringLiteral("PT DEPOT")) && text.contains(QStringLiteral("ROW")));
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("logo.png"))));
    // Loading the same layout again without the picture fails, so the logo is read when the layout
    // loads, not when it renders.
    const Outcome missing = LoadReportLayout(path, &layout);
    QVERIFY(!missing);
    QVERIFY2(missing.message.contains(QStringLiteral("cannot be read")),
             qPrintable(missing.message));
}

// Creates the application object and runs every private slot; the .moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(tst_Reports)
#include "tst_reports.moc"
