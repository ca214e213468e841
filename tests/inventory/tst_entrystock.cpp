/*
 * Drives the stock entry screen frmEntryStock the way a clerk does, typing into its boxes and
 * pressing Enter, and checks both what it shows and the rows it writes to the balance table AA01a
 * and the movement table AA02c. The database is seeded once in initTestCase with a company, two
 * warehouses, principals, remarks and products, and it is not reset between tests, so balances
 * carry over from one test to the next. Questions and messages go through RecordingMessages, whose
 * answers are queued before the action that asks. Dialogs are handled by WhenModal callbacks set
 * up before the key press that opens them. Some tests save documents directly through
 * SaveStockLine or SaveStockDocument so that the screen can then take them over or reverse them.
 */
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "data/database.h"
#include "data/system.h"
#include "data/ui/frmbrowse.h"
#include "inventory/stockline.h"
#include "inventory/ui/frmentrystock.h"
#include "inventory/ui/frminvshowstaged.h"
#include "output/ui/frmrpt.h"
#include "shared/session.h"
#include "shared/ui/edittoolbar.h"
#include "support/guitest.h"
#include "support/recordingmessages.h"
#include "support/tempapphome.h"
#include "support/testdatabase.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// Types into a box and presses Enter, as the clerk does.
void enter(QWidget* screen, const char* name, const QString& text)
{
    // Selecting all first makes the typed text replace whatever the box held. An empty text types
    // nothing, so the box keeps its content and only Enter is pressed.
    auto* b = child<QLineEdit>(screen, name);
    b->setFocus();
    b->selectAll();
    QTest::keyClicks(b, text);
    QTest::keyClick(b, Qt::Key_Return);
}

void chooseDocument(QWidget* screen, const QString& doc)
{
    child<QComboBox>(screen, "cboDoc")->setCurrentText(doc);
}

// One line: product, package position, quantity; the save question answered Yes.
void line(QWidget* screen, RecordingMessages& msgs, const QString& product, int package,
          const QString& qty)
{
    enter(screen, "txtProduct", product);
    // package is a combo index: for P1, 0 is CTN, 1 is BOX and 2 is PCS.
    child<QComboBox>(screen, "cboPackage")->setCurrentIndex(package);
    // The answer is queued before the quantity's Enter, because that Enter asks the save question.
    msgs.answer(true);
    enter(screen, "txtQty", qty);
}

}  // namespace

class tst_EntryStock : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void receiptThenIssue();
    void transferShowsItsOwnRows();
    void headerRules();
    void expiryOfAgedProducts();
    void transitReversesATransfer();
    void refusedLikeTheCore_data();
    void refusedLikeTheCore();
    void unregisteredCustomerAsked();
    void takeOverFromTheEntry();
    void barcodeScannedIntoTheProductBox();

private:
    TestDatabase* m_db = nullptr;
};

// The products' contents drive every quantity checked below. For P1, one CTN holds 12 BOX and one
// BOX holds 10 PCS, so 2 cartons are 240 pieces and 3 boxes are 30. PN's negative carton content
// and Q1 belonging to PR2 are there for the refusals in refusedLikeTheCore.
void tst_EntryStock::initTestCase()
{
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
    QVERIFY(
        RunScript(QStringLiteral(
                      "INSERT INTO mst_company (company_code, company_id, company_default, "
                      "company_name) VALUES ('C1', 'D01', true, 'DEPOT');"
                      "INSERT INTO mst_warehouse (wh_code, wh_name, wh_tipe, wh_default, "
                      "wh_second, wh_distric) VALUES ('GD01', 'MAIN', true, true, false, "
                      "'C1'), ('GD02', 'SECOND', true, false, false, 'C1');"
                      "INSERT INTO mst_principal (princ_code, princ_name, princ_addr1) VALUES "
                      "('PR1', 'PT SATU', 'JL. MERDEKA 1');"
                      "INSERT INTO mst_remarks (remarks_code, remarks_desc, remarks_default) "
                      "VALUES ('GOOD', 'GOOD STOCK', true), ('BAD', 'DAMAGED', false);"
                      "INSERT INTO mst_product (prd_code, prd_name, prd_princ_code, prd_barcode, "
                      "prd_pack1, prd_pack2, prd_pack3, prd_ctn1, prd_ctn2) VALUES ('P1', 'TEH "
                      "BOTOL', 'PR1', '8991', 'CTN', 'BOX', 'PCS', 12, 10), ('PN', "
                      "'NEGATIVE', 'PR1', '', 'CTN', 'BOX', 'PCS', -12, 10);"
                      "INSERT INTO mst_principal (princ_code, princ_name) VALUES ('PR2', 'PT "
                      "DUA');"
                      "INSERT INTO mst_product (prd_code, prd_name, prd_princ_code, prd_pack1, "
                      "prd_pack2, prd_pack3, prd_ctn1, prd_ctn2) VALUES ('Q1', 'OF PR2', "
                      "'PR2', 'CTN', 'BOX', 'PCS', 12, 10)"))
            .ok);
    session().gUserCode = QStringLiteral("CLERK");
    // Called after seeding and before any screen is built. expiryOfAgedProducts later reads
    // Date_System from gSystem().
    gSystem().Rec_Get();
}

void tst_EntryStock::cleanupTestCase()
{
    delete m_db;
}

