#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "reports/reportlayout.h"
#include "update/ftpclient.h"
#include "update/release.h"

using namespace tovak;

namespace {

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A zip of the entries (name, text; a text starting with "->" makes a link to the rest),
// written by Python's zipfile, an independent writer that lets any name through.
QString makeZip(const QString& path, const QList<std::pair<QString, QByteArray>>& entries)
{
    QString script = QStringLiteral(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w')\n");
    for (const auto& [name, text] : entries) {
        if (text.startsWith("->")) {
            script += QStringLiteral("i = zipfile.ZipInfo(%1)\ni.external_attr = 0o120777 << 16\n"
                                     "z.writestr(i, %2)\n")
                          .arg(QStringLiteral("'") + name + QLatin1Char('\''),
                               QStringLiteral("'") + QString::fromUtf8(text.mid(2)) + QLatin1Char('\''));
        } else {
            script += QStringLiteral("z.writestr(%1, bytes.fromhex('%2'))\n")
                          .arg(QStringLiteral("'") + name + QLatin1Char('\''),
                               QString::fromLatin1(text.toHex()));
        }
    }
    script += QStringLiteral("z.close()\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    return p.waitForFinished(30000) && p.exitCode() == 0 ? path : QString();
}

QByteArray layout(const char* name)
{
    return contentOf(QStringLiteral(":/reports/") + QLatin1String(name));
}

using Entries = QList<std::pair<QString, QByteArray>>;

FtpServer testServer()
{
    return {QStringLiteral("127.0.0.1:") + qEnvironmentVariable("TOVAK_TEST_FTP_PORT"),
            qEnvironmentVariable("TOVAK_TEST_FTP_USER"),
            qEnvironmentVariable("TOVAK_TEST_FTP_PASSWORD")};
}

}  // namespace

class tst_Update : public QObject {
    Q_OBJECT
private slots:
    void signatures();
    void reportArchives_data();
    void reportArchives();
    void reportsFromTheServer();
};

void tst_Update::signatures()
{
    const ReleaseKeys keys = MakeReleaseKeys();
    const QByteArray package("the program package");
    const QByteArray signature = SignRelease(package, keys.secretKey);
    QVERIFY(SignatureHolds(package, signature, keys.publicKey));
    QByteArray flipped = package;
    flipped[3] = char(flipped[3] ^ 1);
    QVERIFY(!SignatureHolds(flipped, signature, keys.publicKey));
    QVERIFY(!SignatureHolds(package, signature, MakeReleaseKeys().publicKey));
    QVERIFY(!SignatureHolds(package, QByteArray(), keys.publicKey));
    QCOMPARE(BuiltInReleaseKey().size(), 32);
    QCOMPARE(Sha256Hex("abc"),
             QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

void tst_Update::reportArchives_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<bool>("signedByKey");
    QTest::addColumn<QString>("refusal");  // empty: installed
    const Entries good{{QStringLiteral("SOH.rpt"), layout("SOH.rpt")},
                       {QStringLiteral("mutation.rpt"), layout("mutation.rpt")}};
    QTest::newRow("signed layouts") << good << true << "";
    QTest::newRow("not signed by the key") << good << false << "it is not signed by the release key";
    QTest::newRow("climbs out")
        << Entries{{QStringLiteral("../evil.rpt"), layout("SOH.rpt")}} << true
        << "../evil.rpt climbs out of the report folder";
    QTest::newRow("absolute") << Entries{{QStringLiteral("/tmp/evil.rpt"), layout("SOH.rpt")}}
                              << true << "/tmp/evil.rpt is an absolute path";
    QTest::newRow("a link") << Entries{{QStringLiteral("SOH.rpt"), QByteArray("->/etc/passwd")}}
                            << true << "SOH.rpt is a link";
    QTest::newRow("a report of another format")
        << Entries{good[0], {QStringLiteral("old.rpt"), QByteArray("\xd0\xcf\x11\xe0 binary", 11)}}
        << true << "old.rpt is not a report layout of this program";
}

void tst_Update::reportArchives()
{
    QFETCH(Entries, entries);
    QFETCH(bool, signedByKey);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Report"));
    QVERIFY(QDir().mkpath(folder));
    QFile old(folder + QStringLiteral("/scard.rpt"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(layout("scard.rpt"));
    old.close();
    const QString zip = makeZip(dir.filePath(QStringLiteral("Report.Zip")), entries);
    QVERIFY(!zip.isEmpty());
    const ReleaseKeys keys = MakeReleaseKeys();
    const QByteArray signature =
        SignRelease(contentOf(zip), signedByKey ? keys.secretKey : MakeReleaseKeys().secretKey);
    const Outcome o = InstallReportArchive(zip, signature, folder, keys.publicKey);
    if (refusal.isEmpty()) {
        QVERIFY2(o, qPrintable(o.message));
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 (QStringList{"SOH.rpt", "mutation.rpt"}));
    } else {
        QVERIFY(o.refused);
        QVERIFY2(o.message.contains(refusal), qPrintable(o.message));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"scard.rpt"});
    }
    // Nothing is left beside the folder, and nothing outside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Report"});
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("evil.rpt"))));
}

void tst_Update::reportsFromTheServer()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Report"));
    QVERIFY(QDir().mkpath(folder));
    const ReleaseKeys keys = MakeReleaseKeys();
    // No archive published: a quiet skip.
    QDir(qEnvironmentVariable("TOVAK_TEST_FTP_ROOT")).mkpath(QStringLiteral("Report"));
    FtpResult r = DownloadReports(testServer(), folder, keys.publicKey);
    QVERIFY2(r.outcome, qPrintable(r.outcome.message));
    QVERIFY(QDir(folder).isEmpty());
    // Published and signed: taken, through the same client that publishes.
    const QString zip = makeZip(dir.filePath(QStringLiteral("Report.Zip")),
                                {{QStringLiteral("SOH1.rpt"), layout("SOH1.rpt")}});
    QFile sig(dir.filePath(QStringLiteral("Report.Zip.sig")));
    QVERIFY(sig.open(QIODevice::WriteOnly));
    sig.write(SignRelease(contentOf(zip), keys.secretKey));
    sig.close();
    const FtpClient ftp(testServer());
    QVERIFY(ftp.put(zip, QStringLiteral("/Report/Report.Zip")).outcome);
    QVERIFY(ftp.put(sig.fileName(), QStringLiteral("/Report/Report.Zip.sig")).outcome);
    QCOMPARE(QDir(qEnvironmentVariable("TOVAK_TEST_FTP_ROOT") + QStringLiteral("/Report"))
                 .entryList(QDir::Files, QDir::Name),
             (QStringList{"Report.Zip", "Report.Zip.sig"}));  // no partial names left
    r = DownloadReports(testServer(), folder, keys.publicKey);
    QVERIFY2(r.outcome, qPrintable(r.outcome.message));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"SOH1.rpt"});
    // Signed by another key: refused, the reports kept.
    r = DownloadReports(testServer(), folder, MakeReleaseKeys().publicKey);
    QVERIFY(r.outcome.refused);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"SOH1.rpt"});
    // A server that does not answer is told apart.
    r = DownloadReports({QStringLiteral("127.0.0.1:1"), QStringLiteral("u"), QStringLiteral("p")},
                        folder, keys.publicKey);
    QVERIFY(r.unreachable);
}

QTEST_GUILESS_MAIN(tst_Update)
#include "tst_update.moc"
