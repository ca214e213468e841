// FormatPackQty over a million quantities, against the same split written the obvious way
// with QString::arg and QLocale, so the figure is a ratio that holds on a noisy machine.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/startup.h"
#include "data/formatting.h"

namespace {

// Compares FormatPackQty with a plain QString::arg and QLocale version that splits a quantity into
// large, middle and small packs. naive treats a pack size of 0 as 1. For q=300, c1=2, c2=12 it
// gives 12 large (300/24), 1 middle ((300-288)/12) and 0 small, so "12 / 1 / 0". run times one
// pass over all quantities and adds each result's length to a sink that main prints, so every
// result is used.
QString naive(double q, double c1, double c2)
{
    if (c1 == 0)
        c1 = 1;
    if (c2 == 0)
        c2 = 1;
    const double l = std::floor(q / (c1 * c2));
    const double m = std::floor((q - l * c1 * c2) / c2);
    const double s = q - (l * c1 * c2 + m * c2);
    const QLocale locale;
    return QStringLiteral("%1 / %2 / %3")
        .arg(locale.toString(l, 'f', 0), locale.toString(m, 'f', 0), locale.toString(s, 'f', 0));
}

template <typename F>
double run(const std::vector<double>& qty, F format, qsizetype* sink)
{
    QElapsedTimer t;
    t.start();
    for (size_t i = 0; i < qty.size(); ++i) {
        // c1 cycles from 0 to 23, so every 24th quantity takes the zero-size path.
        double ctn1 = static_cast<double>(i % 24);
        double ctn2 = 12.0;
        *sink += format(qty[i], ctn1, ctn2).size();
    }
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    tovak::SetLocaleFormats();
    std::vector<double> qty(1000000);
    for (size_t i = 0; i < qty.size(); ++i)
        qty[i] = static_cast<double>((i * 7919) % 250000) - 1000.0;
    qsizetype sink = 0;
    auto pack = [](double q, double& c1, double& c2) { return tovak::FormatPackQty(q, c1, c2); };
    // The warm-up pass uses the same sink, so the printed checksum covers all three passes.
    run(qty, pack, &sink);  // warm up
    const double ours = run(qty, pack, &sink);
    const double plain = run(qty, naive, &sink);
    std::printf("FormatPackQty, 1,000,000 quantities: %.1f ms (%.0f ns each)\n", ours,
                ours * 1e6 / qty.size());
    std::printf("QString::arg with QLocale, same work: %.1f ms\n", plain);
    std::printf("ratio: %.2f of the plain version (checksum %lld)\n", ours / plain,
                static_cast<long long>(sink));
    return 0;
}
