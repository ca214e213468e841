/*
 * Tests the stored connection settings. cWH_Con writes its database and FTP fields through
 * SettingsStore into the settings file that TempAppHome points at, and LoadDatabaseReg reads them
 * back. The cases cover sentinels for absent entries, the scrambled form of passwords and the pass
 * phrase that keys it, owner-only permissions, and the registry's text and binary byte forms. They
 * also cover ParseServer's host and port split, the tovakctl settings commands run as a child
 * process, and where a packaged program keeps its folder. Most cases build a TempAppHome first, so
 * their saves and loads land in a fresh store.
 */
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include "data/whcon.h"
#include "shared/paths.h"
#include "shared/scramble.h"
#include "shared/settingsstore.h"
#include "support/tempapphome.h"
#include "support/tovakctl.h"

using namespace tovak;
using namespace tovak::test;

class tst_Settings : public QObject {
    Q_OBJECT
private slots:
    void missingStoreGivesErrorCuy();
    void roundTrip();
    void missingValuesGiveSentinels();
    void scrambledFormEndingInNulReadsBackWhole();
    void fileIsOwnerOnly();
    void registryKeepsTheEarlierProgramsText();
    void passPhraseSetting();
    void parseServer_data();
    void parseServer();
    void settingsCommands();
    void packagedProgramKeepsItsFilesPerUser();

private:
    static void fill(const QString& dbPassword = QStringLiteral("db-secret"));
};

// Saves one fixed set of values for all seven fields through SaveReg; only the database password
// can be varied, so a case can store a chosen scrambled form. A failing QVERIFY here returns only
// from fill, not from the calling test.
void tst_Settings::fill(const QString& dbPassword)
{
    cWH_Con con;
    con.DB_IP_Loc = QStringLiteral("10.1.2.3:5433");
    con.DB_Name_Loc = QStringLiteral("tovak");
    con.DB_User_Loc = QStringLiteral("depot");
    con.DB_Pwd_Loc = dbPassword;
    con.FTP_Server = QStringLiteral("ftp.depot.example");
    con.FTP_User = QStringLiteral("upd");
    // The quote in this password must come back unchanged at roundTrip's last comparison.
    con.FTP_Pass = QStringLiteral("ftp'secret");
    QVERIFY(con.SaveReg());
}

void tst_Settings::missingStoreGivesErrorCuy()
{
    // Nothing is saved first, so every text field loads as kErrorCuy; the passwords are not
    // compared here.
    TempAppHome home;
    cWH_Con con;
    con.LoadDatabaseReg();
    QCOMPARE(con.DB_IP_Loc, SettingsStore::kErrorCuy);
    QCOMPARE(con.DB_Name_Loc, SettingsStore::kErrorCuy);
    QCOMPARE(con.DB_User_Loc, SettingsStore::kErrorCuy);
    QCOMPARE(con.FTP_Server, SettingsStore::kErrorCuy);
    QCOMPARE(con.FTP_User, SettingsStore::kErrorCuy);
}

void tst_Settings::roundTrip()
{
    TempAppHome home;
    fill();
    // These fields are static members, so clearing them through the class proves the values seen
    // next come from the file and not from what fill left in memory.
    cWH_Con::DB_IP_Loc.clear();
    cWH_Con::DB_Pwd_Loc.clear();
    cWH_Con::FTP_Pass.clear();
    cWH_Con con;
    con.LoadDatabaseReg();
    QCOMPARE(con.DB_IP_Loc, QStringLiteral("10.1.2.3:5433"));
    QCOMPARE(con.DB_Name_Loc, QStringLiteral("tovak"));
    QCOMPARE(con.DB_User_Loc, QStringLiteral("depot"));
    QCOMPARE(con.DB_Pwd_Loc, QStringLiteral("db-secret"));
    QCOMPARE(con.FTP_Server, QStringLiteral("ftp.depot.example"));
    QCOMPARE(con.FTP_User, QStringLiteral("upd"));
    QCOMPARE(con.FTP_Pass, QStringLiteral("ftp'secret"));
    QCOMPARE(con.Params().port, 5433);

    // The passwords are not in the file as plain text.
    QFile f(home.settingsFile());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    // Only the absence of plain text is checked here; passPhraseSetting compares the scrambled
    // bytes themselves.
    QVERIFY(!raw.contains("db-secret"));
    QVERIFY(!raw.contains("ftp'secret"));
}

void tst_Settings::missingValuesGiveSentinels()
{
    TempAppHome home;
    fill();
    {
        // The raw QSettings is scoped so it writes its removals and closes before LoadDatabaseReg
        // reads the file.
        QSettings raw(home.settingsFile(), QSettings::IniFormat);
        // Entries are keyed by single control characters; key 4 holds the database password, as
        // passPhraseSetting shows, and the host's entry is left in place.
        for (int code : {2, 4, 11, 13})
            raw.remove(QString(QChar(code)));
    }
    cWH_Con con;
    con.LoadDatabaseReg();
    QCOMPARE(con.DB_IP_Loc, QStringLiteral("10.1.2.3:5433"));
    // An absent database name reads as missingValue(), a 1023-character text, rather than as
    // kErrorCuy.
    QCOMPARE(con.DB_Name_Loc, SettingsStore::missingValue());
    QCOMPARE(con.DB_Name_Loc.size(), 1023);
    QCOMPARE(con.FTP_Server, QString());  // the FTP server's sentinel becomes empty
    QCOMPARE(con.DB_Pwd_Loc, QString());  // lengths differ: decodes to nothing
    QCOMPARE(con.FTP_Pass, QString());
}

