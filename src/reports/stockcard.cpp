/*
 * Builds a stock card for one warehouse, for one product or all of them, over a calendar week or a
 * single day. One query resolves the card's week, the system's current week and whether the week
 * has a balance snapshot; a week that starts after the current one is refused. The openings of
 * every product and the span's movements are then read as two lists sorted by product code in byte
 * order. These are merged so that each product yields a "Beginning" row followed by its movements
 * with a running balance, passed one by one to a callback. The overload without a callback
 * collects the rows, and StockCardReportData flattens them into report fields.
 */
#include "stockcard.h"

#include "data/database.h"
#include "data/formatting.h"
#include "inventory/stockline.h"
#include "inventory/trninv.h"

namespace tovak {

QString NoOpeningText(const PeriodKey& week)
{
    return QStringLiteral("Month %1, week %2 has no opening stock yet (its closing has not run)")
        .arg(week.month)
        .arg(week.week);
}

// True when the week has a balance snapshot, or when no transaction precedes the week so there is
// nothing to carry into it. Empty when the query fails or returns no row.
std::optional<bool> WeekOpeningKnown(const PeriodKey& week)
{
    auto rs =
        QueryRows(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + QLatin1String(kTblYearBalance) +
                      QStringLiteral(" WHERE bal_year = ? AND bal_month = ? AND bal_week = ?) "
                                     "OR NOT EXISTS (SELECT 1 FROM ") +
                      QLatin1String(kTblTransaction) + QStringLiteral(" WHERE trn_date < ?)"),
                  {week.year, week.month, week.week, week.start});
    if (!rs || !rs->next())
        return std::nullopt;
    return rs->value(0).toBool();
}

// Beginning rows leave source, date, in, out and sequence blank, so only the product and its
// opening show. Quantities are already package text here. The values must stay in the order of the
// fields list.
ReportData StockCardReportData(const StockCard& card)
{
    ReportData data;
    data.fields = {"trn_wh_code", "trn_no",     "trn_source",   "trn_date",     "trn_in",
                   "trn_out",     "trn_ending", "trn_pack",     "trn_code",     "trn_reff",
                   "trn_ori",     "trn_seq",    "trn_doc_code", "trn_prd_code", "prd_name"};
    for (const StockCardRow& r : card.rows)
        data.rows.push_back(
            {r.warehouse, r.trnNo, r.beginning ? QString() : StockSourceName(r.source),
             r.beginning ? QVariant() : QVariant(r.date),
             r.beginning ? QString() : FormatPack(r.in, r.ctn1, r.ctn2),
             r.beginning ? QString() : FormatPack(r.out, r.ctn1, r.ctn2),
             FormatPack(r.ending, r.ctn1, r.ctn2), r.packages, r.code, r.reff, r.ori,
             r.beginning ? QVariant() : QVariant(r.seq), r.doc, r.product, r.name});
    return data;
}

// Codes 0 to 5 map by position and 10 is "Sales"; any other code gives an empty string through
// QStringList::value.
QString StockSourceName(int code)
{
    static const QStringList names{QStringLiteral("Principal"), QStringLiteral("Customer"),
                                   QStringLiteral("Other"),     QStringLiteral("Internal"),
                                   QStringLiteral("Write Off"), QStringLiteral("Sample")};
    if (code == 10)
        return QStringLiteral("Sales");
    return names.value(code);
}

// The rows are kept only when the read succeeds; on failure the card carries just its outcome.
StockCard ReadStockCard(const StockCardQuery& q)
{
    std::vector<StockCardRow> rows;
    StockCard card = ReadStockCard(q, [&rows](const StockCardRow& r) { rows.push_back(r); });
    if (card.outcome)
        card.rows = std::move(rows);
    return card;
}

StockCard ReadStockCard(const StockCardQuery& q,
                        const std::function<void(const StockCardRow&)>& each)
{
    StockCard card;
    // Records the outcome and drops any rows, so a failed card never carries partial rows.
    auto stop = [&card](const Outcome& o) {
        card.outcome = o;
        card.rows.clear();
        return card;
    };
    auto failed = [&stop] { return stop(DbFailure()); };
    // A blank warehouse is refused before any query runs.
    if (q.warehouse.trimmed().isEmpty())
        return stop(Outcome::refusedWith(QStringLiteral("Choose a warehouse first.")));
    // The card's week, the system's week and whether the card's week has its snapshot, in
    // one round trip; the separate look-ups below only word what is missing.
    auto found = QueryRows(
        QStringLiteral(
            "SELECT c.localperiodyear, c.localperiodmonth, c.localperiodweek, c.startdate, "
            "c.enddate, (SELECT k.startdate FROM setting_system x JOIN setting_calendar k "
            "ON x.sys_date BETWEEN k.startdate AND k.enddate WHERE x.sys_auth = 'P' LIMIT "
            "1), EXISTS (SELECT 1 FROM ") +
            QLatin1String(kTblYearBalance) +
            QStringLiteral(" s WHERE s.bal_year = c.localperiodyear AND s.bal_month = "
                           "c.localperiodmonth AND s.bal_week = c.localperiodweek) FROM "
                           "setting_calendar c WHERE ") +
            (q.byPeriod ? QStringLiteral("c.localperiodyear = ? AND c.localperiodmonth = ? AND "
                                         "c.localperiodweek = ? ORDER BY c.startdate LIMIT 1")
                        : QStringLiteral("c.startdate <= ? AND c.enddate >= ? LIMIT 1")),
        q.byPeriod ? QVariantList{q.year, q.month, q.week} : QVariantList{q.date, q.date});
    if (!found)
        return failed();
    // No calendar row, or no current system week, leads to the separate look-ups. They return the
    // outcome from resolving the card's week if that fails, otherwise the current week's failure,
    // and the generic calendar message only when both resolve.
    if (!found->next() || found->value(5).isNull()) {
        const PeriodOfDate week =
            q.byPeriod ? PeriodOfWeek(q.year, q.month, q.week) : PeriodOf(q.date);
        if (!week)
            return stop(week.outcome);
        auto sys =
            QueryRows(QStringLiteral("SELECT sys_date FROM setting_system WHERE sys_auth='P'"));
        if (!sys)
            return failed();
        if (!sys->next())
            return stop(Outcome::failed(QStringLiteral("The system settings row is missing.")));
        const PeriodOfDate current = PeriodOf(sys->value(0).toDate());
        return stop(current ? Outcome::failed(QStringLiteral("The calendar could not be read."))
                            : current.outcome);
    }
    const PeriodKey week{found->value(0).toInt(), found->value(1).toInt(), found->value(2).toInt(),
                         found->date(3), found->date(4)};
    // Weeks are compared by their first days: week numbers start again every year.
    if (week.start > found->date(5))
        return stop(Outcome::refusedWith(
            QStringLiteral("Date is over an range active Calendar Operational")));
    card.week = week;
    // A missing snapshot is only flagged; the card is still read.
    card.snapshotMissing = !found->value(6).toBool();
    const QVariantList key{week.year, week.month, week.week};
    // The openings of every product at once: the week's snapshot under its period key, plus,
    // for a day, the week's movements before it.
    const QDate before = q.byPeriod ? week.start : q.date;
    const Statement opening = StockCardBalances(week, before, q.warehouse, q.product);
    const Statement openingsRead{
        QStringLiteral(
            "SELECT o.prd, coalesce(p.prd_name, ''), coalesce(p.prd_ctn1, 0), "
            "coalesce(p.prd_ctn2, 0), coalesce(p.prd_pack1, '') || ' / ' || "
            "coalesce(p.prd_pack2, '') || ' / ' || coalesce(p.prd_pack3, ''), o.card FROM (") +
            opening.sql +
            QStringLiteral(
                ") o JOIN mst_product p ON p.prd_code = o.prd ORDER BY o.prd COLLATE \"C\""),
        opening.values};
    // The movements of the span in one pass, by product and in the order they were written.
    QString span = q.byPeriod ? QStringLiteral("trn_year = ? AND trn_month = ? AND trn_week = ?")
                              : QStringLiteral("trn_date = ?");
    // The product is bound twice for "? = '' OR trn_prd_code = ?", so an empty product selects
    // every product.
    QVariantList values{q.warehouse, q.product, q.product};
    values += q.byPeriod ? key : QVariantList{q.date};
    const Statement movesRead{
        QStringLiteral("SELECT trn_prd_code, trn_no, trn_type, trn_source, trn_date, trn_small, "
                       "coalesce(trn_code, ''), coalesce(trn_reff, ''), coalesce(trn_ori, ''), "
                       "coalesce(trn_seq, 0), coalesce(trn_doc_code, '') FROM ") +
            QLatin1String(kTblTransaction) +
            QStringLiteral(" WHERE trn_wh_code = ? AND (? = '' OR trn_prd_code = ?) AND ") + span +
            QStringLiteral(" ORDER BY trn_prd_code COLLATE \"C\", trn_seq_record"),
        values};
    // Both in one round trip: the server reads the movements while the openings come over.
    const ReadAhead ahead({openingsRead, movesRead});
    auto openings = QueryRows(openingsRead.sql, openingsRead.values);
    if (!openings)
        return failed();
    auto moves = QueryRows(movesRead.sql, movesRead.values);
    if (!moves)
        return failed();
    // Both lists come in the codes' byte order, which QString's comparison follows.
    const QString beginning = QStringLiteral("Beginning");
    bool moreMoves = false;
    QString moved;  // the product of the movement at hand
    auto advance = [&] {
        moreMoves = moves->next();
        if (moreMoves)
            moved = moves->text(0);
    };
    advance();
    while (openings->next()) {
        StockCardRow begin;
        begin.beginning = true;
        begin.warehouse = q.warehouse;
        begin.product = openings->text(0);
        begin.name = openings->text(1);
        begin.ctn1 = openings->number(2);
        begin.ctn2 = openings->number(3);
        begin.packages = openings->text(4);
        begin.trnNo = beginning;
        begin.ending = openings->number(5);
        each(begin);
        const StockCardRow& head = begin;
        double running = head.ending;
        // Movements of products without a balance row here have no card.
        while (moreMoves && moved < head.product)
            advance();
        while (moreMoves && moved == head.product) {
            StockCardRow r;
            r.warehouse = head.warehouse;
            r.product = head.product;
            r.name = head.name;
            r.ctn1 = head.ctn1;
            r.ctn2 = head.ctn2;
            r.packages = head.packages;
            r.trnNo = moves->text(1);
            const double small = moves->number(5);
            // trn_small is signed: an IN adds it as entered, and any other type shows its negation
            // as the out quantity. Example: an opening of 100, then IN 20 gives 120, then an OUT
            // of -30 shows out 30 and an ending of 90.
            if (moves->text(2) == QLatin1String("IN"))
                r.in = small;
            else
                r.out = -small;
            running += small;
            r.ending = running;
            r.source = int(moves->number(3));
            r.date = moves->date(4);
            r.code = moves->text(6);
            r.reff = moves->text(7);
            r.ori = moves->text(8);
            r.seq = int(moves->number(9));
            r.doc = moves->text(10);
            each(r);
            advance();
        }
    }
    // Reached only after every opening and its movements have been passed to the callback.
    card.outcome = Outcome::done();
    return card;
}

}  // namespace tovak
