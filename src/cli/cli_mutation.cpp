/*
 * Prints the stock mutation of a span of days per warehouse and product, or writes the head office
 * export file instead. mutationCommand parses and checks the options and connects. It then either
 * calls ExportMutation and prints the file's path, or reads the mutation with ReadMutation. In
 * that case mutationTable turns the rows into the table that writeTable prints as text,
 * spreadsheet or printed report.
 */
#include "cli.h"
#include "data/formatting.h"
#include "reports/mutation.h"
#include "reports/stockcard.h"
#include "shared/paths.h"

namespace tovak::cli {

// Builds one table row per mutation row. The four quantities appear as plain figures and again as
// package texts from the product's two carton sizes. The table also carries the layout, report
// data and period header used when a report is printed.
TableOutput mutationTable(const Mutation& m, const QDate& from, const QDate& to)
{
    TableOutput table;
    table.header =
        QStringList{"WH Code",      "Principal", "Group",     "Brand",       "Product Code",
                    "Product Name", "Begin",     "In",        "Out",         "Ending",
                    "Begin Packs",  "In Packs",  "Out Packs", "Ending Packs"};
    // These are the zero-based indexes of the Begin, In, Out and Ending columns, the ones holding
    // plain figures.
    table.figures = {6, 7, 8, 9};
    // Out is negated only for its package text. A stored out of -24 therefore shows the same pack
    // text as an in of 24 with the same carton sizes, while the Out column keeps the sign the row
    // carries.
    for (const MutationRow& r : m.rows)
        table.rows.push_back({r.warehouse, r.principal, r.group, r.brand, r.product, r.name,
                              FigureText(r.begin), FigureText(r.in), FigureText(r.out),
                              FigureText(r.ending), FormatPack(r.begin, r.ctn1, r.ctn2),
                              FormatPack(r.in, r.ctn1, r.ctn2), FormatPack(-r.out, r.ctn1, r.ctn2),
                              FormatPack(r.ending, r.ctn1, r.ctn2)});
    table.layout = QStringLiteral("mutation.rpt");
    table.report = MutationReportData(m);
    // The period line is the first and last day in dd/MM/yyyy joined by " - ".
    table.context =
        DefaultReportContext(from.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") +
                             to.toString(QStringLiteral("dd/MM/yyyy")));
    return table;
}

int mutationCommand(const QStringList& args)
{
    const CommandHelp help{
        QStringLiteral("mutation"),
        QStringLiteral("--from YYYY-MM-DD --to YYYY-MM-DD [--wh W] [--principal P] "
                       "[--format tsv|xlsx|pdf] [--output FILE] [--export] [connection options]"),
        QStringLiteral("The mutation of stock over a span of days as the Mutation Stock screen "
                       "shows it: per warehouse and product the opening at the first day, in, "
                       "out and ending. Tab-separated with a header row, quantities in smallest "
                       "units (out negative, as the movement log holds it) beside their package "
                       "texts; --format xlsx writes a spreadsheet, pdf the printed report. Exit 3 "
                       "when a rule refuses (a first day outside the calendar or after the "
                       "system's week, a last day before the first). --export writes the Access "
                       "file of every warehouse and principal for the head office in the Export "
                       "folder and prints its path.")};
    QCommandLineParser parser;
    addConnectionOptions(parser);
    addSpanOptions(parser);
    parser.addOption(
        {QStringLiteral("wh"), QStringLiteral("One warehouse."), QStringLiteral("code")});
    parser.addOption({QStringLiteral("principal"), QStringLiteral("One principal's products."),
                      QStringLiteral("code")});
    addOutputOptions(parser);
    parser.addOption(
        {QStringLiteral("export"), QStringLiteral("Write the head office's Access file instead.")});
    int exitCode = kDone;
    if (!parse(parser, args, help, &exitCode))
        return exitCode;
    QDate from, to;
    if (const std::optional<int> bad = readSpanOptions(parser, help.command, &from, &to))
        return *bad;
    if (const std::optional<int> bad = checkOutputOptions(parser, help.command))
        return *bad;
    // The connection comes after every option check, so a usage error never opens the database.
    if (const std::optional<int> failed = connect(parser))
        return *failed;
    // The export branch uses only the span; --wh, --principal and the output options have no
    // effect on it.
    if (parser.isSet(QStringLiteral("export"))) {
        const MutationExport done =
            ExportMutation(from, to, AppSubFolder(QStringLiteral("Export")));
        if (!done.outcome)
            return report(done.outcome);
        out(done.path);
        return kDone;
    }
    // Warehouse and principal codes are trimmed and upper-cased, so " w01 " is looked up as "W01".
    const Mutation m =
        ReadMutation({.from = from,
                      .to = to,
                      .warehouse = parser.value(QStringLiteral("wh")).trimmed().toUpper(),
                      .principal = parser.value(QStringLiteral("principal")).trimmed().toUpper()});
    if (!m.outcome)
        return report(m.outcome);
    // A missing opening is only a warning on standard error. The table is still written, with
    // Begin holding just the week's own movements.
    if (m.openingMissing)
        err(NoOpeningText(m.week) + QStringLiteral(": Begin holds only the week's own movements"));
    return writeTable(parser, mutationTable(m, from, to));
}

}  // namespace tovak::cli