void tst_EntryStock::receiptThenIssue()
{
    TempAppHome home;
    RecordingMessages msgs;
    frmEntryStock screen;
    QVERIFY(showActive(screen));
    QCOMPARE(child<QComboBox>(&screen, "cboDoc")->currentText(), QStringLiteral("PDR"));
    QCOMPARE(child<QLabel>(&screen, "capDoc")->text(), QStringLiteral("Purchase Delivery Receipt"));
    QCOMPARE(child<QComboBox>(&screen, "cboWH")->currentData().toString(), QStringLiteral("GD01"));
    QCOMPARE(child<QComboBox>(&screen, "cboSource")->currentText(), QStringLiteral("PRINCIPAL"));
    QCOMPARE(child<QPushButton>(&screen, "cmdCode")->text(), QStringLiteral("PRINCIPAL"));
    // The number the screen shows before any line is saved; its last seven characters are the
    // sequence.
    const QString forecast = child<QPushButton>(&screen, "cmdTrnNo")->text();
    QVERIFY(forecast.startsWith(QStringLiteral("PDR/D01/")));
    // Confirm stays disabled until the document has a line.
    QVERIFY(!screen.findChild<EditToolbar*>()->commandAction(EditToolbar::Confirm)->isEnabled());

    enter(&screen, "txtCode", QStringLiteral("PR9"));
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Principal Code not found!")});
    msgs.clear();
    // The lowercase code is found, so the lookup does not depend on case.
    enter(&screen, "txtCode", QStringLiteral("pr1"));
    QCOMPARE(child<QLabel>(&screen, "capCodeDesc")->text(),
             QStringLiteral("PT SATU - JL. MERDEKA 1"));
    // The line entry opens once the header is done with its external number.
    QVERIFY(!child<QLineEdit>(&screen, "txtProduct")->isEnabled());
    enter(&screen, "txtOri", QStringLiteral("do-1"));
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&screen, "txtProduct"));
    enter(&screen, "txtProduct", QStringLiteral("p1"));
    QCOMPARE(child<QLabel>(&screen, "capDescPrd")->text(), QStringLiteral("TEH BOTOL"));
    QCOMPARE(child<QComboBox>(&screen, "cboPackage")->count(), 3);
    // The balance is shown per package level, CTN / BOX / PCS.
    QCOMPARE(child<QLabel>(&screen, "capStock")->text(),
             QStringLiteral("Balance GD01 : 0 / 0 / 0"));

    // Another computer takes the forecast number meanwhile: the line is saved all the same,
    // under the next number, and the screen shows the number used.
    QVERIFY(AdminExec(QStringLiteral("UPDATE setting_number SET seq_number=seq_number+1 WHERE "
                                     "code=100"),
                      m_db->name()));
    line(&screen, msgs, QStringLiteral("P1"), 0, QStringLiteral("2"));  // two cartons
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Are you sure to save?")});
    const QString used = child<QPushButton>(&screen, "cmdTrnNo")->text();
    // Same prefix, sequence one higher: for example, a forecast ending in 0000005 is saved as
    // 0000006.
    QCOMPARE(used.left(used.size() - 7), forecast.left(forecast.size() - 7));
    QCOMPARE(used.right(7).toInt(), forecast.right(7).toInt() + 1);
    QCOMPARE(child<QTableView>(&screen, "rptControl")->model()->rowCount(), 1);
    QVERIFY(!child<QComboBox>(&screen, "cboDoc")->isEnabled());  // the header is closed now
    // The balance line shows the stock after the line.
    QCOMPARE(child<QLabel>(&screen, "capStock")->text(),
             QStringLiteral("Balance GD01 : 2 / 0 / 0"));
    // A product being typed shows no packages of the one before.
    child<QLineEdit>(&screen, "txtProduct")->setText(QStringLiteral("P"));
    QCOMPARE(child<QComboBox>(&screen, "cboPackage")->count(), 0);
    QCOMPARE(
        Scalar(QStringLiteral("SELECT bal_qty FROM \"AA01a\" WHERE bal_wh_code='GD01'")).toDouble(),
        240.0);
    // 5 pieces bring GD01's P1 to 245 (240 + 5), the amount the issue below is measured against.
    line(&screen, msgs, QStringLiteral("P1"), 2, QStringLiteral("5"));  // and 5 pieces
    QCOMPARE(screen.lineCount(), 2);
    // Both lines are stored under the number that was actually used, not the forecast.
    QCOMPARE(
        Scalar(QStringLiteral("SELECT count(*) FROM \"AA02c\" WHERE trn_no=?"), {used}).toInt(), 2);
    QVERIFY(screen.findChild<EditToolbar*>()->commandAction(EditToolbar::Confirm)->isEnabled());

    // Confirm: the document's print preview, then a new document with the header open again.
    msgs.clear();
    // F2 confirms the document and opens its print preview as a child of the screen.
    QTest::keyClick(&screen, Qt::Key_F2);
    auto* print = screen.findChild<frmRptTrans*>();
    QVERIFY(print);
    QVERIFY(print->reportPath().endsWith(QStringLiteral("/trans.rpt")));  // 1/2 Letter chosen
    QCOMPARE(print->pageCount(), 1);
    QVERIFY(msgs.all.isEmpty());
    // Saved as a PDF it is proposed under its number, in the Export folder.
    QString proposed = used;
    // The number's slashes become dashes, because a slash would be read as a folder separator in
    // the PDF path.
    proposed.replace(QLatin1Char('/'), QLatin1Char('-'));
    QVERIFY2(print->proposedPdf().endsWith(QStringLiteral("/Export/") + proposed +
                                           QStringLiteral(".pdf")),
             qPrintable(print->proposedPdf()));
    // Esc closes it.
    QPointer<frmRptTrans> closing(print);
    QVERIFY(showActive(*print));
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(print));
    QTest::keyClick(print, Qt::Key_Escape);
    QTRY_VERIFY(!closing);
    QVERIFY(showActive(screen));
    // After the preview closes, the screen starts a new document: the header is enabled and the
    // grid is empty.
    QVERIFY(screen.findChild<QComboBox*>(QStringLiteral("cboDoc"))->isEnabled());
    QCOMPARE(child<QTableView>(&screen, "rptControl")->model()->rowCount(), 0);

    // An issue beyond the stock is refused with the warehouse's message; within it, saved.
    chooseDocument(&screen, QStringLiteral("PRN"));
    QCOMPARE(child<QComboBox>(&screen, "cboType")->currentText(), QStringLiteral("OUT"));
    enter(&screen, "txtCode", QStringLiteral("PR1"));
    enter(&screen, "txtOri", QStringLiteral("RET-1"));
    msgs.clear();
    // 246 pieces against a balance of 245 is refused, and focus goes back to the quantity for
    // another try.
    line(&screen, msgs, QStringLiteral("P1"), 2, QStringLiteral("246"));
    QCOMPARE(msgs.texts().last(), QStringLiteral("Qty stock GD01 not enough!!"));
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&screen, "txtQty"));
    QCOMPARE(screen.lineCount(), 0);
    msgs.answer(true);
    enter(&screen, "txtQty", QStringLiteral("245"));
    QCOMPARE(screen.lineCount(), 1);
    // 245 leaves GD01 with exactly 0.
    QCOMPARE(
        Scalar(QStringLiteral("SELECT bal_qty FROM \"AA01a\" WHERE bal_wh_code='GD01'")).toDouble(),
        0.0);
}

