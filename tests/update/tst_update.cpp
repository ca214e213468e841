/*
 * Exercises the release and report-update path end to end against the suite's FTP server: packages
 * and report archives are written as zips by an outside Python script, signed with throwaway key
 * pairs, published with PublishRelease or FtpClient, then checked, downloaded and installed into
 * temporary program folders. m_keys stays the same for the whole test object, so every release
 * published here verifies with m_keys.publicKey. The server is not cleared between tests, so each
 * check sees what the latest publish left there. The updater and tovakctl run as separate
 * processes from the paths the build provides.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

#include "app/startup.h"
#include "output/reportlayout.h"
#include "support/readers.h"
#include "support/recordingmessages.h"
#include "support/tempapphome.h"
#include "support/tovakctl.h"
#include "update/ftpclient.h"
#include "update/install.h"
#include "update/release.h"
#include "updater/frmupdate.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// A zip of the entries (name, text; a text starting with "->" makes a link to the rest),
// written by Python's zipfile, an independent writer that lets any name through.
QString makeZip(const QString& path, const QList<std::pair<QString, QByteArray>>& entries)
{
    // The zip's path reaches the script as its first argument, so it needs no quoting inside the
    // script.
    QString script = QStringLiteral(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w')\n");
    for (const auto& [name, text] : entries) {
        if (text.startsWith("->")) {
            // 0o120777 << 16 puts a symbolic-link file type with rwx for everyone in the upper 16
            // bits of external_attr, where zip tools keep Unix modes; the entry's data is the link
            // target, the text after "->".
            script +=
                QStringLiteral(
                    "i = zipfile.ZipInfo(%1)\ni.external_attr = 0o120777 << 16\n"
                    "z.writestr(i, %2)\n")
                    .arg(QStringLiteral("'") + name + QLatin1Char('\''),
                         QStringLiteral("'") + QString::fromUtf8(text.mid(2)) + QLatin1Char('\''));
        } else {
            // Plain entries pass their bytes as hex, so any byte, quotes and NULs included,
            // reaches the zip unchanged.
            script += QStringLiteral("z.writestr(%1, bytes.fromhex('%2'))\n")
                          .arg(QStringLiteral("'") + name + QLatin1Char('\''),
                               QString::fromLatin1(text.toHex()));
        }
    }
    script += QStringLiteral("z.close()\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    // An empty path tells the caller that Python failed, was missing or ran past 30 seconds.
    return p.waitForFinished(30000) && p.exitCode() == 0 ? path : QString();
}

QByteArray layout(const char* name)
{
    // Reads a shipped layout from the Qt resource tree; a missing resource gives empty bytes.
    return contentOf(QStringLiteral(":/reports/") + QLatin1String(name));
}

using Entries = QList<std::pair<QString, QByteArray>>;

FtpServer testServer()
{
    // Port, user and password come from variables the test environment sets; the host is always
    // the local address.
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
    void versionCheck_data();
    void versionCheck();
    void publishCheckInstall();
    void brokenReleasesChangeNothing();
    void updaterWaitsForTovakOnly();
    void publishingFromTheCommandLine();
    void startTellsABrokenReleaseOnce();
    void updaterWindow();
    void cutOffInstallFinishedOrUndone();

private:
    // A release of version published to the suite's server, signed with m_keys.
    void publish(const QString& version, const Entries& package);
    QTemporaryDir m_dir;
    // Made once per test object, so every publish() signs with the same secret key and checks
    // verify with m_keys.publicKey.
    ReleaseKeys m_keys = MakeReleaseKeys();
};

void tst_Update::publish(const QString& version, const Entries& package)
{
    // A failed QVERIFY here only leaves publish(); the failure is recorded, but the calling test
    // carries on.
    const QString zip = makeZip(m_dir.filePath(QStringLiteral("package.7z")), package);
    QVERIFY(!zip.isEmpty());
    const QString updater = m_dir.filePath(QStringLiteral("updater"));
    QFile u(updater);
    QVERIFY(u.open(QIODevice::WriteOnly));
    // The updater is a shell script naming its version, so publishCheckInstall can tell by its
    // exact text which release's updater was downloaded.
    u.write("#!/bin/sh\necho updater of " + version.toUtf8() + "\n");
    u.close();
    // An Outcome converts to true on success and carries a message otherwise.
    const Outcome o = PublishRelease(testServer(), version, zip, updater, m_keys.secretKey);
    QVERIFY2(o, qPrintable(o.message));
}

namespace {

QString programFolder(const QTemporaryDir& dir, const QString& installed)
{
    const QString folder = dir.filePath(QStringLiteral("program"));
    QDir().mkpath(folder);
    QFile v(folder + QStringLiteral("/version_lo.inf"));
    // A null version writes no version_lo.inf, which sets up the versionCheck row without a local
    // file; an empty but non-null string would still create the file.
    if (!installed.isNull() && v.open(QIODevice::WriteOnly))
        v.write(VersionFileText(installed).toUtf8());
    QFile p(folder + QStringLiteral("/tovak"));
    if (p.open(QIODevice::WriteOnly))
        p.write("old program");
    return folder;
}

QString remote(const QString& name)
{
    // A path in the FTP server's own folder on this machine, so tests can read and damage what was
    // published without going through FTP.
    return qEnvironmentVariable("TOVAK_TEST_FTP_ROOT") + QStringLiteral("/TOVAK/") + name;
}

}  // namespace

void tst_Update::signatures()
{
    const ReleaseKeys keys = MakeReleaseKeys();
    const QByteArray package("the program package");
    const QByteArray signature = SignRelease(package, keys.secretKey);
    QVERIFY(SignatureHolds(package, signature, keys.publicKey));
    QByteArray flipped = package;
    // Flipping the lowest bit of one byte must be enough to break the signature.
    flipped[3] = char(flipped[3] ^ 1);
    QVERIFY(!SignatureHolds(flipped, signature, keys.publicKey));
    // A fresh key pair stands for any other signer.
    QVERIFY(!SignatureHolds(package, signature, MakeReleaseKeys().publicKey));
    QVERIFY(!SignatureHolds(package, QByteArray(), keys.publicKey));
    // The key built into the program has the 32-byte size of the public keys tovakctl's keygen
    // prints.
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
    QTest::newRow("not signed by the key")
        << good << false << "it is not signed by the release key";
    QTest::newRow("climbs out") << Entries{{QStringLiteral("../evil.rpt"), layout("SOH.rpt")}}
                                << true << "../evil.rpt climbs out of the report folder";
    QTest::newRow("absolute") << Entries{{QStringLiteral("/tmp/evil.rpt"), layout("SOH.rpt")}}
                              << true << "/tmp/evil.rpt is an absolute path";
    QTest::newRow("a link") << Entries{{QStringLiteral("SOH.rpt"), QByteArray("->/etc/passwd")}}
                            << true << "SOH.rpt is a link";
    // The second entry's 11 bytes are not a layout; one bad entry refuses the whole archive, even
    // with a good layout beside it.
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
    // A layout already in the folder shows what an install replaces and what a refusal keeps.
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
        // On success the folder holds exactly the archive's layouts: scard.rpt, which the archive
        // lacks, is gone, so the folder is replaced as a whole rather than merged.
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 (QStringList{"SOH.rpt", "mutation.rpt"}));
    } else {
        QVERIFY(o.refused);
        QVERIFY2(o.message.contains(refusal), qPrintable(o.message));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"scard.rpt"});
    }
    // Nothing is left beside the folder, and nothing outside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Report"});
    // Guards the "climbs out" row: ../evil.rpt taken from Report would land here.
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
    // The signature travels as a separate .sig file beside the archive on the server.
    sig.write(SignRelease(contentOf(zip), keys.secretKey));
    sig.close();
    const FtpClient ftp(testServer());
    QVERIFY(ftp.put(zip, QStringLiteral("/Report/Report.Zip")).outcome);
    QVERIFY(ftp.put(sig.fileName(), QStringLiteral("/Report/Report.Zip.sig")).outcome);
    // Both uploads must end under their final names only, checked in the server's folder on this
    // machine.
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
    // Nothing listens on port 1 of the local address, so the result flags unreachable rather than
    // a refusal.
    QVERIFY(r.unreachable);
}

void tst_Update::versionCheck_data()
{
    QTest::addColumn<QString>("installed");  // null: no version_lo.inf
    QTest::addColumn<QString>("published");
    QTest::addColumn<QString>("allowed");  // the older release this computer may go back to
    QTest::addColumn<int>("state");
    const int upToDate = int(UpdateState::UpToDate), ready = int(UpdateState::Ready),
              broken = int(UpdateState::Broken);
    QTest::newRow("equal") << "2.0.0"
                           << "2.0.0"
                           << "" << upToDate;
    // As text "2.0.10" would sort before "2.0.9"; compared part by part, 10 > 9 makes the server's
    // release newer.
    QTest::newRow("newer, by number not text") << "2.0.9"
                                               << "2.0.10"
                                               << "" << ready;
    // A signed older release offered again is no update of its own accord.
    QTest::newRow("older on the server") << "2.0.0"
                                         << "1.9.9"
                                         << "" << broken;
    // allowed names the one older version this computer accepts, which turns the same replay into
    // a ready update.
    QTest::newRow("older, allowed on this computer") << "2.0.0"
                                                     << "1.9.9"
                                                     << "1.9.9" << ready;
    // Versions differing only in letter case are not taken as newer.
    QTest::newRow("letter case differs") << "2.0.0-RC"
                                         << "2.0.0-rc"
                                         << "" << broken;
    // With no local file the version passed to CheckForUpdate, 3.1.4 here, counts as installed, so
    // the same published version is up to date.
    QTest::newRow("no local file: the program's own version") << QString() << "3.1.4"
                                                              << "" << upToDate;
}

void tst_Update::versionCheck()
{
    QFETCH(QString, installed);
    QFETCH(QString, published);
    QFETCH(QString, allowed);
    QFETCH(int, state);
    // Each row publishes its own release first; the package content does not matter to the check.
    publish(published, {{QStringLiteral("tovak"), QByteArray("new program")}});
    QTemporaryDir dir;
    const QString folder = programFolder(dir, installed);
    const UpdateFound found =
        CheckForUpdate(testServer(), folder, QStringLiteral("3.1.4"), m_keys.publicKey, allowed);
    QCOMPARE(int(found.state), state);
    const bool ready = found.state == UpdateState::Ready;
    if (found.state == UpdateState::Broken)
        QVERIFY2(found.message.contains(QStringLiteral("is not newer than the installed version")),
                 qPrintable(found.message));
    // version_sv.inf and the downloaded updater Lumo_Update_WH appear only for a ready update;
    // otherwise nothing is left behind.
    QCOMPARE(QFile::exists(folder + QStringLiteral("/version_sv.inf")), ready);
    QCOMPARE(QFile::exists(folder + QStringLiteral("/Lumo_Update_WH")), ready);
    // In every row the local version file exists after the check, including the row that started
    // without one.
    QVERIFY(QFile::exists(folder + QStringLiteral("/version_lo.inf")));
    // The updater itself refuses the same replay.
    if (!ready && found.state == UpdateState::Broken) {
        // InstallRelease repeats the version check on its own, so a refused replay cannot be
        // installed by calling it directly.
        const Outcome o = InstallRelease(testServer(), folder, m_keys.publicKey);
        QVERIFY(o.refused);
        QCOMPARE(contentOf(folder + QStringLiteral("/tovak")), QByteArray("old program"));
    }
}

void tst_Update::publishCheckInstall()
{
    publish(QStringLiteral("5.0.0"), {{QStringLiteral("tovak"), QByteArray("new program")},
                                      {QStringLiteral("Report/SOH.rpt"), layout("SOH.rpt")}});
    // Each of the four name prefixes must match at least one file the publish left on the server.
    for (const char* name : {"TOVAK-", "Lumo_Update_WH-", "release-", "version_sv.inf"})
        QVERIFY(!QDir(remote({})).entryList({QLatin1String(name) + QLatin1Char('*')}).isEmpty());
    // No upload is left under a partial name.
    QVERIFY(QDir(remote({})).entryList({QStringLiteral("*.part")}).isEmpty());
    QTemporaryDir dir;
    const QString folder = programFolder(dir, QStringLiteral("4.0.0"));
    // Checking from 4.0.0 against 5.0.0 downloads the updater beside the program; its text shows
    // it is the one published with 5.0.0.
    QCOMPARE(CheckForUpdate(testServer(), folder, QStringLiteral("4.0.0"), m_keys.publicKey).state,
             UpdateState::Ready);
    QCOMPARE(contentOf(folder + QStringLiteral("/Lumo_Update_WH")),
             QByteArray("#!/bin/sh\necho updater of 5.0.0\n"));
    int last = 0;
    // The progress callback gets percentages; its last call must report 100.
    const Outcome o =
        InstallRelease(testServer(), folder, m_keys.publicKey, [&last](int p) { last = p; });
    QVERIFY2(o, qPrintable(o.message));
    QCOMPARE(last, 100);
    QCOMPARE(contentOf(folder + QStringLiteral("/tovak")), QByteArray("new program"));
    QVERIFY(QFile::exists(folder + QStringLiteral("/Report/SOH.rpt")));
    // A successful install records the new version, drops version_sv.inf, and leaves no .old
    // backups and no other folder beside program.
    QCOMPARE(contentOf(folder + QStringLiteral("/version_lo.inf")),
             VersionFileText(QStringLiteral("5.0.0")).toUtf8());
    QVERIFY(!QFile::exists(folder + QStringLiteral("/version_sv.inf")));
    QVERIFY(QDir(folder).entryList({QStringLiteral("*.old")}).isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"program"});
}

void tst_Update::brokenReleasesChangeNothing()
{
    QTemporaryDir dir;
    // A package with one flipped byte: the install refuses it.
    publish(QStringLiteral("6.0.0"), {{QStringLiteral("tovak"), QByteArray("new program")}});
    // PackageName for this platform finds the published package in the server's folder; the middle
    // byte gets one bit flipped.
    const QString package = remote(PackageName(ReleasePlatform()));
    QByteArray bytes = contentOf(package);
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
    QFile f(package);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    const QString folder = programFolder(dir, QStringLiteral("4.0.0"));
    Outcome o = InstallRelease(testServer(), folder, m_keys.publicKey);
    QVERIFY(o.refused);
    // The refusal names the manifest: the package no longer matches what the manifest records for
    // it.
    QVERIFY2(o.message.contains(QLatin1String("not the one the manifest names")),
             qPrintable(o.message));
    QCOMPARE(contentOf(folder + QStringLiteral("/tovak")), QByteArray("old program"));
    // A package that climbs out of the folder.
    publish(QStringLiteral("6.0.1"), {{QStringLiteral("../evil"), QByteArray("x")}});
    o = InstallRelease(testServer(), folder, m_keys.publicKey);
    QVERIFY(o.refused);
    // From dir/program, ../evil would land in dir itself.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("evil"))));
    // No manifest, or one signed by another key: the start goes on, nothing is left behind.
    QFile::remove(remote(ManifestName(ReleasePlatform())));
    UpdateFound found =
        CheckForUpdate(testServer(), folder, QStringLiteral("4.0.0"), m_keys.publicKey);
    // A missing manifest makes the release Broken, and the check writes no version_sv.inf.
    QCOMPARE(found.state, UpdateState::Broken);
    QVERIFY(!QFile::exists(folder + QStringLiteral("/version_sv.inf")));
    // Publishing 6.0.2 brings a manifest back; checking with a fresh public key then leaves it
    // unsigned for this computer.
    publish(QStringLiteral("6.0.2"), {{QStringLiteral("tovak"), QByteArray("new program")}});
    found =
        CheckForUpdate(testServer(), folder, QStringLiteral("4.0.0"), MakeReleaseKeys().publicKey);
    QCOMPARE(found.state, UpdateState::Broken);
    QVERIFY2(found.message.contains(QLatin1String("not signed")), qPrintable(found.message));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/Lumo_Update_WH")));
    QCOMPARE(contentOf(folder + QStringLiteral("/tovak")), QByteArray("old program"));
}

void tst_Update::updaterWaitsForTovakOnly()
{
    QTemporaryDir dir;
    const QString folder = programFolder(dir, QStringLiteral("1.0.0"));
    // Runs the updater headless with --wait 1 on this folder and returns its exit code and
    // standard error, giving it 30 seconds.
    auto runUpdater = [&folder] {
        QProcess p;
        p.start(QStringLiteral(UPDATER_PATH),
                {QStringLiteral("--headless"), QStringLiteral("--wait"), QStringLiteral("1"),
                 QStringLiteral("--folder"), folder});
        p.waitForFinished(30000);
        return std::pair{p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    };
    {
        // A running TOVAK holds its lock: the updater gives way and touches nothing.
        SingleInstance tovak;
        // acquire() takes the lock a running TOVAK holds, so the updater sees TOVAK as running.
        QVERIFY(tovak.acquire());
        const auto [code, err] = runUpdater();
        // Exit code 3 with the still-running text marks the updater giving way.
        QCOMPARE(code, 3);
        QVERIFY2(err.contains(QLatin1String("TOVAK Still running!")), qPrintable(err));
        QCOMPARE(contentOf(folder + QStringLiteral("/tovak")), QByteArray("old program"));
    }
    // tovakctl takes no such lock: with it running the updater goes to work (and here finds no
    // FTP server set, which is a different message).
    QProcess ctl;
    ctl.start(QStringLiteral(TOVAKCTL_PATH), {QStringLiteral("update"), QStringLiteral("--help")});
    const auto [code, err] = runUpdater();
    ctl.waitForFinished(10000);
    QVERIFY2(!err.contains(QLatin1String("Still running")), qPrintable(err));
    // A nonzero exit without the still-running text shows the updater went past the lock and
    // failed later.
    QVERIFY(code != 0);

    // Headless on a computer without any display: no window system is asked for.
    QProcess bare;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With none of these set there is no display to open, so any attempt at a window system would
    // fail with a platform-plugin message.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(name));
    bare.setProcessEnvironment(env);
    bare.start(QStringLiteral(UPDATER_PATH),
               {QStringLiteral("--headless"), QStringLiteral("--wait"), QStringLiteral("1"),
                QStringLiteral("--folder"), folder});
    QVERIFY(bare.waitForFinished(30000));
    QCOMPARE(bare.exitStatus(), QProcess::NormalExit);
    const QString said = QString::fromUtf8(bare.readAllStandardError());
    // A normal exit with the install-refusal text and no platform-plugin text shows headless mode
    // ran without a window system.
    QVERIFY2(!said.contains(QLatin1String("platform plugin")) &&
                 said.contains(QLatin1String("The update was not installed")),
             qPrintable(said));
}

// An install killed after any number of its files leaves each program file the old or the
// new one, and the next start undoes it; killed once the version was recorded, the start
// finishes it.
void tst_Update::cutOffInstallFinishedOrUndone()
{
    // lib/libnew.so is new in this release and sits in a subfolder, so undoing the install must
    // remove a file the old program never had.
    const QStringList names{"tovak", "tovakctl", "lib/libnew.so"};
    // killedAfter runs 1 to 3; 3 means every file was replaced, which the test expects to include
    // recording the new version.
    for (int killedAfter = 1; killedAfter <= int(names.size()); ++killedAfter) {
        QTemporaryDir dir;
        const QString folder = programFolder(dir, QStringLiteral("4.0.0"));
        QFile ctl(folder + QStringLiteral("/tovakctl"));
        QVERIFY(ctl.open(QIODevice::WriteOnly));
        ctl.write("old program");
        ctl.close();
        const QString staging = dir.filePath(QStringLiteral("TOVAK.new-test"));
        for (const QString& name : names) {
            QVERIFY(QDir().mkpath(QFileInfo(staging + QLatin1Char('/') + name).path()));
            QFile f(staging + QLatin1Char('/') + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("new program");
        }
        // The install in a child process that dies at the chosen moment, as a kill ends it.
        const pid_t child = fork();
        // _exit ends the child without running destructors, so its copies of the QTemporaryDir
        // objects do not delete folders the parent goes on checking.
        if (child == 0) {
            // The callback gets the count of files done, so leaving when it equals killedAfter
            // stops the install after that many files; killedAfter 2 stops it after two of the
            // three.
            ReplaceProgramFiles(staging, folder, QStringLiteral("5.0.0"), [&](int done, int) {
                if (done == killedAfter)
                    _exit(0);
            });
            // Exit status 1 means the callback never reached killedAfter, which the parent's check
            // for status 0 rejects.
            _exit(1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QCOMPARE(WEXITSTATUS(status), 0);
        // Every program file is the old one or the new one, never missing.
        for (const char* name : {"tovak", "tovakctl"}) {
            const QByteArray now = contentOf(folder + QLatin1Char('/') + QLatin1String(name));
            QVERIFY2(now == "old program" || now == "new program", name);
        }
        // Only a kill after the last of the three files counts as recorded; the next start then
        // finishes the install, and otherwise undoes it.
        const bool recorded = killedAfter == int(names.size());
        const Outcome o = FinishInterruptedInstall(folder);
        QVERIFY2(o, qPrintable(o.message));
        const QByteArray expected = recorded ? "new program" : "old program";
        for (const char* name : {"tovak", "tovakctl"})
            QCOMPARE(contentOf(folder + QLatin1Char('/') + QLatin1String(name)), expected);
        // libnew.so exists only when the install was finished; undoing it removes the file.
        QCOMPARE(QFile::exists(folder + QStringLiteral("/lib/libnew.so")), recorded);
        QCOMPARE(
            contentOf(folder + QStringLiteral("/version_lo.inf")),
            VersionFileText(recorded ? QStringLiteral("5.0.0") : QStringLiteral("4.0.0")).toUtf8());
        // Whichever way it went, no .old backup and no update.journal remain.
        QVERIFY(QDir(folder)
                    .entryList({QStringLiteral("*.old"), QStringLiteral("update.journal")})
                    .isEmpty());
        QVERIFY(!QFile::exists(staging));  // the staging folder it left went too
    }
}

void tst_Update::publishingFromTheCommandLine()
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("release.key"));
    // keygen writes the secret key to the given file and prints the public key as hex; 64 hex
    // digits give the 32 bytes checked below.
    const CtlRun keygen = RunTovakctl({"publish", "keygen", "--secret", secret});
    QCOMPARE(keygen.exitCode, 0);
    const QByteArray publicKey = QByteArray::fromHex(keygen.out.trimmed().toLatin1());
    QCOMPARE(publicKey.size(), 32);
    // The secret file must not be readable by group or others.
    QCOMPARE(QFileInfo(secret).permissions() & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
    QCOMPARE(RunTovakctl({"publish", "keygen", "--secret", secret}).exitCode,
             3);  // never overwritten

    // The shipped layouts, published with the password on standard input, then taken.
    const QString layouts = dir.filePath(QStringLiteral("layouts"));
    QDir().mkpath(layouts);
    for (const char* name : {"SOH.rpt", "trans.rpt"})
        QFile::copy(QStringLiteral(":/reports/") + QLatin1String(name),
                    layouts + QLatin1Char('/') + QLatin1String(name));
    const FtpServer server = testServer();
    // The FTP password goes on standard input, ended by a newline, not on the command line.
    const CtlRun published = RunTovakctl({"publish", "reports", layouts, "--key", secret,
                                          "--ftp-server", server.host, "--ftp-user", server.user},
                                         server.password.toUtf8() + '\n');
    QVERIFY2(published.exitCode == 0, qPrintable(published.err));
    const QString folder = dir.filePath(QStringLiteral("Report"));
    // Downloading with the printed public key proves the archive was signed with the generated
    // secret.
    const FtpResult taken = DownloadReports(server, folder, publicKey);
    QVERIFY2(taken.outcome, qPrintable(taken.outcome.message));
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
             (QStringList{"SOH.rpt", "trans.rpt"}));

    // A release with only --version exits 2, a code apart from the 1 of a check that finds no
    // server.
    QCOMPARE(RunTovakctl({"publish", "release", "--version", "1"}).exitCode, 2);
    QCOMPARE(RunTovakctl({"update", "check", "--help"}).exitCode, 0);
    // Without an FTP server the check says so, not the settings' marker as a host.
    const CtlRun unset = RunTovakctl({"update", "check"});
    // Exit 1 with an error that starts by naming the missing server, instead of an attempt to
    // connect somewhere.
    QCOMPARE(unset.exitCode, 1);
    QVERIFY2(unset.err.startsWith(QLatin1String("tovakctl: no FTP server is set")),
             qPrintable(unset.err));
}

void tst_Update::startTellsABrokenReleaseOnce()
{
    // TempAppHome gives this test its own settings store, and RecordingMessages catches every
    // message RunUpdateCheck shows.
    TempAppHome home;
    RecordingMessages msgs;
    QTemporaryDir dir;
    const QString folder = programFolder(dir, QStringLiteral("1.0.0"));
    // A release whose manifest is gone: told once, the start goes on both times.
    publish(QStringLiteral("7.0.0"), {{QStringLiteral("tovak"), QByteArray("new program")}});
    // Removing the manifest from the server's folder leaves 7.0.0 unverifiable.
    QFile::remove(remote(ManifestName(ReleasePlatform())));
    // A report archive signed by another key: the reports kept are told once too, so nobody
    // prints with old layouts unaware.
    const QString zip = makeZip(dir.filePath(QStringLiteral("Report.Zip")),
                                {{QStringLiteral("SOH1.rpt"), layout("SOH1.rpt")}});
    QFile sig(dir.filePath(QStringLiteral("Report.Zip.sig")));
    QVERIFY(sig.open(QIODevice::WriteOnly));
    // The archive's signature comes from a fresh secret key, so m_keys.publicKey rejects it.
    sig.write(SignRelease(contentOf(zip), MakeReleaseKeys().secretKey));
    sig.close();
    const FtpClient ftp(testServer());
    QVERIFY(ftp.put(zip, QStringLiteral("/Report/Report.Zip")).outcome);
    QVERIFY(ftp.put(sig.fileName(), QStringLiteral("/Report/Report.Zip.sig")).outcome);
    // Two starts with both problems still on the server; each start goes on.
    for (int start = 0; start < 2; ++start)
        QCOMPARE(RunUpdateCheck(testServer(), folder, m_keys.publicKey), UpdateCheck::Continue);
    // Two messages across both starts: each problem is told on one start only, the report archive
    // first, then the release.
    QCOMPARE(msgs.all.size(), 2);
    QCOMPARE(msgs.all[0].title, QStringLiteral("Update"));
    QVERIFY2(msgs.all[0].text.startsWith(QLatin1String("The report archive was not taken, the "
                                                       "reports were kept")),
             qPrintable(msgs.all[0].text));
    QCOMPARE(msgs.all[1].title, QStringLiteral("Update"));
    QVERIFY(
        msgs.all[1].text.startsWith(QLatin1String("Version 7.0.0 on the server was not taken")));
    // A good release hands over to the updater.
    msgs.clear();
    // A good 7.0.1 with its manifest replaces the broken release.
    publish(QStringLiteral("7.0.1"), {{QStringLiteral("tovak"), QByteArray("new program")}});
    QCOMPARE(RunUpdateCheck(testServer(), folder, m_keys.publicKey), UpdateCheck::Updating);
    QCOMPARE(msgs.texts(),
             QStringList{"New Version of TOVAK SYSTEM its available!!!\r\n\r\n [TOVAK System "
                         "will be close to continue this process]"});
    // A packaged program is not offered the release: its package brings the next one.
    {
        // With the packaged mark file in the program folder the check offers nothing and says
        // nothing; removing the mark restores the folder for the last check.
        QFile mark(QDir(folder).filePath(QLatin1String(kPackagedMark)));
        QVERIFY(mark.open(QIODevice::WriteOnly));
        mark.close();
        msgs.clear();
        QCOMPARE(RunUpdateCheck(testServer(), folder, m_keys.publicKey), UpdateCheck::Continue);
        QVERIFY(msgs.all.isEmpty());
        QVERIFY(mark.remove());
    }
    // A server that does not answer: the start goes on without a word.
    QCOMPARE(
        RunUpdateCheck({QStringLiteral("127.0.0.1:1"), QStringLiteral("u"), QStringLiteral("p")},
                       folder, m_keys.publicKey),
        UpdateCheck::Unreachable);
}

void tst_Update::updaterWindow()
{
    TempAppHome home;
    RecordingMessages msgs;
    QTemporaryDir dir;
    const QString folder = programFolder(dir, QStringLiteral("1.0.0"));
    SingleInstance programLock;
    // programLock is the updater's own SingleInstance, apart from tovak below, which holds TOVAK's
    // lock.
    frmUpdate window(folder, 0, &programLock);
    // finished is counted to show that each Upgrade() call ends the window's work, whether it gave
    // way or failed.
    QSignalSpy done(&window, &frmUpdate::finished);
    {
        SingleInstance tovak;
        QVERIFY(tovak.acquire());
        window.Upgrade();
        // With TOVAK's lock held, Upgrade shows only the still-running text and emits finished
        // once.
        QCOMPARE(msgs.texts(), QStringList{StillRunningText()});
        QCOMPARE(done.size(), 1);
    }
    // TOVAK gone, but no FTP server set here: the install is refused and nothing changes.
    msgs.clear();
    window.Upgrade();
    QCOMPARE(msgs.all.size(), 1);
    QVERIFY2(msgs.all[0].text.startsWith(QLatin1String("The update was not installed")),
             qPrintable(msgs.all[0].text));
    // finished comes again, once for this second Upgrade() call.
    QCOMPARE(done.size(), 2);
    QCOMPARE(contentOf(folder + QStringLiteral("/tovak")), QByteArray("old program"));
    // A folder its package looks after is left to the package manager.
    QFile mark(QDir(folder).filePath(QLatin1String(kPackagedMark)));
    QVERIFY(mark.open(QIODevice::WriteOnly));
    mark.close();
    // RunUpdate refuses a packaged folder before changing anything, with the message
    // PackageManagedText gives for that folder.
    const Outcome packaged = RunUpdate(folder, {});
    QVERIFY(!packaged && packaged.refused);
    QCOMPARE(packaged.message, PackageManagedText(folder));
    QCOMPARE(contentOf(folder + QStringLiteral("/tovak")), QByteArray("old program"));
}

QTEST_MAIN(tst_Update)
#include "tst_update.moc"
