/*
 * Drives frmSetupDatabase, the database and FTP settings screen, with key presses and checks what
 * it stores. RecordingMessages collects each message the screen shows, and the reply set with
 * answer() goes to the save question. A case therefore sets the answer before pressing the key
 * that asks. Saved values are read back through cWH_Con, and SettingsStore().exists() shows
 * whether anything was written at all.
 */
#include <QAction>
#include <QLineEdit>
#include <QSettings>
#include <QtTest>

#include "app/ui/frmsetupdatabase.h"
#include "data/ui/inputhelpers.h"
#include "data/whcon.h"
#include "shared/settingsstore.h"
#include "shared/ui/edittoolbar.h"
#include "support/guitest.h"
#include "support/recordingmessages.h"
#include "support/tempapphome.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// Looks a line edit up by object name, so the tests depend on the screen's names such as txtIP.
QLineEdit* box(QWidget* w, const char* name)
{
    return child<QLineEdit>(w, name);
}

}  // namespace

class tst_SetupScreen : public QObject {
    Q_OBJECT
private slots:
    void opensEmptyWithoutSettings();
    void opensWithStoredSettings();
    void enterMovesThroughTheFieldsAndSaves();
    void noKeepsTheStoreUnchanged();
    void clearAndDisabledCommands();
    void refusedBeforeTheQuestion_data();
    void refusedBeforeTheQuestion();
    void sectionsLineUp();
};

void tst_SetupScreen::opensEmptyWithoutSettings()
{
    TempAppHome home;
    frmSetupDatabase screen;
    QCOMPARE(screen.windowTitle(), QStringLiteral("Database Properties"));
    // Every line edit, named or not, must be empty when no store exists.
    for (QLineEdit* e : screen.findChildren<QLineEdit*>())
        QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
}

void tst_SetupScreen::opensWithStoredSettings()
{
    TempAppHome home;
    cWH_Con con;
    con.DB_IP_Loc = QStringLiteral("10.0.0.9:5433");
    con.DB_Name_Loc = QStringLiteral("tovak");
    con.DB_User_Loc = QStringLiteral("depot");
    con.DB_Pwd_Loc = QStringLiteral("pw");
    // The FTP server is saved as the sentinel, and the screen must show it as an empty box.
    con.FTP_Server = SettingsStore::kErrorCuy;
    con.FTP_User = QStringLiteral("u");
    con.FTP_Pass = QStringLiteral("fp");
    QVERIFY(con.SaveReg());

    frmSetupDatabase screen;
    QCOMPARE(box(&screen, "txtIP")->text(), QStringLiteral("10.0.0.9:5433"));
    QCOMPARE(box(&screen, "txtDatabaseName")->text(), QStringLiteral("tovak"));
    QCOMPARE(box(&screen, "txtUser")->text(), QStringLiteral("depot"));
    QCOMPARE(box(&screen, "txtPassword")->text(), QStringLiteral("pw"));
    QCOMPARE(box(&screen, "txtFtpSvr")->text(), QString());
    QCOMPARE(box(&screen, "txtPassFtp")->text(), QStringLiteral("fp"));
    // txtPort stays empty even though the stored host text carries a port.
    QCOMPARE(box(&screen, "txtPort")->text(), QString());
    // The scrambling holds 32 characters; the boxes take no more.
    QCOMPARE(box(&screen, "txtPassword")->maxLength(), 32);
    QCOMPARE(box(&screen, "txtPassFtp")->maxLength(), 32);
}

void tst_SetupScreen::enterMovesThroughTheFieldsAndSaves()
{
    TempAppHome home;
    RecordingMessages msgs;
    frmSetupDatabase screen;
    // The screen must be shown and active so focus and key clicks reach its boxes.
    QVERIFY(showActive(screen));

    // Return moves focus along this order, and each box shows kFocusColour as its background while
    // it has focus.
    const char* order[] = {"txtIP", "txtDatabaseName", "txtUser", "txtPassword"};
    const char* typed[] = {"127.0.0.1:5499", "tovak", "depot", "pa'ss"};
    for (int i = 0; i < 4; ++i) {
        QLineEdit* e = box(&screen, order[i]);
        QCOMPARE(QApplication::focusWidget(), e);
        QCOMPARE(e->palette().color(QPalette::Base), kFocusColour);
        QTest::keyClicks(e, QLatin1String(typed[i]));
        // Return on the password is held back until answer(true) is set, because that press asks
        // the save question.
        if (i < 3)
            QTest::keyClick(e, Qt::Key_Return);
    }
    QVERIFY(msgs.all.isEmpty());
    msgs.answer(true);
    QTest::keyClick(box(&screen, "txtPassword"), Qt::Key_Return);

    QCOMPARE(msgs.all.size(), 2);
    QCOMPARE(msgs.all[0].text, QStringLiteral("Are you sure to save?"));
    // The question defaults to No.
    QVERIFY(msgs.all[0].question && !msgs.all[0].defaultYes);
    QCOMPARE(msgs.all[1].text, QStringLiteral("Setting Database saved!"));
    QCOMPARE(msgs.all[1].title, QStringLiteral("Quarlo System"));
    QVERIFY(screen.isVisible());  // the screen stays open

    cWH_Con con;
    con.LoadDatabaseReg();
    QCOMPARE(con.DB_IP_Loc, QStringLiteral("127.0.0.1:5499"));
    QCOMPARE(con.DB_Name_Loc, QStringLiteral("tovak"));
    QCOMPARE(con.DB_User_Loc, QStringLiteral("depot"));
    QCOMPARE(con.DB_Pwd_Loc, QStringLiteral("pa'ss"));
    // No FTP server entered: stored as the sentinel, so the next start asks about it.
    QCOMPARE(con.FTP_Server, SettingsStore::kErrorCuy);
}

