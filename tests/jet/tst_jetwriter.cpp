/*
 * Writes Jet database files with WriteJetDatabase and judges them by two outside readers, the
 * mdbtools command-line tools and a Node script using mdb-reader, rather than by this program's
 * own reader. mutationTable builds a table shaped like the exports, and mdbTool and jsReader run
 * the readers and hand back their text or JSON. The tests cover tables from one row up to ones
 * whose page map needs pages of its own, every column kind with NULLs, and refusals that must
 * leave an existing file byte for byte or create none. They also check exact 18-digit decimals and
 * damaged files, which ReadJetTable and ReadJetTableFrom must refuse with a message instead of
 * failing.
 */
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "jet/jetreader.h"
#include "jet/jetwriter.h"

using namespace tovak;

namespace {

// What mdbtools, an independent reader, makes of the file.
QString mdbTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    // A timeout or a non-zero exit gives "failed: " plus the tool's stderr, so a QCOMPARE against
    // expected output fails and shows the tool's own error instead of an empty string.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What mdb-reader, a second independent reader, makes of it: {systemTables, tables: {name:
// {columns, rows}}}.
QJsonObject jsReader(const QString& path)
{
    // TOVAK_SOURCE_DIR is pasted in as a string literal at build time, so the script is found from
    // the source tree wherever the test binary runs.
    const QString script = QStringLiteral(TOVAK_SOURCE_DIR "/tests/jet/reader/dump.mjs");
    // A missing mdb-reader aborts the whole run, so one clear message appears instead of every
    // later comparison failing on an empty object.
    if (!QFile::exists(
            QStringLiteral(TOVAK_SOURCE_DIR "/tests/jet/reader/node_modules/mdb-reader")))
        qFatal("mdb-reader is not installed: run tools/install-deps");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With TZ set to UTC, mdb-reader's dates print with no local offset added, as the expected
    // "…T00:00:00.000Z" strings need; in another zone midnight would move to another hour.
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("node"), {script, path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("mdb-reader: %s", p.readAllStandardError().constData());
        // An empty object makes each caller's lookups of "tables" and "systemTables" yield
        // nothing, so their comparisons fail after this warning.
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// A table of the kind the exports hold; a note of noteWidth characters makes rows wide.
JetTable mutationTable(int rows, int noteWidth = 0)
{
    JetTable t;
    t.name = QStringLiteral("Mutation");
    t.columns = {{QStringLiteral("wh_code"), JetType::Text, 20},
                 {QStringLiteral("date_period1"), JetType::DateTime},
                 {QStringLiteral("prd_code"), JetType::Text, 20},
                 {QStringLiteral("prd_ctn1"), JetType::Double},
                 {QStringLiteral("qty_e"), JetType::Double},
                 {QStringLiteral("seq"), JetType::Long},
                 {QStringLiteral("note"), JetType::Text, 255}};
    // Row i has warehouse GD0 plus (i % 4 + 1), so GD01 to GD04 in turn, a product code padded to
    // six digits (i = 7 gives P000007), and qty_e = 1.5 − 1.5·i (1.5, 0, −1.5 …). It also has seq
    // = i, so the last row's seq is rows − 1, which the tests check to see no row lost or
    // reordered. The note is noteWidth copies of 'n' and is empty for 0.
    for (int i = 0; i < rows; ++i)
        t.rows.push_back({QStringLiteral("GD0%1").arg(i % 4 + 1), QDate(2024, 1, 1),
                          QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')), 12.0,
                          1.5 - 1.5 * i, i, QString(noteWidth, QLatin1Char('n'))});
    return t;
}

}  // namespace

// QtTest runs the slots in declaration order, and each *_data slot supplies the rows its namesake
// reads with QFETCH.
class tst_JetWriter : public QObject {
    Q_OBJECT
private slots:
    void readBackByMdbtools_data();
    void readBackByMdbtools();
    void valuesAndTypes();
    void refusedValueLeavesTheOldFile();
    void limitsRefusedBeforeWriting_data();
    void limitsRefusedBeforeWriting();
    void decimalsExactToEighteenDigits();
    void damagedFilesRefused_data();
    void damagedFilesRefused();
};

void tst_JetWriter::readBackByMdbtools_data()
{
    // Each row gives how many rows to write and how wide each note is; wide notes make fewer rows
    // fit on a page, so more pages are used.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("noteWidth");
    QTest::newRow("one row") << 1 << 0;
    QTest::newRow("a full page and more") << 80 << 0;
    QTest::newRow("many pages") << 3000 << 0;
    // Over 2,048 pages: the table's page map moves to pages of its own.
    QTest::newRow("pages mapped on map pages") << 16000 << 240;
}

void tst_JetWriter::readBackByMdbtools()
{
    QFETCH(int, rows);
    QFETCH(int, noteWidth);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("D01_Mutation_20240101_20240107.Mdb"));
    // Outcome tests true on success, and its message says why when it does not.
    const Outcome written = WriteJetDatabase(path, {mutationTable(rows, noteWidth)});
    QVERIFY2(written, qPrintable(written.message));
    // With "-1" mdb-tables prints one name per line and lists no system tables, so the only user
    // table must come back alone.
    QCOMPARE(mdbTool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), path}).trimmed(),
             QStringLiteral("Mutation"));
    QCOMPARE(mdbTool(QStringLiteral("mdb-count"), {path, QStringLiteral("Mutation")}).trimmed(),
             QString::number(rows));
    // The -T format makes the date of 2024-01-01 print as "2024-01-01 00:00", which the prefix
    // check below expects.
    const QStringList lines = mdbTool(QStringLiteral("mdb-export"),
                                      {QStringLiteral("-T"), QStringLiteral("%Y-%m-%d %H:%M"), path,
                                       QStringLiteral("Mutation")})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One header line plus one line per row; SkipEmptyParts drops the trailing newline's empty
    // piece.
    QCOMPARE(lines.size(), rows + 1);
    QCOMPARE(lines[0], QStringLiteral("wh_code,date_period1,prd_code,prd_ctn1,qty_e,seq,note"));
    // Only the start of the first row is checked, because the note after the last comma changes
    // with noteWidth; the Double 12.0 prints as 12 and the text fields come back quoted.
    QVERIFY2(
        lines[1].startsWith(QLatin1String("\"GD01\",\"2024-01-01 00:00\",\"P000000\",12,1.5,0,")),
        qPrintable(lines[1]));
    // Field 5 is seq; the note holds only 'n' characters and no commas, so splitting on commas is
    // exact, and 3000 rows must end in "2999".
    QCOMPARE(lines.last().section(QLatin1Char(','), 5, 5), QString::number(rows - 1));

    const QJsonObject js = jsReader(path);
    // mdb-reader lists the system tables too, and they must be exactly these four in this order.
    QCOMPARE(js[QLatin1String("systemTables")].toArray(),
             (QJsonArray{"MSysObjects", "MSysACEs", "MSysQueries", "MSysRelationships"}));
    const QJsonArray jsRows =
        js[QLatin1String("tables")][QLatin1String("Mutation")][QLatin1String("rows")].toArray();
    QCOMPARE(jsRows.size(), rows);
    // mdb-reader gives the date as a UTC ISO string and the note in full, which the mdbtools check
    // above leaves out.
    QCOMPARE(jsRows.first().toArray(),
             (QJsonArray{"GD01", "2024-01-01T00:00:00.000Z", "P000000", 12, 1.5, 0,
                         QString(noteWidth, QLatin1Char('n'))}));
    QCOMPARE(jsRows.last().toArray()[5].toInt(), rows - 1);
}

