// Opening the product lookup over 50,000 products: filling the browser and showing it,
// against reading the same rows with a bare query. Also one filter keystroke.
// Connection from libpq's environment (PGHOST, PGPORT, PGUSER, PGDATABASE).
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>

#include <cstdio>
#include <libpq-fe.h>

#include "app/startup.h"
#include "benchdepot.h"
#include "data/database.h"
#include "data/lookups.h"
#include "data/ui/frmbrowse.h"

using namespace tovak;

// Times opening the product lookup browser over 50,000 generated products against fetching the
// same rows through libpq, then times one filter keystroke in the open browser. The rows live in a
// scratch table that is made at the start and dropped at the end. Both timed lambdas run once
// untimed first, so first-use costs are paid before measuring.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    SetLocaleFormats();
    if (!ConnectFromEnvironment())
        return 1;
    // A table left over by an interrupted run would make the CREATE TABLE AS below fail.
    RunSQL(QStringLiteral("DROP TABLE IF EXISTS bench_product"));
    RunSQL(QStringLiteral(
        "CREATE TABLE bench_product AS SELECT 'P' || lpad(i::text, 6, '0') AS prd_code, "
        "'PRODUCT NUMBER ' || i || ' OF THE BENCH DEPOT' AS prd_name, "
        "'PR' || (i % 40) AS prd_princ_code FROM generate_series(1, 50000) i"));
    const QString sql = QStringLiteral(
        "SELECT prd_code, prd_name, prd_princ_code FROM "
        "bench_product WHERE prd_code LIKE ? ORDER BY prd_code");
    const QVariantList values{LikePrefix(QString())};

    auto bare = [&] {
        QElapsedTimer t;
        t.start();
        // The same statement straight through libpq, its texts decoded.
        const QByteArray text = NumberPlaceholders(sql, nullptr).toUtf8();
        const QByteArray pattern = values.first().toString().toUtf8();
        const char* params[] = {pattern.constData()};
        PGresult* r = PQexecParams(NativeConnection(), text.constData(), 1, nullptr, params,
                                   nullptr, nullptr, 0);
        qsizetype n = 0;
        // Every cell is decoded to a QString, so the bare run pays for the conversion too; the
        // character count is printed.
        for (int row = 0; row < PQntuples(r); ++row)
            for (int col = 0; col < 3; ++col)
                n += QString::fromUtf8(PQgetvalue(r, row, col)).size();
        PQclear(r);
        return std::make_pair(t.nsecsElapsed() / 1e6, n);
    };
    auto browse = [&] {
        QElapsedTimer t;
        t.start();
        // A new browser is made on each call, so each timing includes building it.
        frmBrowseDataNew browser;
        FillProductList(sql, values, &browser);
        browser.show();
        // Processing events lets the show and first layout happen inside the timing.
        QApplication::processEvents();
        const double open = t.nsecsElapsed() / 1e6;
        t.restart();
        // Filters by "4999" and returns the rows left for the printout.
        browser.filterBox()->setText(QStringLiteral("4999"));
        QApplication::processEvents();
        const double filter = t.nsecsElapsed() / 1e6;
        return std::make_tuple(open, filter, browser.grid()->model()->rowCount());
    };
    bare();
    browse();  // warm up
    const auto [bareMs, chars] = bare();
    const auto [openMs, filterMs, rows] = browse();
    std::printf("bare query over 50,000 products: %.1f ms (%lld characters)\n", bareMs,
                static_cast<long long>(chars));
    std::printf("product lookup opened and shown: %.1f ms (ratio %.2f)\n", openMs, openMs / bareMs);
    std::printf("one filter keystroke over 50,000 rows: %.1f ms (%d rows left)\n", filterMs, rows);
    RunSQL(QStringLiteral("DROP TABLE bench_product"));
    return 0;
}
