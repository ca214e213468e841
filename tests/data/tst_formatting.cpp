/*
 * Checks the formatting and helper functions: splitting a quantity into three package counts with
 * grouped thousands, rounding whole numbers, splitting and joining day/month/year text, the tax
 * factor, reading INI values, recognising an Access file by its first bytes, and waiting for a
 * process by id. Most tests are table driven; the file and process tests make their inputs in a
 * QTemporaryDir or as a short sleep child.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "data/formatting.h"
#include "support/recordingmessages.h"

using namespace tovak;
using namespace tovak::test;

class tst_Formatting : public QObject {
    Q_OBJECT
private slots:
    void packQty_data();
    void packQty();
    void qtyMS_data();
    void qtyMS();
    void whole_data();
    void whole();
    void dates();
    void taxFactor();
    void readIni();
    void accessFileTest();
    void waitForProcess();
};

void tst_Formatting::packQty_data()
{
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("ctn1");
    QTest::addColumn<double>("ctn2");
    QTest::addColumn<QString>("text");
    // Worked: 2 of the middle per the largest and 12 pieces per middle is 24 per largest, so 25 is
    // 1 largest and 1 piece.
    QTest::newRow("25 of 2x12") << 25.0 << 2.0 << 12.0 << "1 / 0 / 1";
    // 12 x 10 = 120 per largest: 1234 is 10 of those, rest 34, which is 3 of 10 and 4 pieces.
    QTest::newRow("1,234 of 12x10") << 1234.0 << 12.0 << 10.0 << "10 / 3 / 4";
    QTest::newRow("1,234 with contents 0") << 1234.0 << 0.0 << 0.0 << "1,234 / 0 / 0";
    QTest::newRow("contents 0 count as 1") << 25.0 << 0.0 << 0.0 << "25 / 0 / 0";
    QTest::newRow("exact cartons") << 48.0 << 2.0 << 12.0 << "2 / 0 / 0";
    QTest::newRow("thousands grouped") << 1234567.0 << 1.0 << 1.0 << "1,234,567 / 0 / 0";
    QTest::newRow("zero") << 0.0 << 10.0 << 4.0 << "0 / 0 / 0";
    // A shortage splits like stock, with the sign on each count that is not 0.
    QTest::newRow("negative boxes") << -12.0 << 10.0 << 4.0 << "0 / -3 / 0";
    QTest::newRow("negative pieces") << -5.0 << 2.0 << 12.0 << "0 / 0 / -5";
    // 24 per largest: -53 is -2 of those (-48), rest -5 pieces.
    QTest::newRow("negative of every package") << -53.0 << 2.0 << 12.0 << "-2 / 0 / -5";
    QTest::newRow("negative exact") << -24.0 << 2.0 << 12.0 << "-1 / 0 / 0";
    // 24 per largest: 13.6 is 1 of 12, rest 1.6, which rounds to 2 pieces; 12.4 leaves 0.4, which
    // rounds to 0.
    QTest::newRow("fraction stays in smallest") << 13.6 << 2.0 << 12.0 << "0 / 1 / 2";
    QTest::newRow("fraction below one half") << 12.4 << 2.0 << 12.0 << "0 / 1 / 0";
    // The 0 content counts as 1, so 6 pieces make one largest and 30 gives 5.
    QTest::newRow("middle only content") << 30.0 << 0.0 << 6.0 << "5 / 0 / 0";
    // Values no count can hold give no text rather than a wrapped-around number.
    QTest::newRow("not a number") << qQNaN() << 2.0 << 12.0 << "";
    QTest::newRow("infinite content") << 5.0 << qInf() << 12.0 << "";
    QTest::newRow("beyond any count") << 9.3e18 << 1.0 << 1.0 << "";
    QTest::newRow("tiny content") << 1e14 << 1e-300 << 1e-300 << "";
}

void tst_Formatting::packQty()
{
    QFETCH(double, qty);
    QFETCH(double, ctn1);
    QFETCH(double, ctn2);
    QFETCH(QString, text);
    // Recorded before the call, since FormatPackQty writes back into ctn1 and ctn2 through their
    // references.
    const bool zero1 = ctn1 == 0;
    const bool zero2 = ctn2 == 0;
    QCOMPARE(FormatPackQty(qty, ctn1, ctn2), text);
    // A content of 0 is written back as 1.
    if (zero1)
        QCOMPARE(ctn1, 1.0);
    if (zero2)
        QCOMPARE(ctn2, 1.0);
}

void tst_Formatting::qtyMS_data()
{
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("ctn2");
    QTest::addColumn<QString>("text");
    // 25 of 12 is 2 boxes and 1 piece.
    QTest::newRow("25 of 12") << 25.0 << 12.0 << "2 / 1";
    QTest::newRow("content 0") << 25.0 << 0.0 << "25 / 0";
    QTest::newRow("grouped") << 120000.0 << 4.0 << "30,000 / 0";
    QTest::newRow("negative pieces") << -5.0 << 12.0 << "0 / -5";
    QTest::newRow("negative boxes and pieces") << -13.0 << 4.0 << "-3 / -1";
    // 2.5 pieces rounds half to even, giving 2.
    QTest::newRow("half to even") << 2.5 << 12.0 << "0 / 2";
    QTest::newRow("content below one half") << 7.0 << 0.4 << "17 / 0";
    QTest::newRow("huge with content -1") << 1e19 << -1.0 << "";
    QTest::newRow("not a number") << qQNaN() << 12.0 << "";
    QTest::newRow("infinite content") << 5.0 << qInf() << "";
}

void tst_Formatting::qtyMS()
{
    QFETCH(double, qty);
    QFETCH(double, ctn2);
    QFETCH(QString, text);
    // The middle argument stays 3.0; only qty and ctn2 vary by row.
    QCOMPARE(FormatQtyMS(qty, 3.0, ctn2), text);
}

void tst_Formatting::whole_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Here halves go away from zero, unlike the half-to-even pieces of FormatQtyMS, and -0.4
    // prints as 0 without a sign.
    QTest::newRow("half up") << 2.5 << "3";
    QTest::newRow("negative half away") << -2.5 << "-3";
    QTest::newRow("small negative is 0") << -0.4 << "0";
    QTest::newRow("million") << 1000000.0 << "1,000,000";
    QTest::newRow("negative thousand") << -1000.0 << "-1,000";
}

void tst_Formatting::whole()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(FormatWhole(value), text);
}

void tst_Formatting::dates()
{
    QString d, m, y;
    // Fills three out-parameters from a day/month/year text, keeping leading zeros.
    SplitDate(QStringLiteral("09/12/2026"), &d, &m, &y);
    QCOMPARE(QStringList({d, m, y}), QStringList({"09", "12", "2026"}));

    // JoinDate gives ZeroDate for an impossible day such as 31 in month 02, for non-digit text and
    // for a two-digit year.
    QCOMPARE(JoinDate(QStringLiteral("29"), QStringLiteral("02"), QStringLiteral("2028")),
             QDate(2028, 2, 29));
    QCOMPARE(JoinDate(QStringLiteral("31"), QStringLiteral("02"), QStringLiteral("2026")),
             ZeroDate());
    QCOMPARE(JoinDate(QStringLiteral("1x"), QStringLiteral("02"), QStringLiteral("2026")),
             ZeroDate());
    QCOMPARE(JoinDate(QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("26")),
             ZeroDate());
}

void tst_Formatting::taxFactor()
{
    QCOMPARE(TaxFactor(10), 1.1);
    QCOMPARE(TaxFactor(0), 1.0);
}

void tst_Formatting::readIni()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("version_sv.inf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file mixes a comment line, spaces around '=', a value with a comma, and a second section
    // using the same key.
    f.write("; published\n[Version]\nNumber = 1.2.10\nFile=pkg,2026.zip\n[Other]\nNumber=9\n");
    f.close();
    // Section and key match without regard to case, and spaces around the value are dropped.
    QCOMPARE(
        ReadIni(QStringLiteral("version"), QStringLiteral("number"), QStringLiteral("-"), path),
        QStringLiteral("1.2.10"));
    QCOMPARE(ReadIni(QStringLiteral("Version"), QStringLiteral("File"), {}, path),
             QStringLiteral("pkg,2026.zip"));
    QCOMPARE(
        ReadIni(QStringLiteral("Version"), QStringLiteral("Missing"), QStringLiteral("-"), path),
        QStringLiteral("-"));
    // An empty key returns every key of the section, joined by NUL characters, in file order.
    QCOMPARE(ReadIni(QStringLiteral("Version"), {}, {}, path),
             QStringLiteral("Number") + QChar(u'\0') + QStringLiteral("File"));
    // A missing file yields the default.
    QCOMPARE(ReadIni(QStringLiteral("Version"), QStringLiteral("Number"), QStringLiteral("-"),
                     dir.filePath(QStringLiteral("none"))),
             QStringLiteral("-"));
}

void tst_Formatting::accessFileTest()
{
    QTemporaryDir dir;
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QLatin1String(name)));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    // The length 19 is given so the zero bytes inside the header are kept.
    QVERIFY(!IsNotAccessFile(write("a.mdb", QByteArray("\x00\x01\x00\x00Standard Jet DB", 19))));
    // Wrong bytes, a file too short and a missing file are all reported as not being Access files.
    QVERIFY(IsNotAccessFile(write("masked.mdb", QByteArray(32, 'x'))));
    QVERIFY(IsNotAccessFile(write("short.mdb", "abc")));
    QVERIFY(IsNotAccessFile(dir.filePath(QStringLiteral("missing.mdb"))));
}

void tst_Formatting::waitForProcess()
{
    QProcess p;
    p.start(QStringLiteral("sleep"), {QStringLiteral("0.2")});
    QVERIFY(p.waitForStarted());
    QElapsedTimer t;
    t.start();
    // The child stays a zombie until reaped; a running one is waited for up to the limit.
    QVERIFY(WaitForProcess(p.processId(), 100));
    // Checked against 90 ms so a timer that fires slightly early does not fail the test.
    QVERIFY(t.elapsed() >= 90);
    QElapsedTimer gone;
    gone.start();
    QVERIFY(WaitForProcess(999999999, 5000));  // no such process: nothing to wait for
    // A missing process returns at once, well under the 5000 ms limit.
    QVERIFY(gone.elapsed() < 1000);
    // Reaps the sleep child before the test ends.
    p.waitForFinished();
}

QTEST_GUILESS_MAIN(tst_Formatting)
#include "tst_formatting.moc"
