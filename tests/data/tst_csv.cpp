#include <QtTest>

#include "data/csv.h"

using namespace tovak;

class tst_Csv : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
};

void tst_Csv::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows");  // each row's values joined by "|"
    QTest::addColumn<QString>("error");     // empty: read
    QTest::newRow("plain, LF") << QByteArray("a,b\n1,2\n3,4\n") << QStringList{"1|2", "3|4"} << "";
    QTest::newRow("CRLF, no end of line") << QByteArray("a,b\r\n1,2\r\n3,4")
                                          << QStringList{"1|2", "3|4"} << "";
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf" "a,b\n1,2\n")
                                     << QStringList{"1|2"} << "";
    QTest::newRow("quotes keep commas, doubled quotes and line ends")
        << QByteArray("a,b\n\"x, \"\"y\"\"\",\"two\nlines\"\n") << QStringList{"x, \"y\"|two\nlines"}
        << "";
    QTest::newRow("blanks trimmed outside quotes") << QByteArray("a,b\n  1 , \" 2 \"\n")
                                                   << QStringList{"1| 2 "} << "";
    QTest::newRow("blank lines passed over") << QByteArray("a,b\n\n1,2\n   \n") << QStringList{"1|2"}
                                             << "";
    QTest::newRow("empty values") << QByteArray("a,b,c\n,,\n") << QStringList{"||"} << "";
    QTest::newRow("too few values") << QByteArray("a,b\n1,2\n3\n") << QStringList{}
                                    << "f.csv, line 3: 1 values for 2 fields";
    QTest::newRow("quote not closed, named by its first line")
        << QByteArray("a,b\n1,\"2\n3,4\n") << QStringList{} << "f.csv, line 2: a quote is not closed";
    QTest::newRow("not UTF-8") << QByteArray("a,b\n\xff,1\n") << QStringList{}
                               << "f.csv is not UTF-8 text";
    QTest::newRow("no field names") << QByteArray("\n\n") << QStringList{}
                                    << "f.csv, line 1: the field names are missing";
}

void tst_Csv::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QFETCH(QString, error);
    CsvTable t;
    const Outcome o = ParseCsv(bytes, QStringLiteral("f.csv"), &t);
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

QTEST_GUILESS_MAIN(tst_Csv)
#include "tst_csv.moc"
