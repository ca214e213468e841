/*
 * Drives the main MDI window end to end against a test database: each test starts from a window
 * the BOSS account has just logged into, runs ribbon commands through ExecuteCommand, and checks
 * the sub-windows, status panes, home page file and recorded messages that result. initTestCase
 * builds the shared fixture once: a temporary application home, a connected database, the super
 * user BOSS, the ordinary user CLERK and one default company. init and cleanup wrap every test.
 * Between them the end-program hook only counts calls, the relogin flag starts cleared, the lock
 * is lifted and the connection is reopened if closing the window dropped it. Login dialogs are
 * answered by a WhenModal handler, which must be set up before the call that opens the dialog.
 */
#include <QAction>
#include <QDialog>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QtTest>

#include "app/commands.h"
#include "app/startup.h"
#include "app/ui/frmhome.h"
#include "app/ui/frmsplash.h"
#include "app/ui/idlewatch.h"
#include "app/ui/mdimain.h"
#include "app/ui/ribbon.h"
#include "data/database.h"
#include "data/homepage.h"
#include "data/system.h"
#include "masters/useraccount.h"
#include "shared/session.h"
#include "support/guitest.h"
#include "support/recordingmessages.h"
#include "support/tempapphome.h"
#include "support/testdatabase.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// Saves the account through the master record's own save path, so the fixture holds accounts as
// the application writes them; super sets the Administrator flag that the super-user checks below
// depend on, and a failed save is recorded as a test failure.
void addAccount(const QString& code, const QString& name, const QString& password, bool super)
{
    cMasterUID a;
    a.Code = code;
    a.Name = name;
    a.Password = password;
    a.Administrator = super;
    QVERIFY(a.Rec_Save());
}

// Types the credentials into the login dialog that opens next.
void loginAs(const QString& user, const QString& password)
{
    // The handler is only registered here and runs when the next modal dialog opens, so this must
    // be called before the call that shows the login; user and password are captured by copy
    // because the lambda outlives this function.
    WhenModal([=](QWidget* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("txtUser"))->setText(user);
        dialog->findChild<QLineEdit*>(QStringLiteral("txtPass"))->setText(password);
        dialog->findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
    });
}

// Reads the generated home page back from the file at HomePagePath, so tests check what was
// written to disk; if the file cannot be opened, readAll yields nothing and every contains check
// on the result fails.
QString homePage()
{
    QFile f(HomePagePath());
    f.open(QIODevice::ReadOnly);
    return QString::fromLatin1(f.readAll());
}

// Lists the object names of the widgets inside the MDI sub-windows in the area's order; duplicates
// stay in the list, which is what the count(...) == 1 checks depend on.
QStringList childNames(MDI_Main& w)
{
    QStringList names;
    for (QMdiSubWindow* sub : w.mdiArea()->subWindowList())
        names << sub->widget()->objectName();
    return names;
}

}  // namespace

class tst_MainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void ribbonCarriesEveryCommand();
    void loadShowsLoginHomeAndStatus();
    void lockRefusesAllButExit();
    void superUserCommands();
    void listOpensOnceAndComesToTheFront();
    void windowsNeverPileUp();
    void logOffRebuildsHomeForTheNewUser();
    void idleReloginRebuildsHome();
    void homePageIsEscaped();
    void aboutFadesOut();

private:
    // The database and application home live for the whole test case and are deleted in
    // cleanupTestCase; the window is rebuilt for every test in init and deleted in cleanup.
    TestDatabase* m_db = nullptr;
    TempAppHome* m_home = nullptr;
    MDI_Main* m_window = nullptr;
    // Counts calls to the end-program handler, so Exit can be seen to end the program exactly once
    // without ending the test process.
    int m_ends = 0;
};

void tst_MainWindow::initTestCase()
{
    m_home = new TempAppHome;
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
    // The accounts and company are written while the session names SETUP, not either of the logins
    // the tests use.
    session().gUserCode = QStringLiteral("SETUP");
    // BOSS's name holds <, > and &, so the home page written for this user must escape them;
    // homePageIsEscaped checks the file for the escaped form.
    addAccount(QStringLiteral("BOSS"), QStringLiteral("Big <Boss> & Co"), QStringLiteral("bosspw"),
               true);
    addAccount(QStringLiteral("CLERK"), QStringLiteral("Clerk One"), QStringLiteral("clerkpw"),
               false);
    // The single company row is marked default; RunSQL returns a result whose ok flag must be set.
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_company (company_code, company_id, "
                                  "company_default, company_status, company_name) VALUES "
                                  "('DEPO01', 'D01', true, false, 'DEPOT')"))
                .ok);
    // Reloads the system record after the inserts so gSystem reflects this database, including the
    // Date_System that the status pane shows.
    gSystem().Rec_Get();
}

