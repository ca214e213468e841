// Stock on hand on the generated depot (bench_stockline prepare): every warehouse and product
// now (80,000 rows) and the opening of one week ten weeks back, each beside a hand-written
// statement that reads the same rows, run in turns.
// Connection from libpq's environment (PGHOST, PGPORT, PGUSER, PGDATABASE).
#include <QCoreApplication>

#include <cstdio>

#include "benchdepot.h"
#include "app/startup.h"
#include "reports/stockonhand.h"

using namespace tovak;

namespace {

// The balances with the product's principal, group, brand and contents, by hand.
bool handList(const PeriodKey* week, long* rows)
{
    const char* select =
        "SELECT b.bal_wh_code, pr.princ_name, g.pgr_name, br.pbr_name, b.bal_prd_code, p.prd_name, "
        "p.prd_ctn1, p.prd_ctn2, b.bal_qty FROM %1 b LEFT JOIN mst_product p ON p.prd_code = "
        "b.bal_prd_code LEFT JOIN mst_principal pr ON pr.princ_code = p.prd_princ_code LEFT JOIN "
        "mst_product_group g ON g.pgr_code = p.prd_pgr_code LEFT JOIN mst_product_brand br ON "
        "br.pbr_code = p.prd_pbr_code %2 ORDER BY b.bal_wh_code, p.prd_princ_code, b.bal_prd_code";
    if (!week)
        return HandQuery(QString::fromLatin1(select).arg("\"AA01a\"", "").toUtf8().constData(), {}, rows);
    return HandQuery(QString::fromLatin1(select)
                         .arg("\"AA03a\"", "WHERE b.bal_year = $1 AND b.bal_month = $2 AND b.bal_week = $3")
                         .toUtf8()
                         .constData(),
                     {QByteArray::number(week->year), QByteArray::number(week->month),
                      QByteArray::number(week->week)},
                     rows);
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    SetLocaleFormats();
    if (!ConnectFromEnvironment() || PrepareStockDepot() != 0)
        return 1;
    const PeriodOfDate week = BenchCardWeek();
    if (!week)
        return 1;
    for (const bool current : {true, false}) {
        const StockOnHandQuery q{.current = current, .year = week->year, .month = week->month,
                                 .week = week->week};
        size_t listed = 0;
        long handRows = 0;
        const auto [core, hand] = MedianMsInTurns(
            [&] {
                std::vector<StockOnHandRow> rows;
                const bool ok = bool(ReadStockOnHand(q, &rows));
                listed = rows.size();
                return ok && listed > 0;
            },
            [&] { return handList(current ? nullptr : &*week, &handRows); });
        std::printf("stock on hand %s: %zu rows in %.0f ms, hand-written statement %.0f ms (ratio "
                    "%.2f)\n",
                    current ? "now" : "at a week's opening", listed, core, hand, core / hand);
        if (core < 0 || hand < 0)
            return 1;
    }
    return 0;
}
