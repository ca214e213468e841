// The backup of the generated depot (5,000,000 movements, made by "bench_stockline
// prepare"), beside pg_dump and 7-Zip run by hand with the same arguments.
// Connection from libpq's environment (PGHOST, PGPORT, PGUSER, PGDATABASE).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include "benchdepot.h"
#include "data/database.h"
#include "maintenance/backup.h"

using namespace tovak;

namespace {

// Times the application's backup of one company's depot against running pg_dump and 7zz directly,
// and prints both times and their ratio. run starts a program with its error output passed through
// to this process and waits with no time limit. It counts only a normal exit with code 0 as
// success, so a program that fails to start or crashes also returns false. main dumps once
// untimed, times RunBackup into a temporary folder and reads the archive's size. It then times the
// plain dump and archive pair.
bool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (!ConnectFromEnvironment())
        return 1;
    QTemporaryDir dir;
    // A first dump warms the server's cache, so neither measured run pays for the disk.
    if (!run(QStringLiteral("pg_dump"),
             {QStringLiteral("--format"), QStringLiteral("custom"), QStringLiteral("--file"),
              dir.filePath(QStringLiteral("warm"))})) {
        std::fprintf(stderr, "pg_dump failed\n");
        return 1;
    }
    // Deleted so that only the measured files remain in the temporary folder.
    QFile::remove(dir.filePath(QStringLiteral("warm")));
    BackupOptions o;
    o.folder = dir.path();
    o.companyId = QStringLiteral("D01");
    o.date = QDate::currentDate();
    QElapsedTimer t;
    t.start();
    if (const Outcome r = RunBackup(o); !r) {
        std::fprintf(stderr, "%s\n", qPrintable(r.message));
        return 1;
    }
    const double core = t.nsecsElapsed() / 1e9;
    // The archive path is built from BackupBaseName with the same company and date; if no file is
    // there, QFileInfo reports size 0.
    const qint64 size =
        QFileInfo(dir.filePath(QStringLiteral("Backup/") +
                               BackupBaseName(o.companyId, o.date, false) + QStringLiteral(".7z")))
            .size();

    const QString dump = dir.filePath(QStringLiteral("bare.Backup"));
    t.restart();
    // The bare pair is a custom-format dump, then 7zz adding it to an archive with the same
    // password, where -bd and -bso0 turn off the progress indicator and normal output. Either one
    // failing stops the bench.
    if (!run(QStringLiteral("pg_dump"), {QStringLiteral("--format"), QStringLiteral("custom"),
                                         QStringLiteral("--file"), dump}) ||
        !run(QStringLiteral("7zz"),
             {QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-bso0"),
              QStringLiteral("-p") + QString::fromLatin1(kDefaultArchivePassword),
              dir.filePath(QStringLiteral("bare.7z")), dump})) {
        std::fprintf(stderr, "the bare backup failed\n");
        return 1;
    }
    const double bare = t.nsecsElapsed() / 1e9;
    // A ratio above 1 means the application's backup took longer: 12 s against 10 s prints 1.20.
    std::printf(
        "backup of the generated depot: %.1f s (archive %.1f MB), pg_dump and 7zz by hand "
        "%.1f s (ratio %.2f)\n",
        core, size / 1e6, bare, core / bare);
    return 0;
}
