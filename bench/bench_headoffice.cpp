// The head office over two depots (clusters set up by bench/run headoffice):
//  - the head office's mutation of both depots in one statement against the sum of the two
//    depots' own mutation statements on the same data (goal: at most 1.3 times);
//  - with both depots saving ten-line documents at full speed, the lag from a depot's commit
//    to the row being visible at the head office (median and 99th percentile).
// Environment: BENCH_DEPOT_PORTS="port1 port2", BENCH_HO_PORT, PGPASSFILE for postgres.
#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <thread>

#include "benchdepot.h"
#include "headoffice/headoffice.h"
#include "reports/mutation.h"

using namespace tovak;

namespace {

// Measures a head office that reads two depot databases. First it times one head-office mutation
// over both depots against the two depots' own mutations. Then it measures the delay before a row
// committed at a depot can be read at the head office while both depots are under load. Raw libpq
// connections from connectTo and value do the setup, the polling and the load, while open calls
// OpenConnection before ReadMutation or HeadOfficeMutation runs. Nothing is timed until the head
// office matches each depot's count and quantity, and the load and probe rows are deleted at the
// end.
constexpr int kMovementsPerDepot = 300000;

QString conninfo(int port, const char* db)
{
    return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=postgres").arg(port).arg(db);
}

// A failed connection ends the whole process, so callers, threads included, never get an unusable
// handle.
PGconn* connectTo(int port, const char* db)
{
    PGconn* pg = PQconnectdb(conninfo(port, db).toUtf8().constData());
    if (PQstatus(pg) != CONNECTION_OK) {
        std::fprintf(stderr, "bench_headoffice: %s", PQerrorMessage(pg));
        std::exit(1);
    }
    return pg;
}

// The first value of the statement's first row; exits on a failure.
QString value(PGconn* pg, const QString& sql)
{
    PGresult* r = PQexec(pg, sql.toUtf8().constData());
    const ExecStatusType s = PQresultStatus(r);
    // Both result kinds are accepted, so the same helper also runs INSERT, DELETE and UPDATE.
    if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "bench_headoffice: %s\n%s", qPrintable(sql), PQerrorMessage(pg));
        std::exit(1);
    }
    // Commands and SELECTs without rows give an empty string.
    const QString out = PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
    PQclear(r);
    return out;
}