void tst_EntryStock::transferShowsItsOwnRows()
{
    RecordingMessages msgs;
    // Adds 500 pieces of P1 to GD01 as both a movement row and a balance. ON CONFLICT adds to
    // whatever balance earlier tests left, so the transfer always has stock.
    QVERIFY(RunScript(QStringLiteral("INSERT INTO \"AA02c\" (trn_wh_code, trn_no, trn_type, "
                                     "trn_date, trn_prd_code, trn_small) SELECT 'GD01', 'SEED', "
                                     "'IN', sys_date, 'P1', 500 FROM setting_system; INSERT INTO "
                                     "\"AA01a\" VALUES ('GD01', 'P1', 500) ON CONFLICT "
                                     "(bal_wh_code, bal_prd_code) DO UPDATE SET bal_qty = "
                                     "\"AA01a\".bal_qty + 500"))
                .ok);
    frmEntryStock screen;
    QVERIFY(showActive(screen));
    chooseDocument(&screen, QStringLiteral("STL"));
    auto* type = child<QComboBox>(&screen, "cboType");
    QVERIFY(type->isEnabled());  // the one document whose type may change
    type->setCurrentText(QStringLiteral("OUT"));
    QCOMPARE(child<QPushButton>(&screen, "cmdCode")->text(), QStringLiteral("WAREHOUSE"));
    // A transfer to its own source warehouse is refused.
    enter(&screen, "txtCode", QStringLiteral("GD01"));
    QCOMPARE(
        msgs.texts(),
        QStringList{QStringLiteral("Warehouse code must be different form warehouse source!!")});
    enter(&screen, "txtCode", QStringLiteral("GD02"));
    // GD02 was seeded without address fields, so its description shows the empty parts between the
    // separators.
    QCOMPARE(child<QLabel>(&screen, "capCodeDesc")->text(), QStringLiteral("SECOND -  - "));
    enter(&screen, "txtOri", QStringLiteral("MOVE-1"));
    msgs.clear();
    // Three boxes are 30 pieces (3 × 10); they leave GD01 and arrive in GD02.
    line(&screen, msgs, QStringLiteral("P1"), 1, QStringLiteral("3"));  // three boxes
    const QString number = child<QPushButton>(&screen, "cmdTrnNo")->text();
    QVERIFY(number.startsWith(QStringLiteral("STL/D01/")));
    // Two rows under one number, but the grid lists the chosen warehouse's only.
    QCOMPARE(
        Scalar(QStringLiteral("SELECT count(*) FROM \"AA02c\" WHERE trn_no=?"), {number}).toInt(),
        2);
    QTableView* grid = child<QTableView>(&screen, "rptControl");
    QCOMPARE(grid->model()->rowCount(), 1);
    // The grid shows GD01's outgoing row, with a signed quantity in the package that was typed.
    QCOMPARE(grid->model()->index(0, 3).data().toString(), QStringLiteral("-3"));  // signed
    QCOMPARE(grid->model()->index(0, 4).data().toString(), QStringLiteral("BOX"));
    QCOMPARE(
        Scalar(QStringLiteral("SELECT bal_qty FROM \"AA01a\" WHERE bal_wh_code='GD02'")).toDouble(),
        30.0);
}

