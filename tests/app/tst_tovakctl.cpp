/*
 * Runs the tovakctl command-line tool through RunTovakctl, feeding it arguments and standard input
 * and checking its exit code, standard output and error text. Each test works in a TempAppHome, so
 * settings the tool writes land in a scratch place and can be read back with cWH_Con. The exit
 * codes checked are 0 for success, 2 for wrong usage with nothing written, and 1 for bad password
 * input that leaves the stored password as it was. On Unix, one test also runs the tool on a
 * pseudo-terminal to check that an interrupt at the password prompt turns echo back on.
 */
#include <QRegularExpression>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

#include "data/whcon.h"
#include "support/tempapphome.h"
#include "support/tovakctl.h"

using namespace tovak;
using namespace tovak::test;

class tst_Tovakctl : public QObject {
    Q_OBJECT
private slots:
    void helpOnEveryCommand_data();
    void helpOnEveryCommand();
    void wrongUsage_data();
    void wrongUsage();
    void passwordInputIsChecked_data();
    void passwordInputIsChecked();
    void ctrlCAtThePromptRestoresEcho();
};

// Each row pairs a command line with a word its help must contain, covering the tool itself, its
// command groups and their subcommands.
void tst_Tovakctl::helpOnEveryCommand_data()
{
    QTest::addColumn<QString>("args");
    QTest::addColumn<QString>("says");
    QTest::newRow("tool") << "--help"
                          << "Exit codes";
    QTest::newRow("db") << "db --help"
                        << "upgrade";
    QTest::newRow("db init") << "db init --help"
                             << "first super user";
    QTest::newRow("db upgrade") << "db upgrade --help"
                                << "migrations";
    QTest::newRow("db status") << "db status --help"
                               << "system date";
    QTest::newRow("calendar") << "calendar --help"
                              << "generate";
    QTest::newRow("calendar generate") << "calendar generate --help"
                                       << "--replace";
    QTest::newRow("demo-data") << "demo-data --help"
                               << "demo depot";
    QTest::newRow("lock") << "lock --help"
                          << "every command but Exit";
    QTest::newRow("lock on") << "lock on --help"
                             << "Locks the database";
    QTest::newRow("lock status") << "lock status --help"
                                 << "whether";
    QTest::newRow("user add") << "user add --help"
                              << "--super";
    QTest::newRow("user passwd") << "user passwd --help"
                                 << "new password";
    QTest::newRow("settings") << "settings --help"
                              << "show";
    QTest::newRow("settings show") << "settings show --help"
                                   << "masked";
    QTest::newRow("settings set") << "settings set --help"
                                  << "--db-password-stdin";
    QTest::newRow("stock") << "stock --help"
                           << "verify";
    QTest::newRow("stock post") << "stock post --help"
                                << "--lines";
    QTest::newRow("stock verify") << "stock verify --help"
                                  << "one snapshot";
}

void tst_Tovakctl::helpOnEveryCommand()
{
    QFETCH(QString, args);
    QFETCH(QString, says);
    TempAppHome home;
    // Arguments are split on single spaces, so no row can hold an argument that contains a space.
    const CtlRun r = RunTovakctl(args.split(QLatin1Char(' ')));
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.startsWith(QStringLiteral("usage: tovakctl")), qPrintable(r.out));
    QVERIFY2(r.out.contains(says), qPrintable(r.out));
    // Every option is described in words, not by its own name again.
    static const QRegularExpression bare(QStringLiteral("--([a-z-]+) <[a-z]+>\\s+\\1\\s*$"),
                                         QRegularExpression::MultilineOption);
    // The backreference \1 matches a help line whose description is only the option's own name,
    // such as "--port <port>   port"; any such line fails the test.
    QVERIFY2(!bare.match(r.out).hasMatch(), qPrintable(r.out));
}

void tst_Tovakctl::wrongUsage_data()
{
    QTest::addColumn<QString>("args");
    QTest::addColumn<QString>("says");
    // Each row is a command line the tool must refuse, paired with a part of the error text it
    // must print.
    QTest::newRow("unknown command") << "bogus"
                                     << "unknown command 'bogus'";
    QTest::newRow("unknown subcommand") << "db bogus"
                                        << "unknown command 'db bogus'";
    QTest::newRow("no subcommand") << "lock"
                                   << "'lock' needs a command";
    QTest::newRow("extra argument") << "db status extra"
                                    << "unexpected argument 'extra'";
    QTest::newRow("extra after code") << "user passwd BOSS MORE"
                                      << "unexpected argument 'MORE'";
    // Ports outside 1 to 65535 are refused whether they come from --port, from inside --host or
    // from inside a stored --db-host.
    QTest::newRow("port not a number") << "db status --port abc"
                                       << "--port takes a number from 1 to 65535";
    QTest::newRow("port 0") << "lock on --port 0"
                            << "--port takes";
    QTest::newRow("port -1") << "db upgrade --port -1"
                             << "--port takes";
    QTest::newRow("port too large") << "db status --port 65536"
                                    << "--port takes";
    QTest::newRow("port in host") << "db status --host 127.0.0.1:99999"
                                  << "--host: the port";
    QTest::newRow("stored port") << "settings set --db-host 127.0.0.1:99999"
                                 << "--db-host: the port";
    QTest::newRow("nothing to set") << "settings set"
                                    << "nothing to change";
    QTest::newRow("account without name") << "user add CLERK"
                                          << "needs --name";
    // The hyphen makes the code refused, because codes allow only letters or digits.
    QTest::newRow("code the login box refuses") << "user add CL-ERK --name CLERK"
                                                << "1 to 20 letters or digits";
    // 51 characters, one more than the 50 a name may have.
    QTest::newRow("name too long")
        << (QStringLiteral("user add CLERK --name ") + QString(51, QLatin1Char('N')))
        << "at most 50";
    // Short enough, but the underscore makes the name refused.
    QTest::newRow("name the screen refuses") << "user add CLERK --name O_NEIL"
                                             << "at most 50 letters";
}

