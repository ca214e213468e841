/*
 * Exercises the lookup browsers against one test database that is filled once for the whole run.
 * The parts under test are frmBrowseData over a fixed package query, the lookup attached to a line
 * edit, the Statement builders for products and stock, the Fill functions that load
 * frmBrowseDataNew, and LookupModel with its LookupFilter. Dialogs run modally through runModal or
 * WhenModal, which send simulated keys and clicks while the browser is up. Results are read back
 * through chosenCode and chosenName after the dialog returns, or from the grid's model while it is
 * shown.
 */
#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include "data/database.h"
#include "data/lookups.h"
#include "data/ui/frmbrowse.h"
#include "data/ui/lookupmodel.h"
#include "shared/session.h"
#include "support/guitest.h"
#include "support/recordingmessages.h"
#include "support/testdatabase.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// The package list the classic browser shows in these tests.
Statement packages()
{
    // Sorted by code, the five packages come out as BOX, BTL, CTN, PAK, PCS, and the row positions
    // in the tests depend on that order; the aliases become the grid's Code and Name headers.
    return {QStringLiteral("SELECT pack_code AS \"Code\", pack_name AS \"Name\" FROM mst_package "
                           "ORDER BY pack_code"),
            {}};
}

}  // namespace

class tst_Browse : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void exitKeepsTheLastFocusedRow();
    void choiceIsAlwaysAShownRow();
    void filterNarrowsRows();
    void enterAndDoubleClickChoose();
    void emptyQueryShowsNothing();
    void typedPercentAndUnderscoreAreLiteral_data();
    void typedPercentAndUnderscoreAreLiteral();
    void fillProcedures();
    void modelIsSound();

private:
    // Shows the browser and runs the steps while it is up.
    static int runModal(BrowseDialog& dialog, const std::function<void()>& steps);
    // Created in initTestCase and deleted in cleanupTestCase, so every test shares one connection
    // and one data set.
    TestDatabase* m_db = nullptr;
};

void tst_Browse::initTestCase()
{
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
    // Each entry is code:name split with section, so "BOX:INNER BOX" keeps the space in the name.
    const QStringList packs{"BOX:INNER BOX", "BTL:BOTTLE", "CTN:CARTON", "PAK:PACK", "PCS:PIECE"};
    for (const QString& p : packs)
        QVERIFY(
            RunSQL(QStringLiteral("INSERT INTO mst_package (pack_code, pack_name) VALUES (?, ?)"),
                   {p.section(':', 0, 0), p.section(':', 1)})
                .ok);
    // Codes containing % and _ let the lookup tests show that those characters are matched
    // literally.
    const QStringList products{"P%1", "P_1", "PX1", "PX2", "Q1"};
    for (const QString& c : products)
        QVERIFY(
            RunSQL(QStringLiteral("INSERT INTO mst_product (prd_code, prd_name, prd_princ_code, "
                                  "prd_ctn1, prd_ctn2) VALUES (?, ?, 'PR1', 2, 12)"),
                   {c, QStringLiteral("NAME ") + c})
                .ok);
    // Giving PX2 principal PR0 while the others have PR1 puts it first under principal ordering.
    QVERIFY(RunSQL(QStringLiteral("UPDATE mst_product SET prd_princ_code = 'PR0' WHERE prd_code = "
                                  "'PX2'"))
                .ok);
    // Stock rows: GD01 holds 25 of PX1 and 0 of PX2, and GD02 holds 5 of PX1; fillProcedures
    // expects the zero row and the other warehouse to be left out.
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO \"AA01a\" VALUES ('GD01', 'PX1', 25), "
                                  "('GD01', 'PX2', 0), ('GD02', 'PX1', 5)"))
                .ok);
}

void tst_Browse::cleanupTestCase()
{
    delete m_db;
}