void tst_JetWriter::valuesAndTypes()
{
    // Empty text against NULL, negative and fractional numbers, a date with its time, text
    // beyond Latin-1.
    JetTable t;
    t.name = QStringLiteral("Kinds");
    // The three numbers after the type fill the definition's remaining fields; for ctn, 0, 18, 2
    // come out in mdb-schema as Numeric (18, 2).
    t.columns = {{QStringLiteral("code"), JetType::Text, 10},
                 {QStringLiteral("note"), JetType::Text, 30},
                 {QStringLiteral("qty"), JetType::Double},
                 {QStringLiteral("n"), JetType::Long},
                 {QStringLiteral("at"), JetType::DateTime},
                 {QStringLiteral("ctn"), JetType::Decimal, 0, 18, 2}};
    // Row A has negatives, a time of day and an empty note; row B is NULL in every column but
    // code; row C has 2147483647, the largest Long, 1899-12-30, the zero day of the OLE Automation
    // date the format stores, and text outside Latin-1.
    t.rows = {{QStringLiteral("A"), QString(""), -2.25, -7,
               QDateTime(QDate(2026, 12, 31), QTime(13, 45)), -2.25},
              {QStringLiteral("B"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
              {QStringLiteral("C"), QStringLiteral("ÄÖ €"), 1e9, 2147483647, QDate(1899, 12, 30),
               1234567890123.5}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kinds.mdb"));
    QVERIFY(WriteJetDatabase(path, {t}));
    // mdb-schema separates a column's name from its type by three tabs, so each contains() match
    // includes them.
    const QString schema = mdbTool(QStringLiteral("mdb-schema"), {path});
    QVERIFY2(schema.contains(QLatin1String("[code]\t\t\tText (10)")) &&
                 schema.contains(QLatin1String("[qty]\t\t\tDouble")) &&
                 schema.contains(QLatin1String("[n]\t\t\tLong Integer")) &&
                 schema.contains(QLatin1String("[at]\t\t\tDateTime")) &&
                 schema.contains(QLatin1String("[ctn]\t\t\tNumeric (18, 2)")),
             qPrintable(schema));
    // "-0 NULL" makes mdb-export print NULL for an empty field, so a NULL shows up as a word
    // instead of nothing; ctn keeps its scale of 2, so 1234567890123.5 prints as …123.50.
    QCOMPARE(mdbTool(QStringLiteral("mdb-export"),
                     {QStringLiteral("-0"), QStringLiteral("NULL"), QStringLiteral("-T"),
                      QStringLiteral("%Y-%m-%d %H:%M"), path, QStringLiteral("Kinds")})
                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             // mdbtools reads a text of no characters as NULL.
             (QStringList{
                 "code,note,qty,n,at,ctn", "\"A\",NULL,-2.25,-7,\"2026-12-31 13:45\",-2.25",
                 "\"B\",NULL,NULL,NULL,NULL,NULL",
                 "\"C\",\"ÄÖ €\",1000000000,2147483647,\"1899-12-30 00:00\",1234567890123.50"}));
    // mdb-reader tells the empty text from NULL.
    QCOMPARE(jsReader(path)[QLatin1String("tables")][QLatin1String("Kinds")][QLatin1String("rows")]
                 .toArray(),
             (QJsonArray{QJsonArray{"A", "", -2.25, -7, "2026-12-31T13:45:00.000Z", "-2.25"},
                         QJsonArray{"B", {}, {}, {}, {}, {}},
                         QJsonArray{"C", "ÄÖ €", 1e9, 2147483647, "1899-12-30T00:00:00.000Z",
                                    "1234567890123.50"}}));
}

void tst_JetWriter::refusedValueLeavesTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.mdb"));
    QVERIFY(WriteJetDatabase(path, {mutationTable(2)}));
    // The bytes of the first good write are kept, so the refused write can be checked for not
    // changing one of them.
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    JetTable bad = mutationTable(1);
    // This code has 25 characters against the 20 that wh_code allows.
    bad.rows[0][0] = QStringLiteral("A WAREHOUSE CODE TOO LONG");
    const Outcome refused = WriteJetDatabase(path, {bad});
    QVERIFY(refused.refused);
    QVERIFY2(refused.message.contains(QLatin1String("wh_code of Mutation takes at most 20")),
             qPrintable(refused.message));
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
    // Only old.mdb may remain, so no temporary or half-written file is left next to it after the
    // refusal.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.mdb"});

    // A decimal that would have to be rounded is refused, not rounded.
    JetTable decimals;
    decimals.name = QStringLiteral("Contents");
    decimals.columns = {{QStringLiteral("prd_ctn1"), JetType::Decimal, 0, 18, 0}};
    // 12.5 has one digit after the point, but the column's scale is 0.
    decimals.rows = {{12.5}};
    const Outcome rounded = WriteJetDatabase(path, {decimals});
    QVERIFY(rounded.refused);
    QCOMPARE(rounded.message,
             QStringLiteral("prd_ctn1 of Contents takes at most 0 digits after the point: 12.5."));
}

void tst_JetWriter::limitsRefusedBeforeWriting_data()
{
    QTest::addColumn<int>("tables");
    QTest::addColumn<int>("columns");
    // A row whose refusal is empty is expected to be written and read back; any other row names
    // the exact message.
    QTest::addColumn<QString>("refusal");  // empty: written and read back
    QTest::newRow("100 columns") << 1 << 100 << QString();
    // 150 columns are refused though under 255, because their definitions would need a second page
    // and the writer keeps them to one.
    QTest::newRow("150 columns: two definition pages")
        << 1 << 150
        << "The table T0 has too many columns for an Access file (at most 255, and their names "
           "on one page).";
    QTest::newRow("256 columns") << 1 << 256
                                 << "The table T0 has too many columns for an Access file (at "
                                    "most 255, and their names on one page).";
    // 124 tables is the most that is accepted; 125 must give the message below.
    QTest::newRow("124 tables") << 124 << 2 << QString();
    QTest::newRow("125 tables") << 125 << 2
                                << "An Access file written here holds at most 124 tables.";
}

// What a file cannot hold is refused before a byte is written, never written past a page.
void tst_JetWriter::limitsRefusedBeforeWriting()
{
    QFETCH(int, tables);
    QFETCH(int, columns);
    QFETCH(QString, refusal);
    QList<JetTable> list;
    for (int t = 0; t < tables; ++t) {
        JetTable table;
        table.name = QStringLiteral("T%1").arg(t);
        QVariantList row;
        for (int c = 0; c < columns; ++c) {
            table.columns.append({QStringLiteral("C%1").arg(c), JetType::Long});
            row << c;
        }
        table.rows.push_back(row);
        list << table;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("limits.mdb"));
    const Outcome written = WriteJetDatabase(path, list);
    if (!refusal.isEmpty()) {
        QVERIFY(written.refused);
        QCOMPARE(written.message, refusal);
        // The file must not exist at all, so the limits are checked before the file is created.
        QVERIFY(!QFile::exists(path));
        return;
    }
    QVERIFY2(written, qPrintable(written.message));
    QCOMPARE(mdbTool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), path})
                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                 .size(),
             tables);
    // Tables are named T0, T1 …, so with 124 tables the last is T123.
    const QString last = QStringLiteral("T%1").arg(tables - 1);
    const QStringList lines = mdbTool(QStringLiteral("mdb-export"), {path, last})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    // The last field of the data line is the last column's value, c = columns − 1, so 100 columns
    // end in "99".
    QCOMPARE(lines[1].section(QLatin1Char(','), -1), QString::number(columns - 1));
}

