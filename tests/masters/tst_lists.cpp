/*
 * Checks the master list screens against a test database seeded with one row per master table. For
 * each list, rowOpensItsCode builds the screen through a factory, finds the seeded code in any
 * column, opens that row and reads the code the edit screen receives. clerkIsToldWhy turns the
 * shared session's admin flag off to see the refusal message instead, and
 * searchFindsRowsNotShownYet adds 300 products to check the filter against every row. Each test
 * owns its parentless screen through a unique_ptr.
 */
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

#include <functional>

#include "data/database.h"
#include "masters/ui/frmmstcompany.h"
#include "masters/ui/frmmstcustreg.h"
#include "masters/ui/frmmstprincipal.h"
#include "masters/ui/frmmstproduk.h"
#include "masters/ui/frmmstuid.h"
#include "masters/ui/frmmstwarehouse.h"
#include "masters/ui/masterlistscreen.h"
#include "masters/ui/simplescreens.h"
#include "shared/session.h"
#include "support/guitest.h"
#include "support/recordingmessages.h"
#include "support/testdatabase.h"

using namespace tovak;
using namespace tovak::test;

using ListFactory = std::function<MasterListScreen*(QWidget*)>;
// Registering the factory type lets QTest data columns and QFETCH carry a std::function.
Q_DECLARE_METATYPE(ListFactory)

// Every list hands its row's own code to the edit screen, whatever columns it shows first.
class tst_Lists : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void rowOpensItsCode_data();
    void rowOpensItsCode();
    void clerkIsToldWhy();
    void searchFindsRowsNotShownYet();

private:
    // Connected once in initTestCase and deleted in cleanupTestCase, so every test uses one seeded
    // database.
    TestDatabase* m_db = nullptr;
};

void tst_Lists::initTestCase()
{
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
    // Each code appears once in its own table, so rowOpensItsCode can find it by scanning the
    // grid.
    QVERIFY(RunScript(QStringLiteral(
                          "INSERT INTO mst_company (company_code, company_id, company_default, "
                          "company_name) VALUES ('KC1', 'D01', true, 'DEPOT');"
                          "INSERT INTO mst_warehouse (wh_code, wh_name, wh_tipe) VALUES ('KW1', "
                          "'MAIN', true);"
                          "INSERT INTO mst_principal (princ_code, princ_name) VALUES ('KP1', 'PT');"
                          "INSERT INTO mst_product (prd_code, prd_name, prd_princ_code, prd_pack1, "
                          "prd_pack2, prd_pack3, prd_ctn1, prd_ctn2) VALUES ('P60001', 'TEH', "
                          "'KP1', 'CTN', 'BOX', 'PCS', 12, 10);"
                          "INSERT INTO mst_cust_reg (creg_code, creg_name) VALUES ('KR1', 'TOKO');"
                          "INSERT INTO mst_product_brand (pbr_code, pbr_name) VALUES ('KB1', 'B');"
                          "INSERT INTO mst_product_group (pgr_code, pgr_name) VALUES ('KG1', 'G');"
                          "INSERT INTO mst_package (pack_code, pack_name) VALUES ('KK1', 'K');"
                          "INSERT INTO mst_remarks (remarks_code, remarks_name) VALUES ('KM1', "
                          "'M');"))
                .ok);
    // Admin stays on by default so opening a row reaches the edit screen; clerkIsToldWhy switches
    // it off only for itself.
    session().gIsAdmin = true;
}

void tst_Lists::cleanupTestCase()
{
    delete m_db;
}

void tst_Lists::rowOpensItsCode_data()
{
    QTest::addColumn<ListFactory>("list");
    QTest::addColumn<QString>("code");
    // Each row pairs a list factory with the seeded code that list must show and hand on; the four
    // simple masters share one factory chosen by SimpleMaster.
    QTest::newRow("company") << ListFactory([](QWidget* p) { return NewCompanyList(p); }) << "KC1";
    QTest::newRow("warehouse") << ListFactory([](QWidget* p) { return NewWarehouseList(p); })
                               << "KW1";
    QTest::newRow("principal") << ListFactory([](QWidget* p) { return NewPrincipalList(p); })
                               << "KP1";
    // Column 0 of the product list holds a running number, so a list that handed on column 0's
    // text would fail this row.
    QTest::newRow("product: its code, not its running number")
        << ListFactory([](QWidget* p) { return NewProductList(p); }) << "P60001";
    QTest::newRow("customer") << ListFactory([](QWidget* p) { return NewCustRegList(p); }) << "KR1";
    QTest::newRow("brand") << ListFactory([](QWidget* p) {
        return NewSimpleList(SimpleMaster::Brand, p);
    }) << "KB1";
    QTest::newRow("group") << ListFactory([](QWidget* p) {
        return NewSimpleList(SimpleMaster::Group, p);
    }) << "KG1";
    QTest::newRow("package") << ListFactory([](QWidget* p) {
        return NewSimpleList(SimpleMaster::Package, p);
    }) << "KK1";
    QTest::newRow("remarks") << ListFactory([](QWidget* p) {
        return NewSimpleList(SimpleMaster::Remarks, p);
    }) << "KM1";
}

