#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "data/outcome.h"
#include "data/period.h"
#include "output/reportrender.h"

// The stock card: for one warehouse, the movements of one product or of every product with a
// balance row there, over one day or one calendar week, each product opened by its
// "Beginning" balance and followed by its running balance.
namespace tovak {

struct StockCardQuery {
    QString warehouse{};
    QString product{};  // empty: every product with a balance row in the warehouse
    bool byPeriod = false;
    QDate date{};                       // the day of the card
    int year = 0, month = 0, week = 0;  // the week of the card, by period
};

// One row of the card; quantities in smallest units.
struct StockCardRow {
    bool beginning = false;
    QString warehouse{}, product{}, name{};
    QString trnNo{};  // "Beginning" for the opening row
    int source = -1;
    QDate date{};
    double in = 0, out = 0;  // out as a positive figure
    double ending = 0;       // the running balance after the row
    double ctn1 = 0, ctn2 = 0;
    QString packages{};  // "CTN / BOX / PCS"
    QString code{}, reff{}, ori{}, doc{};
    int seq = 0;
};

// "Month M, week W has no opening stock yet (its closing has not run)": what every report
// of a week without its opening snapshot says, the stock card's words.
QString NoOpeningText(const PeriodKey& week);
// Whether the week's openings are known: it has its opening snapshot, or nothing moved
// before it (a new depot's first week opens at 0). Nothing when the read failed.
std::optional<bool> WeekOpeningKnown(const PeriodKey& week);

struct StockCard {
    Outcome outcome;
    PeriodKey week;  // the calendar week of the card
    // The week has no opening snapshot at all (before its closing ran): the openings are
    // the movements of the week only, and the screen says so.
    bool snapshotMissing = false;
    std::vector<StockCardRow> rows;
};

// Reads the card by set statements: the openings of all products at once (the week's
// snapshot under its period key, plus the week's movements before the day), then the
// movements of the span in one pass. Refused with a clear message for a missing warehouse
// or product, a date or week outside the calendar, a week after the system's; failed with
// the server's text when a read failed (no half card).
StockCard ReadStockCard(const StockCardQuery& query);
// The same with each row handed over as it is read, none kept (rows stays empty).
StockCard ReadStockCard(const StockCardQuery& query,
                        const std::function<void(const StockCardRow&)>& each);

// The card's rows as "scard.rpt" reads them; the Beginning rows have no in and out.
ReportData StockCardReportData(const StockCard& card);

// The text of a movement source: "Principal", "Customer", "Other", "Internal", "Write Off",
// "Sample", "Sales" (10); empty for any other code.
QString StockSourceName(int code);

}  // namespace tovak