void tst_EntryStock::headerRules()
{
    RecordingMessages msgs;
    frmEntryStock screen;
    QVERIFY(showActive(screen));
    // Enter in the optional, empty boxes of a receipt goes on to the lines.
    enter(&screen, "txtCode", QStringLiteral("PR1"));
    // Enter in an empty optional box moves focus on to the next box instead of refusing.
    enter(&screen, "txtReffNo", QString());
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&screen, "txtOri"));
    enter(&screen, "txtOri", QString());
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&screen, "txtProduct"));
    QVERIFY(child<QLineEdit>(&screen, "txtProduct")->isEnabled());
    QVERIFY(msgs.all.isEmpty());
    // A take-over says what it needs.
    chooseDocument(&screen, QStringLiteral("SLD"));
    // A take-over document needs the number of the document it takes over, so an empty external
    // number is refused with a hint.
    enter(&screen, "txtOri", QString());
    QCOMPARE(msgs.texts(),
             QStringList{QStringLiteral(
                 "Enter the number of the document to take over, or F1 for the list.")});
    msgs.clear();
    screen.PrepareObj(false, true);
    // A line before the counterpart was verified: the save asks for it, before any question.
    enter(&screen, "txtOri", QStringLiteral("X1"));
    // The counterpart was not verified after the screen was reset, so the save stops at the code
    // and sends focus there before any question is asked.
    enter(&screen, "txtQty", QStringLiteral("5"));
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("PRINCIPAL code not verified!!")});
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&screen, "txtCode"));

    // A document whose warehouse list is empty keeps the type and source it had.
    QVERIFY(RunSQL(QStringLiteral("UPDATE mst_warehouse SET wh_default=false")).ok);
    chooseDocument(&screen, QStringLiteral("SRN"));  // outlets: none
    msgs.clear();
    chooseDocument(&screen, QStringLiteral("WTL"));  // the default warehouse: none now
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Warehouse default not set!")});
    QCOMPARE(child<QLabel>(&screen, "capDoc")->text(),
             QStringLiteral("Warehouse Transfer Location"));
    QVERIFY(
        RunSQL(QStringLiteral("UPDATE mst_warehouse SET wh_default=true WHERE wh_code='GD01'")).ok);
}

void tst_EntryStock::expiryOfAgedProducts()
{
    // P2 has lock_days 30: an expiry closer than 30 days from the system date needs a supervisor.
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_product (prd_code, prd_name, prd_princ_code, "
                                  "prd_pack1, prd_pack2, prd_pack3, prd_ctn1, prd_ctn2, lock_days) "
                                  "VALUES ('P2', 'SUSU', 'PR1', 'CTN', 'BOX', 'PCS', 12, 10, 30)"))
                .ok);
    TempAppHome home;
    RecordingMessages msgs;
    frmEntryStock screen;
    QVERIFY(showActive(screen));
    enter(&screen, "txtCode", QStringLiteral("PR1"));
    enter(&screen, "txtOri", QStringLiteral("DO-2"));
    const QDate today = gSystem().Date_System;
    // The expiry dialog starts on the system date; the date typed there leaves with F2.
    auto expiryDialog = [](const QDate& date, bool* started) {
        WhenModal([date, started](QWidget* dialog) {
            *started = child<QLineEdit>(dialog, "txtDate")->text() ==
                       gSystem().Date_System.toString(QStringLiteral("dd"));
            child<QLineEdit>(dialog, "txtDate")->setText(date.toString(QStringLiteral("dd")));
            child<QLineEdit>(dialog, "txtMonth")->setText(date.toString(QStringLiteral("MM")));
            child<QLineEdit>(dialog, "txtYear")->setText(date.toString(QStringLiteral("yyyy")));
            dialog->findChild<EditToolbar*>()->commandAction(EditToolbar::Confirm)->trigger();
        });
    };
    bool started = false;
    // 60 days is beyond the 30-day limit, so the line is saved with that expiry in trn_expired.
    expiryDialog(today.addDays(60), &started);
    line(&screen, msgs, QStringLiteral("P2"), 0, QStringLiteral("1"));
    QVERIFY(started);
    QCOMPARE(screen.lineCount(), 1);
    QCOMPARE(Scalar(QStringLiteral("SELECT trn_expired FROM \"AA02c\" WHERE trn_prd_code='P2'"))
                 .toDate(),
             today.addDays(60));

    // Too short a life needs a supervisor; without one the product is not taken.
    bool asked = false;
    QString reason;
    // Five days is within the limit, so a second dialog, frmUIDAuth, follows the expiry dialog;
    // closing it without logging in leaves P2 unverified.
    expiryDialog(today.addDays(5), &started);
    WhenModal([&asked, &reason](QWidget* auth) {
        asked = auth->objectName() == QLatin1String("frmUIDAuth");
        reason = child<QLabel>(auth, "capReason")->text();
        auth->close();
    });
    enter(&screen, "txtProduct", QStringLiteral("P2"));
    QVERIFY(asked);
    // The dialog says what it is asked for.
    QCOMPARE(reason, QStringLiteral("Expiry %1 is closer than the product's 30 days.")
                         .arg(today.addDays(5).toString(QStringLiteral("dd/MM/yyyy"))));
    // Focus stays on the product box, so the quantity's Enter below has no verified product to
    // save.
    QCOMPARE(screen.focusWidget(), child<QLineEdit>(&screen, "txtProduct"));
    msgs.answer(true);
    enter(&screen, "txtQty", QStringLiteral("1"));
    QCOMPARE(screen.lineCount(), 1);  // nothing saved for the unverified product

    // A supervisor allows it: the line keeps who did.
    expiryDialog(today.addDays(5), &started);
    // Logging in as ADMIN allows the short expiry; the saved line records that user in
    // trn_auth_user.
    WhenModal([](QWidget* auth) {
        child<QLineEdit>(auth, "txtUser")->setText(QStringLiteral("ADMIN"));
        child<QLineEdit>(auth, "txtPass")->setText(QStringLiteral("TEMPLATEPASS"));
        child<QPushButton>(auth, "PusOK")->click();
    });
    line(&screen, msgs, QStringLiteral("P2"), 0, QStringLiteral("1"));
    QCOMPARE(screen.lineCount(), 2);
    QCOMPARE(Scalar(QStringLiteral("SELECT trn_auth_user FROM \"AA02c\" WHERE trn_prd_code='P2' "
                                   "AND trn_seq=2"))
                 .toString(),
             QStringLiteral("ADMIN"));
}

