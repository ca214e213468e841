// Stock on hand and the mutation on the generated depot (bench_stockline prepare): every
// warehouse and product now (80,000 rows), at the opening of one week ten weeks back, and that
// week's mutation from its second to its sixth day, each beside a hand-written statement that
// reads the same rows, run in turns.
// Connection from libpq's environment (PGHOST, PGPORT, PGUSER, PGDATABASE).
#include <QCoreApplication>

#include <cstdio>

#include "app/startup.h"
#include "benchdepot.h"
#include "reports/mutation.h"
#include "reports/stockonhand.h"

using namespace tovak;

namespace {

// The balances with the product's principal, group, brand and contents, by hand.
bool handList(const PeriodKey* week, long* rows)
{
    // QString::arg fills %1 with the balance table and %2 with an optional WHERE clause. The left
    // joins keep a balance even when its product, principal, group or brand has no row, and the
    // order is warehouse, principal, product, as the report lists them.
    const char* select =
        "SELECT b.bal_wh_code, pr.princ_name, g.pgr_name, br.pbr_name, b.bal_prd_code, p.prd_name, "
        "p.prd_ctn1, p.prd_ctn2, b.bal_qty FROM %1 b LEFT JOIN mst_product p ON p.prd_code = "
        "b.bal_prd_code LEFT JOIN mst_principal pr ON pr.princ_code = p.prd_princ_code LEFT JOIN "
        "mst_product_group g ON g.pgr_code = p.prd_pgr_code LEFT JOIN mst_product_brand br ON "
        "br.pbr_code = p.prd_pbr_code %2 ORDER BY b.bal_wh_code, p.prd_princ_code, b.bal_prd_code";
    // A null week means the current balances in AA01a, unfiltered and with no parameters.
    if (!week)
        return HandQuery(QString::fromLatin1(select).arg("\"AA01a\"", "").toUtf8().constData(), {},
                         rows);
    // Otherwise the week's snapshot in AA03a, chosen by year, month and week, which are passed as
    // text for $1 to $3.
    return HandQuery(
        QString::fromLatin1(select)
            .arg("\"AA03a\"", "WHERE b.bal_year = $1 AND b.bal_month = $2 AND b.bal_week = $3")
            .toUtf8()
            .constData(),
        {QByteArray::number(week->year), QByteArray::number(week->month),
         QByteArray::number(week->week)},
        rows);
}

// The mutation by hand: the week's opening and its movements up to the last day, by kind.
bool handMutation(const PeriodKey& week, const QDate& from, const QDate& to, long* rows)
{
    // Every parameter travels as text, with dates in ISO form such as 2026-12-13.
    const QByteArray y = QByteArray::number(week.year), m = QByteArray::number(week.month),
                     w = QByteArray::number(week.week),
                     start = week.start.toString(Qt::ISODate).toLatin1(),
                     first = from.toString(Qt::ISODate).toLatin1(),
                     last = to.toString(Qt::ISODate).toLatin1();
    // The union gives each warehouse and product its snapshot as b. Movements from the week's
    // start to the day before from are added to b. Movements from from to to, inclusive, go into i
    // when they are IN and into o when they are OUT; any other type counts in neither. For
    // example, a movement on the week's first day raises the opening, and an IN on its fourth day
    // raises i. Summing by wh and prd turns the union into one row per pair.
    return HandQuery(
        "SELECT x.wh, x.prd, p.prd_princ_code, pr.princ_name, g.pgr_name, br.pbr_name, p.prd_name, "
        "p.prd_pack1, p.prd_pack2, p.prd_pack3, p.prd_ctn1, p.prd_ctn2, x.b, x.i, x.o FROM (SELECT "
        "wh, prd, sum(b) AS b, sum(i) AS i, sum(o) AS o FROM (SELECT bal_wh_code AS wh, "
        "bal_prd_code AS prd, bal_qty AS b, 0 AS i, 0 AS o FROM \"AA03a\" WHERE bal_year = $1 AND "
        "bal_month = $2 AND bal_week = $3 UNION ALL SELECT trn_wh_code, trn_prd_code, CASE WHEN "
        "trn_date < $5 THEN trn_small ELSE 0 END, CASE WHEN trn_date >= $5 AND trn_type = 'IN' "
        "THEN trn_small ELSE 0 END, CASE WHEN trn_date >= $5 AND trn_type = 'OUT' THEN trn_small "
        "ELSE 0 END FROM \"AA02c\" WHERE trn_date >= $4 AND trn_date <= $6) u GROUP BY wh, prd) x "
        "LEFT JOIN mst_product p ON p.prd_code = x.prd LEFT JOIN mst_principal pr ON "
        "pr.princ_code = p.prd_princ_code LEFT JOIN mst_product_group g ON g.pgr_code = "
        "p.prd_pgr_code LEFT JOIN mst_product_brand br ON br.pbr_code = p.prd_pbr_code ORDER BY "
        "x.wh, p.prd_princ_code, x.prd",
        {y, m, w, start, first, last}, rows);
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    SetLocaleFormats();
    // PrepareStockDepot returns 0 when the depot is ready; any other value ends the run.
    if (!ConnectFromEnvironment() || PrepareStockDepot() != 0)
        return 1;
    // An empty period stops the run. Otherwise its year, month, week and start drive every query
    // below.
    const PeriodOfDate week = BenchCardWeek();
    if (!week)
        return 1;
    // The same week fields go into both queries; current decides whether they are used or the
    // present balances are read.
    for (const bool current : {true, false}) {
        const StockOnHandQuery q{
            .current = current, .year = week->year, .month = week->month, .week = week->week};
        size_t listed = 0;
        long handRows = 0;
        // The two reads are timed alternately, and the two medians come back in milliseconds. A
        // negative median ends the program with 1 below.
        const auto [core, hand] = MedianMsInTurns(
            [&] {
                std::vector<StockOnHandRow> rows;
                const bool ok = bool(ReadStockOnHand(q, &rows));
                listed = rows.size();
                // An empty list counts as a failure, so a depot without data cannot pass as a fast
                // read.
                return ok && listed > 0;
            },
            [&] { return handList(current ? nullptr : &*week, &handRows); });
        std::printf(
            "stock on hand %s: %zu rows in %.0f ms, hand-written statement %.0f ms (ratio "
            "%.2f)\n",
            current ? "now" : "at a week's opening", listed, core, hand, core / hand);
        if (core < 0 || hand < 0)
            return 1;
    }
    // The hand statement takes to inclusively (trn_date <= $6), so from and to span five days.
    const QDate from = week->start.addDays(1), to = week->start.addDays(5);
    size_t mutated = 0;
    long handRows = 0;
    const auto [core, hand] = MedianMsInTurns(
        [&] {
            const Mutation m = ReadMutation({.from = from, .to = to});
            mutated = m.rows.size();
            return m.outcome.ok && mutated > 0;
        },
        [&] { return handMutation(*week, from, to, &handRows); });
    std::printf(
        "mutation of every warehouse over five days: %zu rows in %.0f ms, hand-written "
        "statement %.0f ms (ratio %.2f)\n",
        mutated, core, hand, core / hand);
    // The exit code is 1 if either mutation median came back negative.
    return core < 0 || hand < 0 ? 1 : 0;
}
