// Writing 125,000 mutation rows to an Access file, beside mdbtools' mdb-export reading the
// same file back (the goal: writing faster than the reader reads).
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include "jet/jetwriter.h"
#include "reports/mutation.h"

using namespace tovak;

// Times WriteJetDatabase writing 125,000 mutation rows to an Access file in a temporary folder. It
// then times mdb-export reading the table back, with the output thrown away, and prints both times
// with their ratio; a ratio below 1 means the write was faster.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    constexpr int kRows = 125000;
    JetTable t;
    t.name = QStringLiteral("Mutation");
    t.columns = MutationExportColumns();
    t.rows.reserve(kRows);
    // Uses 100 warehouse codes, 20,000 product codes, one fixed week and a quantity from -50 to
    // 946. For example, i=123 gives GD23, P000123 and 73.
    for (int i = 0; i < kRows; ++i)
        t.rows.push_back({QStringLiteral("GD%1").arg(i % 100, 2, 10, QLatin1Char('0')),
                          QDate(2026, 12, 7), QDate(2026, 12, 13),
                          QStringLiteral("P%1").arg(i % 20000, 6, 10, QLatin1Char('0')), 12.0, 10.0,
                          double(i % 997) - 50, QStringLiteral("D01")});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("D01_Mutation_20261207_20261213.Mdb"));
    QElapsedTimer timer;
    timer.start();
    // Only the write itself is timed; building the rows came before.
    const Outcome written = WriteJetDatabase(path, {t});
    const double writeMs = timer.nsecsElapsed() / 1e6;
    if (!written) {
        std::fprintf(stderr, "%s\n", qPrintable(written.message));
        return 1;
    }
    timer.restart();
    QProcess reader;
    reader.setStandardOutputFile(QProcess::nullDevice());
    reader.start(QStringLiteral("mdb-export"), {path, QStringLiteral("Mutation")});
    // Allows ten minutes at most; a timeout or a nonzero exit stops the bench.
    if (!reader.waitForFinished(600000) || reader.exitCode() != 0) {
        std::fprintf(stderr, "mdb-export failed\n");
        return 1;
    }
    const double readMs = timer.nsecsElapsed() / 1e6;
    std::printf(
        "125000 rows to an Access file: written in %.0f ms, read back by mdb-export in "
        "%.0f ms (ratio %.2f)\n",
        writeMs, readMs, writeMs / readMs);
    return 0;
}
