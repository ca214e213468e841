// The DOP file import and the take-over on the generated depot: 100,000 lines loaded beside a
// bare COPY of the same file (goal: at most 2x), and a DOP of 300 products taken over at once
// (goal: under 0.5 s).
// Connection from libpq's environment (PGHOST, PGPORT, PGUSER, PGDATABASE).
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include "app/startup.h"
#include "benchdepot.h"
#include "inventory/stagedimport.h"
#include "inventory/takeover.h"
#include "shared/session.h"

using namespace tovak;

namespace {

constexpr int kLines = 100000;
constexpr int kDopProducts = 300;

const char kHeader[] =
    "trn_wh_code,trn_no,trn_prd_code,trn_small,trn_mp_code,trn_con,trn_creg_code,trn_da_date,"
    "trn_date,trn_reff,trn_remarks,trn_truck_no,trn_netto,trn_payment,trn_bns\n";

QByteArray dopFile(int lines, const QString& prefix)
{
    QByteArray file(kHeader);
    file.reserve(lines * 90);
    for (int i = 0; i < lines; ++i)
        file += QStringLiteral(
                    "GD01,%1%2,P%3,%4,S%5,C%6,CUST%7,13/12/2026,2026-12-13,REF %8,R,B 1,0,0,0\n")
                    .arg(prefix)
                    .arg(i / kDopProducts)
                    .arg(i % kDopProducts * 7 + 1, 6, 10, QLatin1Char('0'))
                    .arg(i % 50 + 1)
                    .arg(i % 20)
                    .arg(i % 300)
                    .arg(i % 1000)
                    .arg(i / kDopProducts)
                    .toUtf8();
    return file;
}

// The same bytes through COPY in CSV form into a table like the pending lines' (its columns
// and index, logged as it is), nothing checked.
bool bareCopy(const QByteArray& file)
{
    PGconn* pg = NativeConnection();
    PGresult* r = PQexec(pg, "TRUNCATE bare_dop");
    PQclear(r);
    r = PQexec(pg,
               "COPY bare_dop (trn_wh_code, trn_no, trn_prd_code, trn_small, trn_mp_code, "
               "trn_con, trn_creg_code, trn_da_date, trn_date, trn_reff, trn_remarks, "
               "trn_truck_no, trn_netto, trn_payment, trn_bns) FROM STDIN WITH (FORMAT csv, "
               "HEADER)");
    const bool copying = PQresultStatus(r) == PGRES_COPY_IN;
    PQclear(r);
    if (!copying)
        return false;
    bool ok = PQputCopyData(pg, file.constData(), int(file.size())) == 1 &&
              PQputCopyEnd(pg, nullptr) == 1;
    while (PGresult* done = PQgetResult(pg)) {
        ok = ok && PQresultStatus(done) == PGRES_COMMAND_OK;
        PQclear(done);
    }
    return ok;
}

// The take-over's movements removed with what they added to the balances, so that the stock
// card and the balances agree for the benchmarks after this one.
bool undoTakeOver()
{
    return RunSQL(QStringLiteral(
                      "WITH gone AS (DELETE FROM \"AA02c\" WHERE trn_ori = 'D-ONE-0' RETURNING "
                      "trn_wh_code, trn_prd_code, trn_small) UPDATE \"AA01a\" b SET bal_qty = "
                      "b.bal_qty - g.q FROM (SELECT trn_wh_code, trn_prd_code, sum(trn_small) AS "
                      "q FROM gone GROUP BY 1, 2) g WHERE b.bal_wh_code = g.trn_wh_code AND "
                      "b.bal_prd_code = g.trn_prd_code"))
        .ok;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    SetLocaleFormats();
    if (!ConnectFromEnvironment() || PrepareStockDepot() != 0)
        return 1;
    session().gUserCode = QStringLiteral("BENCH");
    if (!RunScript(QStringLiteral(
                       "INSERT INTO mst_warehouse (wh_code, wh_name, wh_tipe, wh_default, "
                       "wh_distric) VALUES ('VH01', 'TRUCK', false, false, 'C1') ON CONFLICT DO "
                       "NOTHING; SET datestyle = 'ISO, DMY'; DROP TABLE IF EXISTS bare_dop; CREATE "
                       "TABLE bare_dop (LIKE \"AA02f\" INCLUDING ALL)"))
             .ok) {
        std::fprintf(stderr, "%s\n", qPrintable(LastDbError().description));
        return 1;
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dop_bench.csv"));
    const QByteArray file = dopFile(kLines, QStringLiteral("D-IMP-"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size())
            return 1;
    }
    // A new file (its documents not pending yet), the same file again (replacing them), and
    // the bare COPY, in turns; before each turn the pending lines' table is emptied of them
    // and vacuumed, as the server's autovacuum keeps it between imports.
    std::vector<double> fresh, again, bare;
    for (int run = 0; run < 5; ++run) {
        if (!RunSQL(QStringLiteral("DELETE FROM \"AA02f\" WHERE trn_no LIKE 'D-IMP-%'")).ok ||
            !RunSQL(QStringLiteral("VACUUM \"AA02f\"")).ok)
            return 1;
        for (std::vector<double>* times : {&fresh, &again}) {
            QElapsedTimer t;
            t.start();
            const StagedImport done = ImportStagedFile(StagedKind::Dop, path);
            times->push_back(t.nsecsElapsed() / 1e6);
            if (!done.outcome || done.lines != kLines) {
                std::fprintf(stderr, "%s\n", qPrintable(done.outcome.message));
                return 1;
            }
        }
        QElapsedTimer t;
        t.start();
        if (!bareCopy(file))
            return 1;
        bare.push_back(t.nsecsElapsed() / 1e6);
    }
    for (std::vector<double>* times : {&fresh, &again, &bare})
        std::sort(times->begin(), times->end());
    std::printf(
        "DOP import of %d lines: %.0f ms new, %.0f ms replacing them; bare COPY of the "
        "file %.0f ms (ratio %.2f new, %.2f replacing)\n",
        kLines, fresh[2], again[2], bare[2], fresh[2] / bare[2], again[2] / bare[2]);

    // A DOP of 300 products taken over at once, its lines loaded anew before each run.
    const QString one = dir.filePath(QStringLiteral("dop_one.csv"));
    {
        QFile f(one);
        const QByteArray lines = dopFile(kDopProducts, QStringLiteral("D-ONE-"));
        if (!f.open(QIODevice::WriteOnly) || f.write(lines) != lines.size())
            return 1;
    }
    std::vector<double> ms;
    for (int run = 0; run < 7; ++run) {
        if (!undoTakeOver() || !ImportStagedFile(StagedKind::Dop, one).outcome)
            return 1;
        TakeOverRequest r;
        r.number = QStringLiteral("D-ONE-0");
        r.warehouse = QStringLiteral("GD01");
        r.vehicle = QStringLiteral("VH01");
        QElapsedTimer t;
        t.start();
        const TakeOver done = TakeOverStaged(r);
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (!done.saved.outcome || done.lines != kDopProducts) {
            std::fprintf(stderr, "%s\n", qPrintable(done.saved.outcome.message));
            return 1;
        }
    }
    std::sort(ms.begin(), ms.end());
    std::printf("DOP of %d products taken over at once: %.0f ms\n", kDopProducts, ms[3]);
    undoTakeOver();
    RunScript(
        QStringLiteral("DELETE FROM \"AA02f\" WHERE trn_no LIKE 'D-IMP-%'; DROP TABLE bare_dop"));
    return 0;
}
