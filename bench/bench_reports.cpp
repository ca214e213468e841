// A report of 100,000 rows fetched from the server and laid out in the server log layout:
// the time to the first page of a preview, the whole PDF per row and the memory it takes,
// beside the time to fetch the same rows; and a list of 100,000 rows written to an .xlsx
// workbook as the "Excel" buttons export it.
// Connection from libpq's environment (PGHOST, PGPORT, PGUSER, PGDATABASE).
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <xlsxwriter.h>

#include "benchdepot.h"
#include "data/formatting.h"
#include "data/ui/lookupmodel.h"
#include "output/reportrender.h"
#include "output/spreadsheet.h"

using namespace tovak;

namespace {

// Times two outputs. One is a 100,000-row server-log report fetched by a single query, paginated
// for a preview with page 1 painted, then rendered to a 600 dpi PDF. The other is a 100,000-row
// list written to an .xlsx by WriteSpreadsheet, measured against libxlsxwriter writing the same
// sheet directly. peakMb reads the process's peak resident size, taking ru_maxrss as kilobytes, so
// the report's memory figure is the growth of that peak over the rendering. Both outputs go to a
// temporary folder, and failures return 1.
double peakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// The floor of the export: libxlsxwriter alone writing the same sheet (the same cells as
// strings, dates and numbers, the same formats, widths, frozen header and filter) from values
// that are ready, in constant memory.
double bareSpreadsheetMs(const QString& path, int rows)
{
    // The strings are built before the clock starts, so only the writing is timed.
    std::vector<QByteArray> code, name, principal;
    for (int i = 0; i < rows; ++i) {
        code.push_back(QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')).toUtf8());
        name.push_back(QStringLiteral("PRODUCT NUMBER %1 OF THE BENCH DEPOT").arg(i).toUtf8());
        principal.push_back(QStringLiteral("PR%1").arg(i % 40).toUtf8());
    }
    QElapsedTimer t;
    t.start();
    lxw_workbook_options options{};
    // In constant-memory mode, libxlsxwriter flushes each row as it goes, so cells must be written
    // row by row in order, as the loop below does.
    options.constant_memory = LXW_TRUE;
    const QByteArray file = path.toLocal8Bit();
    lxw_workbook* book = workbook_new_opt(file.constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    // Every format is Tahoma 9, left-aligned; the bold one is the header style with a solid fill.
    auto format = [book](const char* numbers, bool bold) {
        lxw_format* f = workbook_add_format(book);
        format_set_font_name(f, "Tahoma");
        format_set_font_size(f, 9);
        format_set_align(f, LXW_ALIGN_LEFT);
        if (numbers)
            format_set_num_format(f, numbers);
        if (bold) {
            format_set_bold(f);
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, 0xC0C0FF);
        }
        return f;
    };
    lxw_format* heading = format(nullptr, true);
    lxw_format* plain = format(nullptr, false);
    lxw_format* whole = format("#,##0", false);
    lxw_format* date = format("dd/mm/yyyy", false);
    // Sets the column widths, with plain as each column's default format.
    const double widths[] = {9, 44, 11, 12, 8, 8, 8, 8};
    for (int c = 0; c < 8; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], plain);
    // Row 0 is frozen and repeated on every printed page.
    worksheet_freeze_panes(sheet, 1, 0);
    worksheet_repeat_rows(sheet, 0, 0);
    // The filter spans the header and all data rows. Data sits in rows 1 to rows, so the last row
    // index equals rows.
    worksheet_autofilter(sheet, 0, 0, lxw_row_t(rows), 7);
    const char* headers[] = {"Code", "Name", "Principal", "Date", "Begin", "In", "Out", "End"};
    for (int c = 0; c < 8; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), headers[c], heading);
    lxw_datetime day{2026, 12, 13, 0, 0, 0};
    for (int i = 0; i < rows; ++i) {
        const lxw_row_t row = lxw_row_t(i + 1);
        worksheet_write_string(sheet, row, 0, code[size_t(i)].constData(), plain);
        worksheet_write_string(sheet, row, 1, name[size_t(i)].constData(), plain);
        worksheet_write_string(sheet, row, 2, principal[size_t(i)].constData(), plain);
        worksheet_write_datetime(sheet, row, 3, &day, date);
        // For example, i=1000 gives 7000 at the start, 0 in, 100 out and 6900 at the end.
        worksheet_write_number(sheet, row, 4, i * 7 % 10000, whole);
        worksheet_write_number(sheet, row, 5, i % 500, whole);
        worksheet_write_number(sheet, row, 6, i % 300, whole);
        worksheet_write_number(sheet, row, 7, i * 7 % 10000 + i % 500 - i % 300, whole);
    }
    // -1 marks a failed close, which main reports.
    if (workbook_close(book) != LXW_NO_ERROR)
        return -1;
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    if (!ConnectFromEnvironment())
        return 1;
    {
        // The document number comes from i / 10, so i=25 goes to PDR/D01/26/0000002. Ordering by
        // the md5 of i does the shuffling, and dates cover the last 30 days.
        constexpr int kReportRows = 100000;
        // The rows of a server log, ten lines to a document, in no particular order.
        const QString rowsSql =
            QStringLiteral(
                "SELECT current_date - (i % 30) AS trn_date, 'PDR/D01/26/' || lpad((i / 10)::text, "
                "7, '0') AS trn_no, 'GD0' || (i % 4 + 1) AS trn_wh_code, CASE WHEN i % 3 = 0 THEN "
                "'OUT' ELSE 'IN' END AS trn_type, 'PR1' AS trn_code, 'REF' || i AS trn_reff, 'P' "
                "|| "
                "i AS trn_prd_code, 'PRODUCT NUMBER ' || i || ' OF THE BENCH DEPOT' AS prd_name, "
                "(i % 50)::double precision AS trn_qty, 'CTN' AS trn_pack, (i % 50 * "
                "120)::double precision AS trn_small FROM generate_series(1, %1) i ORDER BY "
                "md5(i::text)")
                .arg(kReportRows);
        QElapsedTimer t;
        t.start();
        // The fetch time covers the query and the conversion by ReportData::fromRowSet.
        auto rs = QueryRows(rowsSql);
        if (!rs) {
            std::fprintf(stderr, "%s\n", qPrintable(LastDbError().description));
            return 1;
        }
        const ReportData data = ReportData::fromRowSet(*rs);
        const double fetchMs = t.nsecsElapsed() / 1e6;
        ReportLayout layout;
        // The layout comes from the Qt resources; failing to load it returns 1 without a message.
        if (!LoadReportLayout(QStringLiteral(":/reports/LogIv.rpt"), &layout))
            return 1;
        ReportContext context;
        context.period = QStringLiteral("PERIOD");
        // Because ru_maxrss is a peak, only memory above anything used before this point shows in
        // the difference.
        const double before = peakMb();
        // The preview: the rows ordered and counted, then page 1 painted at screen size.
        t.restart();
        ReportDocument doc(layout, data, context);
        if (const Outcome o = doc.paginate(layout.pageLayout()); !o) {
            std::fprintf(stderr, "%s\n", qPrintable(o.message));
            return 1;
        }
        // 794 x 1123 pixels is A4 at 96 dpi, the resolution passed to paintPage.
        QImage page(QSize(794, 1123), QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            // The painter is scoped so that it finishes before the clock is read.
            QPainter painter(&page);
            doc.paintPage(&painter, 1, 96);
        }
        const double firstMs = t.nsecsElapsed() / 1e6;
        t.restart();
        RenderResult r;
        {
            // The writer is destroyed at the end of the block, which completes the PDF before the
            // time and the file size are taken.
            QPdfWriter pdf(dir.filePath(QStringLiteral("report.pdf")));
            pdf.setResolution(600);
            r = RenderReport(&pdf, layout, data, context);
        }
        const double pdfMs = t.nsecsElapsed() / 1e6;
        if (!r.outcome) {
            std::fprintf(stderr, "%s\n", qPrintable(r.outcome.message));
            return 1;
        }
        std::printf(
            "report of %d rows: fetch %.0f ms; preview page 1 of %d after %.0f ms; whole "
            "PDF %.0f ms (%.1f us a row, %lld bytes, peak memory +%.0f MB)\n",
            kReportRows, fetchMs, doc.pageCount(), firstMs, pdfMs, pdfMs * 1000 / kReportRows,
            static_cast<long long>(QFile(dir.filePath(QStringLiteral("report.pdf"))).size()),
            peakMb() - before);
    }
    constexpr int kRows = 100000;
    LookupModel model;
    // The same eight headings as the bare sheet.
    model.setColumns({{QStringLiteral("Code")},
                      {QStringLiteral("Name")},
                      {QStringLiteral("Principal")},
                      {QStringLiteral("Date")},
                      {QStringLiteral("Begin"), 0, true},
                      {QStringLiteral("In"), 0, true},
                      {QStringLiteral("Out"), 0, true},
                      {QStringLiteral("End"), 0, true}});
    std::vector<QStringList> rows;
    rows.reserve(kRows);
    // The same values as the bare sheet, but already as text, with the numbers passed through
    // FormatWhole.
    for (int i = 0; i < kRows; ++i)
        rows.push_back({QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')),
                        QStringLiteral("PRODUCT NUMBER %1 OF THE BENCH DEPOT").arg(i),
                        QStringLiteral("PR%1").arg(i % 40), QStringLiteral("13/12/2026"),
                        FormatWhole(i * 7 % 10000), FormatWhole(i % 500), FormatWhole(i % 300),
                        FormatWhole(i * 7 % 10000 + i % 500 - i % 300)});
    model.setRows(std::move(rows));
    const QString path = dir.filePath(QStringLiteral("bench.xlsx"));
    QElapsedTimer t;
    t.start();
    // Only WriteSpreadsheet is timed; the rows were built beforehand.
    const Outcome o = WriteSpreadsheet(model, path);
    const double ms = t.nsecsElapsed() / 1e6;
    if (!o) {
        std::fprintf(stderr, "%s\n", qPrintable(o.message));
        return 1;
    }
    // The floor is written to its own file after the export.
    const double floor = bareSpreadsheetMs(dir.filePath(QStringLiteral("bare.xlsx")), kRows);
    if (floor < 0) {
        std::fprintf(stderr, "the bare spreadsheet could not be written\n");
        return 1;
    }
    // A ratio of 900 ms over 600 ms, for example, prints 1.50.
    std::printf(
        "spreadsheet of %d rows x 8 columns: %.0f ms (%.1f us a row, %lld bytes); floor "
        "(libxlsxwriter alone, the same sheet): %.0f ms; ratio %.2f (goal: at most "
        "1.5)\n",
        kRows, ms, ms * 1000 / kRows, static_cast<long long>(QFile(path).size()), floor,
        ms / floor);
    return 0;
}
