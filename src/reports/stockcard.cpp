#include "stockcard.h"

#include "data/database.h"
#include "data/formatting.h"
#include "inventory/stockline.h"
#include "inventory/trninv.h"

namespace tovak {

ReportData StockCardReportData(const StockCard& card)
{
    ReportData data;
    data.fields = {"trn_wh_code", "trn_no",    "trn_source", "trn_date", "trn_in",
                   "trn_out",     "trn_ending", "trn_pack",   "trn_code", "trn_reff",
                   "trn_ori",     "trn_seq",   "trn_doc_code", "trn_prd_code", "prd_name"};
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

QString StockSourceName(int code)
{
    static const QStringList names{
        QStringLiteral("Principal"), QStringLiteral("Customer"), QStringLiteral("Other"),
        QStringLiteral("Internal"),  QStringLiteral("Write Off"), QStringLiteral("Sample")};
    if (code == 10)
        return QStringLiteral("Sales");
    return names.value(code);
}

StockCard ReadStockCard(const StockCardQuery& q)
{
    StockCard card;
    auto stop = [&card](const Outcome& o) {
        card.outcome = o;
        card.rows.clear();
        return card;
    };
    auto failed = [&stop] { return stop(Outcome::failed(LastDbError().description)); };
    if (q.warehouse.trimmed().isEmpty())
        return stop(Outcome::refusedWith(QStringLiteral("Choose a warehouse first.")));
    const PeriodOfDate week = q.byPeriod ? PeriodOfWeek(q.year, q.month, q.week) : PeriodOf(q.date);
    if (!week)
        return stop(week.outcome);
    auto sys = QueryRows(QStringLiteral("SELECT sys_date FROM setting_system WHERE sys_auth='P'"));
    if (!sys)
        return failed();
    if (!sys->next())
        return stop(Outcome::failed(QStringLiteral("The system settings row is missing.")));
    const PeriodOfDate current = PeriodOf(sys->value(0).toDate());
    if (!current)
        return stop(current.outcome);
    // Weeks are compared by their first days: week numbers start again every year.
    if (week->start > current->start)
        return stop(Outcome::refusedWith(
            QStringLiteral("Date is over an range active Calendar Operational")));
    card.week = *week;
    const QVariantList key{week->year, week->month, week->week};
    auto snapshot = QueryRows(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") +
                                  QLatin1String(kTblYearBalance) +
                                  QStringLiteral(" WHERE bal_year=? AND bal_month=? AND bal_week=?)"),
                              key);
    if (!snapshot || !snapshot->next())
        return failed();
    card.snapshotMissing = !snapshot->value(0).toBool();

    // The openings of every product at once: the week's snapshot under its period key, plus,
    // for a day, the week's movements before it.
    const QDate before = q.byPeriod ? week->start : q.date;
    const Statement opening = StockCardBalances(*week, before, q.warehouse, q.product);
    auto openings = QueryRows(
        QStringLiteral(
            "SELECT b.bal_prd_code, coalesce(p.prd_name, ''), coalesce(p.prd_ctn1, 0), "
            "coalesce(p.prd_ctn2, 0), coalesce(p.prd_pack1, '') || ' / ' || "
            "coalesce(p.prd_pack2, '') || ' / ' || coalesce(p.prd_pack3, ''), coalesce(o.q, 0) "
            "FROM ") +
            QLatin1String(kTblBalance) +
            QStringLiteral(" b JOIN mst_product p ON p.prd_code = b.bal_prd_code LEFT JOIN (") +
            opening.sql +
            QStringLiteral(") o ON o.wh = b.bal_wh_code AND o.prd = b.bal_prd_code WHERE "
                           "b.bal_wh_code = ? AND (? = '' OR b.bal_prd_code = ?) ORDER BY "
                           "b.bal_prd_code COLLATE \"C\""),
        opening.values + QVariantList{q.warehouse, q.product, q.product});
    if (!openings)
        return failed();
    // The movements of the span in one pass, by product and in the order they were written.
    QString span = q.byPeriod ? QStringLiteral("trn_year = ? AND trn_month = ? AND trn_week = ?")
                              : QStringLiteral("trn_date = ?");
    QVariantList values{q.warehouse, q.product, q.product};
    values += q.byPeriod ? key : QVariantList{q.date};
    auto moves = QueryRows(
        QStringLiteral("SELECT trn_prd_code, trn_no, trn_type, trn_source, trn_date, trn_small, "
                       "coalesce(trn_code, ''), coalesce(trn_reff, ''), coalesce(trn_ori, ''), "
                       "coalesce(trn_seq, 0), coalesce(trn_doc_code, '') FROM ") +
            QLatin1String(kTblTransaction) +
            QStringLiteral(" WHERE trn_wh_code = ? AND (? = '' OR trn_prd_code = ?) AND ") + span +
            QStringLiteral(" ORDER BY trn_prd_code COLLATE \"C\", trn_seq_record"),
        values);
    if (!moves)
        return failed();
    // Both lists come in the codes' byte order, which QString's comparison follows.
    bool moreMoves = moves->next();
    while (openings->next()) {
        StockCardRow begin;
        begin.beginning = true;
        begin.warehouse = q.warehouse;
        begin.product = openings->value(0).toString();
        begin.name = openings->value(1).toString();
        begin.ctn1 = openings->value(2).toDouble();
        begin.ctn2 = openings->value(3).toDouble();
        begin.packages = openings->value(4).toString();
        begin.trnNo = QStringLiteral("Beginning");
        begin.ending = openings->value(5).toDouble();
        card.rows.push_back(begin);
        double running = begin.ending;
        // Movements of products without a balance row here have no card.
        while (moreMoves && moves->value(0).toString() < begin.product)
            moreMoves = moves->next();
        while (moreMoves && moves->value(0).toString() == begin.product) {
            StockCardRow r = begin;
            r.beginning = false;
            r.trnNo = moves->value(1).toString();
            const double small = moves->value(5).toDouble();
            if (moves->value(2).toString() == QLatin1String("IN"))
                r.in = small;
            else
                r.out = -small;
            running += small;
            r.ending = running;
            r.source = moves->value(3).toInt();
            r.date = moves->value(4).toDate();
            r.code = moves->value(6).toString();
            r.reff = moves->value(7).toString();
            r.ori = moves->value(8).toString();
            r.seq = moves->value(9).toInt();
            r.doc = moves->value(10).toString();
            card.rows.push_back(r);
            moreMoves = moves->next();
        }
    }
    card.outcome = Outcome::done();
    return card;
}

}  // namespace tovak