// A decimal is taken from its digits, so the largest of 18 digits is kept exactly and no
// double rounds it on the way.
void tst_JetWriter::decimalsExactToEighteenDigits()
{
    JetTable t;
    t.name = QStringLiteral("Exact");
    t.columns = {{QStringLiteral("big"), JetType::Decimal, 0, 18, 0},
                 {QStringLiteral("small"), JetType::Decimal, 0, 18, 4}};
    // Digits given as strings, or as a qlonglong like 123456789012345678, which is too long for a
    // double to hold exactly, reach the column without passing through a double.
    t.rows = {{QStringLiteral("999999999999999999"), QStringLiteral("-0.0001")},
              {qlonglong(123456789012345678), 0.1},
              {QStringLiteral("-100000000000000001"), QStringLiteral("12345678901234.5678")}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("exact.mdb"));
    const Outcome written = WriteJetDatabase(path, {t});
    QVERIFY2(written, qPrintable(written.message));
    // mdb-reader gives decimals as strings padded to the column's scale, so the double 0.1 comes
    // back as "0.1000".
    QCOMPARE(jsReader(path)[QLatin1String("tables")][QLatin1String("Exact")][QLatin1String("rows")]
                 .toArray(),
             (QJsonArray{QJsonArray{"999999999999999999", "-0.0001"},
                         QJsonArray{"123456789012345678", "0.1000"},
                         QJsonArray{"-100000000000000001", "12345678901234.5678"}}));
    // Nineteen digits do not fit; nor does a fifth decimal.
    for (const QVariant& v :
         {QVariant(QStringLiteral("1000000000000000000")), QVariant(QStringLiteral("0.00001"))}) {
        // Each value goes into the column big, with 0 in small, and the whole row must be refused.
        t.rows = {{v, 0}};
        t.columns[1].scale = 4;
        const Outcome refused = WriteJetDatabase(path, {t});
        QVERIFY2(refused.refused, qPrintable(v.toString()));
    }
}