void tst_Tovakctl::wrongUsage()
{
    QFETCH(QString, args);
    QFETCH(QString, says);
    TempAppHome home;
    // Standard input carries a line, so each refusal here comes from the arguments and not from
    // missing input.
    const CtlRun r = RunTovakctl(args.split(QLatin1Char(' ')), "secret\n");
    // Usage errors exit with 2 and print an error prefixed with the tool's name.
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
    QVERIFY2(r.err.startsWith(QStringLiteral("tovakctl: ")), qPrintable(r.err));
    // The settings file must not exist afterwards: a refused command writes nothing.
    QVERIFY(!QFile::exists(home.settingsFile()));  // nothing was written
}

void tst_Tovakctl::passwordInputIsChecked_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("says");
    // Bad input for the password: no line at all, a lone Latin-1 byte, a stray byte, and a
    // 5000-character line against a limit of 1,000.
    QTest::newRow("end of input") << QByteArray() << "ended before a line";
    QTest::newRow("Latin-1 bytes") << QByteArray("caf\xE9\n") << "not UTF-8";
    QTest::newRow("stray byte") << QByteArray("caf\x80\n") << "not UTF-8";
    QTest::newRow("long line") << QByteArray(5000, 'x') + '\n' << "longer than 1,000";
}

void tst_Tovakctl::passwordInputIsChecked()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, says);
    TempAppHome home;
    const QStringList set{QStringLiteral("settings"), QStringLiteral("set"),
                          QStringLiteral("--db-password-stdin")};
    // A good password is stored first, so the failing run below can be shown to leave it
    // untouched.
    QCOMPARE(RunTovakctl(set, "keep\n").exitCode, 0);
    const CtlRun r = RunTovakctl(set, input);
    // Bad input exits with 1, which keeps it apart from the usage code 2.
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.startsWith(QStringLiteral("tovakctl: ")) && r.err.contains(says),
             qPrintable(r.err));
    cWH_Con con;
    con.LoadDatabaseReg();
    // The earlier password survives the refused input.
    QCOMPARE(con.DB_Pwd_Loc, QStringLiteral("keep"));
    // A UTF-8 password within Latin-1 is stored as typed.
    QCOMPARE(RunTovakctl(set, "caf\xC3\xA9\n").exitCode, 0);
    con.LoadDatabaseReg();
    // The two UTF-8 bytes C3 A9 read back as the single character é.
    QCOMPARE(con.DB_Pwd_Loc, QStringLiteral("caf\u00E9"));
}

// Unix only: on other systems the body is compiled out and the test passes without checking
// anything.
void tst_Tovakctl::ctrlCAtThePromptRestoresEcho()
{
#ifdef Q_OS_UNIX
    TempAppHome home;
    int master = -1;
    // forkpty gives the child a pseudo-terminal, so the tool sees a real terminal and prompts on
    // it; master is the parent's end.
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    QVERIFY(pid >= 0);
    if (pid == 0) {
        execl(TOVAKCTL_PATH, "tovakctl", "settings", "set", "--db-password-stdin",
              static_cast<char*>(nullptr));
        // Reached only if execl fails; 127 marks that the tool could not be run.
        _exit(127);
    }
    QByteArray seen;
    QElapsedTimer clock;
    clock.start();
    // Reads what the child writes, in polls of 100 ms, until the prompt appears or 10 seconds
    // pass.
    while (!seen.contains("Database password:") && clock.elapsed() < 10000) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buf[256];
            const ssize_t n = read(master, buf, sizeof buf);
            if (n > 0)
                seen.append(buf, n);
        }
    }
    QVERIFY2(seen.contains("Database password:"), seen.constData());
    termios during{};
    QVERIFY(tcgetattr(master, &during) == 0);
    // While the prompt waits, echo must be off so the typed password is not shown.
    QVERIFY(!(during.c_lflag & ECHO));
    // Writes the interrupt character, which the terminal turns into SIGINT for the child.
    QVERIFY(write(master, "\x03", 1) == 1);
    int status = 0;
    QCOMPARE(waitpid(pid, &status, 0), pid);
    // The child must be ended by SIGINT itself, not exit normally.
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
    termios after{};
    QVERIFY(tcgetattr(master, &after) == 0);
    // Echo is on again even so: the tool restores the terminal before the signal ends it.
    QVERIFY(after.c_lflag & ECHO);
    close(master);
#endif
}

QTEST_GUILESS_MAIN(tst_Tovakctl)
#include "tst_tovakctl.moc"
