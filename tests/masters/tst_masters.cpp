/*
 * Drives the simple master edit screens and their list screens with simulated keys against a test
 * database, then checks widget states, recorded message boxes and the rows written. Each test
 * builds its own screen, so state passes between tests only through the database and the session
 * globals, which init resets before every test. RecordingMessages captures each message box and
 * gives the answer set earlier with answer(), so the answer must be set before the key that asks
 * for confirmation. packageRow reads mst_package directly to confirm what a save wrote. The
 * printing tests render to a temporary PDF and read its text back.
 */
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "data/database.h"
#include "data/ui/gridprint.h"
#include "data/ui/lookupmodel.h"
#include "masters/simplemasters.h"
#include "masters/ui/masterlistscreen.h"
#include "masters/ui/simplescreens.h"
#include "shared/session.h"
#include "shared/ui/edittoolbar.h"
#include "support/guitest.h"
#include "support/readers.h"
#include "support/recordingmessages.h"
#include "support/testdatabase.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// Returns the seven columns in SELECT order: 0 pack_name, 1 pack_desc, 2 ins_user, 3 ins_date, 4
// ins_comp, 5 upd_user, 6 upd_date. The list is empty when no row matches or the row set does not
// open, and answeringNoKeepsTheRowOpen relies on that to show nothing was written.
QVariantList packageRow(const QString& code)
{
    QVariantList out;
    auto rs = OpenRowSet(QStringLiteral("SELECT pack_name, pack_desc, ins_user, ins_date, "
                                        "ins_comp, upd_user, upd_date FROM mst_package WHERE "
                                        "pack_code = ?"),
                         {code});
    // Only the first row is read; pack_code is passed as a bound parameter, not spliced into the
    // SQL.
    if (rs && rs->next())
        for (int i = 0; i < 7; ++i)
            out << rs->value(i);
    return out;
}

// Reads the enabled state of the edit toolbar's action for the given command id; the tests compare
// ids only, never what each one does.
bool commandEnabled(MasterEditScreen& s, int id)
{
    return s.toolbar()->commandAction(id)->isEnabled();
}

}  // namespace

class tst_Masters : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void statesAndCommands();
    void saveNewThenExisting();
    void newCodeSavedElsewhereIsKept();
    void failedLookupOpensNothing();
    void answeringNoKeepsTheRowOpen();
    void emptyCodeRules();
    void groupFlagAndList();
    void remarksCheckAlwaysEnabled();
    void listFilterAndAdministratorRules();
    void gridPrintCutsNothing();

private:
    // Created in initTestCase and deleted in cleanupTestCase, so every test shares one database
    // and rows saved by earlier tests are still there later, as the row count check in
    // listFilterAndAdministratorRules expects.
    TestDatabase* m_db = nullptr;
};

void tst_Masters::initTestCase()
{
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
}

void tst_Masters::cleanupTestCase()
{
    delete m_db;
}

void tst_Masters::init()
{
    // Reset before each test: saveNewThenExisting expects CLERK as the inserting user, and
    // listFilterAndAdministratorRules turns the administrator flag off partway through.
    session().gUserCode = QStringLiteral("CLERK");
    session().gIsAdmin = true;
}

