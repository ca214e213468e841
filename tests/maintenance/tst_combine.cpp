/*
 * Tests the combining of depot mutation exports into one Jet database. The tests cover which files
 * in a folder count as exports, how rows of one depot are summed, when a combine is refused, how
 * the reader copes with compressed text and damaged bytes, and the command-line and screen fronts
 * over the same routine. Each test writes its inputs with writeExport through the project's Jet
 * writer. It checks the result through the project's reader or through the external mdb-export
 * program, so a fault shared by writer and reader still shows. CombineMutationFiles takes the
 * folder, the file names ListMutationFiles found there and an output path.
 */
#include <QDate>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "jet/jetreader.h"
#include "jet/jetwriter.h"
#include "maintenance/combine.h"
#include "maintenance/ui/frmcombine.h"
#include "reports/mutation.h"
#include "support/readers.h"
#include "support/recordingmessages.h"
#include "support/tempapphome.h"
#include "support/tovakctl.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// The week every Row gets unless a case moves one end of it; the refusal cases shift the first day
// back a week or the last day on by one to force a period mismatch.
const QDate kFrom(2026, 12, 7), kTo(2026, 12, 13);

// One row of an export, in the order writeExport lays it into the table: warehouse, product, ctn1,
// quantity and depot, with the period defaulting to kFrom..kTo so most cases give only the first
// five.
struct Row {
    QString wh, product;
    double ctn1, qty;
    QString depot;
    QDate from = kFrom, to = kTo;
};

// A depot's export as the mutation screen writes it.
void writeExport(const QString& path, const QList<Row>& rows)
{
    // The empty braces start the table with no rows. The values pushed below must follow the order
    // of MutationExportColumns, with a fixed 1.0 between ctn1 and the quantity, which mdb-export
    // later prints as 1.0000.
    JetTable t{QStringLiteral("Mutation"), MutationExportColumns(), {}};
    for (const Row& r : rows)
        t.rows.push_back({r.wh, r.from, r.to, r.product, r.ctn1, 1.0, r.qty, r.depot});
    // QVERIFY2 in a helper returns from the helper only: a failed write marks the test failed, but
    // the calling test still runs its next line.
    const Outcome o = WriteJetDatabase(path, {t});
    QVERIFY2(o, qPrintable(o.message));
}

