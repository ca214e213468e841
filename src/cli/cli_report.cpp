#include <QPdfWriter>

#include "cli.h"
#include "reports/reportrender.h"

namespace tovak::cli {

int renderReportCommand(const QStringList& args)
{
    const CommandHelp help{
        QStringLiteral("render-report"), QStringLiteral("LAYOUT ROWS.csv OUT.pdf"),
        QStringLiteral("Renders a report layout (a .rpt file of the Report folder) filled with "
                       "the rows of a CSV file whose first line names the fields, to a PDF, so "
                       "a changed layout can be checked without the program and its database.")};
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("LAYOUT"), QStringLiteral("The layout file."));
    parser.addPositionalArgument(QStringLiteral("ROWS"), QStringLiteral("The CSV file of rows."));
    parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("The PDF to write."));
    int exitCode = kDone;
    if (!parse(parser, args, help, &exitCode, 3))
        return exitCode;
    const QStringList files = parser.positionalArguments();
    if (files.size() != 3)
        return usageError(QStringLiteral("render-report needs LAYOUT, ROWS.csv and OUT.pdf"),
                          help.command);
    ReportLayout layout;
    if (const Outcome o = LoadReportLayout(files[0], &layout); !o) {
        err(o.message);
        return kFailed;
    }
    ReportData data;
    if (const Outcome o = ReportData::fromCsv(files[1], &data); !o) {
        err(o.message);
        return kFailed;
    }
    QPdfWriter pdf(files[2]);
    pdf.setResolution(600);
    ReportContext context;
    context.company = QStringLiteral("COMPANY");
    context.depot = QStringLiteral("DEPOT");
    context.period = QStringLiteral("PERIOD");
    const int pages = RenderReport(&pdf, layout, data, context);
    if (pages == 0) {
        err(QStringLiteral("cannot write ") + files[2]);
        return kFailed;
    }
    out(QStringLiteral("%1 page(s) written to %2").arg(pages).arg(files[2]));
    return kDone;
}

}  // namespace tovak::cli