void tst_Masters::statesAndCommands()
{
    frmSimpleMaster screen(SimpleScreen(SimpleMaster::Package));
    QVERIFY(showActive(screen));
    QCOMPARE(screen.windowTitle(), QStringLiteral("Master Package"));
    // A fixed dialog: the window offers neither minimise nor maximise.
    QVERIFY(screen.windowFlags() & Qt::CustomizeWindowHint);
    QVERIFY(
        !(screen.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QLineEdit* code = screen.codeBox();
    QVERIFY(code->isEnabled());
    QVERIFY(!child<QLineEdit>(&screen, "txtName")->isEnabled());
    QVERIFY(!child<QLineEdit>(&screen, "txtDesc")->isEnabled());
    QVERIFY(screen.status().isEmpty());
    // With no row open, the four ids listed are disabled and only 3136 is enabled.
    for (int id : {3132, 3133, 3134, 3135})
        QVERIFY(!commandEnabled(screen, id));
    QVERIFY(commandEnabled(screen, 3136));

    code->setFocus();
    // The code box upper-cases as it is typed, so "ctn" reads back as "CTN".
    QTest::keyClicks(code, QStringLiteral("ctn"));
    QCOMPARE(code->text(), QStringLiteral("CTN"));
    // Enter on a code with no row opens a NEW row, locks the code box and moves focus to the name.
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(screen.status(), QStringLiteral("NEW"));
    QVERIFY(!code->isEnabled());
    QVERIFY(child<QLineEdit>(&screen, "txtName")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&screen, "txtName"));
    QVERIFY(commandEnabled(screen, 3132) && commandEnabled(screen, 3134));
    QVERIFY(!commandEnabled(screen, 3133) && !commandEnabled(screen, 3135));

    // After the clear the screen is back in its starting state: code box enabled, empty and
    // focused, status blank.
    QTest::keyClick(&screen, Qt::Key_F4);  // Clear
    QVERIFY(code->isEnabled());
    QVERIFY(screen.status().isEmpty());
    QVERIFY(code->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), code);
}

void tst_Masters::saveNewThenExisting()
{
    // Declared outside the inner block so it outlives the first screen and keeps recording for the
    // second one.
    RecordingMessages msgs;
    {
        // The first screen lives in its own block, so it is destroyed before the second one with
        // the same widget names is built.
        frmSimpleMaster screen(SimpleScreen(SimpleMaster::Package));
        QVERIFY(showActive(screen));
        QTest::keyClicks(screen.codeBox(), QStringLiteral("BOX"));
        QTest::keyClick(screen.codeBox(), Qt::Key_Return);
        // The screen moves focus itself, so typing goes to whatever has focus: Enter in the name
        // leads to the description.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("inner box"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&screen, "txtDesc"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12 pcs"));
        msgs.answer(true);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // last field saves
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Are you sure to save?")});
        // The save confirmation defaults to No.
        QVERIFY(!msgs.all[0].defaultYes);
        // Saved: empty, waiting for the next code, every caption blank.
        QVERIFY(screen.codeBox()->isEnabled() && screen.codeBox()->text().isEmpty());
        QVERIFY(screen.status().isEmpty());
        QVERIFY(child<QLineEdit>(&screen, "txtName")->text().isEmpty());
    }
    // The saved text is upper-cased: "inner box" typed becomes "INNER BOX".
    const QVariantList created = packageRow(QStringLiteral("BOX"));
    QCOMPARE(created.value(0).toString(), QStringLiteral("INNER BOX"));
    QCOMPARE(created.value(1).toString(), QStringLiteral("12 PCS"));
    QCOMPARE(created.value(2).toString(), QStringLiteral("CLERK"));
    // A fresh insert leaves upd_user and upd_date null.
    QVERIFY(created.value(5).isNull() && created.value(6).isNull());

    // Runs on a separate admin connection and moves the insert date back, so an edit that rewrote
    // ins_date would no longer match the value read before it.
    AdminExec(QStringLiteral("UPDATE mst_package SET ins_date = ins_date - interval '2 days'"),
              m_db->name());
    const QVariantList before = packageRow(QStringLiteral("BOX"));
    // A different user makes the updating user distinguishable from the inserting one.
    session().gUserCode = QStringLiteral("EDITOR");
    msgs.clear();
    frmSimpleMaster screen(SimpleScreen(SimpleMaster::Package));
    QVERIFY(showActive(screen));
    // Typed in lower case, the code still finds BOX because the box upper-cases it.
    QTest::keyClicks(screen.codeBox(), QStringLiteral("box"));
    QTest::keyClick(screen.codeBox(), Qt::Key_Return);
    QCOMPARE(screen.status(), QStringLiteral("EDIT"));
    QCOMPARE(child<QLineEdit>(&screen, "txtName")->text(), QStringLiteral("INNER BOX"));
    QCOMPARE(child<QLabel>(&screen, "lblInsUser")->text(), QStringLiteral("CLERK"));
    QVERIFY(!child<QLabel>(&screen, "lblInsDate")->text().isEmpty());
    // Confirm and Clear work on an open row; Delete and Preview, which these screens do not
    // have, are shown disabled rather than doing nothing.
    QVERIFY(commandEnabled(screen, 3132));
    QVERIFY(!commandEnabled(screen, 3133));
    QVERIFY(!commandEnabled(screen, 3135));
    child<QLineEdit>(&screen, "txtDesc")->setText(QStringLiteral("TEN PCS"));
    msgs.answer(true);
    // F2 saves the open row once the confirmation is answered yes.
    QTest::keyClick(&screen, Qt::Key_F2);
    const QVariantList edited = packageRow(QStringLiteral("BOX"));
    QCOMPARE(edited.value(1).toString(), QStringLiteral("TEN PCS"));
    QCOMPARE(edited.mid(2, 3), before.mid(2, 3));  // ins_user, ins_date, ins_comp kept
    QCOMPARE(edited.value(5).toString(), QStringLiteral("EDITOR"));
    // The update stamps upd_date with a valid timestamp.
    QVERIFY(edited.value(6).toDateTime().isValid());
}