void tst_Lists::rowOpensItsCode()
{
    QFETCH(ListFactory, list);
    QFETCH(QString, code);
    RecordingMessages msgs;
    std::unique_ptr<MasterListScreen> screen(list(nullptr));
    screen->RefreshData();
    QTableView* grid = screen->grid();
    // Every cell is compared, so the code is found whichever column holds it; row stays -1 when it
    // is absent.
    int row = -1;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->index(r, c).data().toString() == code)
                row = r;
    QVERIFY2(row >= 0, qPrintable(code));
    QString arrived;
    // The handler waits up to 2000 ms for txtID to be filled, copies its text and closes the
    // editor.
    WhenModal([&arrived](QWidget* editor) {
        // The code arrives when the editor is activated, which may follow its showing.
        auto* id = editor->findChild<QLineEdit*>(QStringLiteral("txtID"));
        // A code that never arrives fails the comparison below.
        (void)QTest::qWaitFor([id] { return !id->text().isEmpty(); }, 2000);
        arrived = id->text();
        editor->close();
    });
    // The row is opened through its column 0 index, so the code must come from the row itself
    // rather than from that cell.
    screen->openRow(grid->model()->index(row, 0));
    QCOMPARE(arrived, code);
}

void tst_Lists::clerkIsToldWhy()
{
    RecordingMessages msgs;
    // With admin off, opening a row should produce only the refusal, which msgs records.
    session().gIsAdmin = false;
    std::unique_ptr<MasterListScreen> screen(NewWarehouseList(nullptr));
    screen->RefreshData();
    screen->openRow(screen->grid()->model()->index(0, 0));
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Only Super User can access this module!!")});
    // The session is shared by all tests, so the flag is put back for those that follow.
    session().gIsAdmin = true;
}

// The product list makes a row's texts when it is first shown; a search looks in every row.
void tst_Lists::searchFindsRowsNotShownYet()
{
    // Adds Q00001 to Q00300 named ITEM 1 to ITEM 300, so with P60001 the list holds 301 rows.
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_product (prd_code, prd_name, prd_princ_code) "
                                  "SELECT 'Q' || lpad(i::text, 5, '0'), 'ITEM ' || i, 'KP1' FROM "
                                  "generate_series(1, 300) i"))
                .ok);
    std::unique_ptr<MasterListScreen> screen(NewProductList(nullptr));
    screen->RefreshData();
    QAbstractItemModel* grid = screen->grid()->model();
    QCOMPARE(grid->rowCount(), 301);
    // 'item 25' matches the 'ITEM' names regardless of case.
    screen->findChild<QLineEdit*>(QStringLiteral("txtFilter"))->setText(QStringLiteral("item 25"));
    QCOMPARE(grid->rowCount(), 11);  // ITEM 25 and ITEM 250 to 259
    // Its running number and code are its own row's, after P60001.
    QCOMPARE(grid->index(0, 0).data().toString(), QStringLiteral("26"));
    QCOMPARE(grid->index(0, 1).data().toString(), QStringLiteral("Q00025"));
    QCOMPARE(grid->index(10, 3).data().toString(), QStringLiteral("ITEM 259"));
    screen->findChild<QLineEdit*>(QStringLiteral("txtFilter"))->clear();
    QCOMPARE(grid->rowCount(), 301);
    // The added products are removed so the database is left as initTestCase seeded it.
    QVERIFY(RunSQL(QStringLiteral("DELETE FROM mst_product WHERE prd_code LIKE 'Q%'")).ok);
}

QTEST_MAIN(tst_Lists)
#include "tst_lists.moc"
