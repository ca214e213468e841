/*
 * Tests login, the upgrade of old stored passwords, the user ID screen, the authorization dialog
 * and the command-line user commands against one test database. initTestCase connects once and
 * makes BOSS, an administrator, and CLERK, an ordinary user. Every test sees these accounts and
 * any account an earlier test left. LogIn sets the global session user, which the screens then
 * check, so several tests log in first. init resets the end-program counter and the relogin flag
 * before each test.
 */
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <sodium.h>

#include "app/startup.h"
#include "app/ui/frmlogin.h"
#include "data/database.h"
#include "masters/ui/frmmstuid.h"
#include "masters/ui/frmuidauth.h"
#include "masters/useraccount.h"
#include "shared/passwordhash.h"
#include "shared/scramble.h"
#include "shared/session.h"
#include "shared/settingsstore.h"
#include "shared/ui/edittoolbar.h"
#include "support/guitest.h"
#include "support/recordingmessages.h"
#include "support/tempapphome.h"
#include "support/testdatabase.h"
#include "support/tovakctl.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// Saves an account through the record class with a plain-text password; the login checks later
// compare against whatever Rec_Save stored.
void addAccount(const QString& code, const QString& password, bool super)
{
    cMasterUID a;
    a.Code = code;
    a.Name = QStringLiteral("Name of ") + code;
    a.Password = password;
    a.Administrator = super;
    QVERIFY(a.Rec_Save());
}

// An empty string comes back both when no row matches and when the query fails; the delete checks
// rely on empty meaning the row is gone.
QString storedPassword(const QString& code)
{
    auto rs =
        OpenRowSet(QStringLiteral("SELECT uid_pass FROM mst_user_id WHERE uid_code=?"), {code});
    return rs && rs->next() ? rs->value(0).toString() : QString();
}

}  // namespace

class tst_Accounts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void login();
    void loginCancelEndsTheProgram();
    void legacyScrambledAccountBecomesAHash();
    void weakHashIsMadeAnewAtLogin();
    void accountScreenForAnOrdinaryUser();
    void accountScreenSaveAndDelete();
    void authorization();
    void userCommands();

private:
    TestDatabase* m_db = nullptr;
    int m_ends = 0;
};

void tst_Accounts::initTestCase()
{
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
    session().gUserCode = QStringLiteral("SETUP");
    // The quote and the capital letter in BOSS's password let the login test check quoting and
    // that case counts.
    addAccount(QStringLiteral("BOSS"), QStringLiteral("Boss'pw"), true);
    addAccount(QStringLiteral("CLERK"), QStringLiteral("clerk1"), false);
}

void tst_Accounts::cleanupTestCase()
{
    delete m_db;
}

void tst_Accounts::init()
{
    m_ends = 0;
    // The handler counts end-program requests instead of quitting, so the cancel test can count
    // them from zero.
    setEndProgramHandler([this] { ++m_ends; });
    // A relogin flag left by an earlier test would otherwise carry into this one.
    session().gReloginPending = false;
}

void tst_Accounts::login()
{
    RecordingMessages msgs;
    frmLogIn dialog;
    QVERIFY(showActive(dialog));
    auto* user = child<QLineEdit>(&dialog, "txtUser");
    auto* pass = child<QLineEdit>(&dialog, "txtPass");
    QVERIFY(child<QLabel>(&dialog, "lblHeader")->text().contains(QStringLiteral(" Ver. ")));

    // With both fields empty, a click neither closes the dialog nor shows a message.
    child<QPushButton>(&dialog, "cmdOk")->click();  // empty fields: nothing
    QVERIFY(dialog.isVisible() && msgs.all.isEmpty());

    QTest::keyClicks(user, QStringLiteral("nobody"));
    QTest::keyClick(user, Qt::Key_Return);
    QTest::keyClicks(pass, QStringLiteral("x"));
    QTest::keyClick(pass, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QVERIFY(msgs.all.isEmpty());  // an unknown user gets no message

    user->clear();
    QTest::keyClicks(user, QStringLiteral("boss"));
    // The user box upper-cases what is typed.
    QCOMPARE(user->text(), QStringLiteral("BOSS"));
    pass->setText(QStringLiteral("boss'pw"));  // case counts
    // Focus is moved away first, so the next check proves that a wrong password puts focus back on
    // the password box.
    user->setFocus();
    QTest::keyClick(pass, Qt::Key_Return);
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("User ID or Password wrong!")});
    QCOMPARE(msgs.all[0].title, QStringLiteral("Quarlo System"));
    QCOMPARE(QApplication::focusWidget(), pass);
    QVERIFY(dialog.isVisible());

    pass->setText(QStringLiteral("Boss'pw"));
    QTest::keyClick(pass, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(session().gUserCode, QStringLiteral("BOSS"));
    QVERIFY(session().gIsAdmin);
    QCOMPARE(gUser().Name, QStringLiteral("Name of BOSS"));
    // A successful login does not ask to end the program.
    QCOMPARE(m_ends, 0);
}

