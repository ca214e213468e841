#include "trninv.h"

#include "shared/session.h"

namespace tovak {

Statement cTrnInv::SQLUpdateTRNLog(const QString& table) const
{
    // Text the line leaves empty is written empty, never NULL: later filters compare it.
    return {QStringLiteral("INSERT INTO ") + table +
                QStringLiteral(" (trn_wh_code, trn_no, trn_type, trn_source, trn_date, trn_code, "
                               "trn_doc_code, trn_notes_code, trn_delivery_date, trn_truck_no, "
                               "trn_reff, trn_ori, trn_seq, trn_prd_code, trn_qty, trn_pack, "
                               "trn_small, trn_remarks_code, trn_ex_no, trn_month, trn_week, "
                               "trn_year, ins_user, ins_date, ins_comp, trn_transit, trn_expired, "
                               "trn_auth_user) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?, ?, ?, ?, ?, ?, ?, now(), ?, false, ?, ?)"),
            {WH_Code,
             Trn_No,
             Type_Trn,
             int(Source),
             Date_Trn,
             Code,
             Doc_Code,
             Notes_Code,
             Date_Delivery.isValid() ? QVariant(Date_Delivery) : QVariant(QMetaType::fromType<QDate>()),
             Truck_No,
             Reff_No,
             Ori_No,
             int(Sequence),
             Product_Code,
             Qty,
             Package,
             Small,
             Remarks,
             Ex_Number,
             Period.month,
             Period.week,
             Period.year,
             session().gUserCode,
             ComputerName(),
             Expiry.isValid() ? QVariant(Expiry) : QVariant(QMetaType::fromType<QDate>()),
             Auth_User.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(Auth_User)}};
}

Statement cTrnInv::SQLUpdateEndingBalance() const
{
    // One statement that inserts the first row or adds to it: two first movements of one
    // product at once cannot make two rows.
    return {QStringLiteral("INSERT INTO ") + QLatin1String(kTblBalance) +
                QStringLiteral(" (bal_wh_code, bal_prd_code, bal_qty) VALUES (?, ?, ?) "
                               "ON CONFLICT (bal_wh_code, bal_prd_code) DO UPDATE SET "
                               "bal_qty = ") +
                QLatin1String(kTblBalance) + QStringLiteral(".bal_qty + EXCLUDED.bal_qty"),
            {WH_Code, Product_Code, Small}};
}

bool cTrnInv::Rec_Save_Non_OTH_WH(const QString& table)
{
    for (const Statement& s : {SQLUpdateTRNLog(table), SQLUpdateEndingBalance()})
        if (!RunSQL(s.sql, s.values).ok)
            return false;
    return true;
}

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

qint16 cBalanceIV::BalanceStockOnHands()
{
    Qty_On_Hands = 0;
    auto rs = QueryRows(QStringLiteral("Select bal_qty FROM ") + QLatin1String(kTblBalance) +
                            QStringLiteral(" WHERE bal_wh_code=? AND bal_prd_code=? LIMIT 1"),
                        {Warehouse_Code, Product_Code});
    if (!rs)
        return 2;
    if (rs->next())
        Qty_On_Hands = rs->value(0).toDouble();
    return 1;
}

bool cBalanceIV::BeginBalanceStockCard()
{
    Qty_Begin = 0;
    auto rs = QueryRows(QStringLiteral("Select bal_qty FROM ") + QLatin1String(kTblYearBalance) +
                            QStringLiteral(" WHERE bal_year=? AND bal_month=? AND bal_week=? AND "
                                           "bal_wh_code=? AND bal_prd_code=? LIMIT 1"),
                        {int(Year_Period), int(Month_Period), int(Week_Period), Warehouse_Code,
                         Product_Code});
    if (!rs)
        return false;
    if (rs->next())
        Qty_Begin = rs->value(0).toDouble();
    return true;
}

bool cBalanceIV::BalanceStockCard()
{
    if (!BeginBalanceStockCard())
        return false;
    auto rs = QueryRows(QStringLiteral("select coalesce(sum(trn_small), 0) as \"qty\" from ") +
                            QLatin1String(kTblTransaction) +
                            QStringLiteral(" where trn_wh_code=? and trn_prd_code=? AND trn_date "
                                           "BETWEEN ? AND ?"),
                        {Warehouse_Code, Product_Code, Date_Start, Date_Process});
    if (!rs || !rs->next()) {
        Qty_Begin = 0;
        return false;
    }
    Qty_Begin += rs->value(0).toDouble();
    return true;
}

}  // namespace tovak
