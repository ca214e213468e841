#pragma once

#include <QDate>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <libpq-fe.h>
#include <utility>
#include <vector>

#include "data/database.h"
#include "data/period.h"
#include "data/schema.h"

// The median of seven runs of the work in milliseconds; -1 when a run failed.
template <typename Work>
double MedianMs(Work work, int runs = 7)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!work())
            return -1;
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[size_t(runs / 2)];
}

// The medians of two pieces of work run in turns, so that neither meets a cache the other
// warmed more often: {first, second} in milliseconds, -1 when a run failed.
template <typename First, typename Second>
std::pair<double, double> MedianMsInTurns(First first, Second second, int runs = 9)
{
    std::vector<double> a, b;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!first())
            return {-1, -1};
        a.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        if (!second())
            return {-1, -1};
        b.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return {a[size_t(runs / 2)], b[size_t(runs / 2)]};
}

// One statement with text values straight through libpq, every value of every row touched.
inline bool HandQuery(const char* sql, const std::vector<QByteArray>& values, long* rows)
{
    std::vector<const char*> params;
    for (const QByteArray& v : values)
        params.push_back(v.constData());
    PGresult* r = PQexecParams(tovak::NativeConnection(), sql, int(params.size()), nullptr,
                               params.data(), nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    size_t bytes = 0;
    if (ok) {
        for (int i = 0; i < PQntuples(r); ++i)
            for (int c = 0; c < PQnfields(r); ++c)
                bytes += std::strlen(PQgetvalue(r, i, c));
        *rows += PQntuples(r);
    }
    PQclear(r);
    return ok && bytes > 0;
}

// The shared connection from libpq's environment (PGHOST, PGPORT, PGUSER, PGDATABASE).
inline bool ConnectFromEnvironment()
{
    QString error;
    if (tovak::OpenConnection({}, &error))
        return true;
    std::fprintf(stderr, "cannot connect: %s\n", qPrintable(error));
    return false;
}

// The TOVAK schema in the benchmark's database, set up on first use.
inline bool EnsureSchema()
{
    tovak::SchemaStatus status;
    if (tovak::ReadSchemaStatus(&status) && status.hasSchema) {
        // A depot kept from an earlier run gets the newer migrations (and their indexes).
        if (status.version < tovak::LatestSchemaVersion())
            if (const tovak::Outcome r = tovak::UpgradeDatabase(); !r) {
                std::fprintf(stderr, "cannot upgrade: %s\n", qPrintable(r.message));
                return false;
            }
        return true;
    }
    tovak::InitOptions o;
    o.adminCode = QStringLiteral("BENCH");
    o.adminName = QStringLiteral("Bench");
    o.adminPassword = QStringLiteral("bench");
    o.today = QDate::currentDate();
    if (const tovak::Outcome r = tovak::InitDatabase(o); !r) {
        std::fprintf(stderr, "cannot set up: %s\n", qPrintable(r.message));
        return false;
    }
    return true;
}

inline constexpr int kBenchProducts = 20000;
inline constexpr qlonglong kBenchMovements = 5000000;

// The week the stock card benchmark reads: ten weeks back, inside the generated history.
inline tovak::PeriodOfDate BenchCardWeek()
{
    return tovak::PeriodOf(QDate::currentDate().addDays(-70));
}

// The week being saved into starts every run as generated: the system date today, no
// movement in this week, the balances at the week's opening. Earlier runs' saves would
// otherwise make each run's figure slower than the one before. A week begun since the depot
// was made gets its opening first, as its closing would have written it: the balances less
// what moved since the week began.
inline bool ResetBenchWeek(const tovak::PeriodKey& now)
{
    const tovak::ExecResult r = tovak::RunScript(
        QStringLiteral("INSERT INTO \"AA03a\" (bal_year, bal_month, bal_week, bal_wh_code, "
                       "bal_prd_code, bal_qty) SELECT %2, %3, %4, b.bal_wh_code, b.bal_prd_code, "
                       "b.bal_qty - coalesce(m.q, 0) FROM \"AA01a\" b LEFT JOIN (SELECT "
                       "trn_wh_code, trn_prd_code, sum(trn_small) AS q FROM \"AA02c\" WHERE "
                       "trn_date >= '%1' GROUP BY 1, 2) m ON m.trn_wh_code = b.bal_wh_code AND "
                       "m.trn_prd_code = b.bal_prd_code WHERE NOT EXISTS (SELECT 1 FROM "
                       "\"AA03a\" WHERE bal_year = %2 AND bal_month = %3 AND bal_week = %4); "
                       "UPDATE setting_system SET sys_date = '%5', sys_lock = false; "
                       "DELETE FROM \"AA02c\" WHERE trn_date >= '%1'; "
                       "UPDATE \"AA01a\" b SET bal_qty = a.bal_qty FROM \"AA03a\" a WHERE "
                       "a.bal_year = %2 AND a.bal_month = %3 AND a.bal_week = %4 AND "
                       "a.bal_wh_code = b.bal_wh_code AND a.bal_prd_code = b.bal_prd_code AND "
                       "b.bal_qty <> a.bal_qty")
            .arg(now.start.toString(Qt::ISODate))
            .arg(now.year)
            .arg(now.month)
            .arg(now.week)
            .arg(QDate::currentDate().toString(Qt::ISODate)));
    if (r.ok)
        for (const char* table : {"\"AA02c\"", "\"AA01a\""})
            tovak::RunSQL(QStringLiteral("VACUUM ANALYZE ") + QLatin1String(table));
    else
        std::fprintf(stderr, "cannot reset the bench week: %s\n", qPrintable(r.error));
    return r.ok;
}

// The generated depot, made once and kept: four warehouses, 20,000 products, 5,000,000
// movements spread over the calendar's weeks before this one with their period columns from
// the calendar, the opening snapshot of every week (what its closing would have written), and
// balances that agree with the stock card.
inline int PrepareStockDepot()
{
    using namespace tovak;
    if (!EnsureSchema())
        return 1;
    const PeriodOfDate now = PeriodOf(QDate::currentDate());
    const PeriodOfDate measured = BenchCardWeek();
    if (!now || !measured) {
        std::fprintf(stderr, "no calendar week for today or ten weeks back\n");
        return 1;
    }
    auto ready =
        QueryRows(QStringLiteral("SELECT (SELECT count(*) FROM \"AA02c\"), EXISTS (SELECT 1 "
                                 "FROM \"AA03a\" WHERE bal_year = ? AND bal_month = ? AND "
                                 "bal_week = ?)"),
                  {measured->year, measured->month, measured->week});
    if (ready && ready->next() && ready->value(0).toLongLong() >= kBenchMovements &&
        ready->value(1).toBool()) {
        std::printf("depot ready: %lld movements\n", ready->value(0).toLongLong());
        return ResetBenchWeek(*now) ? 0 : 1;
    }
    QElapsedTimer t;
    t.start();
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
            // Movements on every day from the calendar's first week up to this week.
            "CREATE TEMP TABLE days AS SELECT d::date AS d, c.localperiodyear AS y, "
            "c.localperiodmonth AS m, c.localperiodweek AS w FROM setting_calendar c, "
            "generate_series(c.startdate, c.enddate, interval '1 day') d WHERE c.enddate < '%2'; "
            "CREATE TEMP TABLE dayno AS SELECT row_number() OVER (ORDER BY d) - 1 AS n, * FROM "
            "days; "
            "INSERT INTO \"AA02c\" (trn_wh_code, trn_no, trn_type, trn_source, trn_date, "
            "trn_code, trn_doc_code, trn_notes_code, trn_truck_no, trn_reff, trn_ori, trn_seq, "
            "trn_prd_code, trn_qty, trn_pack, trn_small, trn_remarks_code, trn_ex_no, "
            "trn_month, trn_week, trn_year, ins_user, ins_date, ins_comp) SELECT 'GD0' || (i % 4 "
            "+ 1), 'PDR/D01/26/' || lpad((i / 10)::text, 7, '0'), CASE WHEN i % 3 = 0 THEN "
            "'OUT' ELSE 'IN' END, 0, x.d, 'PR1', 'PDR', '', '', '', '', i % 10 + 1, 'P' || "
            "lpad((i % %1 + 1)::text, 6, '0'), 1, 'PCS', CASE WHEN i % 3 = 0 THEN -1 ELSE 1 END, "
            "'', '', x.m, x.w, x.y, 'BENCH', now(), 'BENCH' FROM generate_series(1, %3) i JOIN "
            "dayno x ON x.n = i % (SELECT count(*) FROM dayno); "
            // Each week's opening: a starting stock plus every movement before the week.
            "CREATE TEMP TABLE weekly AS SELECT trn_wh_code AS wh, trn_prd_code AS prd, trn_year "
            "AS y, trn_month AS m, trn_week AS w, sum(trn_small) AS q FROM \"AA02c\" GROUP BY 1, "
            "2, 3, 4, 5; "
            "INSERT INTO \"AA03a\" SELECT c.localperiodyear, c.localperiodmonth, "
            "c.localperiodweek, x.wh_code, x.prd_code, 1000000000 + coalesce(sum(k.q) OVER "
            "(PARTITION BY x.wh_code, x.prd_code ORDER BY c.startdate ROWS BETWEEN UNBOUNDED "
            "PRECEDING AND 1 PRECEDING), 0) FROM setting_calendar c CROSS JOIN (SELECT wh_code, "
            "prd_code FROM mst_warehouse, mst_product) x LEFT JOIN weekly k ON k.wh = x.wh_code "
            "AND k.prd = x.prd_code AND k.y = c.localperiodyear AND k.m = c.localperiodmonth AND "
            "k.w = c.localperiodweek WHERE c.startdate <= '%2'; "
            "INSERT INTO \"AA01a\" SELECT bal_wh_code, bal_prd_code, bal_qty FROM \"AA03a\" "
            "WHERE bal_year = %4 AND bal_month = %5 AND bal_week = %6; "
            "DROP TABLE days, dayno, weekly")
            .arg(kBenchProducts)
            .arg(now->start.toString(Qt::ISODate))
            .arg(kBenchMovements)
            .arg(now->year)
            .arg(now->month)
            .arg(now->week));
    if (!r.ok) {
        std::fprintf(stderr, "cannot generate: %s\n", qPrintable(r.error));
        return 1;
    }
    RunSQL(QStringLiteral("VACUUM ANALYZE"));
    std::printf("depot generated in %.0f s\n", t.elapsed() / 1000.0);
    return ResetBenchWeek(*now) ? 0 : 1;
}