void tst_EntryStock::takeOverFromTheEntry()
{
    // A DOP of two products for GD01: P1 50 pieces in two lines, P3 3 pieces.
    QVERIFY(RunScript(QStringLiteral(
                          "INSERT INTO mst_warehouse (wh_code, wh_name, wh_tipe, wh_distric) "
                          "VALUES ('VH01', 'TRUCK', false, 'C1');"
                          "INSERT INTO mst_product (prd_code, prd_name, prd_princ_code, prd_pack1, "
                          "prd_pack2, prd_pack3, prd_ctn1, prd_ctn2) VALUES ('P3', 'KOPI', 'PR1', "
                          "'CTN', 'BOX', 'PCS', 12, 10);"
                          "INSERT INTO \"AA02f\" (trn_wh_code, trn_no, trn_prd_code, trn_small) "
                          "VALUES ('GD01', 'DOP-9', 'P1', 30), ('GD01', 'DOP-9', 'P1', 20), "
                          "('GD01', 'DOP-9', 'P3', 3)"))
                .ok);
    // Puts P1 and P3 into GD01 so that the take-over has stock to issue. p1 is read afterwards,
    // because earlier tests leave their own P1 balance.
    StockHeader receipt;
    receipt.docCode = QStringLiteral("PDR");
    receipt.warehouse = QStringLiteral("GD01");
    receipt.type = QStringLiteral("IN");
    receipt.code = QStringLiteral("PR1");
    QList<StockLine> lines(2);
    lines[0].product = QStringLiteral("P1");
    lines[0].qty = 100;
    lines[1].product = QStringLiteral("P3");
    lines[1].qty = 10;
    lines[1].sequence = 2;
    QVERIFY(SaveStockDocument(receipt, lines, {}).outcome);
    const double p1 = Scalar(QStringLiteral("SELECT bal_qty FROM \"AA01a\" WHERE "
                                            "bal_wh_code='GD01' AND bal_prd_code='P1'"))
                          .toDouble();

    TempAppHome home;
    RecordingMessages msgs;
    frmEntryStock screen;
    QVERIFY(showActive(screen));
    chooseDocument(&screen, QStringLiteral("SLD"));
    enter(&screen, "txtCode", QStringLiteral("VH01"));
    int listed = -1, afterOne = -1;
    // The take-over list groups by product: the three staged rows appear as 2 lines, because P1's
    // 30 and 20 pieces are one line.
    WhenModal([&](QWidget* dialog) {
        auto* takeOver = qobject_cast<frmINVShowStaged*>(dialog);
        listed = takeOver->grid()->model()->rowCount();
        // P1 alone, its 50 pieces typed as 5 boxes; refused while the database is locked.
        enter(dialog, "txtProduct", QStringLiteral("P1"));
        // Index 1 is BOX, so 5 boxes are the 50 pieces staged for P1.
        child<QComboBox>(dialog, "cboPackage")->setCurrentIndex(1);
        // With the database locked, the save is refused after its question and the list keeps all
        // its lines.
        QVERIFY(RunSQL(QStringLiteral("UPDATE setting_system SET sys_lock = true")).ok);
        msgs.answer(true);
        enter(dialog, "txtQty", QStringLiteral("5"));
        QCOMPARE(msgs.texts(),
                 (QStringList{"Are you sure to save?", DatabaseLockedText(), "System is in Lock"}));
        QCOMPARE(takeOver->grid()->model()->rowCount(), listed);
        QVERIFY(RunSQL(QStringLiteral("UPDATE setting_system SET sys_lock = false")).ok);
        // A part of the product is refused before any question.
        msgs.clear();
        // 4 boxes are 40 pieces, not the staged 50, so the quantity is refused before the save
        // question.
        enter(dialog, "txtQty", QStringLiteral("4"));
        QCOMPARE(msgs.texts(), QStringList{"The quantity 0 / 4 / 0 is not the DOP quantity 0 / 5 "
                                           "/ 0 of product P1."});
        msgs.clear();
        msgs.answer(true);
        enter(dialog, "txtQty", QStringLiteral("5"));
        afterOne = takeOver->grid()->model()->rowCount();
        // The rest at once; the empty list closes the screen.
        msgs.answer(true);
        // Process takes the remaining P3 after one question; once the list is empty, the dialog
        // closes.
        child<QPushButton>(dialog, "cmdProcess")->click();
    });
    enter(&screen, "txtOri", QStringLiteral("DOP-9"));
    QCOMPARE(msgs.texts(), (QStringList{"Are you sure to save?", "Are you sure to save?"}));
    QCOMPARE(listed, 2);
    QCOMPARE(afterOne, 1);
    // Both products under the entry's one number, its lines counted from it.
    const QString trnNo = child<QPushButton>(&screen, "cmdTrnNo")->text();
    QVERIFY2(trnNo.startsWith(QStringLiteral("SLD/")), qPrintable(trnNo));
    QCOMPARE(screen.findChild<QTableView*>(QStringLiteral("rptControl"))->model()->rowCount(), 2);
    // Taken-over lines are removed from the staging table, and GD01's P1 drops by exactly the 50
    // pieces.
    QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM \"AA02f\" WHERE trn_no='DOP-9'")).toInt(),
             0);
    QCOMPARE(Scalar(QStringLiteral("SELECT bal_qty FROM \"AA01a\" WHERE bal_wh_code='GD01' AND "
                                   "bal_prd_code='P1'"))
                 .toDouble(),
             p1 - 50);
    // Once lines exist, the counterpart code is locked.
    QVERIFY(!child<QLineEdit>(&screen, "txtCode")->isEnabled());

    // A number with nothing pending says so instead of opening an empty screen.
    msgs.clear();
    // A fresh screen on the same number now finds nothing staged.
    frmEntryStock again;
    QVERIFY(showActive(again));
    chooseDocument(&again, QStringLiteral("SLD"));
    enter(&again, "txtCode", QStringLiteral("VH01"));
    enter(&again, "txtOri", QStringLiteral("DOP-9"));
    QCOMPARE(msgs.texts(), QStringList{"DOP DOP-9 has no pending lines."});
}