void tst_Accounts::loginCancelEndsTheProgram()
{
    frmLogIn dialog;
    QVERIFY(showActive(dialog));
    child<QPushButton>(&dialog, "cmdCancel")->click();
    QCOMPARE(m_ends, 1);
    frmLogIn again;
    QVERIFY(showActive(again));
    // Escape is counted like Cancel: one end request per dialog.
    QTest::keyClick(&again, Qt::Key_Escape);
    QCOMPARE(m_ends, 2);
}

void tst_Accounts::legacyScrambledAccountBecomesAHash()
{
    // The temporary home gives the default pass phrase, so text scrambled with kDefaultPassPhrase
    // is what login unscrambles.
    TempAppHome home;  // the default pass phrase
    const QString old = QString::fromLatin1(ScrambleText("old-pw", kDefaultPassPhrase));
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_user_id (uid_code, uid_name, uid_pass, "
                                  "uid_super) VALUES ('OLDIE', 'Old Timer', ?, false)"),
                   {old})
                .ok);
    RecordingMessages msgs;
    QCOMPARE(LogIn(QStringLiteral("OLDIE"), QStringLiteral("wrong")).result,
             LoginResult::WrongPassword);
    // A wrong password leaves the scrambled value untouched; only a correct login replaces it.
    QCOMPARE(storedPassword(QStringLiteral("OLDIE")), old);
    QCOMPARE(LogIn(QStringLiteral("OLDIE"), QStringLiteral("old-pw")).result,
             LoginResult::LoggedIn);
    const QString now = storedPassword(QStringLiteral("OLDIE"));
    QVERIFY(IsPasswordHash(now));
    QVERIFY(VerifyPassword(now, QStringLiteral("old-pw")));
    // The second login goes through the new hash, not the scrambled form.
    QCOMPARE(LogIn(QStringLiteral("OLDIE"), QStringLiteral("old-pw")).result,
             LoginResult::LoggedIn);
    QCOMPARE(session().gUserCode, QStringLiteral("OLDIE"));
    QVERIFY(!session().gIsAdmin);
}

void tst_Accounts::weakHashIsMadeAnewAtLogin()
{
    QVERIFY(sodium_init() >= 0);
    char weak[crypto_pwhash_STRBYTES];
    // The minimum limits make a hash that VerifyPassword accepts but that counts as too weak.
    QVERIFY(crypto_pwhash_str(weak, "pw", 2, crypto_pwhash_OPSLIMIT_MIN,
                              crypto_pwhash_MEMLIMIT_MIN) == 0);
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_user_id (uid_code, uid_name, uid_pass, "
                                  "uid_super) VALUES ('WEAK', 'Weak', ?, false)"),
                   {QString::fromLatin1(weak)})
                .ok);
    RecordingMessages msgs;
    QCOMPARE(LogIn(QStringLiteral("WEAK"), QStringLiteral("wrong")).result,
             LoginResult::WrongPassword);
    QCOMPARE(storedPassword(QStringLiteral("WEAK")), QString::fromLatin1(weak));
    QCOMPARE(LogIn(QStringLiteral("WEAK"), QStringLiteral("pw")).result, LoginResult::LoggedIn);
    const QString now = storedPassword(QStringLiteral("WEAK"));
    // A successful login stores a fresh hash; the wrong-password attempt before it left the old
    // one unchanged.
    QVERIFY(now != QString::fromLatin1(weak));
    QVERIFY(!PasswordNeedsRehash(now));
    QVERIFY(VerifyPassword(now, QStringLiteral("pw")));
}