// The combined table as mdb-export, an independent reader, prints it.
QStringList exported(const QString& path, const QString& table)
{
    // -H drops the header line and -T sets the date format, so each output line is one row, texts
    // quoted and dates as year-month-day. A missing program or a run over 30 seconds leaves the
    // output empty, and the comparisons fail instead of hanging.
    QProcess p;
    p.start(QStringLiteral("mdb-export"),
            {QStringLiteral("-H"), QStringLiteral("-T"), QStringLiteral("%Y-%m-%d"), path, table});
    p.waitForFinished(30000);
    // SkipEmptyParts drops the piece after the final newline, so the list length is the table's
    // row count.
    return QString::fromUtf8(p.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

class tst_Combine : public QObject {
    Q_OBJECT
private slots:
    void listsMutationFilesOnly();
    void sumsEqualRowsOfOneDepot();
    void refusals_data();
    void refusals();
    void readsTextAsAccessCompressesIt();
    void damagedFilesNeverCrashTheReader();
    void tovakctlCombine();
    void screenListsAndCombines();
};

void tst_Combine::listsMutationFilesOnly()
{
    // Opening each name for writing creates an empty file; the listing goes by name and kind, not
    // by contents.
    QTemporaryDir dir;
    for (const char* name : {"D01_Mutation_20261207_20261213.Mdb", "d02_mutation_x.mdb",
                             "Combine_WH.Mdb", "COMBINE_WH.MDB", "stock.mdb", "Mutation.txt",
                             "D03_Mutation_20261207_20261213.Mdb.Ab12Cd"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Mutation.mdb")));  // a folder, not a file
    // Only the two names holding "mutation" in some case and ending in ".mdb" in some case are
    // expected, in this order. The combine output, another database, a text file, a name with a
    // suffix after .Mdb and a folder named like an export must all be left out.
    QCOMPARE(ListMutationFiles(dir.path()),
             (QStringList{"D01_Mutation_20261207_20261213.Mdb", "d02_mutation_x.mdb"}));
}

void tst_Combine::sumsEqualRowsOfOneDepot()
{
    QTemporaryDir in, out;
    // D01 sends one product twice (two computers' lines, summed) and once with other
    // contents (kept apart); D02 has a warehouse of the same code GD01 (kept apart).
    writeExport(in.filePath(QStringLiteral("D01_Mutation_20261207_20261213.Mdb")),
                {{"GD01", "P1", 12, 10, "D01"},
                 {"GD01", "P1", 12, 5, "D01"},
                 {"GD01", "P1", 24, 3, "D01"},
                 {"GD02", "P2", 6, -2.5, "D01"}});
    writeExport(in.filePath(QStringLiteral("D02_mutation_20261207_20261213.mdb")),
                {{"GD01", "P1", 12, 7, "D02"}});
    const QString output = out.filePath(QString::fromLatin1(kCombineFileName));
    // Five input rows. D01's two P1 rows with ctn1 12 sum to 10+5=15. P1 with ctn1 24, P2 and
    // D02's GD01 row each stay alone, so four rows come out.
    const Combine c = CombineMutationFiles(in.path(), ListMutationFiles(in.path()), output);
    QVERIFY2(c.outcome, qPrintable(c.outcome.message));
    // inputRows counts the rows read from all files (4 from D01 plus 1 from D02); rows counts the
    // rows written to the combined table.
    QCOMPARE(c.inputRows, 5);
    QCOMPARE(c.rows, 4);
    // The expected order follows the files and, within a file, the first line of each group, so
    // the summed row stands where D01's first P1 line was.
    QCOMPARE(
        exported(output, QStringLiteral("Mutation")),
        (QStringList{"\"GD01\",\"2026-12-07\",\"2026-12-13\",\"P1\",12.0000,1.0000,15,\"D01\"",
                     "\"GD01\",\"2026-12-07\",\"2026-12-13\",\"P1\",24.0000,1.0000,3,\"D01\"",
                     "\"GD02\",\"2026-12-07\",\"2026-12-13\",\"P2\",6.0000,1.0000,-2.5,\"D01\"",
                     "\"GD01\",\"2026-12-07\",\"2026-12-13\",\"P1\",12.0000,1.0000,7,\"D02\""}));
    // Mutation_Temp holds five rows, one for each input row, beside the summed table.
    QCOMPARE(exported(output, QStringLiteral("Mutation_Temp")).size(), 5);
    // The combine file reads back through the same reader, decimals and all.
    const JetRead back = ReadJetTable(output, QStringLiteral("Mutation"),
                                      {QStringLiteral("prd_ctn1"), QStringLiteral("QTY_E")});
    QVERIFY2(back.outcome, qPrintable(back.outcome.message));
    // Asked for in this order, the columns come back as ctn1 12 and the summed quantity 15, both
    // as doubles.
    QCOMPARE(back.rows.front(), (QVariantList{12.0, 15.0}));
}

// Each case gives the rows of a_Mutation.Mdb and b_Mutation.Mdb and the start of the expected
// refusal; an empty second list stands for a junk file instead of a second export.
void tst_Combine::refusals_data()
{
    QTest::addColumn<QList<Row>>("first");
    QTest::addColumn<QList<Row>>("second");
    QTest::addColumn<QString>("message");
    const Row d01{"GD01", "P1", 12, 10, "D01"};
    const Row d02{"GD01", "P1", 12, 10, "D02"};
    // Both period cases change a D02 row, so the depots differ and only the dates make the pair
    // invalid.
    Row otherFirstDay = d02;
    otherFirstDay.from = kFrom.addDays(-7);
    Row otherLastDay = d02;
    otherLastDay.to = kTo.addDays(1);
    // Only this case pins the full text: the message names the second file, gives its period first
    // and the period of the earlier rows after it, as day/month/year.
    QTest::newRow("first days differ")
        << QList<Row>{d01} << QList<Row>{otherFirstDay}
        << "Can't process with different date period!!\nb_Mutation.Mdb holds 30/11/2026 - "
           "13/12/2026, the rows before it 07/12/2026 - 13/12/2026.";
    // refusals compares with startsWith, so this case checks just the shared lead of the period
    // message.
    QTest::newRow("last days differ") << QList<Row>{d01} << QList<Row>{otherLastDay}
                                      << "Can't process with different date period!!";
    // The same depot in two files is refused even though the two files hold identical rows.
    QTest::newRow("one depot twice")
        << QList<Row>{d01} << QList<Row>{d01}
        << "a_Mutation.Mdb and b_Mutation.Mdb both hold the mutation of depot D01";
    QTest::newRow("not an Access file")
        << QList<Row>{d01} << QList<Row>{} << "b_Mutation.Mdb: not an Access database, or damaged.";
}

void tst_Combine::refusals()
{
    QFETCH(QList<Row>, first);
    QFETCH(QList<Row>, second);
    QFETCH(QString, message);
    QTemporaryDir in, out;
    writeExport(in.filePath(QStringLiteral("a_Mutation.Mdb")), first);
    // 5000 bytes of 'x' are no Jet database, so the read of b_Mutation.Mdb must fail and the
    // refusal must name that file.
    if (second.isEmpty()) {
        QFile junk(in.filePath(QStringLiteral("b_Mutation.Mdb")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(5000, 'x'));
    } else {
        writeExport(in.filePath(QStringLiteral("b_Mutation.Mdb")), second);
    }
    // An older combine file stays as it was.
    const QString output = out.filePath(QString::fromLatin1(kCombineFileName));
    // An existing combine file is snapshotted byte for byte. In every case here it must be
    // unchanged after the refusal, so a refused combine leaves an earlier result in place.
    writeExport(output, {});
    const QByteArray before = contentOf(output);
    const Combine c = CombineMutationFiles(in.path(), ListMutationFiles(in.path()), output);
    QVERIFY(c.outcome.refused);
    QVERIFY2(c.outcome.message.startsWith(message), qPrintable(c.outcome.message));
    QCOMPARE(contentOf(output), before);

    // An empty file list gives its own message, whatever the folder holds.
    const Combine none = CombineMutationFiles(in.path(), {}, output);
    QCOMPARE(none.outcome.message, QStringLiteral("No mutation file found"));
}

void tst_Combine::readsTextAsAccessCompressesIt()
{
    // Access keeps a text of Latin characters as FF FE and a byte a character: the three
    // characters "XYZ" in UCS-2 take as many bytes as "GD01" so compressed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("D09_Mutation.mdb"));
    writeExport(path, {{"XYZ", "P1", 12, 10, "D09"}});
    QByteArray bytes = contentOf(path);
    // The writer stores "XYZ" at two bytes a character. The count of 1 makes sure the replace
    // below hits only the wh_code value, as neither P1 nor D09 contains those bytes.
    const QByteArray ucs2("X\0Y\0Z\0", 6);
    QCOMPARE(bytes.count(ucs2), 1);
    // Six bytes replace six, so every offset and length in the file stays valid. The reader must
    // then find the FF FE mark and read GD01 at one byte a character.
    bytes.replace(ucs2, QByteArray("\xFF\xFEGD01", 6));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    const JetRead read =
        ReadJetTable(path, QStringLiteral("mutation"), {QStringLiteral("wh_code")});
    QVERIFY2(read.outcome, qPrintable(read.outcome.message));
    QCOMPARE(read.rows, (std::vector<QVariantList>{{QStringLiteral("GD01")}}));
}

void tst_Combine::damagedFilesNeverCrashTheReader()
{
    // Bytes changed at random all over a small export (its pages of rows, definitions and
    // maps): every read ends with rows or a refusal naming the file, never a crash.
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.mdb"));
    QList<Row> rows;
    // 150 rows spread over warehouses GD00 to GD02, with quantities rising by 1.5, give a file big
    // enough that random changes land in more than one kind of page.
    for (int i = 0; i < 150; ++i)
        rows.append(
            {QStringLiteral("GD0%1").arg(i % 3), QStringLiteral("P%1").arg(i), 12, i * 1.5, "D01"});
    writeExport(good, rows);
    const QByteArray original = contentOf(good);
    // A fixed seed makes each run damage the same bytes, so a failure can be repeated.
    QRandomGenerator random(20261213);
    const QString damaged = dir.filePath(QStringLiteral("damaged.mdb"));
    int refused = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes = original;
        // Each round changes 1 to 16 bytes, as bounded(16) gives 0 to 15. Every tenth round also
        // cuts the file to a random shorter length.
        const int changes = 1 + int(random.bounded(16));
        for (int c = 0; c < changes; ++c)
            bytes[int(random.bounded(bytes.size()))] = char(random.bounded(256));
        if (round % 10 == 0)
            bytes.truncate(int(random.bounded(bytes.size())));
        QFile f(damaged);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        // A damaged file may still read, since a change can land where it does no harm. Only
        // failures are checked, and each must start with the file's name.
        const JetRead read = ReadJetTable(damaged, QStringLiteral("Mutation"),
                                          {QStringLiteral("wh_code"), QStringLiteral("qty_e")});
        if (!read.outcome) {
            ++refused;
            QVERIFY2(read.outcome.message.startsWith(QLatin1String("damaged.mdb: ")),
                     qPrintable(read.outcome.message));
        }
    }
    // Over 400 rounds at least one read must fail; otherwise the reader is not detecting damage at
    // all.
    QVERIFY2(refused > 0, "no damage was noticed");
}

void tst_Combine::tovakctlCombine()
{
    // TempAppHome gives the run its own application home; the command writes Combine_WH.Mdb under
    // that home's Export folder.
    TempAppHome home;
    QTemporaryDir in;
    writeExport(in.filePath(QStringLiteral("D01_Mutation_20261207_20261213.Mdb")),
                {{"GD01", "P1", 12, 10, "D01"}});
    writeExport(in.filePath(QStringLiteral("D02_Mutation_20261207_20261213.Mdb")),
                {{"GD01", "P1", 12, 4, "D02"}});
    // --list prints the names ListMutationFiles finds, one a line, and combines nothing.
    const CtlRun list = RunTovakctl({"combine", in.path(), "--list"});
    QCOMPARE(list.exitCode, 0);
    QCOMPARE(list.out, QStringLiteral("D01_Mutation_20261207_20261213.Mdb\n"
                                      "D02_Mutation_20261207_20261213.Mdb\n"));
    const CtlRun run = RunTovakctl({"combine", in.path()});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString output = QDir(home.path()).filePath(QStringLiteral("Export/Combine_WH.Mdb"));
    // The report is the output path, the file count and the row count, separated by tabs. The two
    // rows come from different depots, so nothing is summed and the count stays 2.
    QCOMPARE(run.out, output + QStringLiteral("\t2 files\t2 rows\n"));
    QCOMPARE(exported(output, QStringLiteral("Mutation")).size(), 2);

    QTemporaryDir empty;
    const CtlRun none = RunTovakctl({"combine", empty.path()});
    // Exit codes seen here: 3 when the combine is refused, 2 when the folder argument is missing,
    // 0 for --help.
    QCOMPARE(none.exitCode, 3);
    QCOMPARE(none.err, QStringLiteral("tovakctl: No mutation file found\n"));
    QCOMPARE(RunTovakctl({"combine"}).exitCode, 2);
    QCOMPARE(RunTovakctl({"combine", "--help"}).exitCode, 0);
}

void tst_Combine::screenListsAndCombines()
{
    TempAppHome home;
    // RecordingMessages captures the screen's message boxes so their texts can be compared instead
    // of shown.
    RecordingMessages messages;
    QTemporaryDir in, empty;
    writeExport(in.filePath(QStringLiteral("D01_Mutation_20261207_20261213.Mdb")),
                {{"GD01", "P1", 12, 10, "D01"}});
    frmCombine screen;
    // ListBox1 lists the export files of the folder chosen last; chooseFolder replaces its
    // contents each time.
    auto* list = screen.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    screen.chooseFolder(in.path());
    QCOMPARE(list->count(), 1);
    // A second folder replaces the list; an empty list combines nothing.
    screen.chooseFolder(empty.path());
    QCOMPARE(list->count(), 0);
    // PusMixing combines whatever ListBox1 holds, so with the empty folder chosen it refuses with
    // the same text as CombineMutationFiles.
    screen.findChild<QPushButton*>(QStringLiteral("PusMixing"))->click();
    QCOMPARE(messages.texts(), QStringList{"No mutation file found"});
    messages.clear();
    screen.chooseFolder(in.path());
    screen.findChild<QPushButton*>(QStringLiteral("PusMixing"))->click();
    // The finish message gives the output path in the platform's separators and the number of rows
    // written.
    QCOMPARE(
        messages.texts(),
        QStringList{QStringLiteral("Finish\n%1\n1 rows")
                        .arg(QDir::toNativeSeparators(
                            QDir(home.path()).filePath(QStringLiteral("Export/Combine_WH.Mdb"))))});
}

QTEST_MAIN(tst_Combine)
#include "tst_combine.moc"
