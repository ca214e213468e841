/*
 * Builds and runs the stock-on-hand list. A query is first checked: the week numbers, the
 * calendar, the system date and the opening snapshot. It then becomes one statement over either
 * the current-balance view or the week-opening view, with optional filters appended. Each result
 * row is mapped to a StockOnHandRow by column position. The vector overload of ReadStockOnHand
 * collects rows through the callback overload and empties its vector on failure, so callers see
 * every row or none. StockOnHandReportData reshapes the rows into the named fields the report
 * layouts read.
 */
#include "stockonhand.h"

#include "data/database.h"
#include "data/period.h"
#include "reports/stockcard.h"

namespace tovak {

Outcome CheckPeriodNumbers(int year, int month, int week)
{
    // Only weeks 1 to 6 and months 1 to 12 pass. For example, year 2024, month 13, week 2 is
    // refused with "There is no week 2 of month 13 in 2024."
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || week < 1 || week > 6)
        return Outcome::refusedWith(QStringLiteral("There is no week %1 of month %2 in %3.")
                                        .arg(week)
                                        .arg(month)
                                        .arg(year));
    return Outcome::done();
}

Statement StockOnHandStatement(const StockOnHandQuery& q, const QString& columns,
                               const QString& nowView, const QString& weekView)
{
    Statement s;
    // "WHERE true" gives the current branch a condition too, so every filter below can be appended
    // as " AND ..." whichever view is read.
    s.sql = QStringLiteral("SELECT ") + columns +
            (q.current ? QStringLiteral(" FROM %1 WHERE true").arg(nowView)
                       : QStringLiteral(" FROM %1 WHERE bal_year = ? AND bal_month = ? AND "
                                        "bal_week = ?")
                             .arg(weekView));
    // Values must be appended in the same order as their placeholders: year, month and week first,
    // then warehouse, then principal.
    if (!q.current)
        s.values = {q.year, q.month, q.week};
    if (!q.warehouse.isEmpty()) {
        s.sql += QStringLiteral(" AND bal_wh_code = ?");
        s.values << q.warehouse;
    }
    if (!q.principal.isEmpty()) {
        s.sql += QStringLiteral(" AND princ_code = ?");
        s.values << q.principal;
    }
    // The zero filter is a literal condition, so it binds no value and cannot shift the
    // placeholders.
    if (q.hideZero)
        s.sql += QStringLiteral(" AND bal_qty <> 0");
    return s;
}

ReportData StockOnHandReportData(const std::vector<StockOnHandRow>& rows)
{
    ReportData data;
    // Layouts read fields by these names, and each pushed row must list its values in this same
    // order. That order differs from the column order of kStockOnHandColumns.
    data.fields = {"bal_wh_code",  "wh_name",  "princ_code", "princ_name", "pgr_name", "pbr_name",
                   "bal_prd_code", "prd_name", "prd_pack1",  "prd_ctn1",   "prd_ctn2", "bal_qty"};
    data.rows.reserve(rows.size());
    for (const StockOnHandRow& r : rows)
        data.rows.push_back({r.warehouse, r.warehouseName, r.principalCode, r.principal, r.group,
                             r.brand, r.product, r.name, r.largestPack, r.ctn1, r.ctn2, r.qty});
    return data;
}

Outcome CheckStockOnHandWeek(const StockOnHandQuery& q)
{
    if (q.current)
        return Outcome::done();
    // Numbers are checked before the calendar lookup, so impossible numbers get their own message
    // rather than the calendar's.
    if (const Outcome o = CheckPeriodNumbers(q.year, q.month, q.week); !o)
        return o;
    // A week the calendar does not hold would show an empty list as if it were true.
    const PeriodOfDate week = PeriodOfWeek(q.year, q.month, q.week);
    if (!week)
        return week.outcome;
    // A week still to come has no opening: its list would be empty, not true.
    auto sys =
        QueryRows(QStringLiteral("SELECT sys_date FROM setting_system WHERE "
                                 "sys_auth='P'"));
    if (!sys)
        return DbFailure();
    // When setting_system has no row with sys_auth 'P', the future-week check is skipped.
    // Otherwise a week whose start falls after the system date is refused.
    if (sys->next() && week->start > sys->date(0))
        return Outcome::refusedWith(
            QStringLiteral("Date is over an range active Calendar Operational"));
    // A past week's stock is its opening snapshot: without one the list would be empty.
    const std::optional<bool> opened = WeekOpeningKnown(*week);
    if (!opened)
        return DbFailure();
    if (!*opened)
        return Outcome::refusedWith(NoOpeningText(*week) + QLatin1Char('.'));
    return Outcome::done();
}

// Positions 0-5 and 9-11 are read as text and 6-8 as numbers by StockOnHandRowAt. coalesce turns a
// null largest pack into an empty string.
const QString kStockOnHandColumns = QStringLiteral(
    "bal_wh_code, princ_name, pgr_name, pbr_name, bal_prd_code, prd_name, prd_ctn1, prd_ctn2, "
    "bal_qty, wh_name, princ_code, coalesce(prd_pack1, '')");

// The offset lets a caller place these columns after its own. With first = 2, for example, the
// product name is read from column 7. The initializer follows StockOnHandRow's member order, not
// the column order.
StockOnHandRow StockOnHandRowAt(const RowSet& rs, int first)
{
    auto text = [&](int i) { return rs.text(first + i); };
    return {text(0),
            text(1),
            text(2),
            text(3),
            text(4),
            text(5),
            text(9),
            text(10),
            text(11),
            rs.number(first + 6),
            rs.number(first + 7),
            rs.number(first + 8)};
}

Outcome ReadStockOnHand(const StockOnHandQuery& q, std::vector<StockOnHandRow>* rows)
{
    // The vector is cleared first, so a reused vector holds only this read's rows.
    rows->clear();
    const Outcome o = ReadStockOnHand(q, [rows](const StockOnHandRow& r) { rows->push_back(r); });
    if (!o)
        rows->clear();
    return o;
}

Outcome ReadStockOnHand(const StockOnHandQuery& q,
                        const std::function<void(const StockOnHandRow&)>& each)
{
    if (const Outcome o = CheckStockOnHandWeek(q); !o)
        return o;
    Statement s = StockOnHandStatement(q, kStockOnHandColumns, QStringLiteral("v_end_wh1"),
                                       QStringLiteral("v_end_wh2"));
    // StockOnHandStatement returns the statement unordered, so the ordering is appended here,
    // after every filter.
    s.sql += QStringLiteral(" ORDER BY bal_wh_code, princ_code, bal_prd_code");
    auto rs = QueryRows(s.sql, s.values);
    if (!rs)
        return DbFailure();
    while (rs->next())
        each(StockOnHandRowAt(*rs, 0));
    return Outcome::done();
}

}  // namespace tovak