void tst_Accounts::accountScreenForAnOrdinaryUser()
{
    QCOMPARE(LogIn(QStringLiteral("CLERK"), QStringLiteral("clerk1")).result,
             LoginResult::LoggedIn);
    RecordingMessages msgs;
    frmMstUID screen;
    QVERIFY(showActive(screen));
    QCOMPARE(screen.windowTitle(), QStringLiteral("User ID"));
    QTest::keyClicks(screen.codeBox(), QStringLiteral("boss"));
    QTest::keyClick(screen.codeBox(), Qt::Key_Return);
    // An ordinary user cannot open an administrator's account; the code box is then cleared and
    // enabled again for another code.
    QCOMPARE(
        msgs.texts(),
        QStringList{QStringLiteral("Your ID not as Administrator!! Can't Edit User ID : BOSS!")});
    QVERIFY(screen.codeBox()->isEnabled());
    QVERIFY(screen.codeBox()->text().isEmpty());
    QVERIFY(screen.status().isEmpty());

    QTest::keyClicks(screen.codeBox(), QStringLiteral("helper"));
    QTest::keyClick(screen.codeBox(), Qt::Key_Return);
    QCOMPARE(screen.status(), QStringLiteral("NEW"));
    auto* admin = child<QCheckBox>(&screen, "chkAdministrator");
    // For a new code, the administrator checkbox stays off for a user who is not an administrator.
    QVERIFY(!admin->isEnabled());
    QVERIFY(!admin->isChecked());
}

void tst_Accounts::accountScreenSaveAndDelete()
{
    QCOMPARE(LogIn(QStringLiteral("BOSS"), QStringLiteral("Boss'pw")).result,
             LoginResult::LoggedIn);
    RecordingMessages msgs;
    frmMstUID screen;
    QVERIFY(showActive(screen));
    auto* name = child<QLineEdit>(&screen, "txtName");
    auto* pass = child<QLineEdit>(&screen, "txtPass");
    auto* confirm = child<QLineEdit>(&screen, "txtConfirm");
    // The 20-character limit matches the command-line test below, where a 21-character password is
    // refused.
    QCOMPARE(pass->maxLength(), 20);

    QTest::keyClicks(screen.codeBox(), QStringLiteral("NEWBIE"));
    QTest::keyClick(screen.codeBox(), Qt::Key_Return);
    QVERIFY(child<QCheckBox>(&screen, "chkAdministrator")->isEnabled());
    QTest::keyClicks(name, QStringLiteral("new one"));
    QTest::keyClick(name, Qt::Key_Return);
    QTest::keyClicks(pass, QStringLiteral("Secret9"));
    QTest::keyClick(pass, Qt::Key_Return);
    QTest::keyClicks(confirm, QStringLiteral("Secret8"));
    // Leaving the confirm box with a mismatch shows the message and keeps focus there.
    QTest::keyClick(confirm, Qt::Key_Return);  // leaving a confirm that differs
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Please verify your password again!")});
    QCOMPARE(QApplication::focusWidget(), confirm);
    confirm->setText(QStringLiteral("Secret9"));
    msgs.clear();
    // The recorded message service answers yes to the save question that F2 asks.
    msgs.answer(true);
    QTest::keyClick(&screen, Qt::Key_F2);
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Are you sure to save?")});
    QVERIFY(screen.codeBox()->isEnabled());
    const QString hash = storedPassword(QStringLiteral("NEWBIE"));
    QVERIFY(IsPasswordHash(hash) && VerifyPassword(hash, QStringLiteral("Secret9")));

    // An existing account opens with empty password boxes; saved so, the password stays.
    QTest::keyClicks(screen.codeBox(), QStringLiteral("NEWBIE"));
    QTest::keyClick(screen.codeBox(), Qt::Key_Return);
    QCOMPARE(screen.status(), QStringLiteral("EDIT"));
    // The name is stored upper-cased: "new one" becomes "NEW ONE".
    QCOMPARE(name->text(), QStringLiteral("NEW ONE"));
    QVERIFY(pass->text().isEmpty() && confirm->text().isEmpty());
    QCOMPARE(pass->placeholderText(), QStringLiteral("empty: unchanged"));
    QCOMPARE(confirm->placeholderText(), QStringLiteral("empty: unchanged"));
    // Delete is on, Preview stays off on the account screen.
    QVERIFY(screen.toolbar()->commandAction(3133)->isEnabled());
    QVERIFY(!screen.toolbar()->commandAction(3135)->isEnabled());
    name->setText(QStringLiteral("RENAMED"));
    msgs.answer(true);
    QTest::keyClick(&screen, Qt::Key_F2);
    // Saving with empty password boxes keeps the stored hash exactly.
    QCOMPARE(storedPassword(QStringLiteral("NEWBIE")), hash);

    // Delete asks with the code; No keeps the account, both answers clear the screen.
    QTest::keyClicks(screen.codeBox(), QStringLiteral("NEWBIE"));
    QTest::keyClick(screen.codeBox(), Qt::Key_Return);
    msgs.clear();
    msgs.answer(false);
    QTest::keyClick(&screen, Qt::Key_F3);
    QCOMPARE(msgs.all.size(), 1);
    QCOMPARE(msgs.all[0].text, QStringLiteral("Are you sure to delete this User ID [NEWBIE]?"));
    QCOMPARE(msgs.all[0].title, QStringLiteral("Warning"));
    QCOMPARE(msgs.all[0].icon, MsgIcon::Critical);
    QVERIFY(screen.codeBox()->isEnabled());
    // After the No answer the account row is still there.
    QVERIFY(!storedPassword(QStringLiteral("NEWBIE")).isEmpty());
    QTest::keyClicks(screen.codeBox(), QStringLiteral("NEWBIE"));
    QTest::keyClick(screen.codeBox(), Qt::Key_Return);
    msgs.answer(true);
    QTest::keyClick(&screen, Qt::Key_F3);
    // After the Yes answer the row is gone, and focus returns to the code box.
    QVERIFY(storedPassword(QStringLiteral("NEWBIE")).isEmpty());
    QCOMPARE(QApplication::focusWidget(), screen.codeBox());
}

