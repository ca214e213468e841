// A report of 5,000 rows rendered to PDF through its layout, and a list of 100,000 rows
// written to an .xlsx workbook as the "Excel" buttons export it.
#include <QGuiApplication>
#include <QPdfWriter>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include "data/formatting.h"
#include "data/ui/lookupmodel.h"
#include "reports/reportrender.h"
#include "reports/spreadsheet.h"

using namespace tovak;

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    {
        // The server log layout, grouped by document, 5,000 rows.
        ReportLayout layout;
        if (!LoadReportLayout(QStringLiteral(":/reports/LogIv.rpt"), &layout))
            return 1;
        ReportData data;
        data.fields = {"trn_date", "trn_no", "trn_wh_code", "trn_type", "trn_code", "trn_reff",
                       "trn_prd_code", "prd_name", "trn_qty", "trn_pack", "trn_small"};
        for (int i = 0; i < 5000; ++i)
            data.rows.push_back({QDate(2026, 12, 13), QStringLiteral("PDR/D01/26/%1").arg(i / 10, 7, 10, QLatin1Char('0')),
                                 QStringLiteral("GD01"), QStringLiteral("IN"), QStringLiteral("PR1"),
                                 QStringLiteral("REF"), QStringLiteral("P%1").arg(i),
                                 QStringLiteral("PRODUCT NUMBER %1 OF THE BENCH DEPOT").arg(i), i % 50,
                                 QStringLiteral("CTN"), double(i % 50 * 120)});
        QElapsedTimer t;
        t.start();
        QPdfWriter pdf(dir.filePath(QStringLiteral("report.pdf")));
        pdf.setResolution(600);
        const int pages = RenderReport(&pdf, layout, data, ReportContext());
        const double ms = t.nsecsElapsed() / 1e6;
        std::printf("report of 5000 rows to PDF: %.0f ms, %d pages (%.0f us a row)\n", ms, pages,
                    ms * 1000 / 5000);
    }
    constexpr int kRows = 100000;
    LookupModel model;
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
    const Outcome o = WriteSpreadsheet(model, path);
    const double ms = t.nsecsElapsed() / 1e6;
    if (!o) {
        std::fprintf(stderr, "%s\n", qPrintable(o.message));
        return 1;
    }
    std::printf("spreadsheet of %d rows x 8 columns: %.0f ms (%.1f us a row, %lld bytes)\n", kRows,
                ms, ms * 1000 / kRows, static_cast<long long>(QFile(path).size()));
    return 0;
}
