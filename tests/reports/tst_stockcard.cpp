/*
 * Seeds one week of stock in the current operational week and checks the stock card that
 * ReadStockCard derives from it. The Beginning row is the week's opening snapshot plus every
 * movement before the asked day, and each later row is a movement with its running ending. cards
 * and endingsAreTheBalances read the data seeded in initTestCase. yearEndWeek connects a second
 * database for a week that straddles the new year and restores the suite's connection afterwards.
 * refusals checks the messages for queries the card turns down. command and screen read the same
 * data through tovakctl and through the card's screen, including the printed layouts.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

#include "data/database.h"
#include "data/formatting.h"
#include "data/period.h"
#include "inventory/stockline.h"
#include "output/ui/frmrpt.h"
#include "reports/stockcard.h"
#include "reports/ui/frmviewstockcard.h"
#include "support/guitest.h"
#include "support/readers.h"
#include "support/recordingmessages.h"
#include "support/tempapphome.h"
#include "support/testdatabase.h"
#include "support/tovakctl.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// A card as "product:trnNo:in:out:ending", the quantities in packages as the screen shows them.
QStringList shown(const StockCard& card)
{
    // Turns each card row into one string so that a whole card compares as a list. FormatPack
    // splits pieces into carton / box / piece using the row's own ctn1 and ctn2. With P1's 2 and
    // 12 the figures below fit 24 pieces to a carton, so 25 reads 1 / 0 / 1 and 55 reads 2 / 0 /
    // 7.
    QStringList out;
    for (const StockCardRow& r : card.rows) {
        out << QStringLiteral("%1:%2:%3:%4:%5")
                   .arg(r.product, r.trnNo, FormatPack(r.in, r.ctn1, r.ctn2),
                        FormatPack(r.out, r.ctn1, r.ctn2), FormatPack(r.ending, r.ctn1, r.ctn2));
    }
    return out;
}

}  // namespace

class tst_StockCard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cards_data();
    void cards();
    void endingsAreTheBalances();
    void yearEndWeek();
    void refusals_data();
    void refusals();
    void command();
    void screen();

private:
    // Owned here and deleted in cleanupTestCase. yearEndWeek connects another database for a while
    // and reconnects this one on the way out.
    TestDatabase* m_db = nullptr;
    // The operational week of the day the suite runs; the seeded rows, the queries and the
    // expected headings are all keyed on it.
    PeriodKey m_week;
};

void tst_StockCard::initTestCase()
{
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
    // Without an operational week for today nothing below can be seeded, so the suite stops here.
    const PeriodOfDate week = PeriodOf(QDate::currentDate());
    QVERIFY(week);
    m_week = *week;
    // The week's third day becomes the system date, so the out on that day is the last movement
    // the balances include.
    const QDate third = m_week.start.addDays(2);
    // P1: opening 25 (2 and 12 to a carton), 30 in on the week's first day, 7 out on its
    // third day, the system date; P2: 50 and no movement (and 999 under last year's same
    // week numbers, which must not count); P3 moved but has no balance row here.
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_system SET sys_date=?"), {third}).ok);
    // Parameters in order: number, type, source, date, document code, product, quantity and small
    // quantity, then the period key appended as year, month and week.
    const QString move = QStringLiteral(
        "INSERT INTO \"AA02c\" (trn_wh_code, trn_no, trn_type, trn_source, trn_date, trn_code, "
        "trn_doc_code, trn_seq, trn_prd_code, trn_qty, trn_pack, trn_small, trn_year, trn_month, "
        "trn_week) VALUES ('GD01', ?, ?, ?, ?, 'PR1', ?, 1, ?, ?, 'PCS', ?, ?, ?, ?)");
    // AA01a holds the balances after every movement: P1 is 48 = 25 + 30 - 7, P2 is 50, and P3 has
    // no row.
    QVERIFY(
        RunScript(QStringLiteral(
                      "INSERT INTO mst_product (prd_code, prd_name, prd_pack1, prd_pack2, "
                      "prd_pack3, prd_ctn1, prd_ctn2) VALUES ('P1', 'TEH', 'CTN', 'BOX', 'PCS', "
                      "2, 12), ('P2', 'KOPI', 'CTN', 'BOX', 'PCS', 2, 12), ('P3', 'SUSU', 'CTN', "
                      "'BOX', 'PCS', 2, 12);"
                      "INSERT INTO \"AA01a\" VALUES ('GD01', 'P1', 48), ('GD01', 'P2', 50);"
                      "INSERT INTO mst_warehouse (wh_code, wh_name, wh_tipe) VALUES ('GD01', "
                      "'MAIN', true);"))
            .ok);
    const QVariantList key{m_week.year, m_week.month, m_week.week};
    // This week's snapshots, the openings the cards start from.
    for (const auto& [prd, qty] : {std::pair{"P1", 25}, std::pair{"P2", 50}})
        QVERIFY(RunSQL(QStringLiteral("INSERT INTO \"AA03a\" VALUES (?, ?, ?, 'GD01', ?, ?)"),
                       key + QVariantList{QLatin1String(prd), qty})
                    .ok);
    // Same month and week one year earlier; a card that ignored the year would show 999 for P2.
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO \"AA03a\" VALUES (?, ?, ?, 'GD01', 'P2', 999)"),
                   {m_week.year - 1, m_week.month, m_week.week})
                .ok);
    // P1 takes in 30 on the week's first day, going from 25 to 55.
    QVERIFY(
        RunSQL(move,
               QVariantList{"PDR/D01/26/0000001", "IN", 0, m_week.start, "PDR", "P1", 30, 30} + key)
            .ok);
    // P1's out on day 2 has quantity 7 and small quantity -7, taking it from 55 to 48.
    QVERIFY(
        RunSQL(move, QVariantList{"PRN/D01/26/0000001", "OUT", 0, third, "PRN", "P1", 7, -7} + key)
            .ok);
    // P3 moves but has neither a snapshot nor a balance row.
    QVERIFY(
        RunSQL(move, QVariantList{"PDR/D01/26/0000002", "IN", 0, third, "PDR", "P3", 5, 5} + key)
            .ok);
}

void tst_StockCard::cleanupTestCase()
{
    delete m_db;
}

void tst_StockCard::cards_data()
{
    QTest::addColumn<int>("day");  // days after the week's first; -1: the whole week
    QTest::addColumn<QString>("product");
    QTest::addColumn<QStringList>("rows");
    // Day 0 has no earlier day in the week, so Beginning is the snapshot 25 (1 / 0 / 1) and the in
    // of 30 ends at 55 (2 / 0 / 7).
    QTest::newRow("the week's first day")
        << 0 << "P1"
        << QStringList{"P1:Beginning:0 / 0 / 0:0 / 0 / 0:1 / 0 / 1",
                       "P1:PDR/D01/26/0000001:1 / 0 / 6:0 / 0 / 0:2 / 0 / 7"};
    // Day 2 folds the day-0 in into the opening, 25 + 30 = 55, and the out of 7 then leaves 48 (2
    // / 0 / 0).
    QTest::newRow("a later day folds the days before into the opening")
        << 2 << "P1"
        << QStringList{"P1:Beginning:0 / 0 / 0:0 / 0 / 0:2 / 0 / 7",
                       "P1:PRN/D01/26/0000001:0 / 0 / 0:0 / 0 / 7:2 / 0 / 0"};
    // By period, the Beginning is the bare snapshot and every movement of the week follows it.
    QTest::newRow("the whole week")
        << -1 << "P1"
        << QStringList{"P1:Beginning:0 / 0 / 0:0 / 0 / 0:1 / 0 / 1",
                       "P1:PDR/D01/26/0000001:1 / 0 / 6:0 / 0 / 0:2 / 0 / 7",
                       "P1:PRN/D01/26/0000001:0 / 0 / 0:0 / 0 / 7:2 / 0 / 0"};
    // A balance and no movement: its Beginning alone, this year's snapshot, not last year's.
    QTest::newRow("no movement") << -1 << "P2"
                                 << QStringList{"P2:Beginning:0 / 0 / 0:0 / 0 / 0:2 / 0 / 2"};
    // Every product with a balance row, in code order; P3 has none here and no card.
    QTest::newRow("all products") << 1 << ""
                                  << QStringList{"P1:Beginning:0 / 0 / 0:0 / 0 / 0:2 / 0 / 7",
                                                 "P2:Beginning:0 / 0 / 0:0 / 0 / 0:2 / 0 / 2"};
}

void tst_StockCard::cards()
{
    QFETCH(int, day);
    QFETCH(QString, product);
    QFETCH(QStringList, rows);
    StockCardQuery q;
    q.warehouse = QStringLiteral("GD01");
    q.product = product;
    // A negative day switches the query from a single date to the whole period.
    if (day < 0) {
        q.byPeriod = true;
        q.year = m_week.year;
        q.month = m_week.month;
        q.week = m_week.week;
    } else {
        q.date = m_week.start.addDays(day);
    }
    const StockCard card = ReadStockCard(q);
    QVERIFY2(card.outcome, qPrintable(card.outcome.message));
    // Every card asked for here has a snapshot in this week.
    QVERIFY(!card.snapshotMissing);
    QCOMPARE(shown(card), rows);
}

void tst_StockCard::endingsAreTheBalances()
{
    StockCardQuery q;
    q.warehouse = QStringLiteral("GD01");
    q.date = m_week.start.addDays(2);  // the system date
    const StockCard card = ReadStockCard(q);
    QVERIFY(card.outcome);
    QHash<QString, double> ending;
    // Rows arrive in card order, so a later row of the same product overwrites an earlier one and
    // the map keeps each product's last ending.
    for (const StockCardRow& r : card.rows)
        ending[r.product] = r.ending;
    auto rs = QueryRows(
        QStringLiteral("SELECT bal_prd_code, bal_qty FROM \"AA01a\" WHERE bal_wh_code='GD01'"));
    QVERIFY(rs);
    // A balance row with no card row gets -1 and fails. With the system date as the card's day,
    // each ending must equal the stored balance: 48 for P1 and 50 for P2.
    while (rs->next())
        QCOMPARE(ending.value(rs->value(0).toString(), -1), rs->value(1).toDouble());
}

void tst_StockCard::yearEndWeek()
{
    // The week 28/12/2026 - 03/01/2027 belongs to period year 2026; 01/01/2027 lies in ISO
    // week 53 of 2026. Its snapshot (100) is read, never last year's or next year's (999).
    auto db = std::make_unique<TestDatabase>();
    // A second database lets this week be seeded on its own, without touching the suite's data.
    QVERIFY(db->connect());
    // Dropped first, then the suite's database is the program's connection again.
    const auto back = qScopeGuard([&] {
        db.reset();
        m_db->connect();
    });
    const PeriodOfDate week = PeriodOf(QDate(2027, 1, 1));
    QVERIFY2(week, qPrintable(week.outcome.message));
    // The week starts in one calendar year and ends in the next, but it is filed under the period
    // year of its start.
    QCOMPARE(week->start, QDate(2026, 12, 28));
    QCOMPARE(week->year, 2026);
    QCOMPARE(QDate(2027, 1, 1).weekNumber(), 53);
    // P1's balance of 105 is the snapshot 100 plus the in of 5 below; the system date is the day
    // after that movement.
    QVERIFY(
        RunScript(QStringLiteral(
                      "INSERT INTO mst_product (prd_code, prd_name, prd_pack1, prd_pack2, "
                      "prd_pack3, prd_ctn1, prd_ctn2) VALUES ('P1', 'TEH', 'CTN', 'BOX', 'PCS', "
                      "1, 1);"
                      "INSERT INTO mst_warehouse (wh_code, wh_name, wh_tipe) VALUES ('GD01', "
                      "'MAIN', true);"
                      "INSERT INTO \"AA01a\" VALUES ('GD01', 'P1', 105);"
                      "UPDATE setting_system SET sys_date='2027-01-02';"))
            .ok);
    // Only the period year's row holds 100; the rows for the years on either side hold 999 and
    // must not be read.
    for (const auto& [year, qty] :
         {std::pair{2026, 100}, std::pair{2025, 999}, std::pair{2027, 999}})
        QVERIFY(RunSQL(QStringLiteral("INSERT INTO \"AA03a\" VALUES (?, ?, ?, 'GD01', 'P1', ?)"),
                       {year, week->month, week->week, qty})
                    .ok);
    // The in of 5 is keyed by the period year, although its date falls in the next calendar year.
    QVERIFY(
        RunSQL(QStringLiteral(
                   "INSERT INTO \"AA02c\" (trn_wh_code, trn_no, trn_type, trn_source, trn_date, "
                   "trn_doc_code, trn_seq, trn_prd_code, trn_qty, trn_pack, trn_small, trn_year, "
                   "trn_month, trn_week) VALUES ('GD01', 'PDR/D01/26/0000009', 'IN', 0, "
                   "'2027-01-01', 'PDR', 1, 'P1', 5, 'PCS', 5, ?, ?, ?)"),
               {week->year, week->month, week->week})
            .ok);
    // Lists trnNo:ending pairs, or the refusal message in place of the rows, so that a refused
    // query shows its reason in the failed comparison.
    auto endings = [](const StockCardQuery& q) {
        const StockCard card = ReadStockCard(q);
        QStringList out;
        for (const StockCardRow& r : card.rows)
            out << QStringLiteral("%1:%2").arg(r.trnNo).arg(r.ending);
        return card.outcome ? out : QStringList{card.outcome.message};
    };
    StockCardQuery q{.warehouse = QStringLiteral("GD01"), .product = QStringLiteral("P1")};
    // The first day of the week opens on the snapshot alone.
    q.date = QDate(2026, 12, 28);
    // On the week's first day nothing comes before it, so the card opens on 100.
    QCOMPARE(endings(q), QStringList{"Beginning:100"});
    q.date = QDate(2027, 1, 1);
    // On the movement's day the card opens at 100, then the in of 5 takes it to 105.
    QCOMPARE(endings(q), (QStringList{"Beginning:100", "PDR/D01/26/0000009:105"}));
    q.date = QDate(2027, 1, 2);
    // The day after folds the in into the opening, 100 + 5 = 105, and there is no movement row.
    QCOMPARE(endings(q), QStringList{"Beginning:105"});
    const StockCardQuery byPeriod{.warehouse = QStringLiteral("GD01"),
                                  .byPeriod = true,
                                  .year = 2026,
                                  .month = week->month,
                                  .week = week->week};
    // By period the whole week shows, giving the same two rows as on the movement's day.
    QCOMPARE(endings(byPeriod), (QStringList{"Beginning:100", "PDR/D01/26/0000009:105"}));
    // The stock check agrees with the card on the system date.
    QList<StockDifference> differences;
    QVERIFY(VerifyStock(QString(), &differences));
    // The balance of 105 agrees with the card's ending on the system date, so no difference is
    // listed.
    QVERIFY(differences.isEmpty());
}

void tst_StockCard::refusals_data()
{
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("message");
    QTest::newRow("no warehouse") << "" << QDate::currentDate() << "Choose a warehouse first.";
    QTest::newRow("outside the calendar")
        << "GD01" << QDate(1990, 1, 1) << "Date not found at Calendar Operational";
    // Three weeks ahead of today lies past the week of the system date.
    QTest::newRow("a week after the system's")
        << "GD01" << QDate::currentDate().addDays(21)
        << "Date is over an range active Calendar Operational";
}

void tst_StockCard::refusals()
{
    QFETCH(QString, warehouse);
    QFETCH(QDate, date);
    QFETCH(QString, message);
    StockCardQuery q;
    q.warehouse = warehouse;
    q.date = date;
    const StockCard card = ReadStockCard(q);
    // A refusal is flagged, carries the exact message and leaves no rows.
    QVERIFY(card.outcome.refused);
    QCOMPARE(card.outcome.message, message);
    QVERIFY(card.rows.empty());
}

void tst_StockCard::command()
{
    const QStringList conn = ConnectionArgs(m_db->params());
    // The shared leading arguments; each run appends its own options and the connection arguments.
    const QStringList base{QStringLiteral("stock-card"), QStringLiteral("--wh"),
                           QStringLiteral("GD01")};
    CtlRun r = RunTovakctl(
        base +
        QStringList{
            QStringLiteral("--product"), QStringLiteral("P1"), QStringLiteral("--period"),
            QStringLiteral("%1/%2/%3").arg(m_week.year).arg(m_week.month).arg(m_week.week)} +
        conn);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A header plus one line per card row: Beginning, the in and the out.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].startsWith(QStringLiteral("WH Code\tProduct Code\tTrn No\t")));
    // Fields 2 to 10 skip warehouse and product. They are the out's number, Principal, its date,
    // the raw in 0, out 7 and ending 48, then the same three figures in packages.
    QCOMPARE(lines[3].section(QLatin1Char('\t'), 2, 10),
             QStringLiteral(
                 "PRN/D01/26/0000001\tPrincipal\t%1\t0\t7\t48\t0 / 0 / 0\t0 / 0 / 7\t2 / 0 / 0")
                 .arg(m_week.start.addDays(2).toString(Qt::ISODate)));
    r = RunTovakctl(base +
                    QStringList{QStringLiteral("--all"), QStringLiteral("--date"),
                                QStringLiteral("1990-01-01")} +
                    conn);
    // A date outside the calendar is a refusal: exit code 3, with the card's message on standard
    // error.
    QCOMPARE(r.exitCode, 3);
    QVERIFY(r.err.contains(QStringLiteral("Date not found at Calendar Operational")));
    // --all with neither a date nor a period exits with 2, a different code from the refusal's 3.
    QCOMPARE(RunTovakctl(base + QStringList{QStringLiteral("--all")} + conn).exitCode, 2);
    // The printed card: the layout's figures as the screen's preview prints them.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("card.pdf"));
    // The third day's card is written as a PDF; its text must hold the out and the ending 2 / 0 /
    // 0.
    r = RunTovakctl(base +
                    QStringList{"--product", "P1", "--date",
                                m_week.start.addDays(2).toString(Qt::ISODate), "--format", "pdf",
                                "--output", pdf} +
                    conn);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString printed = PdfText(pdf);
    QVERIFY2(printed.contains(QLatin1String("PRN/D01/26/0000001")) &&
                 printed.contains(QLatin1String("2 / 0 / 0")),
             qPrintable(printed));
    // --help succeeds without any connection arguments.
    QCOMPARE(RunTovakctl({QStringLiteral("stock-card"), QStringLiteral("--help")}).exitCode, 0);
}

void tst_StockCard::screen()
{
    TempAppHome home;
    RecordingMessages msgs;
    frmViewStockCard card;
    QVERIFY(showActive(card));
    // The period boxes start on the system week, its year the period year.
    QCOMPARE(child<QLineEdit>(&card, "txtYear")->text(), QString::number(m_week.year));
    // Opening the card for a warehouse and a product puts the product's name in the caption.
    card.openFor(QStringLiteral("GD01"), QStringLiteral("P1"));
    QCOMPARE(child<QLabel>(&card, "capDescrip")->text(), QStringLiteral("TEH"));
    child<QRadioButton>(&card, "optPeriod")->setChecked(true);
    // Period mode over the system week gives three rows: Beginning, the in and the out.
    child<QPushButton>(&card, "PushButton1")->click();
    QAbstractItemModel* grid = card.grid()->model();
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->columnCount(), 16);
    QCOMPARE(grid->index(0, 2).data().toString(), QStringLiteral("Beginning"));
    // The Beginning ending of 25 shows as 1 / 0 / 1; the out row below shows 7 out and ends at 48,
    // shown as 2 / 0 / 0.
    QCOMPARE(grid->index(0, 7).data().toString(), QStringLiteral("1 / 0 / 1"));
    QCOMPARE(grid->index(2, 3).data().toString(), QStringLiteral("Principal"));
    QCOMPARE(grid->index(2, 6).data().toString(), QStringLiteral("0 / 0 / 7"));
    QCOMPARE(grid->index(2, 7).data().toString(), QStringLiteral("2 / 0 / 0"));
    // A successful read shows no message at all.
    QVERIFY(msgs.all.isEmpty());
    // The filter keeps the rows that hold its text.
    child<QLineEdit>(&card, "txtFilter")->setText(QStringLiteral("PRN"));
    // Only the PRN row holds the text.
    QCOMPARE(grid->rowCount(), 1);
    child<QLineEdit>(&card, "txtFilter")->clear();
    // The print: the card's rows in scard.rpt, with the week in its header.
    card.Preview();
    frmRptCrystal* viewer = frmRptCrystal::shared();
    QVERIFY(viewer->reportPath().endsWith(QStringLiteral("/scard.rpt")));
    QCOMPARE(viewer->pageCount(), 1);
    {
        // The heading names the week; the packages print whole.
        QTemporaryDir pdfDir;
        const QString pdf = pdfDir.filePath(QStringLiteral("week.pdf"));
        QVERIFY(viewer->SaveAsPdf(pdf));
        const QString printed = PdfText(pdf);
        QVERIFY2(printed.contains(QStringLiteral("Month %1, week %2 of %3")
                                      .arg(m_week.month)
                                      .arg(m_week.week)
                                      .arg(m_week.year)) &&
                     printed.contains(QLatin1String("CTN / BOX / PCS")),
                 qPrintable(printed));
    }
    delete viewer;
    // Two cards on different weeks: the one of last week on the grid, then the first week's
    // day typed and printed at once. The print looks its own week up.
    child<QRadioButton>(&card, "optDate")->setChecked(true);
    // The grid is loaded for the week before this one, then the date is moved without reading
    // again.
    auto* day = child<QDateEdit>(&card, "dtPeriod");
    day->setDate(m_week.start.addDays(-7));
    child<QPushButton>(&card, "PushButton1")->click();
    day->setDate(m_week.start);
    card.Preview();
    viewer = frmRptCrystal::shared();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("card.pdf"));
    QVERIFY(viewer->SaveAsPdf(pdf));
    delete viewer;
    const QString printed = PdfText(pdf);
    // The print takes the week of the date box: the first day's card holds the PDR in but not the
    // PRN out of day 2.
    QVERIFY2(printed.contains(m_week.start.toString(QStringLiteral("dd/MM/yyyy"))) &&
                 printed.contains(QLatin1String("PDR/D01/26/0000001")) &&
                 !printed.contains(QLatin1String("PRN/D01/26/0000001")),
             qPrintable(printed));
    // A week after the system's: said, and the grid left empty rather than half a card.
    child<QRadioButton>(&card, "optDate")->setChecked(true);
    child<QDateEdit>(&card, "dtPeriod")->setDate(m_week.start.addDays(21));
    msgs.clear();
    child<QPushButton>(&card, "PushButton1")->click();
    // The refusal is shown, and the grid is emptied rather than kept from the earlier read.
    QCOMPARE(msgs.texts().last(),
             QStringLiteral("Date is over an range active Calendar Operational"));
    QCOMPARE(grid->rowCount(), 0);
    // A vehicle's row of stock on hand opens the vehicle's card, not the first building's.
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_warehouse (wh_code, wh_name, wh_tipe) VALUES "
                                  "('VH01', 'TRUCK', false)"))
                .ok);
    // VH01 has wh_tipe false, yet openFor still selects it rather than the first warehouse in the
    // list.
    card.openFor(QStringLiteral("VH01"), QStringLiteral("P1"));
    QCOMPARE(child<QComboBox>(&card, "cboWH")->currentData().toString(), QStringLiteral("VH01"));
    card.openFor(QStringLiteral("GD01"), QStringLiteral("P1"));
    QCOMPARE(child<QComboBox>(&card, "cboWH")->currentData().toString(), QStringLiteral("GD01"));
    // Removed again so the database ends with only the seeded warehouse.
    QVERIFY(RunSQL(QStringLiteral("DELETE FROM mst_warehouse WHERE wh_code='VH01'")).ok);
}

QTEST_MAIN(tst_StockCard)
#include "tst_stockcard.moc"