void tst_Accounts::authorization()
{
    QCOMPARE(LogIn(QStringLiteral("CLERK"), QStringLiteral("clerk1")).result,
             LoginResult::LoggedIn);
    RecordingMessages msgs;
    {
        frmUIDAuth dialog;
        QVERIFY(showActive(dialog));
        child<QLineEdit>(&dialog, "txtUser")->setText(QStringLiteral("NOBODY"));
        child<QLineEdit>(&dialog, "txtPass")->setText(QStringLiteral("x"));
        // An unknown user gets a message, while a known user with a wrong password gets none;
        // neither closes the dialog.
        child<QPushButton>(&dialog, "PusOK")->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("User ID or Password wrong!")});
        QVERIFY(dialog.isVisible());
        QVERIFY(!session().gAuthGranted);

        msgs.clear();
        child<QLineEdit>(&dialog, "txtUser")->setText(QStringLiteral("BOSS"));
        child<QPushButton>(&dialog, "PusOK")->click();  // wrong password: nothing shown
        QVERIFY(msgs.all.isEmpty());
        QVERIFY(dialog.isVisible());

        child<QLineEdit>(&dialog, "txtPass")->setText(QStringLiteral("Boss'pw"));
        child<QPushButton>(&dialog, "PusOK")->click();
        QVERIFY(!dialog.isVisible());
        QVERIFY(session().gAuthGranted);
        // A granted authorization does not change who is logged in.
        QCOMPARE(session().gUserCode, QStringLiteral("CLERK"));  // the user stays
    }
    {
        frmUIDAuth dialog;
        QVERIFY(showActive(dialog));
        child<QLineEdit>(&dialog, "txtUser")->setText(QStringLiteral("CLERK"));
        QVERIFY(!session().gAuthGranted);  // any change of the user clears the consent
        child<QLineEdit>(&dialog, "txtPass")->setText(QStringLiteral("clerk1"));
        child<QPushButton>(&dialog, "PusOK")->click();
        QCOMPARE(msgs.texts().last(),
                 QStringLiteral("Must Administrator to authorization this Procedure!!"));
        // A correct password from a non-administrator closes the dialog with a message and no
        // grant.
        QVERIFY(!dialog.isVisible());
        QVERIFY(!session().gAuthGranted);
    }
    {
        // The grant is set beforehand so the test can show that Close clears it.
        session().gAuthGranted = true;
        frmUIDAuth dialog;
        QVERIFY(showActive(dialog));
        child<QPushButton>(&dialog, "PusClose")->click();
        QVERIFY(!session().gAuthGranted);
    }
}