// A code whose existence could not be tested is no new code: the failure is shown and the
// row stays closed, so no save can write over a row that may exist.
void tst_Masters::failedLookupOpensNothing()
{
    RecordingMessages msgs;
    frmSimpleMaster screen(SimpleScreen(SimpleMaster::Package));
    QVERIFY(showActive(screen));
    // Renaming the table away makes the existence lookup fail; it is renamed back straight after
    // Enter and before any assertion, so a failing check does not leave later tests without the
    // table.
    QVERIFY(AdminExec(QStringLiteral("ALTER TABLE mst_package RENAME TO mst_package_away"),
                      m_db->name()));
    QTest::keyClicks(screen.codeBox(), QStringLiteral("GONE"));
    QTest::keyClick(screen.codeBox(), Qt::Key_Return);
    QVERIFY(AdminExec(QStringLiteral("ALTER TABLE mst_package_away RENAME TO mst_package"),
                      m_db->name()));
    // The only message is the error: no confirmation or NEW state follows a failed lookup.
    QCOMPARE(msgs.all.size(), 1);
    QCOMPARE(msgs.all[0].title, QStringLiteral("Error!!"));
    QVERIFY(screen.status().isEmpty());
    QVERIFY(screen.codeBox()->isEnabled());
}

void tst_Masters::newCodeSavedElsewhereIsKept()
{
    RecordingMessages msgs;
    frmSimpleMaster screen(SimpleScreen(SimpleMaster::Package));
    QVERIFY(showActive(screen));
    QTest::keyClicks(screen.codeBox(), QStringLiteral("RACE"));
    QTest::keyClick(screen.codeBox(), Qt::Key_Return);
    QCOMPARE(screen.status(), QStringLiteral("NEW"));
    // Another computer saves the same code meanwhile, on its own connection.
    QVERIFY(AdminExec(QStringLiteral("INSERT INTO mst_package (pack_code, pack_name) VALUES "
                                     "('RACE', 'FROM THE OTHER COMPUTER')"),
                      m_db->name()));
    child<QLineEdit>(&screen, "txtName")->setText(QStringLiteral("MINE"));
    msgs.answer(true);
    // Two messages result: the save confirmation first, then the warning about the duplicate.
    QTest::keyClick(&screen, Qt::Key_F2);
    QCOMPARE(msgs.all.size(), 2);
    QCOMPARE(msgs.all[1].title, QStringLiteral("Warning"));
    QVERIFY2(msgs.all[1].text.contains(QStringLiteral("another computer")),
             qPrintable(msgs.all[1].text));
    // The other connection's row is untouched; the screen's insert did not overwrite it.
    QCOMPARE(packageRow(QStringLiteral("RACE")).value(0).toString(),
             QStringLiteral("FROM THE OTHER COMPUTER"));
    QCOMPARE(screen.status(), QStringLiteral("NEW"));  // the row stays open as typed

    // Opened again it is an existing row, its long name shown from the beginning.
    QTest::keyClick(&screen, Qt::Key_F4);
    QTest::keyClicks(screen.codeBox(), QStringLiteral("RACE"));
    QTest::keyClick(screen.codeBox(), Qt::Key_Return);
    QCOMPARE(screen.status(), QStringLiteral("EDIT"));
    // The long name is shown with the cursor at 0, so its start is visible rather than its end.
    QCOMPARE(child<QLineEdit>(&screen, "txtName")->cursorPosition(), 0);
}