// A handheld scanner types the barcode and Enter: the product's code takes its place and the
// line goes on to its quantity; a barcode of two products is refused naming both.
void tst_EntryStock::barcodeScannedIntoTheProductBox()
{
    TempAppHome home;
    RecordingMessages msgs;
    frmEntryStock screen;
    QVERIFY(showActive(screen));
    chooseDocument(&screen, QStringLiteral("PDR"));
    enter(&screen, "txtCode", QStringLiteral("PR1"));
    enter(&screen, "txtOri", QStringLiteral("SCAN-1"));
    // 8991 is P1's barcode: the box is rewritten to P1 and focus moves straight on to the
    // quantity.
    enter(&screen, "txtProduct", QStringLiteral("8991"));
    QVERIFY2(msgs.all.isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
    QCOMPARE(child<QLineEdit>(&screen, "txtProduct")->text(), QStringLiteral("P1"));
    QCOMPARE(child<QLabel>(&screen, "capDescPrd")->text(), QStringLiteral("TEH BOTOL"));
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&screen, "txtQty"));
    msgs.answer(true);
    enter(&screen, "txtQty", QStringLiteral("2"));
    QCOMPARE(screen.lineCount(), 1);

    // Giving PN the same barcode makes it ambiguous. The barcode is cleared again afterwards so
    // that later tests see only P1 under 8991.
    QVERIFY(RunSQL(QStringLiteral("UPDATE mst_product SET prd_barcode = '8991' WHERE prd_code = "
                                  "'PN'"))
                .ok);
    msgs.clear();
    enter(&screen, "txtProduct", QStringLiteral("8991"));
    QCOMPARE(msgs.texts(), QStringList{"The barcode 8991 belongs to more than one product: P1, PN. "
                                       "Type the product code."});
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&screen, "txtProduct"));
    QVERIFY(
        RunSQL(QStringLiteral("UPDATE mst_product SET prd_barcode = '' WHERE prd_code = 'PN'")).ok);
}

QTEST_MAIN(tst_EntryStock)
#include "tst_entrystock.moc"

