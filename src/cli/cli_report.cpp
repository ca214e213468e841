/*
 * Renders a report layout filled with CSV rows to a PDF. With --check it only loads the layout
 * and, when rows are given, paginates them to see whether they fit. Both modes load the layout and
 * rows the same way and use the same fixed header texts. Render warnings go to standard error
 * before the result.
 */
#include "cli.h"
#include "output/reportrender.h"

namespace tovak::cli {

int renderReportCommand(const QStringList& args)
{
    const CommandHelp help{
        QStringLiteral("render-report"),
        QStringLiteral("LAYOUT ROWS.csv OUT.pdf | --check LAYOUT [ROWS.csv]"),
        QStringLiteral("Renders a report layout (a .rpt file of the Report folder) filled with "
                       "the rows of a CSV file whose first line names the fields, to a PDF, so "
                       "a changed layout can be checked without the program and its database. "
                       "What could not be printed as it is (a number too wide for its column) "
                       "is said on standard error. With --check the layout, and the rows when "
                       "given, are only checked: exit 3 with the reasons when they do not "
                       "fit.")};
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("LAYOUT"), QStringLiteral("The layout file."));
    parser.addPositionalArgument(QStringLiteral("ROWS"), QStringLiteral("The CSV file of rows."));
    parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("The PDF to write."));
    parser.addOption({QStringLiteral("check"),
                      QStringLiteral("Check the layout (and the rows) without printing.")});
    int exitCode = kDone;
    if (!parse(parser, args, help, &exitCode, 3))
        return exitCode;
    const QStringList files = parser.positionalArguments();
    const bool check = parser.isSet(QStringLiteral("check"));
    // With --check one or two files are accepted (the layout and optional rows); otherwise exactly
    // three are needed.
    if (check ? (files.isEmpty() || files.size() > 2) : files.size() != 3)
        return usageError(QStringLiteral("render-report needs LAYOUT, ROWS.csv and OUT.pdf, or "
                                         "--check LAYOUT [ROWS.csv]"),
                          help.command);
    ReportLayout layout;
    if (const Outcome o = LoadReportLayout(files[0], &layout); !o) {
        err(o.message);
        // A layout that fails to load is a refusal under --check, where judging the layout is the
        // point, and a plain failure when rendering.
        return check ? kRefused : kFailed;
    }
    ReportData data;
    if (files.size() > 1) {
        if (const Outcome o = ReportData::fromCsv(files[1], &data); !o) {
            err(o.message);
            return kFailed;
        }
    }
    ReportContext context;
    // Company, depot and period are fixed upper-case words, since this command connects to no
    // database.
    context.company = QStringLiteral("COMPANY");
    context.depot = QStringLiteral("DEPOT");
    context.period = QStringLiteral("PERIOD");
    if (check) {
        if (files.size() > 1) {
            // Pagination with the rows is the only fit test; without rows, a successful load alone
            // counts as sound.
            ReportDocument doc(layout, data, context);
            if (const Outcome o = doc.paginate(layout.pageLayout()); !o) {
                err(o.message);
                return kRefused;
            }
        }
        out(QStringLiteral("%1: the layout is sound").arg(files[0]));
        return kDone;
    }
    const RenderResult r = WriteReportPdf(files[2], layout, data, context);
    // Warnings are printed even when the render fails, ahead of the failure message.
    for (const QString& w : r.warnings)
        err(w);
    if (!r.outcome) {
        err(r.outcome.message);
        return r.outcome.refused ? kRefused : kFailed;
    }
    out(QStringLiteral("%1 page(s) written to %2").arg(r.pages).arg(files[2]));
    return kDone;
}

}  // namespace tovak::cli