int tst_Browse::runModal(BrowseDialog& dialog, const std::function<void()>& steps)
{
    // The single shot fires only after exec has started its event loop, so the steps run while the
    // modal dialog is up.
    QTimer::singleShot(0, &dialog, [&] {
        if (QTest::qWaitForWindowActive(&dialog))
            steps();
        // If the steps neither accepted nor closed the dialog, rejecting it lets exec return.
        if (dialog.isVisible())
            dialog.reject();
    });
    // Returns exec's result, which is Accepted when the steps chose a row.
    return dialog.exec();
}

void tst_Browse::exitKeepsTheLastFocusedRow()
{
    frmBrowseData browser(packages(), QStringLiteral("Package List"));
    runModal(browser, [&] {
        QCOMPARE(browser.caption(), QStringLiteral("Package List"));
        QCOMPARE(browser.grid()->model()->rowCount(), 5);
        QCOMPARE(browser.grid()->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Code"));
        browser.grid()->setFocus();
        // Two Downs from the first row reach the third, CTN; F6 then closes the browser and keeps
        // that row as the choice.
        QTest::keyClick(browser.grid(), Qt::Key_Down);
        QTest::keyClick(browser.grid(), Qt::Key_Down);
        QTest::keyClick(&browser, Qt::Key_F6);
    });
    QCOMPARE(browser.chosenCode(), QStringLiteral("CTN"));
    QCOMPARE(browser.chosenName(), QStringLiteral("CARTON"));
}

void tst_Browse::choiceIsAlwaysAShownRow()
{
    // A screen with a box whose F1 opens the lookup.
    QDialog screen;
    auto* box = new QLineEdit(QStringLiteral("PC"), &screen);
    box->setObjectName(QStringLiteral("txtPack1"));
    AttachLookup(box, QStringLiteral("Package List"), [] {
        return Statement{QStringLiteral("SELECT pack_code AS \"Code\", pack_name AS \"Name\" "
                                        "FROM mst_package ORDER BY pack_code"),
                         {}};
    });
    screen.show();
    box->setFocus();

    // Closed at once: nothing is chosen and the typed text stays.
    WhenModal([](QWidget* browser) { QTest::keyClick(browser, Qt::Key_F6); });
    // F1 opens the attached lookup as a modal browser, and the WhenModal callback closes it at
    // once with F6.
    QTest::keyClick(box, Qt::Key_F1);
    QCOMPARE(box->text(), QStringLiteral("PC"));

    // After a filter and F4, Tab, Down, Down choose the third row shown, and it comes back
    // into the box.
    QString shown;
    WhenModal([&](QWidget* modal) {
        auto* browser = static_cast<BrowseDialog*>(modal);
        QTest::keyClicks(browser->filterBox(), QStringLiteral("p"));
        QTest::keyClick(browser->filterBox(), Qt::Key_Down);  // into the list
        QCOMPARE(QApplication::focusWidget(), browser->grid());
        QTest::keyClick(browser->grid(), Qt::Key_Down);
        QTest::keyClick(browser, Qt::Key_F4);
        browser->filterBox()->setFocus();
        QTest::keyClick(browser->filterBox(), Qt::Key_Tab);
        QTest::keyClick(browser->grid(), Qt::Key_Down);
        QTest::keyClick(browser->grid(), Qt::Key_Down);
        // The code is read off the grid's current row before closing, so the test can check that
        // the box receives exactly the row that was shown.
        shown = browser->grid()->currentIndex().siblingAtColumn(0).data().toString();
        QTest::keyClick(browser, Qt::Key_F6);
    });
    QTest::keyClick(box, Qt::Key_F1);
    QCOMPARE(shown, QStringLiteral("CTN"));
    QCOMPARE(box->text(), QStringLiteral("CTN"));
    // Focus returns to the box after the lookup closes.
    QCOMPARE(screen.focusWidget(), box);
}

void tst_Browse::filterNarrowsRows()
{
    frmBrowseData browser(packages(), QStringLiteral("Package List"));
    runModal(browser, [&] {
        QTest::keyClicks(browser.filterBox(), QStringLiteral("p"));
        // Typed filter text is shown in upper case.
        QCOMPARE(browser.filterBox()->text(), QStringLiteral("P"));
        QCOMPARE(browser.grid()->model()->rowCount(), 2);  // PAK and PCS
        QTest::keyClicks(browser.filterBox(), QStringLiteral("ie"));
        QCOMPARE(browser.grid()->model()->rowCount(), 1);
        QCOMPARE(browser.grid()->model()->index(0, 0).data().toString(), QStringLiteral("PCS"));
        // F4 clears the filter and brings all five rows back.
        QTest::keyClick(&browser, Qt::Key_F4);
        QVERIFY(browser.filterBox()->text().isEmpty());
        QCOMPARE(browser.grid()->model()->rowCount(), 5);
    });
}

void tst_Browse::enterAndDoubleClickChoose()
{
    frmBrowseData browser(packages(), QStringLiteral("Package List"));
    const int result = runModal(browser, [&] {
        // The code typed and one Enter: the first row shown is chosen.
        QTest::keyClicks(browser.filterBox(), QStringLiteral("btl"));
        QTest::keyClick(browser.filterBox(), Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(browser.chosenCode(), QStringLiteral("BTL"));

    // Down into the list, a row further, Enter: that row.
    frmBrowseData moved(packages(), QStringLiteral("Package List"));
    QCOMPARE(runModal(moved,
                      [&] {
                          // Down from the filter lands on the first row, BOX, and one more Down
                          // gives BTL.
                          QTest::keyClick(moved.filterBox(), Qt::Key_Down);
                          QTest::keyClick(moved.grid(), Qt::Key_Down);
                          QTest::keyClick(moved.grid(), Qt::Key_Return);
                      }),
             int(QDialog::Accepted));
    QCOMPARE(moved.chosenCode(), QStringLiteral("BTL"));

    frmBrowseData again(packages(), QStringLiteral("Package List"));
    const int clicked = runModal(again, [&] {
        QTableView* grid = again.grid();
        const QRect cell = grid->visualRect(grid->model()->index(3, 1));
        // The single click makes the cell current; the double click then chooses row 3 counting
        // from 0, which is PAK.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    });
    QCOMPARE(clicked, int(QDialog::Accepted));
    QCOMPARE(again.chosenCode(), QStringLiteral("PAK"));
    QCOMPARE(again.chosenName(), QStringLiteral("PACK"));
}

void tst_Browse::emptyQueryShowsNothing()
{
    // A default Statement has no SQL: the grid stays empty and closing chooses nothing.
    frmBrowseData browser({}, QStringLiteral("Package List"));
    runModal(browser, [&] { QCOMPARE(browser.grid()->model()->rowCount(), 0); });
    QVERIFY(browser.chosenCode().isEmpty());
}

void tst_Browse::typedPercentAndUnderscoreAreLiteral_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("plain prefix") << "PX" << QStringList{"PX1", "PX2"};
    QTest::newRow("percent") << "P%" << QStringList{"P%1"};
    QTest::newRow("underscore") << "P_" << QStringList{"P_1"};
    // An apostrophe matches no code, and the query must still run.
    QTest::newRow("apostrophe") << "P'" << QStringList{};
    QTest::newRow("empty lists all") << "" << QStringList{"P%1", "PX1", "PX2", "P_1", "Q1"};
    // Both empty rows share the same typed text, so the data tag selects the ordering; PX2 leads
    // because its principal is PR0.
    QTest::newRow("by principal, then code") << "" << QStringList{"PX2", "P%1", "PX1", "P_1", "Q1"};
}

void tst_Browse::typedPercentAndUnderscoreAreLiteral()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, codes);
    const bool byPrincipal = QTest::currentDataTag() == QLatin1String("by principal, then code");
    const Statement s = ProductItemLookup(
        typed, {}, byPrincipal ? ProductOrder::PrincipalThenCode : ProductOrder::Code);
    QStringList found;
    auto rs = QueryRows(s.sql, s.values);
    // The query must run even for odd input such as the apostrophe.
    QVERIFY(rs);
    while (rs->next())
        found << rs->value(QStringLiteral("Code")).toString();
    QCOMPARE(found, codes);
}

void tst_Browse::fillProcedures()
{
    frmBrowseDataNew browser;
    const Statement stock = StockProductLookup(QStringLiteral("GD01"), QStringLiteral("P"));
    QVERIFY(FillStockProductList(stock.sql, stock.values, &browser));
    // The model pointer is taken once; the later fills below reuse the same model, so m stays
    // valid for every check.
    QAbstractItemModel* m = browser.grid()->model();
    QCOMPARE(m->rowCount(), 1);  // only stock above 0 in that warehouse
    QCOMPARE(m->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Qty"));
    QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("PX1"));
    // PX1's 25 in stock shows as the three-part text 1 / 0 / 1, aligned right.
    QCOMPARE(m->index(0, 3).data().toString(), QStringLiteral("1 / 0 / 1"));
    QCOMPARE(m->index(0, 3).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
             Qt::AlignRight);

    // P_ is taken literally here, so only P_1 is listed, with three columns ending in the
    // principal code.
    const Statement products = ProductLookup(QStringLiteral("P_"));
    QVERIFY(FillProductList(products.sql, products.values, &browser));
    QCOMPARE(m->rowCount(), 1);
    QCOMPARE(m->columnCount(), 3);
    QCOMPARE(m->index(0, 2).data().toString(), QStringLiteral("PR1"));
    // The description takes the room, not the short principal code.
    QHeaderView* header = browser.grid()->horizontalHeader();
    QCOMPARE(header->sectionResizeMode(1), QHeaderView::Stretch);
    QCOMPARE(header->sectionResizeMode(2), QHeaderView::Interactive);

    browser.setCaption(QStringLiteral("Document List"));
    // P% is bound into LIKE as a pattern and matches PAK and PCS; the fill names the second column
    // Description.
    QVERIFY(FillCodeList(QStringLiteral("SELECT pack_code, pack_name FROM mst_package "
                                        "WHERE pack_code LIKE ? ORDER BY 1"),
                         {QStringLiteral("P%")}, &browser));
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Description"));
    runModal(browser, [&] {
        browser.grid()->setFocus();
        // Down from the first row, PAK, reaches PCS.
        QTest::keyClick(browser.grid(), Qt::Key_Down);
        QTest::keyClick(&browser, Qt::Key_F6);
    });
    QCOMPARE(browser.chosenCode(), QStringLiteral("PCS"));

    RecordingMessages msgs;
    // A failing query returns false, empties the grid and raises exactly one message.
    QVERIFY(!FillCodeList(QStringLiteral("SELECT nothing FROM nowhere"), {}, &browser));
    QCOMPARE(m->rowCount(), 0);
    QCOMPARE(msgs.all.size(), 1);
}

void tst_Browse::modelIsSound()
{
    LookupModel model;
    // The testers check the model contract on every change made below, for both the source and the
    // filter.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    LookupFilter filter;
    filter.setSourceModel(&model);
    QAbstractItemModelTester filterTester(&filter,
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setColumns({{QStringLiteral("Code"), 50, false}, {QStringLiteral("Name"), 0, false}});
    model.setRows({{"A1", "alpha"}, {"B2", "beta"}, {"C3", "Gamma"}});
    // Matching ignores case and can hit anywhere in a row: "a" finds alpha, beta and Gamma, while
    // "GAM" finds only Gamma.
    filter.setNeedle(QStringLiteral("a"));
    QCOMPARE(filter.rowCount(), 3);
    filter.setNeedle(QStringLiteral("GAM"));
    QCOMPARE(filter.rowCount(), 1);
    // Clearing the source leaves the filter empty as well.
    model.clear();
    QCOMPARE(filter.rowCount(), 0);
}

// A full application object is needed because the browsers are widgets.
QTEST_MAIN(tst_Browse)
#include "tst_browse.moc"
