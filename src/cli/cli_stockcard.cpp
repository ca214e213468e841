/*
 * Implements the "stock-card" command. It builds a StockCardQuery from the options, reads the card
 * through ReadStockCard and writes it as tab-separated text, a spreadsheet or a PDF. The lambda
 * putCells turns one card row into its 19 cells in header order, and both output paths use it. TSV
 * streams each row as ReadStockCard reads it, while the other formats collect every row into a
 * TableOutput first. A missing opening snapshot is reported as a warning without changing the exit
 * code.
 */
#include <QHash>

#include "cli.h"
#include "data/formatting.h"
#include "reports/stockcard.h"

namespace tovak::cli {

int stockCardCommand(const QStringList& args)
{
    const CommandHelp help{
        QStringLiteral("stock-card"),
        QStringLiteral(
            "--wh W (--product P | --all) (--date YYYY-MM-DD | --period YEAR/MONTH/WEEK) "
            "[--format tsv|xlsx|pdf] [--output FILE] [connection options]"),
        QStringLiteral(
            "The stock card of a warehouse as the Stock Card screen shows it: each "
            "product's \"Beginning\" row and its movements of the day or the calendar "
            "week, with the running balance. Tab-separated, a header row of the card's "
            "column names; quantities in smallest units, their package texts in "
            "columns of their own. --format xlsx writes the same as a spreadsheet, "
            "pdf the card as the screen prints it. Exit 3 when a rule refuses (a date outside the "
            "calendar, a week after the system's).")};
    QCommandLineParser parser;
    addConnectionOptions(parser);
    parser.addOption(
        {QStringLiteral("wh"), QStringLiteral("The warehouse."), QStringLiteral("code")});
    parser.addOption(
        {QStringLiteral("product"), QStringLiteral("One product."), QStringLiteral("code")});
    parser.addOption({QStringLiteral("all"), QStringLiteral("Every product with a balance row.")});
    parser.addOption({QStringLiteral("date"), QStringLiteral("The day of the card."),
                      QStringLiteral("YYYY-MM-DD")});
    parser.addOption({QStringLiteral("period"), QStringLiteral("The calendar week of the card."),
                      QStringLiteral("YEAR/MONTH/WEEK")});
    addOutputOptions(parser);
    int exitCode = kDone;
    if (!parse(parser, args, help, &exitCode))
        return exitCode;
    StockCardQuery q;
    q.warehouse = parser.value(QStringLiteral("wh")).trimmed().toUpper();
    q.product = parser.value(QStringLiteral("product")).trimmed().toUpper();
    const bool all = parser.isSet(QStringLiteral("all"));
    // Asks for exactly one of --product and --all. With both, all is true and the product is
    // non-empty, so the sides are equal and the run is refused; with neither, both sides are false
    // and it is refused too.
    if (q.warehouse.isEmpty() || all == !q.product.isEmpty())
        return usageError(QStringLiteral("stock-card needs --wh and either --product or --all"),
                          help.command);
    const bool byDate = parser.isSet(QStringLiteral("date"));
    // The same equality test asks for exactly one of --date and --period.
    if (byDate == parser.isSet(QStringLiteral("period")))
        return usageError(QStringLiteral("give --date or --period"), help.command);
    if (byDate) {
        const std::optional<QDate> date = isoDate(parser.value(QStringLiteral("date")));
        if (!date)
            return usageError(QStringLiteral("--date takes a date as YYYY-MM-DD"), help.command);
        q.date = *date;
    } else {
        PeriodOption week;
        // readPeriodOption returns an exit code when --period cannot be read; otherwise it fills
        // the year, month and week of the calendar week.
        if (const std::optional<int> bad = readPeriodOption(parser, help.command, &week))
            return *bad;
        q.byPeriod = true;
        q.year = week.year;
        q.month = week.month;
        q.week = week.week;
    }
    // Output options are checked before connecting, so a bad --format never opens a connection.
    if (const std::optional<int> bad = checkOutputOptions(parser, help.command))
        return *bad;
    if (const std::optional<int> failed = connect(parser))
        return *failed;
    // These 19 names must stay in step with the order of the put calls in putCells and with the
    // column indices in table.figures and table.dates.
    const QStringList header = QStringLiteral(
                                   "WH Code\tProduct Code\tTrn No\tForm/Source\tDate\tIN\tOUT\t"
                                   "Ending\tIN Packs\tOUT Packs\tEnding Packs\tCtn 1\tCtn 2\t"
                                   "Package\tCode\tRefference\tOriginal\tSeq\tDocument")
                                   .split(QLatin1Char('\t'));
    // The card's cells in column order, each handed to put. A card spans a week at most, so
    // each day's text is made once.
    QHash<qint64, QString> dayTexts;
    // Beginning rows leave the source, date, carton sizes and sequence empty. put must use each
    // value before the next call: date views point into dayTexts, and the three pack texts share
    // one room buffer that each FormatPackInto call overwrites.
    auto putCells = [&dayTexts](const StockCardRow& r, auto&& put) {
        const QString none;
        put(QStringView(r.warehouse));
        put(QStringView(r.product));
        put(QStringView(r.trnNo));
        put(r.beginning ? none : StockSourceName(r.source));
        if (r.beginning) {
            put(none);
        } else {
            // Keyed by Julian day; an empty entry means that day has not been formatted yet.
            QString& day = dayTexts[r.date.toJulianDay()];
            if (day.isEmpty())
                day = r.date.toString(Qt::ISODate);
            put(QStringView(day));
        }
        put(Figure{r.in});
        put(Figure{r.out});
        put(Figure{r.ending});
        char16_t room[kPackTextRoom];
        put(FormatPackInto(r.in, r.ctn1, r.ctn2, room));
        put(FormatPackInto(r.out, r.ctn1, r.ctn2, room));
        put(FormatPackInto(r.ending, r.ctn1, r.ctn2, room));
        if (r.beginning) {
            put(none);
            put(none);
        } else {
            put(Figure{r.ctn1});
            put(Figure{r.ctn2});
        }
        put(QStringView(r.packages));
        put(QStringView(r.code));
        put(QStringView(r.reff));
        put(QStringView(r.ori));
        if (r.beginning)
            put(none);
        else
            put(Figure{double(r.seq)});
        put(QStringView(r.doc));
    };
    // A missing snapshot only adds a warning on standard error; the card is still written and the
    // exit code is unchanged.
    auto warnMissing = [](const StockCard& card) {
        if (card.snapshotMissing)
            err(QStringLiteral("week %1 of month %2, %3 has no opening snapshot: the openings "
                               "hold only the week's own movements")
                    .arg(card.week.week)
                    .arg(card.week.month)
                    .arg(card.week.year));
    };
    if (isTsv(parser)) {
        // Streamed: each row written as it is read.
        TsvStream tsv(parser, header);
        // Rows are written as they arrive, so if the outcome then fails, the rows read so far are
        // already on the output.
        const StockCard card = ReadStockCard(q, [&](const StockCardRow& r) {
            putCells(r, [&tsv](const auto& value) { tsv.cell(value); });
            tsv.endRow();
        });
        if (!card.outcome)
            return report(card.outcome);
        warnMissing(card);
        return tsv.finish();
    }
    const StockCard card = ReadStockCard(q);
    if (!card.outcome)
        return report(card.outcome);
    warnMissing(card);
    TableOutput table;
    table.header = header;
    // Indices count header columns from 0: 5, 6 and 7 are IN, OUT and Ending, 11 and 12 are Ctn 1
    // and Ctn 2, 17 is Seq, and 4 is Date.
    table.figures = {5, 6, 7, 11, 12, 17};
    table.dates = {4};
    for (const StockCardRow& r : card.rows) {
        QStringList& cells = table.rows.emplace_back();
        putCells(r, [&cells](const auto& value) { cells.append(CellText(value)); });
    }
    table.layout = QStringLiteral("scard.rpt");
    table.report = StockCardReportData(card);
    // A week card is titled "Month M, week W of" its year; a day card shows its date as
    // dd/MM/yyyy.
    table.context =
        DefaultReportContext(q.byPeriod ? QStringLiteral("Month %1, week %2 of %3")
                                              .arg(card.week.month)
                                              .arg(card.week.week)
                                              .arg(card.week.year)
                                        : q.date.toString(QStringLiteral("dd/MM/yyyy")));
    return writeTable(parser, table);
}

}  // namespace tovak::cli
