// Stock line saves through the core save, on a generated depot of 20,000 products and
// 5,000,000 movements. "prepare" builds the depot once (the database is kept between runs);
// "run SECONDS" saves issue lines for that long, in documents of ten lines, and prints how
// many it saved. bench/run starts one or four of these at once and compares them with
// pgbench running the same statements.
// Connection from libpq's environment (PGHOST, PGPORT, PGUSER, PGDATABASE).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

#include "benchdepot.h"
#include "app/startup.h"
#include "data/database.h"
#include "data/period.h"
#include "inventory/stockline.h"
#include "shared/session.h"

using namespace tovak;

namespace {

constexpr int kProducts = 20000;
constexpr qlonglong kMovements = 5000000;

int prepare()
{
    if (!EnsureSchema())
        return 1;
    auto rs = QueryRows(QStringLiteral("SELECT count(*) FROM \"AA02c\""));
    if (rs && rs->next() && rs->value(0).toLongLong() >= kMovements) {
        std::printf("depot ready: %lld movements\n", rs->value(0).toLongLong());
        return 0;
    }
    const PeriodOfDate key = PeriodOf(QDate::currentDate());
    if (!key) {
        std::fprintf(stderr, "no calendar week for today\n");
        return 1;
    }
    QElapsedTimer t;
    t.start();
    // Four warehouses of one depot, 20,000 products, a year of history before this week,
    // and this week's opening stock.
    const ExecResult r = RunScript(
        QStringLiteral(
            "TRUNCATE \"AA02c\", \"AA01a\", \"AA03a\"; DELETE FROM mst_product; "
            "DELETE FROM mst_warehouse; DELETE FROM mst_company; DELETE FROM mst_principal; "
            "INSERT INTO mst_company (company_code, company_id, company_default, company_name) "
            "VALUES ('C1', 'D01', true, 'BENCH DEPOT'); "
            "INSERT INTO mst_warehouse (wh_code, wh_name, wh_tipe, wh_default, wh_distric) "
            "SELECT 'GD0' || i, 'WAREHOUSE ' || i, true, i = 1, 'C1' FROM generate_series(1, 4) i; "
            "INSERT INTO mst_principal (princ_code, princ_name) SELECT 'PR' || i, 'PRINCIPAL ' "
            "|| i FROM generate_series(1, 40) i; "
            "INSERT INTO mst_product (prd_code, prd_name, prd_princ_code, prd_pack1, prd_pack2, "
            "prd_pack3, prd_ctn1, prd_ctn2, upd_trn_status) SELECT 'P' || lpad(i::text, 6, '0'), "
            "'PRODUCT ' || i, 'PR' || (i % 40 + 1), 'CTN', 'BOX', 'PCS', 12, 10, false FROM "
            "generate_series(1, %1) i; "
            "INSERT INTO \"AA02c\" (trn_wh_code, trn_no, trn_type, trn_source, trn_date, "
            "trn_code, trn_doc_code, trn_notes_code, trn_truck_no, trn_reff, trn_ori, trn_seq, "
            "trn_prd_code, trn_qty, trn_pack, trn_small, trn_remarks_code, trn_ex_no, "
            "trn_month, trn_week, trn_year, ins_user, ins_date, ins_comp) SELECT 'GD0' || (i % 4 "
            "+ 1), 'PDR/D01/25/' || lpad((i / 10)::text, 7, '0'), CASE WHEN i % 3 = 0 THEN "
            "'OUT' ELSE 'IN' END, 0, '%2'::date - 1 - (i % 360)::int, 'PR1', 'PDR', '', '', '', "
            "'', i % 10 + 1, 'P' || lpad((i % %1 + 1)::text, 6, '0'), 1, 'PCS', CASE WHEN i "
            "% 3 = 0 THEN -1 ELSE 1 END, '', '', 1, 1, 2025, 'BENCH', now(), 'BENCH' FROM "
            "generate_series(1, %3) i; "
            "INSERT INTO \"AA03a\" SELECT %4, %5, %6, w.wh_code, p.prd_code, 1000000000 FROM "
            "mst_warehouse w CROSS JOIN mst_product p; "
            "INSERT INTO \"AA01a\" SELECT bal_wh_code, bal_prd_code, bal_qty FROM \"AA03a\"")
            .arg(kProducts)
            .arg(key->start.toString(Qt::ISODate))
            .arg(kMovements)
            .arg(key->year)
            .arg(key->month)
            .arg(key->week));
    if (!r.ok) {
        std::fprintf(stderr, "cannot generate: %s\n", qPrintable(r.error));
        return 1;
    }
    RunSQL(QStringLiteral("VACUUM ANALYZE"));
    std::printf("depot generated in %.0f s\n", t.elapsed() / 1000.0);
    return 0;
}

int run(int seconds)
{
    session().gUserCode = QStringLiteral("BENCH");
    StockHeader h;
    h.docCode = QStringLiteral("PRN");
    h.warehouse = QStringLiteral("GD01");
    h.type = QStringLiteral("OUT");
    h.source = StockSource::Principal;
    h.code = QStringLiteral("PR1");
    QElapsedTimer t;
    t.start();
    int saved = 0;
    int failed = 0;
    QString trnNo;
    while (t.elapsed() < seconds * 1000) {
        StockLine line;
        // The products of PR1 (every fortieth), as a return to it requires.
        line.product = QStringLiteral("P%1").arg(
            (QRandomGenerator::global()->bounded(kProducts / 40) + 1) * 40, 6, 10, QLatin1Char('0'));
        line.qty = 1;
        line.sequence = saved % 10 + 1;
        const StockLineSaved s = SaveStockLine(h, line, line.sequence == 1 ? QString() : trnNo);
        if (!s.outcome) {
            ++failed;
            trnNo.clear();
            continue;
        }
        trnNo = s.trnNo;
        ++saved;
    }
    std::printf("%d %d\n", saved, failed);
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    SetLocaleFormats();
    if (!ConnectFromEnvironment())
        return 1;
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("prepare"))
        return prepare();
    if (args.value(1) == QLatin1String("run"))
        return run(args.value(2).toInt() > 0 ? args.value(2).toInt() : 20);
    std::fprintf(stderr, "usage: bench_stockline prepare | run SECONDS\n");
    return 2;
}