void tst_Masters::answeringNoKeepsTheRowOpen()
{
    RecordingMessages msgs;
    frmSimpleMaster screen(SimpleScreen(SimpleMaster::Package));
    QVERIFY(showActive(screen));
    QTest::keyClicks(screen.codeBox(), QStringLiteral("PCS"));
    QTest::keyClick(screen.codeBox(), Qt::Key_Return);
    child<QLineEdit>(&screen, "txtName")->setText(QStringLiteral("PIECE"));
    // The confirmation is answered No: the row stays NEW with its typed name, and nothing reaches
    // the table.
    msgs.answer(false);
    QTest::keyClick(&screen, Qt::Key_F2);
    QCOMPARE(screen.status(), QStringLiteral("NEW"));
    QCOMPARE(child<QLineEdit>(&screen, "txtName")->text(), QStringLiteral("PIECE"));
    QVERIFY(packageRow(QStringLiteral("PCS")).isEmpty());
}

void tst_Masters::emptyCodeRules()
{
    // The brand and package screens handle an empty code differently, so both are checked.
    frmSimpleMaster brand(SimpleScreen(SimpleMaster::Brand));
    QVERIFY(showActive(brand));
    QTest::keyClick(brand.codeBox(), Qt::Key_Return);
    QVERIFY(brand.status().isEmpty());  // the brand screen ignores an empty code
    QVERIFY(brand.codeBox()->isEnabled());

    frmSimpleMaster package(SimpleScreen(SimpleMaster::Package));
    QVERIFY(showActive(package));
    QTest::keyClick(package.codeBox(), Qt::Key_Return);
    // The package screen accepts an empty code and opens it as a NEW row.
    QCOMPARE(package.status(), QStringLiteral("NEW"));
}