void tst_MainWindow::cleanupTestCase()
{
    delete m_db;
    delete m_home;
}

void tst_MainWindow::init()
{
    m_ends = 0;
    // Replaces the program's exit with a counter, so Exit can be observed without ending the test
    // process.
    setEndProgramHandler([this] { ++m_ends; });
    // A relogin left pending by an earlier test would otherwise carry into the new window.
    session().gReloginPending = false;
    m_window = new MDI_Main;
    m_window->show();
    // Queued before LoadWindow because LoadWindow opens the login modally; every test therefore
    // starts as BOSS, the super user.
    loginAs(QStringLiteral("BOSS"), QStringLiteral("bosspw"));
    QVERIFY(m_window->LoadWindow());
}

void tst_MainWindow::cleanup()
{
    // Lifts the lock that lockRefusesAllButExit sets, even when that test failed midway, so later
    // tests are not refused.
    RunSQL(QStringLiteral("UPDATE setting_system SET sys_lock = false"));
    m_window->close();
    delete m_window;
    // Closing the main window can close the connection, so it is reopened here for the next test's
    // init.
    if (!IsConnected())
        QVERIFY(m_db->connect());
}

void tst_MainWindow::ribbonCarriesEveryCommand()
{
    Ribbon* ribbon = m_window->ribbon();
    // Each command id of each group must have a button named btn<id> on the ribbon; the group's
    // name labels a failure.
    for (const RibbonGroup& g : RibbonGroups())
        for (int id : g.commands)
            QVERIFY2(ribbon->findChild<QWidget*>(QStringLiteral("btn%1").arg(id)),
                     qPrintable(g.name));
    QCOMPARE(RibbonGroups().size(), 6);
    QCOMPARE(ribbon->commandAction(60103)->text(), QStringLiteral("Brand"));
    QCOMPARE(ribbon->systemMenu()->title(), QStringLiteral("System Menu"));
    QStringList menu;
    for (QAction* a : ribbon->systemMenu()->actions())
        menu << a->text();
    // The empty string stands for the separator between Exit and Keyboard, since a separator
    // action has no text.
    QCOMPARE(menu, (QStringList{"&Company", "&Setting", "&User Account", "&Import Master",
                                "&Database Setup", "&Backup", "E&xit", QString(), "&Keyboard"}));
    // Every ribbon command has a key of its own, shown in its tooltip.
    QSet<QKeySequence> keys;
    // Every shortcut must be non-empty and not seen before; on a clash the failure names the id of
    // the second command that uses the key.
    for (const RibbonGroup& g : RibbonGroups())
        for (int id : g.commands) {
            const QKeySequence key = ribbon->commandAction(id)->shortcut();
            QVERIFY2(!key.isEmpty() && !keys.contains(key), qPrintable(QString::number(id)));
            keys.insert(key);
            // Only enabled actions are required to show their key in the tooltip, written in the
            // platform's native text.
            if (ribbon->commandAction(id)->isEnabled())
                QVERIFY(ribbon->commandAction(id)->toolTip().contains(
                    key.toString(QKeySequence::NativeText)));
        }
    // Every command of the ribbon has its screen now.
    for (int id :
         {40002, 60100, 60104, 60150, 60156, 60171, 60173, 60175, 60180, 60183, 60200, 60314})
        QVERIFY(ribbon->commandAction(id)->isEnabled());
    QVERIFY(ribbon->commandAction(60102)->isEnabled());
    QVERIFY(ribbon->commandAction(50030)->isEnabled());

    // Alt held shows each key on its button; letting go hides them again.
    m_window->activateWindow();
    // Key events reach the window only once it is active; without this wait the Alt press could
    // land nowhere.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // Holding Alt shows the hint labels named tipcmd<id>; the one for 60150 must read Ctrl+Shift+M
    // in native form.
    QTest::keyPress(m_window, Qt::Key_Alt, Qt::AltModifier);
    auto* tip = ribbon->findChild<QLabel*>(QStringLiteral("tipcmd60150"));
    QVERIFY(tip && tip->isVisible());
    QCOMPARE(tip->text(),
             QKeySequence(QStringLiteral("Ctrl+Shift+M")).toString(QKeySequence::NativeText));
    QTest::keyRelease(m_window, Qt::Key_Alt);
    QVERIFY(!tip->isVisible());
    // The keyboard page names every ribbon command's key.
    QStringList listed;
    // Every shortcut collected above must appear among the keys the keyboard page lists; the match
    // is by native text string, so a key written differently there fails.
    for (const auto& [key, what] : Ribbon::KeyboardKeys())
        listed << key;
    for (const QKeySequence& key : std::as_const(keys))
        QVERIFY2(listed.contains(key.toString(QKeySequence::NativeText)),
                 qPrintable(key.toString()));
}

