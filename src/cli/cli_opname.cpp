/*
 * Lists the stock opname counts of a span of days; this is the only subcommand of opname.
 * listCommand checks the options, connects and reads the report rows with ReadOpnameReport. It
 * turns each row into a table row that writeTable prints as text, spreadsheet or the printed
 * report.
 */
#include "cli.h"
#include "data/formatting.h"
#include "inventory/opname.h"

namespace tovak::cli {

namespace {

int listCommand(const QStringList& args)
{
    const CommandHelp help{
        QStringLiteral("opname list"),
        QStringLiteral("--from YYYY-MM-DD --to YYYY-MM-DD [--format tsv|xlsx|pdf] [--output FILE] "
                       "[connection options]"),
        QStringLiteral("The stock opname counts dated in the span as the Stock Opname Report shows "
                       "them: one row per warehouse, opname and product, the count and the system "
                       "quantity in smallest units with their package texts, the variance (system "
                       "minus count) and whether the opname is closed. Tab-separated with a header "
                       "row; --format xlsx writes a spreadsheet, pdf the printed report.")};
    QCommandLineParser parser;
    addConnectionOptions(parser);
    addSpanOptions(parser);
    addOutputOptions(parser);
    int exitCode = kDone;
    if (!parse(parser, args, help, &exitCode))
        return exitCode;
    QDate from, to;
    if (const std::optional<int> bad = readSpanOptions(parser, help.command, &from, &to))
        return *bad;
    // A reversed span is caught here as a usage error, before any connection is made.
    if (to < from)
        return usageError(QStringLiteral("--to is before --from"), help.command);
    if (const std::optional<int> bad = checkOutputOptions(parser, help.command))
        return *bad;
    if (const std::optional<int> failed = connect(parser))
        return *failed;
    std::vector<OpnameReportRow> rows;
    if (const Outcome o = ReadOpnameReport(from, to, &rows); !o)
        return report(o);
    TableOutput table;
    table.header =
        QStringList{"Warehouse",       "Trn No",        "Reff NO",       "Date",    "Principal",
                    "Product Code",    "Product Name",  "Qty Fisik",     "Qty WHS", "Variant",
                    "Qty Fisik Packs", "Qty WHS Packs", "Variant Packs", "Status"};
    // These are the zero-based indexes of the count, system and variance figure columns. Column 3
    // is marked as a date and holds the ISO date text.
    table.figures = {7, 8, 9};
    table.dates = {3};
    // Variance is system minus count, so a system quantity of 10 against a count of 12 gives -2.
    // The Status column reads Closed or Open from the row's closed flag.
    for (const OpnameReportRow& r : rows)
        table.rows.push_back(
            {r.warehouse, r.trnNo, r.reff, r.date.toString(Qt::ISODate), r.principal, r.product,
             r.name, FigureText(r.counted), FigureText(r.system), FigureText(r.system - r.counted),
             FormatPack(r.counted, r.ctn1, r.ctn2), FormatPack(r.system, r.ctn1, r.ctn2),
             OpnameVariantText(r), r.closed ? QStringLiteral("Closed") : QStringLiteral("Open")});
    table.layout = QStringLiteral("iv_10.rpt");
    table.report = OpnameReportData(rows);
    // The report header period is the span as two dd/MM/yyyy days joined by " - ".
    table.context =
        DefaultReportContext(from.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") +
                             to.toString(QStringLiteral("dd/MM/yyyy")));
    return writeTable(parser, table);
}

}  // namespace

int opnameCommand(const QStringList& args)
{
    return dispatch(
        args, QStringLiteral("The stock opname counts."),
        {{QStringLiteral("list"), QStringLiteral("the counts of a span of days"), listCommand}});
}

}  // namespace tovak::cli
