/*
 * Seeds balances and one week's opening snapshots for two warehouses and checks the stock-on-hand
 * list that ReadStockOnHand builds, either from the balances now or from a week's snapshot. lists
 * covers filters and ordering through the listed helper. impossibleWeekNeverAsked checks which
 * periods are refused and with what words, including one refused before the database is touched.
 * command and screen read the same data through tovakctl's soh command and through the list's
 * screen. The screen checks also cover its print and the signal a row sends to open its stock
 * card.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include "data/database.h"
#include "data/period.h"
#include "output/ui/frmrpt.h"
#include "reports/stockonhand.h"
#include "reports/ui/frmviewendingwh.h"
#include "support/guitest.h"
#include "support/readers.h"
#include "support/recordingmessages.h"
#include "support/tempapphome.h"
#include "support/testdatabase.h"
#include "support/tovakctl.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// The list as "warehouse:product:qty".
QStringList listed(const StockOnHandQuery& q)
{
    // Turns a query into warehouse:product:qty strings, or into the refusal message alone. An
    // empty list therefore means a successful read with no rows, not a refusal.
    std::vector<StockOnHandRow> rows;
    const Outcome o = ReadStockOnHand(q, &rows);
    if (!o)
        return {o.message};
    QStringList out;
    for (const StockOnHandRow& r : rows)
        out << QStringLiteral("%1:%2:%3").arg(r.warehouse, r.product).arg(r.qty);
    return out;
}

}  // namespace

class tst_StockOnHand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void lists_data();
    void lists();
    void impossibleWeekNeverAsked();
    void command();
    void screen();

private:
    // Owned here. impossibleWeekNeverAsked closes the program's connection and reconnects through
    // it.
    TestDatabase* m_db = nullptr;
    // Today's operational week, under which the snapshots are filed.
    PeriodKey m_week;
};

void tst_StockOnHand::initTestCase()
{
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
    const PeriodOfDate week = PeriodOf(QDate::currentDate());
    QVERIFY(week);
    m_week = *week;
    QVERIFY(
        RunSQL(QStringLiteral("UPDATE setting_system SET sys_date=?"), {QDate::currentDate()}).ok);
    // Principals P01 (products A, C) and P02 (B); X was removed from the master but keeps its
    // stock. GD01 holds C at 0. The week's opening differs from now.
    QVERIFY(
        RunScript(QStringLiteral(
                      "INSERT INTO mst_principal (princ_code, princ_name) VALUES ('P01', "
                      "'FIRST'), ('P02', 'SECOND');"
                      "INSERT INTO mst_product (prd_code, prd_name, prd_princ_code, prd_pack1, "
                      "prd_pack2, prd_pack3, prd_ctn1, prd_ctn2) VALUES ('A', 'TEA', 'P01', "
                      "'CTN', 'BOX', 'PCS', 2, 12), ('B', 'COFFEE', 'P02', 'CTN', 'BOX', 'PCS', "
                      "2, 12), ('C', 'MILK', 'P01', 'CTN', 'BOX', 'PCS', 2, 12);"
                      "INSERT INTO mst_warehouse (wh_code, wh_name, wh_tipe) VALUES ('GD01', "
                      "'MAIN', true), ('GD02', 'SECOND', true);"
                      "INSERT INTO \"AA01a\" VALUES ('GD01', 'A', 30), ('GD01', 'B', 5), "
                      "('GD01', 'C', 0), ('GD02', 'A', 7), ('GD02', 'X', 3);"))
            .ok);
    // This week's openings: GD01's A at 24, which differs from its balance of 30, and GD02's A at
    // 0.
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO \"AA03a\" VALUES (?, ?, ?, 'GD01', 'A', 24), (?, "
                                  "?, ?, 'GD02', 'A', 0)"),
                   {m_week.year, m_week.month, m_week.week, m_week.year, m_week.month, m_week.week})
                .ok);
}

void tst_StockOnHand::cleanupTestCase()
{
    delete m_db;
}

void tst_StockOnHand::lists_data()
{
    QTest::addColumn<bool>("current");
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<QString>("principal");
    QTest::addColumn<bool>("hideZero");
    QTest::addColumn<QStringList>("rows");
    // Ordered by warehouse, principal and product; the removed product keeps its row.
    QTest::newRow("everything now")
        << true << ""
        << "" << false << QStringList{"GD01:A:30", "GD01:C:0", "GD01:B:5", "GD02:X:3", "GD02:A:7"};
    // In GD01 only A belongs to P01 and is above zero; C at 0 is hidden.
    QTest::newRow("one warehouse, one principal, no zeros")
        << true << "GD01"
        << "P01" << true << QStringList{"GD01:A:30"};
    // Without hideZero, C's zero balance is listed.
    QTest::newRow("a zero is listed unless hidden")
        << true << "GD01"
        << "P01" << false << QStringList{"GD01:A:30", "GD01:C:0"};
    // The week's openings hold only A, so B, C and X do not appear, while GD02's 0 is listed.
    QTest::newRow("the week's opening") << false << ""
                                        << "" << false << QStringList{"GD01:A:24", "GD02:A:0"};
    // hideZero drops GD02's A at 0, leaving GD01's A at 24.
    QTest::newRow("the week's opening, no zeros, one principal")
        << false << ""
        << "P01" << true << QStringList{"GD01:A:24"};
}

void tst_StockOnHand::lists()
{
    QFETCH(bool, current);
    QFETCH(QString, warehouse);
    QFETCH(QString, principal);
    QFETCH(bool, hideZero);
    QFETCH(QStringList, rows);
    const StockOnHandQuery q{.current = current,
                             .year = m_week.year,
                             .month = m_week.month,
                             .week = m_week.week,
                             .warehouse = warehouse,
                             .principal = principal,
                             .hideZero = hideZero};
    QCOMPARE(listed(q), rows);
}

void tst_StockOnHand::impossibleWeekNeverAsked()
{
    // Refused by the numbers alone: with no connection at all the answer is the same.
    CloseConnection();
    // Month 13 with no connection: the refusal comes from the numbers before anything is read.
    const QStringList refused =
        listed({.current = false, .year = m_week.year, .month = 13, .week = 1});
    // Reconnected before the comparison, because a failing QCOMPARE returns at once and would
    // leave later tests without a connection.
    QVERIFY(m_db->connect());
    QCOMPARE(refused,
             QStringList{QStringLiteral("There is no week 1 of month 13 in %1.").arg(m_week.year)});
    // Numbers that could be a week but are not one of the calendar's.
    QCOMPARE(listed({.current = false, .year = 1990, .month = 1, .week = 1}),
             QStringList{"Month 1, week 1 of 1990 is not in the operational calendar."});
    // A week still to come, and a past week without its opening, have no figures to list.
    const PeriodOfDate next = PeriodOf(m_week.start.addDays(7));
    // The weeks on either side of this one.
    const PeriodOfDate last = PeriodOf(m_week.start.addDays(-7));
    QVERIFY(next && last);
    // Next week lies past the system date and is refused.
    QCOMPARE(
        listed({.current = false, .year = next->year, .month = next->month, .week = next->week}),
        QStringList{"Date is over an range active Calendar Operational"});
    // Nothing moved before last week: its opening is truly empty.
    QCOMPARE(
        listed({.current = false, .year = last->year, .month = last->month, .week = last->week}),
        QStringList{});
    // Stock moved before it, and its closing never ran.
    QVERIFY(
        RunSQL(QStringLiteral("INSERT INTO \"AA02c\" (trn_wh_code, trn_no, trn_type, trn_date, "
                              "trn_prd_code, trn_seq) VALUES ('GD01', 'OLD-1', 'IN', ?, 'A', 1)"),
               {last->start.addDays(-3)})
            .ok);
    // OLD-1, three days before last week, means that week should have an opening, and none exists.
    const QStringList unknown =
        listed({.current = false, .year = last->year, .month = last->month, .week = last->week});
    // Deleted before the comparison so that a failure does not leave OLD-1 behind for later tests.
    QVERIFY(RunSQL(QStringLiteral("DELETE FROM \"AA02c\" WHERE trn_no = 'OLD-1'")).ok);
    QCOMPARE(unknown,
             QStringList{QStringLiteral("Month %1, week %2 has no opening stock yet (its closing "
                                        "has not run).")
                             .arg(last->month)
                             .arg(last->week)});
}

void tst_StockOnHand::command()
{
    const QStringList conn = ConnectionArgs(m_db->params());
    // --hide-zero drops C. The output is a header plus one tab-separated line per row, and the
    // last column is in packages: 30 pieces read 1 / 0 / 6.
    CtlRun r = RunTovakctl(QStringList{"soh", "--wh", "GD01", "--hide-zero"} + conn);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{"Warehouse\tPrincipal\tGroup\tBrand\tProduct\tProduct Name\tCtn 1\tCtn "
                          "2\tQty\tQty Packs",
                          "GD01\tFIRST\t\t\tA\tTEA\t2\t12\t30\t1 / 0 / 6",
                          "GD01\tSECOND\t\t\tB\tCOFFEE\t2\t12\t5\t0 / 0 / 5"}));
    const QString period =
        QStringLiteral("%1/%2/%3").arg(m_week.year).arg(m_week.month).arg(m_week.week);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("soh.pdf"));
    r = RunTovakctl(QStringList{"soh", "--period", period, "--format", "pdf", "--output", pdf} +
                    conn);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString printed = PdfText(pdf);
    // GD01's only opening is A at 24, hence its printed total.
    QVERIFY2(printed.contains(QLatin1String("Periode as Beginning")) &&
                 printed.contains(QLatin1String("Total GD01: 24")),
             qPrintable(printed));
    // Month 13 is refused with exit code 3, as on the card command.
    QCOMPARE(RunTovakctl(
                 QStringList{"soh", "--period", QStringLiteral("%1/13/1").arg(m_week.year)} + conn)
                 .exitCode,
             3);
    // A period that is not year/month/week exits with 2, even with no connection arguments.
    QCOMPARE(RunTovakctl({"soh", "--period", "last"}).exitCode, 2);
    QCOMPARE(RunTovakctl({"soh", "--help"}).exitCode, 0);
}

void tst_StockOnHand::screen()
{
    TempAppHome home;
    RecordingMessages msgs;
    frmViewEndingWH list;
    QVERIFY(showActive(list));
    // Listed at once; the caption names the system's week by its period year.
    QCOMPARE(list.grid()->model()->rowCount(), 5);
    QCOMPARE(child<QRadioButton>(&list, "RadCurrent")->text(),
             QStringLiteral(" Current ( %1 - %2 - %3 )")
                 .arg(m_week.month)
                 .arg(m_week.week)
                 .arg(m_week.year));
    QCOMPARE(child<QComboBox>(&list, "cboWH")->itemText(0), QStringLiteral("ALL"));
    QAbstractItemModel* grid = list.grid()->model();
    QCOMPARE(grid->columnCount(), 9);
    QCOMPARE(grid->index(0, 1).data().toString(), QStringLiteral("FIRST"));
    // The first row is GD01's A: principal FIRST, and 30 pieces shown as 1 / 0 / 6.
    QCOMPARE(grid->index(0, 8).data().toString(), QStringLiteral("1 / 0 / 6"));
    // An empty period box: said before anything is read, and the list empties.
    child<QRadioButton>(&list, "RadPeriode")->setChecked(true);
    child<QLineEdit>(&list, "txtWeek")->clear();
    list.RefreshData();
    QCOMPARE(msgs.texts().last(), QStringLiteral("Enter the month, week and year of the period."));
    // The earlier five rows are not kept after the refusal.
    QCOMPARE(grid->rowCount(), 0);
    child<QLineEdit>(&list, "txtWeek")->setText(QString::number(m_week.week));
    child<QCheckBox>(&list, "chkHiddenZero")->setChecked(true);
    list.RefreshData();
    // The week's openings without zeros leave GD01's A at 24 alone.
    QCOMPARE(grid->rowCount(), 1);
    list.Preview();
    frmRptCrystal* viewer = frmRptCrystal::shared();
    QVERIFY(viewer->reportPath().endsWith(QStringLiteral("/SOH1.rpt")));
    QCOMPARE(viewer->pageCount(), 1);
    delete viewer;
    // A row opened asks for its stock card.
    QSignalSpy wanted(&list, &frmViewEndingWH::stockCardWanted);
    // The current index is set first and activated is then emitted directly; the signal carries
    // the row's warehouse and product.
    list.grid()->setCurrentIndex(grid->index(0, 0));
    emit list.grid()->activated(grid->index(0, 0));
    QCOMPARE(wanted.size(), 1);
    QCOMPARE(wanted[0], (QVariantList{"GD01", "A"}));
}

QTEST_MAIN(tst_StockOnHand)
#include "tst_stockonhand.moc"
