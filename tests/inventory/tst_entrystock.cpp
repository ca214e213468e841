#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "app/session.h"
#include "app/system.h"
#include "app/ui/edittoolbar.h"
#include "data/database.h"
#include "inventory/ui/frmentrystock.h"
#include "reports/ui/frmrpt.h"
#include "support/tempapphome.h"
#include "support/guitest.h"
#include "support/recordingmessages.h"
#include "support/testdatabase.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// Types into a box and presses Enter, as the clerk does.
void enter(QWidget* screen, const char* name, const QString& text)
{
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
    child<QComboBox>(screen, "cboPackage")->setCurrentIndex(package);
    msgs.answer(true);
    enter(screen, "txtQty", qty);
}

}  // namespace

class tst_EntryStock : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void receiptThenIssue();
    void transferShowsItsOwnRows();
    void headerRules();
    void expiryOfAgedProducts();

private:
    TestDatabase* m_db = nullptr;
};

void tst_EntryStock::initTestCase()
{
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
    QVERIFY(RunScript(QStringLiteral(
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
                          "BOTOL', 'PR1', '8991', 'CTN', 'BOX', 'PCS', 12, 10)"))
                .ok);
    session().gUserCode = QStringLiteral("CLERK");
    gSystem().Rec_Get();
}

void tst_EntryStock::cleanupTestCase()
{
    delete m_db;
}

void tst_EntryStock::init()
{
    session().gSaveNoConfirm = false;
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
    const QString forecast = child<QPushButton>(&screen, "cmdTrnNo")->text();
    QVERIFY(forecast.startsWith(QStringLiteral("PDR/D01/")));
    QVERIFY(!screen.findChild<EditToolbar*>()->commandAction(EditToolbar::Confirm)->isEnabled());

    enter(&screen, "txtCode", QStringLiteral("PR9"));
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Principal Code not found!")});
    msgs.clear();
    enter(&screen, "txtCode", QStringLiteral("pr1"));
    QCOMPARE(child<QLabel>(&screen, "capCodeDesc")->text(), QStringLiteral("PT SATU - JL. MERDEKA 1"));
    // The line entry opens once the header is done with its external number.
    QVERIFY(!child<QLineEdit>(&screen, "txtProduct")->isEnabled());
    enter(&screen, "txtOri", QStringLiteral("do-1"));
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&screen, "txtProduct"));
    enter(&screen, "txtProduct", QStringLiteral("p1"));
    QCOMPARE(child<QLabel>(&screen, "capDescPrd")->text(), QStringLiteral("TEH BOTOL"));
    QCOMPARE(child<QComboBox>(&screen, "cboPackage")->count(), 3);
    QCOMPARE(child<QLabel>(&screen, "capStock")->text(), QStringLiteral("Balance GD01 : 0 / 0 / 0"));

    line(&screen, msgs, QStringLiteral("P1"), 0, QStringLiteral("2"));  // two cartons
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Are you sure to save?")});
    QCOMPARE(child<QPushButton>(&screen, "cmdTrnNo")->text(), forecast);
    QCOMPARE(child<QTableView>(&screen, "rptControl")->model()->rowCount(), 1);
    QVERIFY(!child<QComboBox>(&screen, "cboDoc")->isEnabled());  // the header is closed now
    QCOMPARE(Scalar(QStringLiteral("SELECT bal_qty FROM \"AA01a\" WHERE bal_wh_code='GD01'")).toDouble(),
             240.0);
    line(&screen, msgs, QStringLiteral("P1"), 2, QStringLiteral("5"));  // and 5 pieces
    QCOMPARE(screen.lineCount(), 2);
    QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM \"AA02c\" WHERE trn_no=?"), {forecast})
                 .toInt(),
             2);
    QVERIFY(screen.findChild<EditToolbar*>()->commandAction(EditToolbar::Confirm)->isEnabled());

    // Confirm: the document's print preview, then a new document with the header open again.
    msgs.clear();
    QTest::keyClick(&screen, Qt::Key_F2);
    auto* print = screen.findChild<frmRptTrans*>();
    QVERIFY(print);
    QVERIFY(print->reportPath().endsWith(QStringLiteral("/trans.rpt")));  // 1/2 Letter chosen
    QCOMPARE(print->pageCount(), 1);
    QVERIFY(msgs.all.isEmpty());
    delete print;
    QVERIFY(screen.findChild<QComboBox*>(QStringLiteral("cboDoc"))->isEnabled());
    QCOMPARE(child<QTableView>(&screen, "rptControl")->model()->rowCount(), 0);

    // An issue beyond the stock is refused with the warehouse's message; within it, saved.
    chooseDocument(&screen, QStringLiteral("PRN"));
    QCOMPARE(child<QComboBox>(&screen, "cboType")->currentText(), QStringLiteral("OUT"));
    enter(&screen, "txtCode", QStringLiteral("PR1"));
    enter(&screen, "txtOri", QStringLiteral("RET-1"));
    msgs.clear();
    line(&screen, msgs, QStringLiteral("P1"), 2, QStringLiteral("246"));
    QCOMPARE(msgs.texts().last(), QStringLiteral("Qty stock GD01 not enough!!"));
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&screen, "txtQty"));
    QCOMPARE(screen.lineCount(), 0);
    msgs.answer(true);
    enter(&screen, "txtQty", QStringLiteral("245"));
    QCOMPARE(screen.lineCount(), 1);
    QCOMPARE(Scalar(QStringLiteral("SELECT bal_qty FROM \"AA01a\" WHERE bal_wh_code='GD01'")).toDouble(),
             0.0);
}