void tst_MainWindow::loadShowsLoginHomeAndStatus()
{
    QCOMPARE(session().gUserCode, QStringLiteral("BOSS"));
    // With the default company loaded the window's type is Depo, and status pane 1 reports it.
    QCOMPARE(m_window->CompanyType, QStringLiteral("Depo"));
    QCOMPARE(m_window->paneText(1), QStringLiteral("Set As: Depo"));
    QVERIFY(m_window->paneText(3).startsWith(QStringLiteral("Database: ")));
    // The business date and the computer's, each named.
    QCOMPARE(m_window->paneText(4),
             QStringLiteral("System date: ") +
                 QLocale(QLocale::English)
                     .toString(gSystem().Date_System, QStringLiteral("dd MMMM yyyy")));
    QVERIFY(m_window->paneText(5).startsWith(QStringLiteral("Computer: ")));
    // After the login only the home screen is open.
    QCOMPARE(childNames(*m_window), QStringList{QStringLiteral("frmHome")});
    QVERIFY(homePage().contains(QStringLiteral("Super User")));
    // The idle watch runs from the login with 600000 ms, that is ten minutes.
    QVERIFY(m_window->idleWatch()->isRunning());
    QCOMPARE(m_window->idleWatch()->interval(), 600000);

    // The home window refuses to close.
    m_window->mdiArea()->subWindowList().first()->close();
    // Closing the home sub-window is refused, so the list of children is unchanged.
    QCOMPARE(childNames(*m_window), QStringList{QStringLiteral("frmHome")});
}

void tst_MainWindow::lockRefusesAllButExit()
{
    // The lock is set in the table alone, without reloading the window, and the next four commands
    // are still refused, so commands read it when they run.
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_system SET sys_lock = true")).ok);
    // Records message boxes instead of showing them, so each refusal is counted and its text can
    // be read.
    RecordingMessages msgs;
    // These ids open the group list, User Account, Home and About elsewhere in this file; under
    // the lock each gives one refusal and opens nothing.
    for (int id : {60102, 40007, 50010, 50040})
        m_window->ExecuteCommand(id);
    QCOMPARE(msgs.all.size(), 4);
    for (const RecordedMessage& m : msgs.all)
        QCOMPARE(m.text, QStringLiteral(
                             "Connection database is locking by Administrator! Try again later"));
    QCOMPARE(childNames(*m_window), QStringList{QStringLiteral("frmHome")});
    // The super user may still open Setting, to clear the lock.
    QString opened;
    WhenModal([&opened](QWidget* dialog) {
        opened = dialog->objectName();
        dialog->close();
    });
    // The handler records the dialog's name and closes it; no fifth message shows that Setting was
    // not refused.
    m_window->ExecuteCommand(kSettingCommand);
    QCOMPARE(opened, QStringLiteral("frmSystem"));
    QCOMPARE(msgs.all.size(), 4);

    // A clerk is turned away right after the login; a super user comes in.
    {
        // Fresh windows, destroyed at the closing brace, check the lock at login time rather than
        // at command time.
        MDI_Main clerkWindow;
        clerkWindow.show();
        loginAs(QStringLiteral("CLERK"), QStringLiteral("clerkpw"));
        // LoadWindow fails for the clerk and adds exactly one message, the lock text.
        QVERIFY(!clerkWindow.LoadWindow());
        QCOMPARE(msgs.all.size(), 5);
        QCOMPARE(
            msgs.texts().last(),
            QStringLiteral("Connection database is locking by Administrator! Try again later"));
        MDI_Main bossWindow;
        bossWindow.show();
        loginAs(QStringLiteral("BOSS"), QStringLiteral("bosspw"));
        QVERIFY(bossWindow.LoadWindow());
    }
    // Exit is not refused: the counting handler runs once and no message is added.
    m_window->ExecuteCommand(kExitCommand);
    QCOMPARE(m_ends, 1);
    QCOMPARE(msgs.all.size(), 5);
}

