// Stock line saves through the core save, on a generated depot of 20,000 products and
// 5,000,000 movements. "prepare" builds the depot once (the database is kept between runs);
// "run SECONDS" saves issue documents of ten lines for that long and prints how many lines it
// saved. bench/run starts one or four of these at once and compares them with pgbench running
// the floor: each line in one round trip (bench/stockline_floor.sql).
// Connection from libpq's environment (PGHOST, PGPORT, PGUSER, PGDATABASE).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

#include "app/startup.h"
#include "benchdepot.h"
#include "data/database.h"
#include "data/period.h"
#include "inventory/stockline.h"
#include "shared/session.h"

using namespace tovak;

namespace {

constexpr int kProducts = kBenchProducts;

// The documents saved: returns of GD01's stock to principal PR1.
StockHeader returnToPrincipal()
{
    session().gUserCode = QStringLiteral("BENCH");
    StockHeader h;
    h.docCode = QStringLiteral("PRN");
    h.warehouse = QStringLiteral("GD01");
    h.type = QStringLiteral("OUT");
    h.source = StockSource::Principal;
    h.code = QStringLiteral("PR1");
    return h;
}

int run(int seconds)
{
    const StockHeader h = returnToPrincipal();
    QElapsedTimer t;
    t.start();
    int saved = 0;
    int failed = 0;
    while (t.elapsed() < seconds * 1000) {
        QList<StockLine> lines;
        for (int seq = 1; seq <= 10; ++seq) {
            StockLine line;
            // The products of PR1 (every fortieth), as a return to it requires.
            line.product = QStringLiteral("P%1").arg(
                (QRandomGenerator::global()->bounded(kProducts / 40) + 1) * 40, 6, 10,
                QLatin1Char('0'));
            line.qty = 1;
            line.sequence = seq;
            lines << line;
        }
        const StockLineSaved s = SaveStockDocument(h, lines, {});
        if (!s.outcome) {
            ++failed;
            continue;
        }
        saved += int(lines.size());
    }
    std::printf("%d %d\n", saved, failed);
    return 0;
}

// The cost of a line against its product's movements since the week began: documents of
// ten lines of one product after 1,600 of its movements this week, in turns with documents of
// a product with none (a new one each time), so that both meet the same server (goal: at
// most 1.2 times).
int flat()
{
    const StockHeader h = returnToPrincipal();
    auto document = [&h](const QString& product) {
        QList<StockLine> lines;
        for (int seq = 1; seq <= 10; ++seq) {
            StockLine line;
            line.product = product;
            line.qty = 1;
            line.sequence = seq;
            lines << line;
        }
        return bool(SaveStockDocument(h, lines, {}).outcome);
    };
    const QString moved = QStringLiteral("P019960");
    for (int i = 0; i < 160; ++i)
        if (!document(moved))
            return 1;
    // PR1's products are every fortieth; the first 51 have not moved this week.
    int fresh = 0;
    const auto [none, many] = MedianMsInTurns(
        [&] { return document(QStringLiteral("P%1").arg(++fresh * 40, 6, 10, QLatin1Char('0'))); },
        [&] { return document(moved); }, 51);
    if (none < 0 || many < 0)
        return 1;
    std::printf(
        "\na line's save against its product's movements this week: %.3f ms with "
        "none, %.3f ms after 1,600+; ratio %.2f (goal: at most 1.2)\n",
        none / 10, many / 10, many / none);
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
        return PrepareStockDepot();
    if (args.value(1) == QLatin1String("flat"))
        return flat();
    if (args.value(1) == QLatin1String("run"))
        return run(args.value(2).toInt() > 0 ? args.value(2).toInt() : 20);
    std::fprintf(stderr, "usage: bench_stockline prepare | run SECONDS | flat\n");
    return 2;
}
