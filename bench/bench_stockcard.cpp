// The stock card on the generated depot (bench_stockline prepare): a whole warehouse of
// 20,000 products over one calendar week ten weeks back, and one product on one day of it,
// each beside hand-written set statements that read the same rows, run in turns; then the
// whole warehouse on the Stock Card screen. Medians of nine runs (51 for one product, three for
// the screen).
// Connection from libpq's environment (PGHOST, PGPORT, PGUSER, PGDATABASE).
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <cstdio>

#include "app/startup.h"
#include "benchdepot.h"
#include "data/database.h"
#include "inventory/stockline.h"
#include "reports/stockcard.h"
#include "reports/ui/frmviewstockcard.h"
#include "shared/messages.h"

using namespace tovak;

namespace {

// What a developer would write by hand for a card: the week, the openings (snapshot plus the week's
// movements before the day) and the movements of the span, both in product order.
bool handCard(const PeriodKey& week, const QDate& day, const QString& product, long* rows)
{
    const QByteArray y = QByteArray::number(week.year), m = QByteArray::number(week.month),
                     w = QByteArray::number(week.week),
                     start = week.start.toString(Qt::ISODate).toLatin1(),
                     until = (day.isValid() ? day : week.start).toString(Qt::ISODate).toLatin1(),
                     prd = product.toLatin1();
    // The week of the card and the system date it may not pass, which a card has to find
    // as well.
    if (!HandQuery("SELECT localperiodyear, localperiodmonth, localperiodweek, startdate, (SELECT "
                   "sys_date FROM setting_system WHERE sys_auth = 'P') FROM setting_calendar WHERE "
                   "startdate <= $1 AND enddate >= $1",
                   {until}, rows))
        return false;
    const char* openings =
        "SELECT b.bal_prd_code, p.prd_name, p.prd_ctn1, p.prd_ctn2, p.prd_pack1, p.prd_pack2, "
        "p.prd_pack3, coalesce(s.bal_qty, 0) + coalesce(o.q, 0) FROM \"AA01a\" b JOIN mst_product "
        "p ON p.prd_code = b.bal_prd_code LEFT JOIN \"AA03a\" s ON s.bal_year = $1 AND s.bal_month "
        "= $2 AND s.bal_week = $3 AND s.bal_wh_code = b.bal_wh_code AND s.bal_prd_code = "
        "b.bal_prd_code LEFT JOIN (SELECT trn_prd_code, sum(trn_small) AS q FROM \"AA02c\" WHERE "
        "trn_wh_code = 'GD01' AND trn_date >= $4 AND trn_date < $5 GROUP BY trn_prd_code) o ON "
        "o.trn_prd_code = b.bal_prd_code WHERE b.bal_wh_code = 'GD01' AND ($6 = '' OR "
        "b.bal_prd_code = $6) ORDER BY b.bal_prd_code COLLATE \"C\"";
    if (!HandQuery(openings, {y, m, w, start, until, prd}, rows))
        return false;
    if (day.isValid())
        return HandQuery(
            "SELECT trn_prd_code, trn_no, trn_type, trn_source, trn_date, trn_small, "
            "trn_code, trn_reff, trn_ori, trn_seq, trn_doc_code FROM \"AA02c\" WHERE "
            "trn_wh_code = 'GD01' AND ($2 = '' OR trn_prd_code = $2) AND trn_date = $1 "
            "ORDER BY trn_prd_code COLLATE \"C\", trn_seq_record",
            {until, prd}, rows);
    return HandQuery(
        "SELECT trn_prd_code, trn_no, trn_type, trn_source, trn_date, trn_small, "
        "trn_code, trn_reff, trn_ori, trn_seq, trn_doc_code FROM \"AA02c\" WHERE "
        "trn_wh_code = 'GD01' AND trn_year = $1 AND trn_month = $2 AND trn_week = $3 "
        "ORDER BY trn_prd_code COLLATE \"C\", trn_seq_record",
        {y, m, w}, rows);
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    SetLocaleFormats();
    if (!ConnectFromEnvironment() || PrepareStockDepot() != 0)
        return 1;
    const PeriodOfDate week = BenchCardWeek();
    if (!week)
        return 1;
    // The data the card reads must be there, or the numbers below measure nothing.
    auto moved =
        QueryRows(QStringLiteral("SELECT count(*) FROM \"AA02c\" WHERE trn_wh_code = 'GD01' "
                                 "AND trn_year = ? AND trn_month = ? AND trn_week = ?"),
                  {week->year, week->month, week->week});
    if (!moved || !moved->next() || moved->value(0).toLongLong() == 0) {
        std::fprintf(stderr, "the measured week holds no movement\n");
        return 1;
    }
    std::printf("measured week %d/%d/%d (%s): %lld movements in GD01\n", week->year, week->month,
                week->week, qPrintable(week->start.toString(Qt::ISODate)),
                moved->value(0).toLongLong());

    const StockCardQuery whole{.warehouse = QStringLiteral("GD01"),
                               .byPeriod = true,
                               .year = week->year,
                               .month = week->month,
                               .week = week->week};
    size_t cardRows = 0;
    long handRows = 0;
    const auto [core, hand] = MedianMsInTurns(
        [&] {
            const StockCard card = ReadStockCard(whole);
            cardRows = card.rows.size();
            return card.outcome.ok && !card.snapshotMissing;
        },
        [&] { return handCard(*week, {}, {}, &handRows); });
    std::printf(
        "whole warehouse, one week: %zu card rows in %.0f ms, hand-written statements "
        "%.0f ms (ratio %.2f)\n",
        cardRows, core, hand, core / hand);

    const QDate day = week->start.addDays(3);
    const StockCardQuery one{
        .warehouse = QStringLiteral("GD01"), .product = QStringLiteral("P000041"), .date = day};
    const auto [coreOne, handOne] = MedianMsInTurns(
        [&] {
            const StockCard card = ReadStockCard(one);
            cardRows = card.rows.size();
            return card.outcome.ok;
        },
        [&] { return handCard(*week, day, QStringLiteral("P000041"), &handRows); }, 51);
    std::printf(
        "one product, one day: %zu card rows in %.2f ms, hand-written statements %.2f ms "
        "(ratio %.2f)\n",
        cardRows, coreOne, handOne, coreOne / handOne);

    // The whole warehouse on the screen: the card read and every row in the grid.
    // Messages go to standard error: nothing may wait for a click.
    ConsoleMessages quiet;
    setMessageService(&quiet);
    frmViewStockCard screen;
    screen.resize(1024, 600);
    screen.show();
    auto* warehouses = screen.findChild<QComboBox*>(QStringLiteral("cboWH"));
    warehouses->setCurrentIndex(warehouses->findData(QStringLiteral("GD01")));
    screen.findChild<QRadioButton*>(QStringLiteral("optPeriod"))->setChecked(true);
    screen.findChild<QLineEdit*>(QStringLiteral("txtYear"))->setText(QString::number(week->year));
    screen.findChild<QLineEdit*>(QStringLiteral("txtMonth"))->setText(QString::number(week->month));
    screen.findChild<QLineEdit*>(QStringLiteral("txtWeek"))->setText(QString::number(week->week));
    int shown = 0;
    const double onScreen = MedianMs(
        [&] {
            screen.RefreshData();
            QApplication::processEvents();
            shown = screen.grid()->model()->rowCount();
            return shown > 0;
        },
        3);
    std::printf("whole warehouse on the screen: %d rows in %.0f ms (goal under 2000 ms)\n", shown,
                onScreen);

    // The card's endings on the system date agree with the balances.
    QList<StockDifference> differences;
    if (!VerifyStock(QStringLiteral("GD01"), &differences) || !differences.isEmpty()) {
        std::fprintf(stderr, "the generated depot disagrees with its stock card\n");
        return 1;
    }
    return core < 0 || hand < 0 || coreOne < 0 || handOne < 0 || onScreen < 0 ? 1 : 0;
}
