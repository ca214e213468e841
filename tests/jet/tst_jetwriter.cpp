#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "jet/jetwriter.h"

using namespace tovak;

namespace {

// What mdbtools, an independent reader, makes of the file.
QString mdbTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

JetTable mutationTable(int rows)
{
    JetTable t;
    t.name = QStringLiteral("Mutation");
    t.columns = {{QStringLiteral("wh_code"), JetType::Text, 20},
                 {QStringLiteral("date_period1"), JetType::DateTime},
                 {QStringLiteral("prd_code"), JetType::Text, 20},
                 {QStringLiteral("prd_ctn1"), JetType::Double},
                 {QStringLiteral("qty_e"), JetType::Double},
                 {QStringLiteral("seq"), JetType::Long}};
    for (int i = 0; i < rows; ++i)
        t.rows.push_back({QStringLiteral("GD0%1").arg(i % 4 + 1), QDate(2024, 1, 1),
                          QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')), 12.0,
                          1.5 - 1.5 * i, i});
    return t;
}

}  // namespace

class tst_JetWriter : public QObject {
    Q_OBJECT
private slots:
    void readBackByMdbtools_data();
    void readBackByMdbtools();
    void valuesAndTypes();
    void refusedValueLeavesTheOldFile();
};

void tst_JetWriter::readBackByMdbtools_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("one row") << 1;
    QTest::newRow("a full page and more") << 80;
    QTest::newRow("many pages") << 3000;
}

void tst_JetWriter::readBackByMdbtools()
{
    QFETCH(int, rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("D01_Mutation_20240101_20240107.Mdb"));
    const Outcome written = WriteJetDatabase(path, {mutationTable(rows)});
    QVERIFY2(written, qPrintable(written.message));
    QCOMPARE(mdbTool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), path}).trimmed(),
             QStringLiteral("Mutation"));
    QCOMPARE(mdbTool(QStringLiteral("mdb-count"), {path, QStringLiteral("Mutation")}).trimmed(),
             QString::number(rows));
    const QStringList lines = mdbTool(QStringLiteral("mdb-export"),
                                      {QStringLiteral("-T"), QStringLiteral("%Y-%m-%d %H:%M"), path,
                                       QStringLiteral("Mutation")})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), rows + 1);
    QCOMPARE(lines[0], QStringLiteral("wh_code,date_period1,prd_code,prd_ctn1,qty_e,seq"));
    QCOMPARE(lines[1], QStringLiteral("\"GD01\",\"2024-01-01 00:00\",\"P000000\",12,1.5,0"));
    QCOMPARE(lines.last().section(QLatin1Char(','), 5), QString::number(rows - 1));
}

void tst_JetWriter::valuesAndTypes()
{
    // Empty text against NULL, negative and fractional numbers, a date with its time, text
    // beyond Latin-1.
    JetTable t;
    t.name = QStringLiteral("Kinds");
    t.columns = {{QStringLiteral("code"), JetType::Text, 10},
                 {QStringLiteral("note"), JetType::Text, 30},
                 {QStringLiteral("qty"), JetType::Double},
                 {QStringLiteral("n"), JetType::Long},
                 {QStringLiteral("at"), JetType::DateTime}};
    t.rows = {{QStringLiteral("A"), QString(""), -2.25, -7,
               QDateTime(QDate(2026, 12, 31), QTime(13, 45))},
              {QStringLiteral("B"), QVariant(), QVariant(), QVariant(), QVariant()},
              {QStringLiteral("C"), QStringLiteral("ÄÖ €"), 1e9, 2147483647, QDate(1899, 12, 30)}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kinds.mdb"));
    QVERIFY(WriteJetDatabase(path, {t}));
    const QString schema = mdbTool(QStringLiteral("mdb-schema"), {path});
    QVERIFY2(schema.contains(QLatin1String("[code]\t\t\tText (10)")) &&
                 schema.contains(QLatin1String("[qty]\t\t\tDouble")) &&
                 schema.contains(QLatin1String("[n]\t\t\tLong Integer")) &&
                 schema.contains(QLatin1String("[at]\t\t\tDateTime")),
             qPrintable(schema));
    QCOMPARE(mdbTool(QStringLiteral("mdb-export"),
                     {QStringLiteral("-0"), QStringLiteral("NULL"), QStringLiteral("-T"),
                      QStringLiteral("%Y-%m-%d %H:%M"), path, QStringLiteral("Kinds")})
                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             // mdbtools reads a text of no characters as NULL.
             (QStringList{"code,note,qty,n,at", "\"A\",NULL,-2.25,-7,\"2026-12-31 13:45\"",
                          "\"B\",NULL,NULL,NULL,NULL",
                          "\"C\",\"ÄÖ €\",1000000000,2147483647,\"1899-12-30 00:00\""}));
}

void tst_JetWriter::refusedValueLeavesTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.mdb"));
    QVERIFY(WriteJetDatabase(path, {mutationTable(2)}));
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    JetTable bad = mutationTable(1);
    bad.rows[0][0] = QStringLiteral("A WAREHOUSE CODE TOO LONG");
    const Outcome refused = WriteJetDatabase(path, {bad});
    QVERIFY(refused.refused);
    QVERIFY2(refused.message.contains(QLatin1String("wh_code of Mutation takes at most 20")),
             qPrintable(refused.message));
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.mdb"});
}

QTEST_GUILESS_MAIN(tst_JetWriter)
#include "tst_jetwriter.moc"