void tst_MainWindow::superUserCommands()
{
    // Queued first, because Log Off (50020) opens the login dialog again from inside
    // ExecuteCommand.
    loginAs(QStringLiteral("CLERK"), QStringLiteral("clerkpw"));
    m_window->ExecuteCommand(50020);  // Log Off, then the clerk logs in
    QCOMPARE(session().gUserCode, QStringLiteral("CLERK"));
    QVERIFY(!session().gIsAdmin);
    RecordingMessages msgs;
    // Each of the three commands raises one critical Warning box for the clerk.
    for (int id : {40002, 40004, 40007})
        m_window->ExecuteCommand(id);
    QCOMPARE(msgs.all.size(), 3);
    for (const RecordedMessage& m : msgs.all) {
        QCOMPARE(m.text, QStringLiteral("Only Super User can access this module!!"));
        QCOMPARE(m.title, QStringLiteral("Warning"));
        QCOMPARE(m.icon, MsgIcon::Critical);
    }
    // No dialog is left open after the refusals.
    QVERIFY(!QApplication::activeModalWidget());
    m_window->ExecuteCommand(60101);  // an ordinary list is open to everyone
    QVERIFY(childNames(*m_window).contains(QStringLiteral("frmMstPackageView")));
}

void tst_MainWindow::listOpensOnceAndComesToTheFront()
{
    // Opens the group list, then the package list, which must come to the front.
    m_window->ExecuteCommand(60102);
    m_window->ExecuteCommand(60101);
    QCOMPARE(m_window->mdiArea()->activeSubWindow()->widget()->objectName(),
             QStringLiteral("frmMstPackageView"));
    // A second press finds the group list open and activates it instead of opening another; its
    // sub-window is titled Group.
    m_window->ExecuteCommand(60102);
    QCOMPARE(childNames(*m_window).count(QStringLiteral("frmMstProdukGroupView")), 1);
    QMdiSubWindow* active = m_window->mdiArea()->activeSubWindow();
    QCOMPARE(active->widget()->objectName(), QStringLiteral("frmMstProdukGroupView"));
    QCOMPARE(active->windowTitle(), QStringLiteral("Group"));
    // User Account opens as an MDI sub-window, not a dialog, and becomes the active one.
    m_window->ExecuteCommand(40007);
    QCOMPARE(m_window->mdiArea()->activeSubWindow()->windowTitle(), QStringLiteral("User Account"));
    m_window->ExecuteCommand(50010);  // Home is open already
    QCOMPARE(childNames(*m_window).count(QStringLiteral("frmHome")), 1);
}

// Pressed again, a screen shows the one open; a saved Setting replaces the home window.
void tst_MainWindow::windowsNeverPileUp()
{
    // Each of the three commands is pressed twice, interleaved, so the second press finds its
    // screen open behind the others.
    for (int press = 0; press < 2; ++press) {
        m_window->ExecuteCommand(60175);  // Mutation Report
        m_window->ExecuteCommand(60156);  // Opname entry
        m_window->ExecuteCommand(60150);  // stock entry
    }
    QCOMPARE(childNames(*m_window).count(QStringLiteral("frmViewMutation")), 1);
    // The two entry screens are direct children of the main window rather than MDI sub-windows, so
    // they are found with findChildren; each must exist once, be shown, and is closed here.
    for (const char* entry : {"frmEntrySOP", "frmEntryStock"}) {
        const QList<QWidget*> open =
            m_window->findChildren<QWidget*>(QLatin1String(entry), Qt::FindDirectChildrenOnly);
        QCOMPARE(open.size(), 1);
        QVERIFY(open.first()->isVisible());
        open.first()->close();
    }
    // Each accepted Setting replaces the home window; QTRY retries until exactly one frmHome
    // remains after each of the two saves.
    for (int save = 0; save < 2; ++save) {
        WhenModal([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->accept(); });
        m_window->ExecuteCommand(kSettingCommand);
        QTRY_COMPARE(childNames(*m_window).count(QStringLiteral("frmHome")), 1);
    }
}

