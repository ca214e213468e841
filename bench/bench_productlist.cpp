// Opening the product list over 50,000 products: the list screen's query, rows and model,
// shown, against reading the same view with a bare query.
// Connection from libpq's environment (PGHOST, PGPORT, PGUSER, PGDATABASE): an empty
// database, which gets the TOVAK schema on first use.
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <cstdio>
#include <libpq-fe.h>
#include <memory>

#include "app/startup.h"
#include "benchdepot.h"
#include "data/database.h"
#include "masters/ui/frmmstproduk.h"
#include "masters/ui/masterlistscreen.h"
#include "shared/session.h"

using namespace tovak;

// Times opening the product list screen over 50,000 generated products against reading every
// column of v_product through libpq, and prints both times with their ratio. main empties the
// product masters and refills them in one script. It then runs each timed lambda once untimed
// before measuring.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    SetLocaleFormats();
    session().gUserCode = QStringLiteral("BENCH");
    if (!ConnectFromEnvironment())
        return 1;
    if (!EnsureSchema())
        return 1;
    // Inserts 40 principals, 30 groups, 200 brands and 50,000 products, each product pointing at
    // existing codes: i=41 gives P000041 with PR2, G12 and B42. ANALYZE refreshes the planner's
    // statistics after the bulk insert.
    const ExecResult filled = RunScript(QStringLiteral(
        "TRUNCATE mst_product; DELETE FROM mst_principal; DELETE FROM mst_product_group; "
        "DELETE FROM mst_product_brand; "
        "INSERT INTO mst_principal (princ_code, princ_name) SELECT 'PR' || i, 'PRINCIPAL ' || i "
        "FROM generate_series(1, 40) i; "
        "INSERT INTO mst_product_group (pgr_code, pgr_name, pgr_status) SELECT 'G' || i, "
        "'GROUP ' || i, false FROM generate_series(1, 30) i; "
        "INSERT INTO mst_product_brand (pbr_code, pbr_name) SELECT 'B' || i, 'BRAND ' || i "
        "FROM generate_series(1, 200) i; "
        "INSERT INTO mst_product (prd_code, prd_name, prd_princ_code, prd_pgr_code, "
        "prd_pbr_code, prd_buffer, prd_barcode, prd_pack1, prd_pack2, prd_pack3, prd_ctn1, "
        "prd_ctn2) SELECT 'P' || lpad(i::text, 6, '0'), 'PRODUCT NUMBER ' || i || ' OF THE "
        "BENCH DEPOT', 'PR' || (i % 40 + 1), 'G' || (i % 30 + 1), 'B' || (i % 200 + 1), i % "
        "5000, '899' || lpad(i::text, 10, '0'), 'CTN', 'BOX', 'PCS', 12, 10 FROM "
        "generate_series(1, 50000) i; ANALYZE"));
    // Any failed statement in the script stops the bench with its error text.
    if (!filled.ok) {
        std::fprintf(stderr, "cannot fill: %s\n", qPrintable(filled.error));
        return 1;
    }

    auto bare = [] {
        QElapsedTimer t;
        t.start();
        // Reads every column of v_product, with each cell decoded to a QString so the conversion
        // is part of the figure too.
        PGresult* r = PQexec(NativeConnection(), "select * from v_product");
        qsizetype n = 0;
        for (int row = 0; row < PQntuples(r); ++row)
            for (int col = 0; col < PQnfields(r); ++col)
                n += QString::fromUtf8(PQgetvalue(r, row, col)).size();
        PQclear(r);
        return std::make_pair(t.nsecsElapsed() / 1e6, n);
    };
    auto list = [] {
        QElapsedTimer t;
        t.start();
        // The screen is built inside the timing and deleted when the lambda returns, so every call
        // starts fresh.
        std::unique_ptr<MasterListScreen> screen(NewProductList());
        // A fixed window size means each run lays out the same area.
        screen->resize(1366, 700);
        screen->show();
        // Processing events lets the show and the painting finish before the clock is read.
        QApplication::processEvents();
        return std::make_pair(t.nsecsElapsed() / 1e6, screen->grid()->model()->rowCount());
    };
    bare();
    list();  // warm up
    const auto [bareMs, chars] = bare();
    const auto [listMs, rows] = list();
    std::printf("bare query of v_product, 50,000 products: %.1f ms (%lld characters)\n", bareMs,
                static_cast<long long>(chars));
    std::printf("product list opened and shown: %.1f ms, %d rows (ratio %.2f)\n", listMs, rows,
                listMs / bareMs);
    return 0;
}