void tst_JetWriter::damagedFilesRefused_data()
{
    // A row whose refusal is empty may be read or refused, but must not fail.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("refusal");  // empty: read or refused, never failed
    // One byte of the catalog's page map crashes the reading library itself.
    QTest::newRow("one byte") << "catalog_map_byte.mdb"
                              << "the file is damaged (its reader stopped).";
    QTest::newRow("cut to half its pages") << "cut_half.mdb"
                                           << "it has no table Mutation.";
    QTest::newRow("the table's page zeroed") << "zeroed_page.mdb"
                                             << "it has no table Mutation.";
    QTest::newRow("a date the library cannot print")
        << "impossible_date.mdb"
        << "row 50, column date_period1: the value cannot be read as its column's kind; the file "
           "is damaged.";
    QTest::newRow("bytes flipped") << "flipped_bytes.mdb" << QString();
}

// Damaged Access files from outside, from disk and from memory: refused naming the file,
// while this program goes on.
void tst_JetWriter::damagedFilesRefused()
{
    QFETCH(QString, file);
    QFETCH(QString, refusal);
    const QString path = QStringLiteral(TOVAK_SOURCE_DIR "/tests/jet/damaged/") + file;
    const QStringList columns{QStringLiteral("wh_code"), QStringLiteral("date_period1"),
                              QStringLiteral("qty_e")};
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Each file is read twice, from its path and from its bytes in memory; the second way is given
    // the file name so that its messages start the same way.
    const JetRead reads[] = {
        ReadJetTable(path, QStringLiteral("Mutation"), columns),
        ReadJetTableFrom(f.readAll(), file, QStringLiteral("Mutation"), columns)};
    for (const JetRead& read : reads) {
        // Each read either succeeds or is refused; any other outcome is a failure of the reader.
        QVERIFY2(read.outcome || read.outcome.refused, qPrintable(read.outcome.message));
        if (!refusal.isEmpty()) {
            QVERIFY(read.outcome.refused);
            // The message starts with the file's name and ": " and goes on with the reason from
            // the data row.
            QCOMPARE(read.outcome.message, file + QStringLiteral(": ") + refusal);
            // A refused read returns no rows, so no part of a damaged table reaches the caller.
            QVERIFY(read.rows.empty());
        }
    }
}

// The GUI-less main builds a QCoreApplication, which is enough because the writer and reader need
// no widgets.
QTEST_GUILESS_MAIN(tst_JetWriter)
#include "tst_jetwriter.moc"