void tst_EntryStock::transitReversesATransfer()
{
    // A transfer of two lines from GD01 to GD02, of the same company: each line has its
    // mirror in GD02.
    StockHeader h{.docCode = QStringLiteral("PDR"),
                  .warehouse = QStringLiteral("GD01"),
                  .type = QStringLiteral("IN"),
                  .source = StockSource::Principal,
                  .code = QStringLiteral("PR1")};
    // Receives 100 at package level 3 into GD01, so the transfer has stock to move; before is
    // captured after this receipt.
    QVERIFY(SaveStockLine(h, {.product = QStringLiteral("P1"), .packageLevel = 3, .qty = 100}, {})
                .outcome);
    const QString stock = QStringLiteral(
        "SELECT string_agg(bal_wh_code || ':' || bal_qty, ',' "
        "ORDER BY bal_wh_code) FROM \"AA01a\" WHERE "
        "bal_prd_code='P1'");
    const QString before = Scalar(stock).toString();
    h = {.docCode = QStringLiteral("STL"),
         .warehouse = QStringLiteral("GD01"),
         .type = QStringLiteral("OUT"),
         .source = StockSource::OtherWarehouse,
         .code = QStringLiteral("GD02"),
         .reff = QStringLiteral("MOVE-9"),
         .ori = QStringLiteral("EXT-9")};
    // The first line is saved without a number and returns the one it was given in trnNo. The
    // second line is saved under that number as sequence 2; 2 at level 2 is 20 pieces (2 × 10).
    const StockLineSaved first = SaveStockLine(h,
                                               {.product = QStringLiteral("P1"),
                                                .packageLevel = 3,
                                                .qty = 4,
                                                .expiry = QDate(2027, 3, 31)},
                                               {});
    QVERIFY(first.outcome);
    const QString number = first.trnNo;
    const StockLine second{
        .product = QStringLiteral("P1"), .packageLevel = 2, .qty = 2, .sequence = 2};
    QVERIFY(SaveStockLine(h, second, number).outcome);

    TempAppHome home;
    RecordingMessages msgs;
    frmEntryStock screen;
    QVERIFY(showActive(screen));
    chooseDocument(&screen, QStringLiteral("TRAN"));
    auto* reff = child<QLineEdit>(&screen, "txtReffNo");
    // A number that is not in the movement log opens nothing and says so.
    child<QLineEdit>(&screen, "txtOri")->setText(QStringLiteral("NO-SUCH"));
    reff->setText(QStringLiteral("X"));
    QTest::keyClick(reff, Qt::Key_Return);
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Transaction Number not found!")});
    QVERIFY(!QApplication::activeModalWidget());
    msgs.clear();
    // F1: the documents of the last week; the chosen one's number and reference come back.
    WhenModal([&number](QWidget* w) {
        auto* browser = qobject_cast<BrowseDialog*>(w);
        QTest::keyClicks(browser->filterBox(), number);
        QTest::keyClick(browser->filterBox(), Qt::Key_Down);
        QTest::keyClick(browser->grid(), Qt::Key_Return);
    });
    reff->setFocus();
    QTest::keyClick(reff, Qt::Key_F1);
    QCOMPARE(child<QLineEdit>(&screen, "txtOri")->text(), number);
    QCOMPARE(reff->text(), QStringLiteral("MOVE-9"));

    // Enter: the header takes the transfer's side with the opposite type, and the list shows
    // the lines not reversed yet. One line by Enter on its row, then the rest at once.
    QString caption;
    int listed = 0, left = 0;
    // The list shows the transfer's two lines, not its four rows, because the GD02 mirrors are not
    // listed. Return on a row reverses that line; Process All reverses the rest.
    WhenModal([&](QWidget* list) {
        caption = child<QLabel>(list, "capTrn")->text();
        auto* grid = child<QTableView>(list, "rptControl");
        listed = grid->model()->rowCount();
        msgs.answer(true);  // the save question
        QTest::keyClick(grid, Qt::Key_Return);
        left = grid->model()->rowCount();
        msgs.answer(true);  // "Process All"
        child<QPushButton>(list, "PusProcessAll")->click();
    });
    QTest::keyClick(reff, Qt::Key_Return);
    QCOMPARE(caption, number);
    QCOMPARE(listed, 2);
    QCOMPARE(left, 1);
    QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("Are you sure to save?"),
                                        QStringLiteral("Are sure to Process All?")}));
    // The reversal takes GD01's side with the type turned from OUT to IN and GD02 as the
    // counterpart. The product box stays disabled, because lines come only from the list.
    QCOMPARE(child<QComboBox>(&screen, "cboWH")->currentData().toString(), QStringLiteral("GD01"));
    QCOMPARE(child<QComboBox>(&screen, "cboType")->currentText(), QStringLiteral("IN"));
    QCOMPARE(child<QLineEdit>(&screen, "txtCode")->text(), QStringLiteral("GD02"));
    QCOMPARE(screen.lineCount(), 2);
    QVERIFY(!child<QLineEdit>(&screen, "txtProduct")->isEnabled());
    // Every row of the transfer is marked, mirrors included, and the stock is back.
    QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM \"AA02c\" WHERE trn_no=? AND NOT "
                                   "trn_transit"),
                    {number})
                 .toInt(),
             0);
    QCOMPARE(Scalar(stock).toString(), before);
    const QString tran = child<QPushButton>(&screen, "cmdTrnNo")->text();
    QVERIFY(tran.startsWith(QStringLiteral("TRAN/")));
    QCOMPARE(Scalar(QStringLiteral("SELECT string_agg(trn_wh_code || ':' || trn_small, ',' ORDER "
                                   "BY trn_seq, trn_wh_code) FROM \"AA02c\" WHERE trn_no=?"),
                    {tran})
                 .toString(),
             QStringLiteral("GD01:4,GD02:-4,GD01:20,GD02:-20"));
    // The reversal keeps the expiry of the line it reverses.
    QCOMPARE(Scalar(QStringLiteral("SELECT trn_expired FROM \"AA02c\" WHERE trn_no=? AND "
                                   "trn_seq=1 AND trn_wh_code='GD01'"),
                    {tran})
                 .toDate(),
             QDate(2027, 3, 31));

    // Confirm prints and puts the transfer's header back for the next document.
    screen.findChild<EditToolbar*>()->commandAction(EditToolbar::Confirm)->trigger();
    QVERIFY(screen.findChild<frmRptTrans*>());
    delete screen.findChild<frmRptTrans*>();
    // After confirming, the header returns to the transfer itself, STL OUT to GD02 with its
    // external number, and the screen leaves transit mode.
    QCOMPARE(child<QComboBox>(&screen, "cboDoc")->currentText(), QStringLiteral("STL"));
    QCOMPARE(child<QComboBox>(&screen, "cboType")->currentText(), QStringLiteral("OUT"));
    QCOMPARE(child<QLineEdit>(&screen, "txtCode")->text(), QStringLiteral("GD02"));
    QCOMPARE(child<QLineEdit>(&screen, "txtOri")->text(), QStringLiteral("EXT-9"));
    QVERIFY(!screen.transitMode());

    // Nothing is left to reverse: the list comes up empty.
    chooseDocument(&screen, QStringLiteral("TRAN"));
    // The same transfer again: every line is already reversed, so the list opens empty and Close
    // leaves the screen with no lines.
    child<QLineEdit>(&screen, "txtOri")->setText(number);
    reff->setText(QStringLiteral("MOVE-9"));
    listed = -1;
    WhenModal([&](QWidget* list) {
        listed = child<QTableView>(list, "rptControl")->model()->rowCount();
        child<QPushButton>(list, "PusClose")->click();
    });
    QTest::keyClick(reff, Qt::Key_Return);
    QCOMPARE(listed, 0);
    QVERIFY(!child<QLineEdit>(&screen, "txtProduct")->isEnabled());
}

