#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "data/database.h"
#include "data/outcome.h"
#include "output/reportrender.h"

// Stock on hand: the balance of every product per warehouse, now or at the opening of a
// calendar week, with the product's names and package contents.
namespace tovak {

struct StockOnHandQuery {
    bool current = true;                // false: the opening of the week below
    int year = 0, month = 0, week = 0;  // the week by its period year, month and week
    QString warehouse{};                // empty: every warehouse
    QString principal{};                // empty: every principal
    bool hideZero = false;
};

struct StockOnHandRow {
    QString warehouse, principal, group, brand, product, name;
    QString warehouseName, principalCode, largestPack;
    double ctn1 = 0, ctn2 = 0;
    double qty = 0;  // smallest units
};

// The balances now (v_end_wh1) or at the week's opening (v_end_wh2), ordered by warehouse,
// principal and product. Refused, before any read, when the week's numbers cannot name a week;
// failed with the server's text when the read failed (and no row is kept).
Outcome ReadStockOnHand(const StockOnHandQuery& query, std::vector<StockOnHandRow>* rows);
// The same with each row handed over as it is read, none kept.
Outcome ReadStockOnHand(const StockOnHandQuery& query,
                        const std::function<void(const StockOnHandRow&)>& each);

// Refused, before any read, when the query's week cannot give a true list: numbers no calendar
// has, a week to come, a week without its opening snapshot.
Outcome CheckStockOnHandWeek(const StockOnHandQuery& query);
// The list's statement over the two views of the balances (now, and at the week's opening),
// unordered, with the query's values bound; kStockOnHandColumns read by StockOnHandRowAt.
extern const QString kStockOnHandColumns;
Statement StockOnHandStatement(const StockOnHandQuery& query, const QString& columns,
                               const QString& nowView, const QString& weekView);
StockOnHandRow StockOnHandRowAt(const RowSet& rows, int firstColumn);

// The rows as "SOH.rpt" and "SOH1.rpt" read them.
ReportData StockOnHandReportData(const std::vector<StockOnHandRow>& rows);

// "There is no week W of month M in Y." for numbers no calendar has; done otherwise.
Outcome CheckPeriodNumbers(int year, int month, int week);

}  // namespace tovak
