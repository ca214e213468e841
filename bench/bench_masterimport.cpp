// The distributor's product master of 20,000 products loaded from its masked Access file into
// a depot without them (goal: under 5 s), then the same file again, refreshing them all.
// Connection from libpq's environment (PGHOST, PGPORT, PGUSER, PGDATABASE).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include "app/startup.h"
#include "benchdepot.h"
#include "jet/jetwriter.h"
#include "masters/masterimport.h"
#include "shared/session.h"

using namespace tovak;

namespace {

// Times ImportMasterFile loading a generated product master from an Access file into a depot
// without those products, then again over the products it has just made. writeMasterFile builds
// the file's single table of 20,000 products spread over 60 principals, 40 groups and 200 brands,
// then rewrites the file's first 32 bytes. main runs three rounds, each cleaning out the imported
// codes and importing twice. It prints the middle time of each kind.
constexpr int kProducts = 20000;

bool writeMasterFile(const QString& path)
{
    JetTable t;
    t.name = QStringLiteral("MasterProduct");
    t.columns = MasterProductFileColumns();
    for (int i = 0; i < kProducts; ++i) {
        const QString principal = QStringLiteral("MPR%1").arg(i % 60);
        // Codes run from MI000000 to MI019999, and barcodes are 899 followed by eight digits. For
        // example, i=75 gives principal MPR15, group MG35 and brand MB75.
        t.rows.push_back({QStringLiteral("MI%1").arg(i, 6, 10, QLatin1Char('0')),
                          QStringLiteral("product number %1 of the distributor").arg(i),
                          principal,
                          QStringLiteral("pt principal %1").arg(i % 60),
                          QStringLiteral("jl. raya %1").arg(i % 60),
                          QString(),
                          QStringLiteral("surabaya"),
                          QStringLiteral("MG%1").arg(i % 40),
                          QStringLiteral("group %1").arg(i % 40),
                          QStringLiteral("MB%1").arg(i % 200),
                          QStringLiteral("brand %1").arg(i % 200),
                          10.0,
                          QStringLiteral("CTN"),
                          QStringLiteral("BOX"),
                          QStringLiteral("PCS"),
                          12.0,
                          10.0,
                          0.5,
                          20.0,
                          10.0,
                          8.0,
                          QStringLiteral("899%1").arg(i, 8, 10, QLatin1Char('0')),
                          QString()});
    }
    if (!WriteJetDatabase(path, {t}))
        return false;
    QFile f(path);
    // ReadWrite does not truncate, so only those bytes change and the rest of the file stays as
    // written. A short write counts as a failure.
    return f.open(QIODevice::ReadWrite) && f.write(QByteArray(32, '\x5A')) == 32;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    SetLocaleFormats();
    if (!ConnectFromEnvironment() || !EnsureSchema())
        return 1;
    session().gUserCode = QStringLiteral("BENCH");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("master.mdb"));
    if (!writeMasterFile(path))
        return 1;
    // Deletes exactly the code prefixes the file brings, so each round starts without them.
    const char* clean =
        "DELETE FROM mst_product WHERE prd_code LIKE 'MI%'; DELETE FROM "
        "mst_principal WHERE princ_code LIKE 'MPR%'; DELETE FROM "
        "mst_product_group WHERE pgr_code LIKE 'MG%'; DELETE FROM "
        "mst_product_brand WHERE pbr_code LIKE 'MB%'";
    std::vector<double> fresh, again;
    for (int run = 0; run < 3; ++run) {
        if (!RunScript(QLatin1String(clean)).ok)
            return 1;
        // The first pass imports into a depot without the products; the second refreshes the same
        // 20,000.
        for (std::vector<double>* times : {&fresh, &again}) {
            QElapsedTimer t;
            t.start();
            const MasterImport done = ImportMasterFile(path);
            times->push_back(t.nsecsElapsed() / 1e6);
            // A failed import, or any row count other than 20,000, stops the bench with the
            // outcome's message.
            if (!done.outcome || done.rows != kProducts) {
                std::fprintf(stderr, "%s\n", qPrintable(done.outcome.message));
                return 1;
            }
        }
    }
    // With three runs of each kind, index 1 after sorting is the median.
    std::sort(fresh.begin(), fresh.end());
    std::sort(again.begin(), again.end());
    std::printf(
        "product master of %d products: %.0f ms into a depot without them, %.0f ms "
        "refreshing them all\n",
        kProducts, fresh[1], again[1]);
    // Leaves the depot without the imported rows.
    RunScript(QLatin1String(clean));
    return 0;
}