void tst_EntryStock::refusedLikeTheCore_data()
{
    QTest::addColumn<QString>("doc");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("product");  // empty: the code is refused already
    QTest::addColumn<int>("package");
    QTest::addColumn<QString>("date");  // the document date typed, dd/MM/yyyy
    QTest::addColumn<QString>("message");
    // The texts tovakctl stock post prints for the same input (tst_stock).
    QTest::newRow("unknown vehicle") << "SLD"
                                     << "VH99"
                                     << "" << 0 << ""
                                     << "Warehouse Code not found!";
    // STII's counterpart is a company, so an unknown company code stops the document at its
    // header.
    QTest::newRow("unknown company") << "STII"
                                     << "NOCO"
                                     << "" << 0 << ""
                                     << "Company Internal Code not found!";
    QTest::newRow("another principal's product")
        << "PDR"
        << "PR1"
        << "Q1" << 0 << ""
        << "The product Q1 belongs to principal PR2, not to PR1.";
    // An input that matches neither a product code nor a barcode is refused, and the message names
    // it.
    QTest::newRow("unknown barcode") << "PDR"
                                     << "PR1"
                                     << "8990001" << 0 << ""
                                     << "Product Code not found! No product has the code or "
                                        "barcode 8990001.";
    QTest::newRow("negative content")
        << "PDR"
        << "PR1"
        << "PN" << 0 << ""
        << "The product PN has no content above 0 for the package CTN; set its contents in the "
           "product master first.";
    // Package index 2 is PCS. 31 February does not exist, so the date is refused.
    QTest::newRow("a date that does not exist") << "PDR"
                                                << "PR1"
                                                << "P1" << 2 << "31/02/2026"
                                                << "Please enter a correct Date format !";
}

// What the screen refuses, it refuses with the core's text, and it writes nothing.
void tst_EntryStock::refusedLikeTheCore()
{
    QFETCH(QString, doc);
    QFETCH(QString, code);
    QFETCH(QString, product);
    QFETCH(int, package);
    QFETCH(QString, date);
    QFETCH(QString, message);
    // The count is taken first, so any row written by the refused input would show at the end.
    const int rows = Scalar(QStringLiteral("SELECT count(*) FROM \"AA02c\"")).toInt();
    TempAppHome home;
    RecordingMessages msgs;
    frmEntryStock screen;
    QVERIFY(showActive(screen));
    chooseDocument(&screen, doc);
    enter(&screen, "txtCode", code);
    // Rows with an empty product are refused at the code and go no further.
    if (!product.isEmpty()) {
        if (!date.isEmpty()) {
            // The date is typed into its three boxes before the header is finished.
            child<QLineEdit>(&screen, "txtDate")->setText(date.left(2));
            child<QLineEdit>(&screen, "txtMonth")->setText(date.mid(3, 2));
            child<QLineEdit>(&screen, "txtYear")->setText(date.right(4));
        }
        enter(&screen, "txtOri", QStringLiteral("X-1"));
        line(&screen, msgs, product, package, QStringLiteral("1"));
    }
    QVERIFY2(msgs.texts().contains(message), qPrintable(msgs.texts().join(QLatin1Char('|'))));
    // Checked before the question: nothing is asked of a line that cannot be saved.
    QVERIFY(!msgs.texts().contains(QStringLiteral("Are you sure to save?")));
    QCOMPARE(screen.lineCount(), 0);
    QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM \"AA02c\"")).toInt(), rows);
}

void tst_EntryStock::unregisteredCustomerAsked()
{
    TempAppHome home;
    RecordingMessages msgs;
    frmEntryStock screen;
    QVERIFY(showActive(screen));
    chooseDocument(&screen, QStringLiteral("SRN"));
    // SRN puts GD02 in the warehouse box, as checked here.
    QCOMPARE(child<QComboBox>(&screen, "cboWH")->currentData().toString(), QStringLiteral("GD02"));
    // A typing slip is caught: No (the default) leaves the code unverified.
    msgs.answer(false);
    enter(&screen, "txtCode", QStringLiteral("NOSUCHCUST"));
    QCOMPARE(msgs.texts(),
             QStringList{QStringLiteral("Customer NOSUCHCUST is not registered. Save anyway?")});
    QCOMPARE(msgs.all.last().defaultYes, false);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&screen, "txtCode"));
    // Yes takes it: returns come from customers the depot may not have registered.
    msgs.clear();
    // With Yes the unknown customer code is kept and saved as the line's trn_code.
    msgs.answer(true);
    enter(&screen, "txtCode", QStringLiteral("NOSUCHCUST"));
    enter(&screen, "txtOri", QStringLiteral("RET-9"));
    line(&screen, msgs, QStringLiteral("P1"), 2, QStringLiteral("3"));
    QCOMPARE(screen.lineCount(), 1);
    QCOMPARE(Scalar(QStringLiteral("SELECT trn_code FROM \"AA02c\" WHERE trn_doc_code='SRN'"))
                 .toString(),
             QStringLiteral("NOSUCHCUST"));
}