void tst_MainWindow::logOffRebuildsHomeForTheNewUser()
{
    QVERIFY(homePage().contains(QStringLiteral("Super User")));
    loginAs(QStringLiteral("CLERK"), QStringLiteral("clerkpw"));
    m_window->ExecuteCommand(50020);
    QCOMPARE(session().gUserCode, QStringLiteral("CLERK"));
    // A direct Log Off leaves no relogin pending.
    QVERIFY(!session().gReloginPending);
    // The home page and the status pane speak of the new user, as after an idle re-login.
    const QString page = homePage();
    QVERIFY(page.contains(QStringLiteral("Clerk One")));
    QVERIFY(!page.contains(QStringLiteral("Super User")));
    QCOMPARE(m_window->paneText(1), QStringLiteral("Set As: Depo"));
    QCOMPARE(childNames(*m_window).count(QStringLiteral("frmHome")), 1);
}

void tst_MainWindow::idleReloginRebuildsHome()
{
    IdleWatch* watch = m_window->idleWatch();
    // The watch is stopped before its interval is cut to 100 ms and restarted after the login
    // answer is queued, so the idle timeout fires soon and its login dialog is filled in as CLERK.
    watch->StopTimerActivity();
    watch->setInterval(100);
    loginAs(QStringLiteral("CLERK"), QStringLiteral("clerkpw"));
    watch->StartTimerActivity();
    // Waits up to five seconds for the idle relogin to switch the session to CLERK.
    QTRY_COMPARE_WITH_TIMEOUT(session().gUserCode, QStringLiteral("CLERK"), 5000);
    QTRY_COMPARE(m_window->paneText(1), QStringLiteral("Set As: Depo"));
    QVERIFY(!session().gReloginPending);
    const QString page = homePage();
    QVERIFY(page.contains(QStringLiteral("Clerk One")));
    // The role paragraph reads User for a non-admin, as homePageIsEscaped checks.
    QVERIFY(page.contains(QStringLiteral(">User<")));
    QCOMPARE(childNames(*m_window).count(QStringLiteral("frmHome")), 1);
    // The watch keeps running after the relogin; it is stopped so it cannot fire again before
    // cleanup.
    QVERIFY(watch->isRunning());
    watch->StopTimerActivity();
}

void tst_MainWindow::homePageIsEscaped()
{
    const QString html = HomePageHtml(QStringLiteral("Q.X.D. Warehouse"), QDate(2026, 12, 9),
                                      QStringLiteral("Big <Boss> & Co \u0141"), false);
    // The first argument appears in bold followed by the word System.
    QVERIFY(html.contains(QStringLiteral("    <b>Q.X.D. Warehouse System</b>")));
    QVERIFY(html.contains(QStringLiteral("Date System 09 December 2026")));
    // The markup characters become entities and U+0141 becomes the numeric reference &#321;, since
    // 0x141 is 321.
    QVERIFY(html.contains(QStringLiteral("Big &lt;Boss&gt; &amp; Co &#321;")));
    QVERIFY(!html.contains(QStringLiteral("<Boss>")));
    QVERIFY(html.contains(QStringLiteral("<p class=\"role\">User</p>")));
    // The file written at login for BOSS is escaped the same way.
    QVERIFY(homePage().contains(QStringLiteral("Big &lt;Boss&gt; &amp; Co")));
}

void tst_MainWindow::aboutFadesOut()
{
    m_window->ExecuteCommand(50040);
    // QPointer turns null if the splash deletes itself, so the final wait accepts either deletion
    // or hiding.
    QPointer<frmSplash> about = m_window->findChild<frmSplash*>();
    QVERIFY(about);
    QVERIFY(QTest::qWaitForWindowExposed(about.data()));
    // Escape does not close the splash at once; it starts the fade timer, which ticks every 200
    // ms.
    QCOMPARE(about->fadeTimer()->interval(), 200);
    QTest::keyClick(about.data(), Qt::Key_Escape);
    QVERIFY(about->fadeTimer()->isActive());
    // Allows up to three seconds for the fade to finish.
    QTRY_VERIFY_WITH_TIMEOUT(about.isNull() || !about->isVisible(), 3000);
}

// Generates main, which creates the application object and runs the private slots in order, with
// init and cleanup around each test slot.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