void tst_EntryStock::transferShowsItsOwnRows()
{
    RecordingMessages msgs;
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
    enter(&screen, "txtCode", QStringLiteral("GD01"));
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral(
                               "Warehouse code must be different form warehouse source!!")});
    enter(&screen, "txtCode", QStringLiteral("GD02"));
    QCOMPARE(child<QLabel>(&screen, "capCodeDesc")->text(), QStringLiteral("SECOND -  - "));
    enter(&screen, "txtOri", QStringLiteral("MOVE-1"));
    msgs.clear();
    line(&screen, msgs, QStringLiteral("P1"), 1, QStringLiteral("3"));  // three boxes
    const QString number = child<QPushButton>(&screen, "cmdTrnNo")->text();
    QVERIFY(number.startsWith(QStringLiteral("STL/D01/")));
    // Two rows under one number, but the grid lists the chosen warehouse's only.
    QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM \"AA02c\" WHERE trn_no=?"), {number}).toInt(),
             2);
    QTableView* grid = child<QTableView>(&screen, "rptControl");
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->index(0, 3).data().toString(), QStringLiteral("-3"));  // signed
    QCOMPARE(grid->model()->index(0, 4).data().toString(), QStringLiteral("BOX"));
    QCOMPARE(Scalar(QStringLiteral("SELECT bal_qty FROM \"AA01a\" WHERE bal_wh_code='GD02'")).toDouble(),
             30.0);
}

void tst_EntryStock::headerRules()
{
    RecordingMessages msgs;
    frmEntryStock screen;
    QVERIFY(showActive(screen));
    // A line before the counterpart was verified: the save asks for it.
    enter(&screen, "txtOri", QStringLiteral("X1"));
    msgs.answer(true);
    enter(&screen, "txtQty", QStringLiteral("5"));
    QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("Are you sure to save?"),
                                        QStringLiteral("PRINCIPAL code not verified!!")}));
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&screen, "txtCode"));

    // A document whose warehouse list is empty keeps the type and source it had.
    QVERIFY(RunSQL(QStringLiteral("UPDATE mst_warehouse SET wh_default=false")).ok);
    chooseDocument(&screen, QStringLiteral("SRN"));  // outlets: none
    msgs.clear();
    chooseDocument(&screen, QStringLiteral("WTL"));  // the default warehouse: none now
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Warehouse default not set!")});
    QCOMPARE(child<QLabel>(&screen, "capDoc")->text(), QStringLiteral("Warehouse Transfer Location"));
    QVERIFY(RunSQL(QStringLiteral("UPDATE mst_warehouse SET wh_default=true WHERE wh_code='GD01'")).ok);
}

void tst_EntryStock::expiryOfAgedProducts()
{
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
    expiryDialog(today.addDays(60), &started);
    line(&screen, msgs, QStringLiteral("P2"), 0, QStringLiteral("1"));
    QVERIFY(started);
    QCOMPARE(screen.lineCount(), 1);
    QCOMPARE(Scalar(QStringLiteral("SELECT trn_expired FROM \"AA02c\" WHERE trn_prd_code='P2'"))
                 .toDate(),
             today.addDays(60));

    // Too short a life needs a supervisor; without one the product is not taken.
    bool asked = false;
    expiryDialog(today.addDays(5), &started);
    WhenModal([&asked](QWidget* auth) {
        asked = auth->objectName() == QLatin1String("frmUIDAuth");
        auth->close();
    });
    enter(&screen, "txtProduct", QStringLiteral("P2"));
    QVERIFY(asked);
    QCOMPARE(screen.focusWidget(), child<QLineEdit>(&screen, "txtProduct"));
    msgs.answer(true);
    enter(&screen, "txtQty", QStringLiteral("1"));
    QCOMPARE(screen.lineCount(), 1);  // nothing saved for the unverified product
}

QTEST_MAIN(tst_EntryStock)
#include "tst_entrystock.moc"
