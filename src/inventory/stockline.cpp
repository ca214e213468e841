#include "stockline.h"

#include <algorithm>

#include "data/database.h"
#include "data/formatting.h"
#include "inventory/trninv.h"

namespace tovak {

namespace {

const QString kSaveError = QStringLiteral("Error while saving data. Contact Your's IT!");

struct Warehouse {
    bool found = false;
    QString distric;
    bool building = false;
};

Warehouse warehouseOf(const QString& code)
{
    Warehouse w;
    auto rs = QueryRows(QStringLiteral("SELECT wh_distric, wh_tipe FROM mst_warehouse WHERE "
                                       "wh_code = ?"),
                        {code});
    if (rs && rs->next()) {
        w.found = true;
        w.distric = rs->value(0).toString();
        w.building = rs->value(1).toBool();
    }
    return w;
}

bool isRetryable()
{
    const QString state = LastDbError().number;
    return state == QLatin1String("40P01") || state == QLatin1String("40001");
}

// The rows a line writes and the warehouse whose stock it checks, by the rules of the
// stock entry.
struct Plan {
    QString checked;  // empty: no stock check
    bool mirror = false;  // a "VS" row in the other warehouse
};

Plan planOf(const StockHeader& h, bool reversal)
{
    Plan p;
    const bool out = h.type == QLatin1String("OUT");
    if (h.source != StockSource::OtherWarehouse) {
        if (out && !reversal)
            p.checked = h.warehouse;
        return p;
    }
    const Warehouse own = warehouseOf(h.warehouse);
    const Warehouse other = warehouseOf(h.code);
    const bool sameCompany = other.found && own.distric == other.distric;
    if (out && !reversal)
        p.checked = h.warehouse;
    static const QStringList unchecked{"SLD", "SRD", "TRAN", "WTL"};
    if (!unchecked.contains(h.docCode) && !reversal && sameCompany)
        p.checked = out ? h.warehouse : h.code;
    // The other warehouse's side is written for a building of the same company only.
    p.mirror = sameCompany && other.building;
    return p;
}

StockLineSaved refuse(const QString& text, const QString& warehouse = {})
{
    return {Outcome::refusedWith(text), {}, warehouse};
}

StockLineSaved fail(const QString& text)
{
    return {Outcome::failed(text), {}, {}};
}

// One attempt in a transaction of its own. retry is set when the server chose this
// transaction as the victim of a deadlock or a serialization failure.
StockLineSaved attempt(const StockHeader& h, const StockLine& line, const QString& trnNo,
                       bool* retry)
{
    *retry = false;
    ClearDbError();
    const StockDocumentKind* doc = FindStockDocument(h.docCode);
    if (!doc)
        return fail(QStringLiteral("There is no document %1.").arg(h.docCode));
    DbTransaction tx;
    if (!tx.isActive())
        return fail(LastDbError().description);
    // The business date, read with the settings row shared: a closing that moves it waits
    // for this line, and this line for the closing.
    auto sys = QueryRows(QStringLiteral("SELECT sys_date FROM setting_system WHERE "
                                        "sys_auth='P' FOR SHARE"));
    if (!sys || !sys->next())
        return fail(sys ? QStringLiteral("The system settings row is missing.")
                        : LastDbError().description);
    const QDate today = sys->value(0).toDate();
    const std::optional<PeriodKey> period = PeriodOf(today);
    if (!period)
        return refuse(QStringLiteral("Date not found at Calendar Operational"));

    auto prd = QueryRows(QStringLiteral("SELECT prd_ctn1, prd_ctn2, prd_pack1, prd_pack2, "
                                        "prd_pack3 FROM mst_product WHERE prd_code = ?"),
                         {line.product});
    if (!prd)
        return fail(LastDbError().description);
    if (!prd->next())
        return refuse(QStringLiteral("Product Code not found!"));
    const double ctn1 = prd->value(0).toDouble();
    const double ctn2 = prd->value(1).toDouble();
    if (line.packageLevel < 1 || line.packageLevel > 3)
        return refuse(QStringLiteral("The package level must be 1, 2 or 3."));
    const QString package = prd->value(1 + line.packageLevel).toString();
    // A package with no content would turn the quantity into nothing.
    if ((line.packageLevel == 1 && (ctn1 == 0 || ctn2 == 0)) ||
        (line.packageLevel == 2 && ctn2 == 0))
        return refuse(QStringLiteral("The product %1 has no content for the package %2; set "
                                     "its contents in the product master first.")
                          .arg(line.product, package));
    const double factor = line.packageLevel == 1 ? ctn1 * ctn2 : line.packageLevel == 2 ? ctn2 : 1;
    const double small = line.qty * factor;
    if (!IsCountable(small) || line.qty <= 0)
        return refuse(QStringLiteral("The quantity must be a number above 0."));

    const bool reversal = !line.reverses.trnNo.isEmpty();
    if (reversal != (h.docCode == QLatin1String("TRAN")))
        return refuse(
            QStringLiteral("A Transit line reverses a line of an earlier document, "
                           "and only a Transit line does."));
    if (reversal) {
        // Marked first: a second computer reversing the same line waits here and then
        // finds it marked.
        const ExecResult marked =
            RunSQL(QStringLiteral("UPDATE ") + QLatin1String(kTblTransaction) +
                       QStringLiteral(" SET trn_transit=true WHERE trn_no=? AND trn_seq=? AND NOT "
                                      "trn_transit AND trn_doc_code<>'TRAN'"),
                   {line.reverses.trnNo, line.reverses.sequence});
        if (!marked.ok) {
            *retry = isRetryable();
            return fail(LastDbError().description);
        }
        if (marked.rowsAffected == 0)
            return refuse(QStringLiteral("Line %1 of %2 is reversed already.")
                              .arg(line.reverses.sequence)
                              .arg(line.reverses.trnNo));
    }
    const Plan plan = planOf(h, reversal);
    // Lock the balance rows the line changes, in one order (warehouse code), creating a
    // missing row at zero, before the stock is checked: a second computer waits here and
    // then sees this line.
    QStringList locked{h.warehouse};
    if (plan.mirror)
        locked << h.code;
    std::sort(locked.begin(), locked.end());
    for (const QString& wh : locked) {
        const QString sql = QStringLiteral("INSERT INTO ") + QLatin1String(kTblBalance) +
                            QStringLiteral(" (bal_wh_code, bal_prd_code, bal_qty) VALUES (?, ?, "
                                           "0) ON CONFLICT DO NOTHING");
        if (!RunSQL(sql, {wh, line.product}).ok ||
            !QueryRows(QStringLiteral("SELECT bal_qty FROM ") + QLatin1String(kTblBalance) +
                           QStringLiteral(" WHERE bal_wh_code = ? AND bal_prd_code = ? FOR UPDATE"),
                       {wh, line.product})) {
            *retry = isRetryable();
            return fail(LastDbError().description);
        }
    }
    if (!plan.checked.isEmpty() && !locked.contains(plan.checked)) {
        // The stock checked belongs to a warehouse this line does not change: hold its
        // row as well, so what was checked stays true until the commit.
        if (!QueryRows(QStringLiteral("SELECT bal_qty FROM ") + QLatin1String(kTblBalance) +
                           QStringLiteral(" WHERE bal_wh_code = ? AND bal_prd_code = ? FOR SHARE"),
                       {plan.checked, line.product})) {
            *retry = isRetryable();
            return fail(LastDbError().description);
        }
    }
    if (!plan.checked.isEmpty()) {
        cBalanceIV balance;
        balance.Product_Code = line.product;
        balance.Warehouse_Code = plan.checked;
        balance.Year_Period = static_cast<qint16>(period->year);
        balance.Month_Period = static_cast<qint16>(period->month);
        balance.Week_Period = static_cast<qint16>(period->week);
        balance.Date_Start = period->start;
        balance.Date_Process = today;
        balance.BalanceStockCard();
        if (small > balance.Qty_Begin)
            return refuse(StockNotEnoughText(h.warehouse), plan.checked);
    }

    cTrnInv row;
    row.WH_Code = h.warehouse;
    row.Trn_No = trnNo;
    row.Type_Trn = h.type;
    row.Source = static_cast<qint16>(h.source);
    row.Date_Trn = today;
    row.Code = h.code;
    row.Doc_Code = h.docCode;
    row.Date_Delivery = h.deliveryDate;
    row.Reff_No = h.reff;
    row.Ori_No = h.ori;
    row.Sequence = static_cast<qint16>(line.sequence);
    row.Product_Code = line.product;
    row.Package = package;
    row.Remarks = line.remark;
    row.Expiry = line.expiry;
    row.Period = *period;
    const double sign = h.type == QLatin1String("OUT") ? -1 : 1;
    row.Qty = sign * line.qty;
    row.Small = sign * small;
    const QString table = QLatin1String(kTblTransaction);
    if (!row.Rec_Save_Non_OTH_WH(table, trnNo.isEmpty(), doc->numberCode())) {
        *retry = isRetryable();
        return fail(LastDbError().isSet() ? LastDbError().description : kSaveError);
    }
    if (plan.mirror) {
        // The other warehouse's side of the transfer, under the same number and line.
        row.Notes_Code = QStringLiteral("VS");
        row.WH_Code = h.code;
        row.Code = h.warehouse;
        row.Type_Trn = h.type == QLatin1String("OUT") ? QStringLiteral("IN") : QStringLiteral("OUT");
        row.Qty = -row.Qty;
        row.Small = -row.Small;
        if (!row.Rec_Save_Non_OTH_WH(table, false, doc->numberCode())) {
            *retry = isRetryable();
            return fail(LastDbError().description);
        }
    }
    // Every product is marked as moved; only rows not yet marked are written, so this costs
    // nothing once the marks are set.
    if (!RunSQL(QStringLiteral("Update mst_product set upd_trn_status=true WHERE NOT "
                               "upd_trn_status"))
             .ok ||
        !tx.commit()) {
        *retry = isRetryable();
        return fail(LastDbError().description);
    }
    return {Outcome::done(), row.Trn_No, {}};
}

}  // namespace

QString StockNotEnoughText(const QString& warehouse)
{
    return QStringLiteral("Qty stock ") + warehouse + QStringLiteral(" not enough!!");
}

Outcome VerifyStock(const QString& warehouse, QList<StockDifference>* differences)
{
    differences->clear();
    auto rs = QueryRows(QStringLiteral(
                            "WITH k AS (SELECT c.localperiodyear AS y, c.localperiodmonth AS m, "
                            "c.localperiodweek AS w, c.startdate AS s, x.sys_date AS d FROM "
                            "setting_system x JOIN setting_calendar c ON c.startdate <= x.sys_date "
                            "AND c.enddate >= x.sys_date WHERE x.sys_auth = 'P'), "
                            "card AS (SELECT bal_wh_code AS wh, bal_prd_code AS prd, bal_qty AS q "
                            "FROM \"AA03a\", k WHERE bal_year = k.y AND bal_month = k.m AND "
                            "bal_week = k.w UNION ALL SELECT trn_wh_code, trn_prd_code, trn_small "
                            "FROM \"AA02c\", k WHERE trn_date BETWEEN k.s AND k.d), "
                            "c AS (SELECT wh, prd, sum(q) AS q FROM card GROUP BY wh, prd) "
                            "SELECT coalesce(b.bal_wh_code, c.wh), coalesce(b.bal_prd_code, c.prd), "
                            "coalesce(b.bal_qty, 0), coalesce(c.q, 0) FROM \"AA01a\" b FULL JOIN c "
                            "ON c.wh = b.bal_wh_code AND c.prd = b.bal_prd_code WHERE "
                            "(? = '' OR coalesce(b.bal_wh_code, c.wh) = ?) AND "
                            "abs(coalesce(b.bal_qty, 0) - coalesce(c.q, 0)) > 1e-6 ORDER BY 1, 2"),
                        {warehouse, warehouse});
    if (!rs)
        return Outcome::failed(LastDbError().description);
    while (rs->next())
        differences->append({rs->value(0).toString(), rs->value(1).toString(),
                             rs->value(2).toDouble(), rs->value(3).toDouble()});
    return Outcome::done();
}

StockLineSaved SaveStockLine(const StockHeader& header, const StockLine& line,
                             const QString& trnNo)
{
    bool retry = false;
    StockLineSaved saved = attempt(header, line, trnNo, &retry);
    if (retry)
        saved = attempt(header, line, trnNo, &retry);
    return saved;
}

}  // namespace tovak