bool open(int port, const char* db)
{
    ConnectionParams p;
    p.host = QStringLiteral("127.0.0.1");
    p.port = port;
    p.dbName = QString::fromLatin1(db);
    p.user = QStringLiteral("postgres");
    QString error;
    // Prints OpenConnection's error text and returns false, so main can return 1 instead of the
    // process exiting here.
    if (!OpenConnection(p, &error)) {
        std::fprintf(stderr, "bench_headoffice: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

// The head office holds what the depot holds: the movements' count and quantity.
bool caughtUp(PGconn* depot, PGconn* ho, int d, int seconds)
{
    // Produces one "count:sum" string per side. With an empty argument it reads the depot's own
    // table; with depot_d0N. it reads the head office's copy of depot N, where d=0 gives
    // depot_d01.
    const QString sum = QStringLiteral(
        "SELECT count(*) || ':' || coalesce(sum(trn_small), 0) "
        "FROM %1\"AA02c\"");
    // Polls every 100 ms, so 600 seconds means up to 6,000 comparisons before giving up.
    for (int i = 0; i < seconds * 10; ++i) {
        if (value(depot, sum.arg(QString())) ==
            value(ho, sum.arg(QStringLiteral("depot_d0%1.").arg(d + 1))))
            return true;
        QThread::msleep(100);
    }
    return false;
}

double percentile(std::vector<double> v, double p)
{
    // An empty list gives -1 rather than an index.
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    // The index is p times the size, capped at the last element: 10 values give index 5 for 0.5
    // and 9 for 0.99, and 1,000 values give 500 and 990.
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Requires exactly two depot ports, split on single spaces, and a nonzero head-office port.
    // Exit code 2 tells a setup error apart from a failed run.
    const QStringList ports = qEnvironmentVariable("BENCH_DEPOT_PORTS").split(' ');
    const int hoPort = qEnvironmentVariableIntValue("BENCH_HO_PORT");
    if (ports.size() != 2 || hoPort == 0) {
        std::fprintf(stderr, "bench_headoffice: run it with bench/run headoffice\n");
        return 2;
    }
    const int depotPort[2] = {ports[0].toInt(), ports[1].toInt()};
    PGconn* ho = connectTo(hoPort, "ho");
    PGconn* depot[2] = {connectTo(depotPort[0], "depot"), connectTo(depotPort[1], "depot")};

    // The week's movements, made once: 300,000 a depot over its warehouses and products.
    QString from, to;
    for (int d = 0; d < 2; ++d) {
        // from is the start of the calendar period that holds the system date, and to is the
        // system date itself. After the loop both hold the second depot's values, which the
        // mutation and the printout use.
        from = value(depot[d],
                     "SELECT startdate FROM setting_calendar c, setting_system s WHERE "
                     "s.sys_date BETWEEN c.startdate AND c.enddate");
        to = value(depot[d], "SELECT sys_date FROM setting_system");
        const int have =
            value(depot[d], "SELECT count(*) FROM \"AA02c\" WHERE trn_no LIKE 'BENCH/%'").toInt();
        // Only the missing numbers, have+1 to 300,000, are inserted, so a rerun adds nothing once
        // a depot is full. For i=4 the row goes to GD02 as OUT with -5 (1 + 4 % 9, negated on
        // every fourth i). Dates cycle over the period, and products are picked by their position
        // i % 200 in code order.
        if (have < kMovementsPerDepot)
            value(depot[d],
                  QStringLiteral(
                      "INSERT INTO \"AA02c\" (trn_wh_code, trn_no, trn_type, trn_date, "
                      "trn_prd_code, trn_small, trn_seq, trn_year, trn_month, trn_week) SELECT "
                      "(ARRAY['GD01','GD02','GD03'])[1 + i % 3], 'BENCH/' || i, CASE WHEN i % 4 "
                      "= 0 THEN 'OUT' ELSE 'IN' END, '%1'::date + (i % ('%2'::date - '%1'::date "
                      "+ 1)), p.prd_code, CASE WHEN i % 4 = 0 THEN -1 ELSE 1 END * (1 + i % "
                      "9), 1, c.localperiodyear, c.localperiodmonth, c.localperiodweek FROM "
                      "generate_series(%3, %4) i JOIN (SELECT prd_code, row_number() OVER "
                      "(ORDER BY prd_code) - 1 AS n FROM mst_product) p ON p.n = i % 200 JOIN "
                      "setting_calendar c ON c.startdate = '%1'")
                      .arg(from, to)
                      .arg(have + 1)
                      .arg(kMovementsPerDepot));
    }
    // Each depot gets up to ten minutes for the head office to match its count and quantity.
    for (int d = 0; d < 2; ++d)
        if (!caughtUp(depot[d], ho, d, 600)) {
            std::fprintf(stderr, "bench_headoffice: the head office did not catch up\n");
            return 1;
        }

    // The mutation of the week so far: each depot's own statement, then the head office's.
    const QDate first = QDate::fromString(from, Qt::ISODate);
    const QDate last = QDate::fromString(to, Qt::ISODate);
    double own[2];
    size_t ownRows = 0;
    for (int d = 0; d < 2; ++d) {
        if (!open(depotPort[d], "depot"))
            return 1;
        // Each depot's median is taken on its own connection, and a run counts only with an ok
        // outcome and at least one row.
        own[d] = MedianMs([&] {
            const Mutation m = ReadMutation({.from = first, .to = last});
            return m.outcome.ok && !m.rows.empty();
        });
        // One more untimed read per depot gives the row count that the head office's result must
        // equal.
        ownRows += ReadMutation({.from = first, .to = last}).rows.size();
    }
    if (!open(hoPort, "ho"))
        return 1;
    size_t hoRows = 0;
    // hoRows keeps the count from the last timed run.
    const double together = MedianMs([&] {
        const HeadOfficeMutationResult m = HeadOfficeMutation(first, last, {});
        hoRows = m.rows.size();
        return m.outcome.ok;
    });
    // A failed median, or a row count that differs from the sum of the two depots, stops the
    // report.
    if (own[0] < 0 || own[1] < 0 || together < 0 || hoRows != ownRows) {
        std::fprintf(stderr,
                     "bench_headoffice: the mutation failed or its rows differ (%zu, %zu)\n",
                     hoRows, ownRows);
        return 1;
    }
    std::printf("\nhead office mutation of two depots, %s to %s, %d movements a depot\n",
                qPrintable(from), qPrintable(to), kMovementsPerDepot);
    std::printf("%-34s %10s\n", "statement", "median ms");
    std::printf("%-34s %10.1f\n", "depot D01, its own", own[0]);
    std::printf("%-34s %10.1f\n", "depot D02, its own", own[1]);
    std::printf("%-34s %10.1f\n", "floor: the two added", own[0] + own[1]);
    std::printf("%-34s %10.1f  (%zu rows)\n", "head office, both in one", together, hoRows);
    // The ratio is taken against the sum of the two depots' own times: 600 ms over 250 + 250 ms
    // gives 1.20.
    std::printf("%-34s %10.2f  (goal: at most 1.3)\n", "ratio", together / (own[0] + own[1]));

    // The lag under load: both depots save ten-line documents at full speed while a probe
    // commits a row now and then and waits for it at the head office.
    const int seconds = qEnvironmentVariableIsSet("SECONDS_EACH")
                            ? qEnvironmentVariableIntValue("SECONDS_EACH")
                            : 20;
    const QString balance = QStringLiteral(
        "SELECT bal_qty FROM \"AA01a\" WHERE bal_wh_code = 'GD02' AND bal_prd_code = 'P10001'");
    // The single balance row that the loaders raise, saved per depot for the restore at the end.
    // An empty string means the row was not there.
    const QString before[2] = {value(depot[0], balance), value(depot[1], balance)};
    std::atomic<bool> stop{false};
    // Counts lines only from transactions whose final COMMIT succeeded, since libpq reports the
    // status of the last statement in a multi-statement string.
    std::atomic<long> lines{0};
    std::vector<std::thread> loaders;
    for (int d = 0; d < 2; ++d)
        loaders.emplace_back([&, d] {
            PGconn* pg = connectTo(depotPort[d], "depot");
            // Runs until main sets stop after every probe has finished; each loop is one
            // transaction on the thread's own connection.
            for (long n = 1; !stop; ++n) {
                QString sql = QStringLiteral(
                    "BEGIN; INSERT INTO \"AA02c\" (trn_wh_code, trn_no, "
                    "trn_type, trn_date, trn_prd_code, trn_small, "
                    "trn_seq) VALUES ");
                // Builds ten VALUES tuples numbered LOAD/n with sequence 1 to 10; only the first
                // has no leading comma.
                for (int line = 1; line <= 10; ++line)
                    sql += QStringLiteral(
                               "%1('GD02', 'LOAD/%2', 'IN', current_date, "
                               "'P10001', 1, %3)")
                               .arg(line > 1 ? QStringLiteral(", ") : QString())
                               .arg(n)
                               .arg(line);
                // The balance rises by the same 10 units inside the same transaction.
                sql += QStringLiteral(
                    "; UPDATE \"AA01a\" SET bal_qty = bal_qty + 10 WHERE "
                    "bal_wh_code = 'GD02' AND bal_prd_code = 'P10001'; COMMIT");
                PGresult* r = PQexec(pg, sql.toUtf8().constData());
                if (PQresultStatus(r) == PGRES_COMMAND_OK)
                    lines += 10;
                PQclear(r);
            }
            PQfinish(pg);
        });
    std::vector<double> lag[2];
    std::vector<std::thread> probes;
    for (int d = 0; d < 2; ++d)
        probes.emplace_back([&, d] {
            PGconn* at = connectTo(depotPort[d], "depot");
            PGconn* seen = connectTo(hoPort, "ho");
            QElapsedTimer run;
            run.start();
            // Each probe thread runs for the given number of seconds: SECONDS_EACH if set,
            // otherwise 20.
            for (int n = 1; run.elapsed() < seconds * 1000; ++n) {
                const QString no = QStringLiteral("LAG/%1").arg(n);
                // The probe row has a unique number LAG/n and commits on its own before the clock
                // starts, so the lag is measured from the acknowledged commit.
                value(at, QStringLiteral("INSERT INTO \"AA02c\" (trn_wh_code, trn_no, trn_type, "
                                         "trn_date, trn_prd_code, trn_small, trn_seq) VALUES "
                                         "('GD03', '%1', 'IN', current_date, 'P10001', 0, 1)")
                              .arg(no));
                QElapsedTimer t;
                t.start();
                const QString probe =
                    QStringLiteral(
                        "SELECT count(*) FROM depot_d0%1.\"AA02c\" WHERE trn_no = "
                        "'%2' AND trn_wh_code = 'GD03'")
                        .arg(d + 1)
                        .arg(no);
                // Polls every 0.2 ms until the row is visible, giving up after 60 s. A probe that
                // times out is still recorded, at about 60,000 ms.
                while (value(seen, probe) == QLatin1String("0") && t.elapsed() < 60000)
                    QThread::usleep(200);
                lag[d].push_back(t.nsecsElapsed() / 1e6);
                QThread::msleep(20);
            }
            PQfinish(at);
            PQfinish(seen);
        });
    for (std::thread& p : probes)
        p.join();
    // The loaders stop only after the probes, so every probe ran under load.
    stop = true;
    for (std::thread& l : loaders)
        l.join();
    std::vector<double> all = lag[0];
    all.insert(all.end(), lag[1].begin(), lag[1].end());
    std::printf(
        "\nlag from a depot's commit to the head office, both depots saving at full "
        "speed (%d s, %.0f lines/s saved)\n",
        seconds, double(lines) / seconds);
    std::printf("%-10s %8s %10s %10s\n", "depot", "probes", "median ms", "p99 ms");
    for (int d = 0; d < 2; ++d)
        std::printf("%-10s %8zu %10.1f %10.1f\n", d == 0 ? "D01" : "D02", lag[d].size(),
                    percentile(lag[d], 0.5), percentile(lag[d], 0.99));
    std::printf("%-10s %8zu %10.1f %10.1f\n", "both", all.size(), percentile(all, 0.5),
                percentile(all, 0.99));

    // The next run starts from the same week.
    for (int d = 0; d < 2; ++d) {
        // Removes the load and probe rows and puts the balance back, so the next run starts from
        // the same data; the 300,000 BENCH rows stay.
        value(depot[d], "DELETE FROM \"AA02c\" WHERE trn_no LIKE 'LOAD/%' OR trn_no LIKE 'LAG/%'");
        if (!before[d].isEmpty())
            value(depot[d], QStringLiteral("UPDATE \"AA01a\" SET bal_qty = %1 WHERE bal_wh_code = "
                                           "'GD02' AND bal_prd_code = 'P10001'")
                                .arg(before[d]));
    }
    PQfinish(ho);
    PQfinish(depot[0]);
    PQfinish(depot[1]);
    return 0;
}
