/*
 * Answers stock questions for the one warehouse and product held in the object's fields: the live
 * balance row, and a stock card balance built from a week's opening snapshot plus the movements
 * since. SetPeriodFor must run before the card methods, since they read the period key, Date_Start
 * and Date_Process that it sets.
 */
#include "trninv.h"

namespace tovak {

Outcome cBalanceIV::SetPeriodFor(const QDate& date)
{
    const PeriodOfDate period = PeriodOf(date);
    if (!period)
        return period.outcome;
    Year_Period = static_cast<qint16>(period->year);
    Month_Period = static_cast<qint16>(period->month);
    Week_Period = static_cast<qint16>(period->week);
    Date_Start = period->start;
    Date_Process = date;
    return Outcome::done();
}

Outcome cBalanceIV::BalanceStockOnHands()
{
    Qty_On_Hands = 0;
    auto rs = QueryRows(QStringLiteral("Select bal_qty FROM ") + QLatin1String(kTblBalance) +
                            QStringLiteral(" WHERE bal_wh_code=? AND bal_prd_code=? LIMIT 1"),
                        {Warehouse_Code, Product_Code});
    if (!rs)
        return DbFailure();
    if (rs->next())
        Qty_On_Hands = rs->value(0).toDouble();
    return Outcome::done();
}

Outcome cBalanceIV::BeginBalanceStockCard()
{
    // Reset before the read, so a missing snapshot row or a failed query leaves 0.
    Qty_Begin = 0;
    auto rs = QueryRows(
        QStringLiteral("Select bal_qty FROM ") + QLatin1String(kTblYearBalance) +
            QStringLiteral(" WHERE bal_year=? AND bal_month=? AND bal_week=? AND "
                           "bal_wh_code=? AND bal_prd_code=? LIMIT 1"),
        {int(Year_Period), int(Month_Period), int(Week_Period), Warehouse_Code, Product_Code});
    if (!rs)
        return DbFailure();
    if (rs->next())
        Qty_Begin = rs->value(0).toDouble();
    return Outcome::done();
}

Outcome cBalanceIV::BalanceStockCard()
{
    if (Outcome begun = BeginBalanceStockCard(); !begun)
        return begun;
    // BETWEEN includes both ends: a snapshot of 100 with movements of +20 and -50 from Date_Start
    // through Date_Process gives 70.
    auto rs = QueryRows(QStringLiteral("select coalesce(sum(trn_small), 0) as \"qty\" from ") +
                            QLatin1String(kTblTransaction) +
                            QStringLiteral(" where trn_wh_code=? and trn_prd_code=? AND trn_date "
                                           "BETWEEN ? AND ?"),
                        {Warehouse_Code, Product_Code, Date_Start, Date_Process});
    // A query that returned no row is reported as failed rather than read as 0.
    if (!rs || !rs->next()) {
        Qty_Begin = 0;
        return rs ? Outcome::failed(QStringLiteral("The stock sum gave no row.")) : DbFailure();
    }
    Qty_Begin += rs->value(0).toDouble();
    return Outcome::done();
}

}  // namespace tovak