void tst_Accounts::userCommands()
{
    TempAppHome home;
    const QStringList conn = ConnectionArgs(m_db->params());
    // Each command runs tovakctl as its own process against the same database; the password is
    // read from standard input.
    auto run = [&](const QStringList& args, const QByteArray& input) {
        return RunTovakctl(args + conn, input).exitCode;
    };
    // Exit codes as checked here: 0 done, 3 refused by rule, 2 wrong usage, 1 failure.
    QCOMPARE(
        run({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("keeper"),
             QStringLiteral("--name"), QStringLiteral("Store Keeper"), QStringLiteral("--super")},
            "first\n"),
        0);
    QCOMPARE(LogIn(QStringLiteral("KEEPER"), QStringLiteral("first")).result,
             LoginResult::LoggedIn);
    QVERIFY(session().gIsAdmin);
    QCOMPARE(run({QStringLiteral("user"), QStringLiteral("passwd"), QStringLiteral("KEEPER")},
                 "second\n"),
             0);
    QCOMPARE(LogIn(QStringLiteral("KEEPER"), QStringLiteral("second")).result,
             LoginResult::LoggedIn);
    // An account that exists is refused by rule; a missing name is wrong usage.
    QCOMPARE(run({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("KEEPER"),
                  QStringLiteral("--name"), QStringLiteral("X")},
                 "x\n"),
             3);
    // The 21-character password is one past the screen's limit, which makes it wrong usage.
    QCOMPARE(run({QStringLiteral("user"), QStringLiteral("passwd"), QStringLiteral("KEEPER")},
                 QByteArray(21, 'x') + '\n'),
             2);
    // The names the account screen takes, and a password change that says nothing but done.
    QCOMPARE(run({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("MARUF"),
                  QStringLiteral("--name"), QStringLiteral("Ma'ruf Amin #2")},
                 "first\n"),
             0);
    // The name is upper-cased with its quote and "#" kept.
    QCOMPARE(Scalar(QStringLiteral("SELECT uid_name FROM mst_user_id WHERE uid_code='MARUF'"))
                 .toString(),
             QStringLiteral("MA'RUF AMIN #2"));
    const CtlRun passwd = RunTovakctl(
        QStringList{QStringLiteral("user"), QStringLiteral("passwd"), QStringLiteral("MARUF")} +
            conn,
        "second\n");
    QCOMPARE(passwd.exitCode, 0);
    // The standard error output must carry no command-line parser warnings.
    QVERIFY2(!passwd.err.contains(QLatin1String("QCommandLineParser")), qPrintable(passwd.err));
    // A read that fails is a failure, not "there is no account".
    QVERIFY(RunSQL(QStringLiteral("ALTER TABLE mst_user_id RENAME TO gone")).ok);
    const CtlRun lost = RunTovakctl(
        QStringList{QStringLiteral("user"), QStringLiteral("passwd"), QStringLiteral("MARUF")} +
            conn,
        "third\n");
    // The table is renamed back before the result is compared, so a failing compare cannot leave
    // the table missing.
    QVERIFY(RunSQL(QStringLiteral("ALTER TABLE gone RENAME TO mst_user_id")).ok);
    QCOMPARE(lost.exitCode, 1);
    QVERIFY2(!lost.err.contains(QLatin1String("there is no account")) &&
                 lost.err.contains(QLatin1String("does not exist")),
             qPrintable(lost.err));
}

QTEST_MAIN(tst_Accounts)
#include "tst_accounts.moc"
