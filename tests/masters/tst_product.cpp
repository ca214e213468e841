/*
 * Exercises the product master in two ways: cMasterProduct is called directly, and frmMstProduk is
 * driven with simulated keys, both against a test database seeded once with three packages, two
 * principals, one group, one brand and the product TEA12. Data-driven tests run once per row of
 * their _data function and remove the rows they add at the end, so the next row can insert the
 * same code again. init resets the session to an administrator named CLERK before every test.
 * RecordingMessages records message boxes and supplies the answers set beforehand.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include "data/database.h"
#include "masters/product.h"
#include "masters/ui/frmmstproduk.h"
#include "masters/ui/masterlistscreen.h"
#include "shared/session.h"
#include "support/guitest.h"
#include "support/recordingmessages.h"
#include "support/testdatabase.h"

using namespace tovak;
using namespace tovak::test;

namespace {

QLineEdit* box(QWidget* w, const char* name)
{
    return child<QLineEdit>(w, name);
}

// Types a package code and verifies it with Enter.
void typePackage(QWidget* screen, const char* name, const QString& code)
{
    // The box is cleared first, so typing again replaces the earlier code instead of appending to
    // it.
    QLineEdit* b = box(screen, name);
    b->setFocus();
    b->clear();
    QTest::keyClicks(b, code);
    QTest::keyClick(b, Qt::Key_Return);
}

}  // namespace

class tst_Product : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void recGetGivesOneOrThree();
    void packagesAreVerified();
    void contentsAndPieces();
    void saveKeepsCombosAndRefusesBadDays();
    void unchangedSaveKeepsWhatWasRead_data();
    void unchangedSaveKeepsWhatWasRead();
    void deleteRefusedWithHistory_data();
    void deleteRefusedWithHistory();
    void listColumnsAndFormats();

private:
    TestDatabase* m_db = nullptr;
};

void tst_Product::initTestCase()
{
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
    // The seeded TEA12 values (contents 12 and 10, buffer 1500, age 90, principal PR1, active) are
    // what later tests compare against.
    QVERIFY(RunScript(QStringLiteral(
                          "INSERT INTO mst_package (pack_code, pack_name, pack_desc) VALUES "
                          "('CTN', 'CARTON', 'CARTON BOX'), ('BOX', 'INNER', 'INNER BOX'), "
                          "('PCS', 'PIECE', 'PIECES'); "
                          "INSERT INTO mst_principal (princ_code, princ_name) VALUES "
                          "('PR1', 'PT SATU'), ('PR2', 'PT DUA'); "
                          "INSERT INTO mst_product_group (pgr_code, pgr_name, pgr_status) VALUES "
                          "('G1', 'DRINKS', false); "
                          "INSERT INTO mst_product_brand (pbr_code, pbr_name) VALUES "
                          "('B1', 'SEGAR'); "
                          "INSERT INTO mst_product (prd_code, prd_name, prd_princ_code, "
                          "prd_pgr_code, prd_pbr_code, prd_buffer, prd_barcode, prd_pack1, "
                          "prd_pack2, prd_pack3, prd_ctn1, prd_ctn2, prd_status, lock_days) VALUES "
                          "('TEA12', 'TEH BOTOL', 'PR1', 'G1', 'B1', 1500, '8991', 'CTN', 'BOX', "
                          "'PCS', 12, 10, true, 90)"))
                .ok);
}

void tst_Product::cleanupTestCase()
{
    delete m_db;
}

void tst_Product::init()
{
    session().gUserCode = QStringLiteral("CLERK");
    session().gIsAdmin = true;
}

void tst_Product::recGetGivesOneOrThree()
{
    cMasterProduct p;
    // A hit returns 1 and fills the joined names: Pack_Name1 comes from mst_package and Princ_Name
    // from mst_principal.
    QCOMPARE(p.Rec_Get(QStringLiteral("prd_code=?"), {QStringLiteral("TEA12")}), 1);
    QCOMPARE(p.Pack_Name1, QStringLiteral("CARTON"));
    QCOMPARE(p.Princ_Name, QStringLiteral("PT SATU"));
    // The contents multiply to the pieces per first package: 12 × 10 = 120.
    QCOMPARE(p.Ctn1 * p.Ctn2, 120.0);
    QCOMPARE(p.Lock_Days, qint16(90));
    // TEA12 belongs to PR1, so this where clause matches nothing and Rec_Get returns 3.
    QCOMPARE(p.Rec_Get(QStringLiteral("prd_princ_code=? AND prd_code=?"),
                       {QStringLiteral("PR2"), QStringLiteral("TEA12")}),
             3);
    QCOMPARE(p.Code, QStringLiteral("TEA12"));  // a miss leaves the properties as they were
}

void tst_Product::packagesAreVerified()
{
    RecordingMessages msgs;
    frmMstProduk screen;
    QVERIFY(showActive(screen));
    screen.codeBox()->setFocus();
    QTest::keyClick(screen.codeBox(), Qt::Key_Return);  // an empty code opens nothing
    QVERIFY(screen.codeBox()->isEnabled());
    QTest::keyClicks(screen.codeBox(), QStringLiteral("new1"));
    QTest::keyClick(screen.codeBox(), Qt::Key_Return);
    QCOMPARE(screen.status(), QStringLiteral("NEW"));

    // Page 1 of the tab widget holds the package boxes.
    child<QTabWidget>(&screen, "tabPages")->setCurrentIndex(1);
    // An unknown code is refused with a message and focus stays in the same box.
    typePackage(&screen, "txtPack1", QStringLiteral("xx"));
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Package not exist!")});
    QCOMPARE(QApplication::focusWidget(), box(&screen, "txtPack1"));
    msgs.clear();
    // Lower-case "ctn" is accepted; the caption shows pack_desc "CARTON BOX", not pack_name, and
    // focus moves on.
    typePackage(&screen, "txtPack1", QStringLiteral("ctn"));
    QCOMPARE(child<QLabel>(&screen, "cap1")->text(), QStringLiteral("CARTON BOX"));
    QCOMPARE(QApplication::focusWidget(), box(&screen, "txtPack2"));
    typePackage(&screen, "txtPack2", QStringLiteral("BOX"));
    typePackage(&screen, "txtPack3", QStringLiteral("PCS"));
    // The content descriptions pair neighbouring package codes, first over second and second over
    // third.
    QCOMPARE(child<QLabel>(&screen, "txtCtn1Desc")->text(), QStringLiteral("CTN / BOX"));
    QCOMPARE(child<QLabel>(&screen, "txtCtn2Desc")->text(), QStringLiteral("BOX / PCS"));
    QVERIFY(msgs.all.isEmpty());

    // A changed code names no package: the save is refused until Enter verifies it again.
    box(&screen, "txtPack2")->setText(QStringLiteral("BOXX"));
    QVERIFY(child<QLabel>(&screen, "cap2")->text().isEmpty());
    QCOMPARE(child<QLabel>(&screen, "txtCtn1Desc")->text(), QStringLiteral("CTN / BOXX"));
    QTest::keyClick(&screen, Qt::Key_F2);
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Data package is empty, please verify!")});
    // The refused save wrote no row for NEW1.
    QVERIFY(!Scalar(QStringLiteral("SELECT 1 FROM mst_product WHERE prd_code='NEW1'")).isValid());
}

void tst_Product::contentsAndPieces()
{
    frmMstProduk screen;
    QVERIFY(showActive(screen));
    QTest::keyClicks(screen.codeBox(), QStringLiteral("NEW2"));
    QTest::keyClick(screen.codeBox(), Qt::Key_Return);
    child<QTabWidget>(&screen, "tabPages")->setCurrentIndex(1);
    typePackage(&screen, "txtPack3", QStringLiteral("PCS"));
    QLineEdit* ctn1 = box(&screen, "txtCtn1");
    ctn1->setFocus();
    // Enter on a content of 0 keeps focus in the box.
    QTest::keyClicks(ctn1, QStringLiteral("0"));
    QTest::keyClick(ctn1, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), ctn1);  // 0 is no content
    ctn1->setText(QStringLiteral("12"));
    QTest::keyClick(ctn1, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), box(&screen, "txtCtn2"));
    QTest::keyClicks(box(&screen, "txtCtn2"), QStringLiteral("10"));
    // The piece caption multiplies the contents: 12 × 10 = 120.
    QCOMPARE(child<QLabel>(&screen, "capPcs")->text(), QStringLiteral("PCS [120]"));
    box(&screen, "txtCtn2")->setText(QStringLiteral("1000"));
    // 12 × 1000 = 12000, shown with a group separator as "12,000".
    QCOMPARE(child<QLabel>(&screen, "capPcs")->text(), QStringLiteral("PCS [12,000]"));
    // Leaving a measure box without a number leaves 0 in it.
    QLineEdit* length = box(&screen, "txtLength");
    length->setFocus();
    length->clear();
    // Moving focus away is what fills the empty box with 0.
    box(&screen, "txtWidth")->setFocus();
    QCOMPARE(length->text(), QStringLiteral("0"));
}

void tst_Product::saveKeepsCombosAndRefusesBadDays()
{
    RecordingMessages msgs;
    frmMstProduk screen;
    QVERIFY(showActive(screen));
    // The principal combo lists the two seeded principals.
    QCOMPARE(child<QComboBox>(&screen, "cboPrinc")->count(), 2);
    QTest::keyClicks(screen.codeBox(), QStringLiteral("JUICE"));
    QTest::keyClick(screen.codeBox(), Qt::Key_Return);
    QTest::keyClicks(box(&screen, "txtName"), QStringLiteral("jus jeruk"));
    // Choosing PR2 fills its caption with the principal's name.
    child<QComboBox>(&screen, "cboPrinc")->setCurrentText(QStringLiteral("PR2"));
    QCOMPARE(child<QLabel>(&screen, "capPrinc")->text(), QStringLiteral("PT DUA"));
    child<QComboBox>(&screen, "cboGroup")->setCurrentText(QStringLiteral("G1"));
    child<QCheckBox>(&screen, "chk1")->setChecked(true);
    child<QTabWidget>(&screen, "tabPages")->setCurrentIndex(1);
    typePackage(&screen, "txtPack1", QStringLiteral("CTN"));
    typePackage(&screen, "txtPack2", QStringLiteral("BOX"));
    typePackage(&screen, "txtPack3", QStringLiteral("PCS"));
    // A content of 0 or below would turn an issue into nothing or into a receipt.
    for (const char* content : {"-12", "0"}) {
        box(&screen, "txtCtn1")->setText(QLatin1String(content));
        box(&screen, "txtCtn2")->setText(QStringLiteral("6"));
        // Page 0 is shown before F2, so the focus check proves the refusal moves focus back to the
        // package page.
        child<QTabWidget>(&screen, "tabPages")->setCurrentIndex(0);
        msgs.clear();
        QTest::keyClick(&screen, Qt::Key_F2);
        QCOMPARE(
            msgs.texts(),
            QStringList{QStringLiteral("The contents of the packages must be numbers above 0.")});
        QCOMPARE(QApplication::focusWidget(), box(&screen, "txtCtn1"));
    }
    // The entity refuses it too, whoever saves it.
    cMasterProduct p;
    p.Code = QStringLiteral("NEG");
    p.Ctn1 = -12;
    p.Ctn2 = 10;
    // The Outcome is false with refused set and carries the same message as the screen.
    const Outcome saved = p.Rec_Save();
    QVERIFY(!saved && saved.refused);
    QCOMPARE(saved.message,
             QStringLiteral("The contents of the packages must be numbers above 0."));
    QVERIFY(!Scalar(QStringLiteral("SELECT 1 FROM mst_product WHERE prd_code='NEG'")).isValid());

    msgs.clear();
    box(&screen, "txtCtn1")->setText(QStringLiteral("4"));
    box(&screen, "txtCtn2")->setText(QStringLiteral("6"));
    // A non-numeric age is refused with the range message and focus goes to txtDays.
    box(&screen, "txtDays")->setText(QStringLiteral("ABC"));
    QTest::keyClick(&screen, Qt::Key_F2);
    QCOMPARE(msgs.texts(),
             QStringList{QStringLiteral(
                 "Age of the Product must be a whole number of days from 0 to 32767.")});
    QCOMPARE(QApplication::focusWidget(), box(&screen, "txtDays"));

    msgs.clear();
    box(&screen, "txtDays")->setText(QStringLiteral("30"));
    // The age leads on to the packages; the weight, the last box there, saves.
    QTest::keyClick(box(&screen, "txtDays"), Qt::Key_Return);
    QCOMPARE(child<QTabWidget>(&screen, "tabPages")->currentWidget()->objectName(),
             QStringLiteral("pagePackage"));
    // With valid contents and age the save asks once and writes the row.
    msgs.answer(true);
    QTest::keyClick(&screen, Qt::Key_F2);
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Are you sure to save?")});
    auto rs =
        QueryRows(QStringLiteral("SELECT prd_name, prd_princ_code, prd_pgr_code, prd_ctn1 "
                                 "* prd_ctn2, prd_status, lock_days FROM mst_product "
                                 "WHERE prd_code='JUICE'"));
    QVERIFY(rs && rs->next());
    QCOMPARE(rs->value(0).toString(), QStringLiteral("JUS JERUK"));
    QCOMPARE(rs->value(1).toString(), QStringLiteral("PR2"));
    QCOMPARE(rs->value(2).toString(), QStringLiteral("G1"));
    // 4 × 6 = 24 pieces per first package.
    QCOMPARE(rs->value(3).toDouble(), 24.0);
    // chk1 checked stores prd_status false, the opposite of the box.
    QVERIFY(!rs->value(4).toBool());
    QCOMPARE(rs->value(5).toInt(), 30);
    // Cleared for the next product: the combos and Not Active keep their values, the
    // captions are empty, the first page shows.
    QCOMPARE(child<QComboBox>(&screen, "cboPrinc")->currentText(), QStringLiteral("PR2"));
    QVERIFY(child<QCheckBox>(&screen, "chk1")->isChecked());
    QVERIFY(child<QLabel>(&screen, "cap1")->text().isEmpty());
    QVERIFY(child<QLabel>(&screen, "capPcs")->text().isEmpty());
    QCOMPARE(child<QTabWidget>(&screen, "tabPages")->currentIndex(), 0);
    // F1 in the code box lists the products.
    QString lookup;
    // The handler reads the browser's caption and closes it, so the modal F1 call returns.
    WhenModal([&lookup](QWidget* browser) {
        lookup = browser->findChild<QLabel*>(QStringLiteral("capTitle"))->text();
        browser->close();
    });
    QTest::keyClick(screen.codeBox(), Qt::Key_F1);
    QCOMPARE(lookup, QStringLiteral("Product Item List"));
}

void tst_Product::unchangedSaveKeepsWhatWasRead_data()
{
    QTest::addColumn<QString>("principal");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("brand");
    // Empty strings, codes missing from the lists and codes the lists hold must all survive an
    // unchanged save.
    QTest::newRow("all empty") << ""
                               << ""
                               << "";
    QTest::newRow("no longer in the lists") << "PRX"
                                            << "GX"
                                            << "BX";
    QTest::newRow("as the lists hold them") << "PR2"
                                            << "G1"
                                            << "B1";
}

// Opened after another product and saved unchanged, a product keeps its own principal,
// group and brand, empty or gone from their lists included.
void tst_Product::unchangedSaveKeepsWhatWasRead()
{
    QFETCH(QString, principal);
    QFETCH(QString, group);
    QFETCH(QString, brand);
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_product (prd_code, prd_name, prd_princ_code, "
                                  "prd_pgr_code, prd_pbr_code, prd_pack1, prd_pack2, prd_pack3, "
                                  "prd_ctn1, prd_ctn2) VALUES ('ASREAD', 'AS READ', ?, ?, ?, "
                                  "'CTN', 'BOX', 'PCS', 12, 10)"),
                   {principal, group, brand})
                .ok);
    RecordingMessages msgs;
    frmMstProduk screen;
    QVERIFY(showActive(screen));
    // Opening TEA12 first fills the combos with its PR1, G1 and B1; ASREAD opened next must not
    // save those over its own values.
    for (const char* code : {"TEA12", "ASREAD"}) {
        screen.codeBox()->clear();
        QTest::keyClicks(screen.codeBox(), QLatin1String(code));
        QTest::keyClick(screen.codeBox(), Qt::Key_Return);
    }
    msgs.answer(true);
    QTest::keyClick(&screen, Qt::Key_F2);
    QCOMPARE(msgs.texts().last(), QStringLiteral("Are you sure to save?"));
    // The three codes are joined with '|' so one comparison checks all of them, including the
    // empty ones.
    QCOMPARE(Scalar(QStringLiteral("SELECT prd_princ_code || '|' || prd_pgr_code || '|' || "
                                   "prd_pbr_code FROM mst_product WHERE prd_code='ASREAD'"))
                 .toString(),
             principal + QLatin1Char('|') + group + QLatin1Char('|') + brand);
    // Removed so the next data row can insert ASREAD again.
    QVERIFY(RunSQL(QStringLiteral("DELETE FROM mst_product WHERE prd_code='ASREAD'")).ok);
}

void tst_Product::deleteRefusedWithHistory_data()
{
    QTest::addColumn<QString>("history");
    QTest::addColumn<QString>("named");
    // Each row after the first adds one history row for DEL1 and gives the phrase the refusal
    // message must contain.
    QTest::newRow("no history") << ""
                                << "";
    QTest::newRow("movement") << "INSERT INTO \"AA02c\" (trn_wh_code, trn_no, trn_type, "
                                 "trn_date, trn_prd_code) VALUES ('GD01', 'RCV/1', 'IN', "
                                 "current_date, 'DEL1')"
                              << "stock movements";
    QTest::newRow("balance") << "INSERT INTO \"AA01a\" VALUES ('GD01', 'DEL1', 0)"
                             << "stock balances";
    QTest::newRow("period balance") << "INSERT INTO \"AA03a\" VALUES (2026, 1, 1, 'GD01', "
                                       "'DEL1', 5)"
                                    << "period balances";
    QTest::newRow("opname line") << "INSERT INTO \"AA02d\" (trn_wh_code, trn_no, trn_prd_code) "
                                    "VALUES ('GD01', 'SOP/1', 'DEL1')"
                                 << "opname lines";
}

void tst_Product::deleteRefusedWithHistory()
{
    QFETCH(QString, history);
    QFETCH(QString, named);
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_product (prd_code, prd_name, prd_pack1, "
                                  "prd_pack2, prd_pack3) VALUES ('DEL1', 'TO GO', 'CTN', 'BOX', "
                                  "'PCS')"))
                .ok);
    // The row with no history inserts nothing extra, so the delete should succeed.
    if (!history.isEmpty())
        QVERIFY(RunSQL(history).ok);

    RecordingMessages msgs;
    frmMstProduk screen;
    QVERIFY(showActive(screen));
    QTest::keyClicks(screen.codeBox(), QStringLiteral("DEL1"));
    QTest::keyClick(screen.codeBox(), Qt::Key_Return);
    msgs.answer(true);
    // F3 deletes the open row once the confirmation is answered yes.
    QTest::keyClick(&screen, Qt::Key_F3);
    QCOMPARE(msgs.all[0].text, QStringLiteral("Are you sure to delete?"));
    // The delete confirmation defaults to No.
    QVERIFY(!msgs.all[0].defaultYes);
    const bool kept =
        Scalar(QStringLiteral("SELECT 1 FROM mst_product WHERE prd_code='DEL1'")).isValid();
    // Without history the row is gone and the confirmation is the only message.
    if (named.isEmpty()) {
        QVERIFY(!kept);
        QCOMPARE(msgs.all.size(), 1);
    } else {
        // With history the row stays and a second message names both the kind of history and the
        // product code.
        QVERIFY(kept);
        QCOMPARE(msgs.all.size(), 2);
        QVERIFY2(
            msgs.all[1].text.contains(named) && msgs.all[1].text.contains(QStringLiteral("DEL1")),
            qPrintable(msgs.all[1].text));
    }
    // The screen stays as it was, the row still shown.
    QCOMPARE(screen.status(), QStringLiteral("EDIT"));
    QCOMPARE(box(&screen, "txtName")->text(), QStringLiteral("TO GO"));
    // All four history tables and DEL1 are emptied, so the next data row starts clean.
    QVERIFY(RunScript(QStringLiteral("DELETE FROM \"AA02c\"; DELETE FROM \"AA01a\"; DELETE FROM "
                                     "\"AA03a\"; DELETE FROM \"AA02d\"; DELETE FROM mst_product "
                                     "WHERE prd_code='DEL1'"))
                .ok);
}

void tst_Product::listColumnsAndFormats()
{
    // The unique_ptr owns the list and deletes it when the test ends.
    std::unique_ptr<MasterListScreen> list(NewProductList());
    QAbstractItemModel* m = list->grid()->model();
    QCOMPARE(m->columnCount(), 14);
    QStringList headings;
    for (int c = 0; c < 14; ++c)
        headings << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headings, (QStringList{"Seq", "Code", "Barcode", "Name", "Principal Code",
                                    "Principal Name", "Group Name", "Brand Name", "Buffer",
                                    "Contain", "Packed", "Contain", "Packed", "Aktive"}));
    // The list order is not fixed, so TEA12's row is found by scanning the code column.
    int row = -1;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 1).data().toString() == QLatin1String("TEA12"))
            row = r;
    QVERIFY(row >= 0);
    // Seq is numbered from 1, so it equals the row index plus one.
    QCOMPARE(m->index(row, 0).data().toString(), QString::number(row + 1));
    QCOMPARE(m->index(row, 5).data().toString(), QStringLiteral("PT SATU"));
    // The buffer 1500 is shown with a group separator as "1,500" and aligned right.
    QCOMPARE(m->index(row, 8).data().toString(), QStringLiteral("1,500"));
    QCOMPARE(m->index(row, 9).data().toString(), QStringLiteral("12"));
    QCOMPARE(m->index(row, 10).data().toString(), QStringLiteral("CTN"));
    // TEA12 was seeded active, so its status column reads "Aktif".
    QCOMPARE(m->index(row, 13).data().toString(), QStringLiteral("Aktif"));
    QVERIFY(m->index(row, 8).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    // The name column, at index 3, is given a width of 300.
    QCOMPARE(list->grid()->horizontalHeader()->sectionSize(3), 300);
}

QTEST_MAIN(tst_Product)
#include "tst_product.moc"
