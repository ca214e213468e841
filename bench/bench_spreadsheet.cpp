// A list of 100,000 rows written to an .xlsx workbook, as the "Excel" buttons export it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include "data/formatting.h"
#include "data/ui/lookupmodel.h"
#include "reports/spreadsheet.h"

using namespace tovak;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    constexpr int kRows = 100000;
    LookupModel model;
    // The four text columns give only a title; the four quantity columns also take 0 and true, and
    // their cells are filled with FormatWhole numbers.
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
    // End is Begin + In - Out, so the columns agree. Row 1000 gives code P001000, principal PR0,
    // Begin 7000, In 0, Out 100 and End 6900.
    for (int i = 0; i < kRows; ++i)
        rows.push_back({QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')),
                        QStringLiteral("PRODUCT NUMBER %1 OF THE BENCH DEPOT").arg(i),
                        QStringLiteral("PR%1").arg(i % 40), QStringLiteral("13/12/2026"),
                        FormatWhole(i * 7 % 10000), FormatWhole(i % 500), FormatWhole(i % 300),
                        FormatWhole(i * 7 % 10000 + i % 500 - i % 300)});
    model.setRows(std::move(rows));
    // The directory and the workbook in it are removed when dir goes out of scope, after the file
    // size has been read.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.xlsx"));
    QElapsedTimer t;
    t.start();
    const Outcome o = WriteSpreadsheet(model, path);
    // Nanoseconds divided by 1e6 give fractional milliseconds, so the per-row figure keeps its
    // precision. For example, 2500 ms gives 25.0 us a row.
    const double ms = t.nsecsElapsed() / 1e6;
    // A failed Outcome prints its message to standard error and exits with 1.
    if (!o) {
        std::fprintf(stderr, "%s\n", qPrintable(o.message));
        return 1;
    }
    std::printf("spreadsheet of %d rows x 8 columns: %.0f ms (%.1f us a row, %lld bytes)\n", kRows,
                ms, ms * 1000 / kRows, static_cast<long long>(QFile(path).size()));
    return 0;
}