void tst_Settings::scrambledFormEndingInNulReadsBackWhole()
{
    TempAppHome home;
    // The last character equals the key's character there, so its scrambled form is NUL.
    const QByteArray key = ScrambleKey(kDefaultPassPhrase);
    // Index 4 because "pass" fills indices 0 to 3; the uchar cast keeps a byte above 127 as its
    // Latin-1 character instead of a negative value.
    const QString password = QStringLiteral("pass") + QChar(uchar(key.at(4)));
    QCOMPARE(ScrambleText(password.toLatin1(), kDefaultPassPhrase).back(), '\0');
    fill(password);
    cWH_Con con;
    con.LoadDatabaseReg();
    // All five characters, the trailing one included, must come back.
    QCOMPARE(con.DB_Pwd_Loc, password);
}

void tst_Settings::fileIsOwnerOnly()
{
    TempAppHome home;
    fill();
    const QFile::Permissions perms = QFile::permissions(home.settingsFile());
    // Group and other read and write bits must all be clear, and owner read must be set; owner
    // write is not checked.
    QCOMPARE(perms & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    QVERIFY(perms & QFile::ReadOwner);
}

void tst_Settings::registryKeepsTheEarlierProgramsText()
{
    using Form = SettingsStore::ByteForm;
    // Every byte but NUL goes into registry text and back unchanged.
    QByteArray every;
    // Starting at 1 leaves NUL out, giving 255 bytes.
    for (int b = 1; b < 256; ++b)
        every.append(static_cast<char>(b));
    const QVariant text = SettingsStore::storedForm(every, Form::Text);
    // Without a NUL, the Text form stores a QString.
    QCOMPARE(text.typeId(), int(QMetaType::QString));
    QCOMPARE(SettingsStore::bytesOf(text, Form::Text), every);
    // Text cannot hold a NUL byte: such a value stays binary and still reads back whole.
    const QByteArray withNul("a\0b", 3);
    const QVariant binary = SettingsStore::storedForm(withNul, Form::Text);
    QCOMPARE(binary.typeId(), int(QMetaType::QByteArray));
    QCOMPARE(SettingsStore::bytesOf(binary, Form::Text), withNul);

    // A password the earlier program left as text reads as its password, and a save keeps
    // it as text for that program and the updater.
    TempAppHome home;
    // Makes the store use registry forms for this case; it is set back to false after SaveReg.
    SettingsStore::setRegistryFormForTests(true);
    // The é byte makes the scrambled text non-ASCII, so it is written and later compared as
    // Latin-1.
    const QByteArray scrambled = ScrambleText("caf\xE9-pw", QByteArray(kDefaultPassPhrase));
    {
        QSettings raw(home.settingsFile(), QSettings::IniFormat);
        raw.setValue(QString(QChar(1)), QStringLiteral("db"));
        raw.setValue(QString(QChar(4)), QString::fromLatin1(scrambled));
    }
    cWH_Con con;
    con.LoadDatabaseReg();
    QCOMPARE(con.DB_Pwd_Loc, QStringLiteral("caf\u00E9-pw"));
    QVERIFY(con.SaveReg());
    SettingsStore::setRegistryFormForTests(false);
    QSettings raw(home.settingsFile(), QSettings::IniFormat);
    // After the save, the password entry is still a QString holding the same scrambled Latin-1
    // text, not turned into binary.
    QCOMPARE(raw.value(QString(QChar(4))).typeId(), int(QMetaType::QString));
    QCOMPARE(raw.value(QString(QChar(4))).toString(), QString::fromLatin1(scrambled));
}

void tst_Settings::passPhraseSetting()
{
    TempAppHome home;
    {
        QSettings raw(home.settingsFile(), QSettings::IniFormat);
        // A ScramblePhrase entry written before fill changes the scrambling key; fill keeps that
        // entry and scrambles with it.
        raw.setValue(QStringLiteral("ScramblePhrase"), QStringLiteral("another phrase"));
    }
    fill();
    QSettings raw(home.settingsFile(), QSettings::IniFormat);
    const QByteArray stored = raw.value(QString(QChar(4))).toByteArray();
    QCOMPARE(stored, ScrambleText("db-secret", "another phrase"));
    // The stored bytes must match the set phrase and differ from the default phrase, and loading
    // must undo the scrambling with the same phrase.
    QVERIFY(stored != ScrambleText("db-secret", kDefaultPassPhrase));
    cWH_Con con;
    con.LoadDatabaseReg();
    QCOMPARE(con.DB_Pwd_Loc, QStringLiteral("db-secret"));
}

void tst_Settings::parseServer_data()
{
    // A port of -1 means no port was taken; valid is true when the port is acceptable or no port
    // is given at all.
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("valid");
    QTest::newRow("host") << "db.depot.example"
                          << "db.depot.example" << -1 << true;
    QTest::newRow("host:port") << "10.0.0.5:5433"
                               << "10.0.0.5" << 5433 << true;
    QTest::newRow("v6 with port") << "[::1]:5499"
                                  << "::1" << 5499 << true;
    // Without brackets, the colons of an IPv6 address are not read as a port separator, so the
    // text stays whole as the host.
    QTest::newRow("bare v6") << "::1"
                             << "::1" << -1 << true;
    // A port that is not 1-65535 is refused, never read as the default port.
    QTest::newRow("not a port") << "host:abc"
                                << "host" << -1 << false;
    // The spaces around the text are trimmed from the host, while 70000 is above 65535.
    QTest::newRow("out of range") << " 127.0.0.1:70000 "
                                  << "127.0.0.1" << -1 << false;
    QTest::newRow("zero") << "127.0.0.1:0"
                          << "127.0.0.1" << -1 << false;
    QTest::newRow("v6 bad port") << "[::1]:-1"
                                 << "::1" << -1 << false;
}

void tst_Settings::parseServer()
{
    QFETCH(QString, server);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(bool, valid);
    const ServerAddress a = ParseServer(server);
    QCOMPARE(a.host, host);
    QCOMPARE(a.port, port);
    QCOMPARE(a.portValid, valid);
}

void tst_Settings::settingsCommands()
{
    TempAppHome home;
    // Each run hands the temporary file to tovakctl through TOVAK_SETTINGS, so the child process
    // and this test use one store; stdin carries one password per line, in the order of the two
    // stdin flags.
    auto run = [&](const QStringList& args, const QByteArray& input, QString* out = nullptr) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOVAK_SETTINGS"), home.settingsFile());
        const CtlRun r = RunTovakctl(args, input, env);
        if (out)
            *out = r.out;
        return r.exitCode;
    };
    QCOMPARE(run({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("--db-host"),
                  QStringLiteral("10.0.0.7:5433"), QStringLiteral("--db-name"),
                  QStringLiteral("depot"), QStringLiteral("--db-user"), QStringLiteral("clerk"),
                  QStringLiteral("--db-password-stdin"), QStringLiteral("--ftp-password-stdin")},
                 "db-pass\nftp-pass\n"),
             0);
    // A fresh cWH_Con reads what the separate process wrote.
    cWH_Con con;
    con.LoadDatabaseReg();
    QCOMPARE(con.DB_IP_Loc, QStringLiteral("10.0.0.7:5433"));
    QCOMPARE(con.DB_Pwd_Loc, QStringLiteral("db-pass"));
    QCOMPARE(con.FTP_Pass, QStringLiteral("ftp-pass"));
    QCOMPARE(con.FTP_Server, SettingsStore::kErrorCuy);  // none given: the next start asks

    QString shown;
    QCOMPARE(run({QStringLiteral("settings"), QStringLiteral("show")}, {}, &shown), 0);
    QVERIFY(shown.contains(QStringLiteral("db-host: 10.0.0.7:5433")));
    // Neither password may appear after a colon; only the masked form is printed.
    QVERIFY(!shown.contains(QStringLiteral(": db-pass")) &&
            !shown.contains(QStringLiteral(": ftp-pass")));
    QVERIFY(shown.contains(QStringLiteral("db-password: ********")));

    // A password the scrambling cannot hold is refused, not stored empty.
    QCOMPARE(run({QStringLiteral("settings"), QStringLiteral("set"),
                  QStringLiteral("--db-password-stdin")},
                 QByteArray(33, 'x') + '\n'),
             2);
    // Reloading shows the password from the first set is kept.
    con.LoadDatabaseReg();
    QCOMPARE(con.DB_Pwd_Loc, QStringLiteral("db-pass"));
}

// A program folder a package installed is never written: the program and tovakctl keep
// their files in the user's one data folder "TOVAK".
void tst_Settings::packagedProgramKeepsItsFilesPerUser()
{
    // TOVAK_HOME is unset so AppFolderFor picks the folder itself, and XDG_DATA_HOME points at a
    // temporary folder; both are put back before the comparisons.
    QTemporaryDir program, data;
    const QByteArray home = qgetenv("TOVAK_HOME");
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    qunsetenv("TOVAK_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    // While there is no mark file, the program folder itself is returned.
    const QString own = AppFolderFor(program.path());
    QFile mark(QDir(program.path()).filePath(QLatin1String(kPackagedMark)));
    QVERIFY(mark.open(QIODevice::WriteOnly));
    mark.close();
    // With the mark file present, the folder moves under XDG_DATA_HOME.
    const QString packaged = AppFolderFor(program.path());
    qputenv("TOVAK_HOME", home);
    qputenv("XDG_DATA_HOME", xdg);
    QCOMPARE(own, QDir::cleanPath(program.path()));
    QCOMPARE(packaged, QDir::cleanPath(data.path() + QStringLiteral("/TOVAK")));
}

QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_settings.moc"
