/*
 * Runs the "soh" command, which lists stock on hand now or at the opening of a calendar week. The
 * options go into a StockOnHandQuery first. The output options are then checked, and only after
 * that does the command connect. For tsv, each row from ReadStockOnHand goes straight to a
 * TsvStream. For xlsx and pdf, every row is first collected into a vector and built into a
 * TableOutput, which writeTable then writes. Both paths use stockOnHandHeader and
 * stockOnHandCells, so the column order is the same in every format.
 */
#include "cli.h"
#include "data/formatting.h"
#include "reports/stockonhand.h"

namespace tovak::cli {

// The ten column names. Their order must match stockOnHandCells and the figure indexes 6, 7 and 8
// used in stockOnHandTable.
QStringList stockOnHandHeader()
{
    return {"Warehouse",    "Principal", "Group", "Brand", "Product",
            "Product Name", "Ctn 1",     "Ctn 2", "Qty",   "Qty Packs"};
}

// One row's cells in header order. The three numeric fields go through FigureText, so a whole
// quantity of 24.0 prints as "24". The last cell is FormatPack's text for qty against the two
// carton sizes.
QStringList stockOnHandCells(const StockOnHandRow& r)
{
    return {r.warehouse,
            r.principal,
            r.group,
            r.brand,
            r.product,
            r.name,
            FigureText(r.ctn1),
            FigureText(r.ctn2),
            FigureText(r.qty),
            FormatPack(r.qty, r.ctn1, r.ctn2)};
}

TableOutput stockOnHandTable(const StockOnHandQuery& q, const std::vector<StockOnHandRow>& rows)
{
    TableOutput table;
    table.header = stockOnHandHeader();
    // Zero-based, these are Ctn 1, Ctn 2 and Qty, which writeTable right-aligns in xlsx. Qty
    // Packs, at index 9, is text and stays left-aligned.
    table.figures = {6, 7, 8};
    for (const StockOnHandRow& r : rows)
        table.rows.push_back(stockOnHandCells(r));
    table.report = StockOnHandReportData(rows);
    // The layout depends on whether the query is for now or for a past week. writeTable loads this
    // file from the report folder only for pdf.
    table.layout = q.current ? QStringLiteral("SOH.rpt") : QStringLiteral("SOH1.rpt");
    // The heading is "Current", or, for year 2026, month 12 and week 2, "Beginning of month 12,
    // week 2 of 2026". The arg calls fill %1, %2 and %3 in that order.
    table.context =
        DefaultReportContext(q.current ? QStringLiteral("Current")
                                       : QStringLiteral("Beginning of month %1, week %2 of %3")
                                             .arg(q.month)
                                             .arg(q.week)
                                             .arg(q.year));
    return table;
}

// --hide-zero is a plain flag; each of the other options takes one value.
void addStockOnHandOptions(QCommandLineParser& parser)
{
    parser.addOption(
        {QStringLiteral("wh"), QStringLiteral("One warehouse."), QStringLiteral("code")});
    parser.addOption({QStringLiteral("principal"), QStringLiteral("One principal's products."),
                      QStringLiteral("code")});
    parser.addOption({QStringLiteral("period"),
                      QStringLiteral("The opening of this calendar week."),
                      QStringLiteral("YEAR/MONTH/WEEK")});
    parser.addOption({QStringLiteral("hide-zero"), QStringLiteral("Leave out quantities of 0.")});
}

// Returns an exit code only when --period is malformed; nullopt means the caller goes on. Codes
// are trimmed and upper-cased, so "--wh ab " gives "AB", and an absent option gives an empty
// string. Without --period, current, year, month and week keep whatever the caller's query held.
std::optional<int> readStockOnHandOptions(const QCommandLineParser& parser, const QString& command,
                                          StockOnHandQuery* q)
{
    q->warehouse = parser.value(QStringLiteral("wh")).trimmed().toUpper();
    q->principal = parser.value(QStringLiteral("principal")).trimmed().toUpper();
    q->hideZero = parser.isSet(QStringLiteral("hide-zero"));
    if (parser.isSet(QStringLiteral("period"))) {
        PeriodOption week;
        if (const std::optional<int> bad = readPeriodOption(parser, command, &week))
            return bad;
        // Only a well-formed period moves the query off current stock.
        q->current = false;
        q->year = week.year;
        q->month = week.month;
        q->week = week.week;
    }
    return std::nullopt;
}

int stockOnHandCommand(const QStringList& args)
{
    const CommandHelp help{
        QStringLiteral("soh"),
        QStringLiteral("[--wh W] [--principal P] [--period YEAR/MONTH/WEEK] [--hide-zero] "
                       "[--format tsv|xlsx|pdf] [--output FILE] [connection options]"),
        QStringLiteral("Stock on hand as the Stock On Hands screen lists it: every product per "
                       "warehouse now, or at the opening of the calendar week given by its period "
                       "year, month and week. Tab-separated with a header row, quantities in "
                       "smallest units beside their package texts; --format xlsx writes a "
                       "spreadsheet, pdf the printed list. Exit 3 when the week is not one of "
                       "the calendar's.")};
    QCommandLineParser parser;
    addConnectionOptions(parser);
    addStockOnHandOptions(parser);
    addOutputOptions(parser);
    // When parse returns false, exitCode holds the code to return.
    int exitCode = kDone;
    if (!parse(parser, args, help, &exitCode))
        return exitCode;
    StockOnHandQuery q;
    if (const std::optional<int> bad = readStockOnHandOptions(parser, help.command, &q))
        return *bad;
    // Output options are checked before connecting, so a bad --format or a missing --output fails
    // without reaching the database.
    if (const std::optional<int> bad = checkOutputOptions(parser, help.command))
        return *bad;
    if (const std::optional<int> failed = connect(parser))
        return *failed;
    // Streaming keeps memory flat on large results. The other formats need every row first because
    // their table is built whole.
    if (isTsv(parser)) {
        // Streamed: each row written as it is read.
        TsvStream tsv(parser, stockOnHandHeader());
        if (const Outcome o = ReadStockOnHand(
                q, [&tsv](const StockOnHandRow& r) { tsv.row(stockOnHandCells(r)); });
            !o)
            return report(o);
        return tsv.finish();
    }
    std::vector<StockOnHandRow> rows;
    if (const Outcome o = ReadStockOnHand(q, &rows); !o)
        return report(o);
    // stockOnHandTable picks the layout and heading from q, which is why the query is passed along
    // with the rows.
    return writeTable(parser, stockOnHandTable(q, rows));
}

}  // namespace tovak::cli
