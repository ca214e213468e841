/*
 * Checks ParseCsv, which reads raw bytes into a CsvTable of header, rows and line numbers, or
 * returns an Outcome whose message names the file and the line. Table-driven rows compare each
 * parsed row, joined by |, against expected text or against an expected refusal. A seeded fuzz
 * loop then feeds 2000 random inputs and checks that each result is either a consistent table or a
 * refusal that names the file.
 */
#include <QRandomGenerator>
#include <QtTest>

#include "data/csv.h"

using namespace tovak;

class tst_Csv : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void fuzzedTextNeverCrashes();
};

void tst_Csv::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows");  // each row's values joined by "|"
    QTest::addColumn<QString>("error");     // empty: read
    // The first line gives the field names and is not returned as a row.
    QTest::newRow("plain, LF") << QByteArray("a,b\n1,2\n3,4\n") << QStringList{"1|2", "3|4"} << "";
    QTest::newRow("CRLF, no end of line")
        << QByteArray("a,b\r\n1,2\r\n3,4") << QStringList{"1|2", "3|4"} << "";
    QTest::newRow("byte order mark") << QByteArray(
                                            "\xef\xbb\xbf"
                                            "a,b\n1,2\n")
                                     << QStringList{"1|2"} << "";
    QTest::newRow("quotes keep commas, doubled quotes and line ends")
        << QByteArray("a,b\n\"x, \"\"y\"\"\",\"two\nlines\"\n")
        << QStringList{"x, \"y\"|two\nlines"} << "";
    QTest::newRow("blanks trimmed outside quotes")
        << QByteArray("a,b\n  1 , \" 2 \"\n") << QStringList{"1| 2 "} << "";
    QTest::newRow("blank lines passed over")
        << QByteArray("a,b\n\n1,2\n   \n") << QStringList{"1|2"} << "";
    QTest::newRow("empty values") << QByteArray("a,b,c\n,,\n") << QStringList{"||"} << "";
    // The third line has one value for two fields, and the whole parse is refused.
    QTest::newRow("too few values")
        << QByteArray("a,b\n1,2\n3\n") << QStringList{} << "f.csv, line 3: 1 values for 2 fields";
    QTest::newRow("quote not closed, named by its first line")
        << QByteArray("a,b\n1,\"2\n3,4\n") << QStringList{}
        << "f.csv, line 2: a quote is not closed";
    // Text that is not UTF-8 is Windows-1252: the euro sign and a quote mark of 0x80-0x9F.
    QTest::newRow("Windows-1252") << QByteArray("a,b\n\x80 \x93\xe9\x94,1\n")
                                  << QStringList{QStringLiteral("€ “é”|1")} << "";
    // Only blank lines, so there is no header at all.
    QTest::newRow("no field names")
        << QByteArray("\n\n") << QStringList{} << "f.csv, line 1: the field names are missing";
}

void tst_Csv::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QFETCH(QString, error);
    CsvTable t;
    const Outcome o = ParseCsv(bytes, QStringLiteral("f.csv"), &t);
    // A non-empty error column means the parse must fail with exactly that message.
    if (!error.isEmpty()) {
        QVERIFY(!o);
        QCOMPARE(o.message, error);
        return;
    }
    QVERIFY2(o, qPrintable(o.message));
    QStringList got;
    for (const QStringList& r : t.rows)
        got << r.join(QLatin1Char('|'));
    QCOMPARE(got, rows);
    // Field names are found whatever their case.
    QCOMPARE(t.column(QStringLiteral("B")), 1);
    QCOMPARE(t.column(QStringLiteral("missing")), -1);
}

void tst_Csv::fuzzedTextNeverCrashes()
{
    // Random mixes of the characters that steer the reader, and random bytes: every parse
    // ends with rows that match the header, or a refusal naming a line.
    QRandomGenerator random(20261213);
    const QByteArray steering(",\"\r\n a\xef\xbb\xbf\xff");
    // The fixed seed feeds the same inputs on every run, so a failure can be repeated.
    for (int round = 0; round < 2000; ++round) {
        // Each input starts with a three-field header, so every accepted row must hold three
        // values.
        QByteArray bytes("a,b,c\n");
        const int size = int(random.bounded(200));
        // Odd rounds draw only from the steering bytes, even rounds from all 256 byte values.
        for (int i = 0; i < size; ++i)
            bytes += round % 2 ? steering[int(random.bounded(steering.size()))]
                               : char(random.bounded(256));
        CsvTable t;
        const Outcome o = ParseCsv(bytes, QStringLiteral("f.csv"), &t);
        if (!o) {
            QVERIFY2(o.message.startsWith(QLatin1String("f.csv")), qPrintable(o.message));
            continue;
        }
        // Each accepted row carries exactly one line number.
        QCOMPARE(t.rows.size(), t.lines.size());
        for (const QStringList& row : t.rows)
            QCOMPARE(row.size(), t.header.size());
    }
}

QTEST_GUILESS_MAIN(tst_Csv)
#include "tst_csv.moc"