void tst_Masters::groupFlagAndList()
{
    RecordingMessages msgs;
    frmSimpleMaster screen(SimpleScreen(SimpleMaster::Group));
    QVERIFY(showActive(screen));
    // The Group screen shows its own caption and a check box labelled "Not Aktif".
    QCOMPARE(screen.windowTitle(), QStringLiteral("Master Category Produk"));
    auto* flag = child<QCheckBox>(&screen, "chk1");
    QCOMPARE(flag->text(), QStringLiteral("Not Aktif"));
    QVERIFY(!flag->isEnabled());  // locked with the fields
    QTest::keyClicks(screen.codeBox(), QStringLiteral("OLD"));
    QTest::keyClick(screen.codeBox(), Qt::Key_Return);
    QVERIFY(flag->isEnabled());
    flag->setChecked(true);
    child<QLineEdit>(&screen, "txtName")->setText(QStringLiteral("DISCONTINUED"));
    msgs.answer(true);
    QTest::keyClick(&screen, Qt::Key_F2);
    QVERIFY(flag->isChecked());  // check boxes keep their state after a save

    // Reads the saved group back through the entity; its Status is true after the box was checked.
    cMasterProductGroup group;
    QVERIFY(group.Rec_Get_Code(QStringLiteral("OLD")));
    QVERIFY(group.Status());
    // NewSimpleList returns a heap object that the test deletes itself at the end.
    MasterListScreen* list = NewSimpleList(SimpleMaster::Group);
    QAbstractItemModel* m = list->grid()->model();
    QCOMPARE(m->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Status"));
    // Row 0 is read, so the check assumes OLD is the first group the list shows; a true status is
    // shown as "Not Aktif".
    QCOMPARE(m->index(0, 3).data().toString(), QStringLiteral("Not Aktif"));
    delete list;
}

void tst_Masters::remarksCheckAlwaysEnabled()
{
    frmSimpleMaster screen(SimpleScreen(SimpleMaster::Remarks));
    // Unlike chk1 on the Group screen, this box is enabled before any code is opened.
    auto* flag = child<QCheckBox>(&screen, "chkDefault");
    QVERIFY(flag->isEnabled());
    QCOMPARE(flag->text(), QStringLiteral("Default"));
    QTest::keyClicks(screen.codeBox(), QStringLiteral("a b"));
    QCOMPARE(screen.codeBox()->text(), QStringLiteral("AB"));  // the code filter: no blank
}

void tst_Masters::listFilterAndAdministratorRules()
{
    // Three packages are added on the test connection; together with BOX from saveNewThenExisting
    // the list holds at least four rows.
    for (const char* code : {"BTL", "CTN2", "DUS"})
        QVERIFY(
            RunSQL(QStringLiteral("INSERT INTO mst_package (pack_code, pack_name) VALUES (?, ?)"),
                   {QString::fromLatin1(code), QStringLiteral("NAME ") + code})
                .ok);
    MasterListScreen* list = NewSimpleList(SimpleMaster::Package);
    list->resize(900, 500);
    QVERIFY(showActive(*list));
    // The list's object name and caption both come from the Package kind passed to NewSimpleList.
    QCOMPARE(list->objectName(), QStringLiteral("frmMstPackageView"));
    QCOMPARE(list->findChild<QLabel*>(QStringLiteral("captionTitle"))->text(),
             QStringLiteral("Master Package"));
    QTableView* grid = list->grid();
    const int all = grid->model()->rowCount();
    QVERIFY(all >= 4);
    auto* filter = child<QLineEdit>(list, "txtFilter");
    // The typed text matches only the CTN2 row, and clearing the filter brings every row back.
    QTest::keyClicks(filter, QStringLiteral("ctn"));
    QCOMPARE(grid->model()->rowCount(), 1);
    filter->clear();
    QCOMPARE(grid->model()->rowCount(), all);

    // Not an administrator: Update and a double click open nothing.
    session().gIsAdmin = false;
    // Neither the Update button nor a double click may open a modal edit screen for a
    // non-administrator.
    child<QPushButton>(list, "cmdUpdate")->click();
    const QRect cell = grid->visualRect(grid->model()->index(0, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(!QApplication::activeModalWidget());

    // An administrator's double click hands the row's code to the edit screen.
    session().gIsAdmin = true;
    const QString first = grid->model()->index(0, 0).data().toString();
    QString handed;
    // WhenModal registers a handler for the next modal window; QTRY_VERIFY waits because the code
    // may reach txtID only after the modal is shown.
    WhenModal([&](QWidget* modal) {
        QTRY_VERIFY(!modal->findChild<QLineEdit*>(QStringLiteral("txtID"))->text().isEmpty());
        handed = modal->findChild<QLineEdit*>(QStringLiteral("txtID"))->text();
    });
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(handed, first);
    // Enter on the row does the same.
    handed.clear();
    WhenModal([&](QWidget* modal) {
        QTRY_VERIFY(!modal->findChild<QLineEdit*>(QStringLiteral("txtID"))->text().isEmpty());
        handed = modal->findChild<QLineEdit*>(QStringLiteral("txtID"))->text();
    });
    // The grid needs focus for Enter to reach it.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(handed, first);

    // What the preview prints: the rows as shown, under their headings.
    QTest::keyClicks(filter, QStringLiteral("t"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    {
        // The printer lives in its own block, so it is destroyed before PdfText reads the file.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        PrintGrid(&printer, grid->model(), QStringLiteral("Master Package"));
    }
    const QString printed = PdfText(pdf);
    QVERIFY2(printed.contains(QStringLiteral("Master Package")), qPrintable(printed));
    QVERIFY2(printed.contains(QStringLiteral("Description")), qPrintable(printed));
    QVERIFY(printed.contains(QStringLiteral("NAME BTL")) &&
            printed.contains(QStringLiteral("NAME CTN2")));
    QVERIFY(!printed.contains(QStringLiteral("NAME DUS")));  // filtered out
    filter->clear();

    // The preview menu holds exactly two actions, the second being Setup Preview.
    QCOMPARE(list->previewMenu()->actions().size(), 2);
    QCOMPARE(list->previewMenu()->actions().at(1)->text(), QStringLiteral("Setup Preview"));
    // Closing hides the list; QTRY_VERIFY waits for it to become invisible.
    child<QPushButton>(list, "cmdClose")->click();
    QTRY_VERIFY(!list->isVisible());
}

void tst_Masters::gridPrintCutsNothing()
{
    // A standalone LookupModel with fixed rows, so no database is involved.
    LookupModel model;
    model.setColumns({{QStringLiteral("Code")},
                      {QStringLiteral("Name")},
                      {QStringLiteral("Description")},
                      {QStringLiteral("Date Created")}});
    // The phrase is repeated 12 times, so DESCRIPTION appears exactly 12 times when no word is
    // lost to wrapping.
    const QString longText = QStringLiteral("A DESCRIPTION THAT GOES ON ").repeated(12);
    model.setRows({{QStringLiteral("GLASS12"), QStringLiteral("GLASS BOTTLE"), longText,
                    QStringLiteral("13/12/2026 09:15:02")},
                   {QStringLiteral("CTN"), QStringLiteral("CARTON"), QStringLiteral("SHORT"),
                    QStringLiteral("01/02/2026 10:00:00")}});
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("wide.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // One very long cell makes the grid too wide for portrait, so landscape is chosen.
        ChooseGridOrientation(&printer, &model);
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
        PrintGrid(&printer, &model, QStringLiteral("Master Package"));
    }
    const QString printed = PdfText(pdf);
    // Codes and dates keep their full text; the long description wraps, nothing is cut.
    for (const char* whole : {"GLASS12", "GLASS BOTTLE", "13/12/2026 09:15:02", "Date Created"})
        QVERIFY2(printed.contains(QLatin1String(whole)), qPrintable(printed));
    QCOMPARE(int(printed.count(QStringLiteral("DESCRIPTION"))), 12);
    // No ellipsis character (U+2026) is printed, so no cell was elided.
    QVERIFY(!printed.contains(QStringLiteral("\u2026")));

    // A narrow list stays portrait.
    model.setRows({{QStringLiteral("CTN"), QStringLiteral("CARTON"), QStringLiteral("SHORT"),
                    QStringLiteral("01/02/2026 10:00:00")}});
    QPrinter narrow(QPrinter::HighResolution);
    narrow.setOutputFormat(QPrinter::PdfFormat);
    ChooseGridOrientation(&narrow, &model);
    QCOMPARE(narrow.pageLayout().orientation(), QPageLayout::Portrait);
}

QTEST_MAIN(tst_Masters)
#include "tst_masters.moc"