void tst_SetupScreen::refusedBeforeTheQuestion_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("says");
    // Each row puts one bad value in one box; the single message must contain the row's text, and
    // focus must return to that box.
    QTest::newRow("password beyond Latin-1")
        << "txtPassword" << QStringLiteral("katašandi") << "Latin-1";
    QTest::newRow("FTP password beyond Latin-1")
        << "txtPassFtp" << QStringLiteral("€uro") << "Latin-1";
    QTest::newRow("server port out of range")
        << "txtIP" << QStringLiteral("127.0.0.1:99999") << "1 to 65535";
}

void tst_SetupScreen::refusedBeforeTheQuestion()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, says);
    TempAppHome home;
    RecordingMessages msgs;
    frmSetupDatabase screen;
    QVERIFY(showActive(screen));
    // The host gets a value so only the row's field is at fault; in the port row the next setText
    // overwrites it.
    box(&screen, "txtIP")->setText(QStringLiteral("db"));
    box(&screen, qPrintable(field))->setText(text);
    // F2 asks to save, the same step Return on the password takes.
    QTest::keyClick(&screen, Qt::Key_F2);
    QCOMPARE(msgs.all.size(), 1);
    QVERIFY2(msgs.all[0].text.contains(says), qPrintable(msgs.all[0].text));
    QVERIFY(!msgs.all[0].question);
    QCOMPARE(QApplication::focusWidget(), box(&screen, qPrintable(field)));
    // The value is refused before any question, and no store is written.
    QVERIFY(!SettingsStore().exists());
}

void tst_SetupScreen::sectionsLineUp()
{
    TempAppHome home;
    frmSetupDatabase screen;
    QVERIFY(showActive(screen));
    // Left edges are mapped into the screen's coordinates, so the database and FTP boxes must
    // start at one x.
    const int db = box(&screen, "txtIP")->mapTo(&screen, QPoint()).x();
    for (const char* name : {"txtDatabaseName", "txtFtpSvr", "txtUserFtp", "txtPassFtp"})
        QCOMPARE(box(&screen, name)->mapTo(&screen, QPoint()).x(), db);
    QVERIFY(!(screen.windowFlags() & Qt::WindowMaximizeButtonHint));
}

void tst_SetupScreen::noKeepsTheStoreUnchanged()
{
    TempAppHome home;
    RecordingMessages msgs;
    frmSetupDatabase screen;
    QVERIFY(showActive(screen));
    box(&screen, "txtIP")->setText(QStringLiteral("db"));
    msgs.answer(false);
    QTest::keyClick(&screen, Qt::Key_F2);
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Are you sure to save?")});
    // Answering No leaves no store file at all.
    QVERIFY(!SettingsStore().exists());
}

void tst_SetupScreen::clearAndDisabledCommands()
{
    TempAppHome home;
    frmSetupDatabase screen;
    QVERIFY(showActive(screen));
    EditToolbar* bar = screen.toolbar();
    QVERIFY(bar->commandAction(EditToolbar::Confirm)->isEnabled());
    // Of these three commands only Confirm is enabled; Delete keeps its F3 label while disabled.
    QVERIFY(!bar->commandAction(EditToolbar::Delete)->isEnabled());
    QVERIFY(!bar->commandAction(EditToolbar::Preview)->isEnabled());
    QCOMPARE(bar->commandAction(EditToolbar::Delete)->text(), QStringLiteral("F3- Delete"));
    box(&screen, "txtUser")->setText(QStringLiteral("someone"));
    box(&screen, "txtPassFtp")->setText(QStringLiteral("secret"));
    // F4 clears the boxes, the FTP ones included.
    QTest::keyClick(&screen, Qt::Key_F4);
    QVERIFY(box(&screen, "txtUser")->text().isEmpty());
    QVERIFY(box(&screen, "txtPassFtp")->text().isEmpty());
}

QTEST_MAIN(tst_SetupScreen)
#include "tst_setupscreen.moc"
