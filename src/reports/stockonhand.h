#pragma once

#include <QString>

#include <vector>

#include "data/database.h"
#include "data/outcome.h"
#include "reports/reportrender.h"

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

// The list's statement, its values bound: the current balances (v_end_wh1) or the week's
// openings (v_end_wh2), ordered by warehouse, principal and product. The report layouts read
// the same rows (all the views' columns, or those named).
Statement StockOnHandStatement(const StockOnHandQuery& query,
                               const QString& columns = QStringLiteral("*"));

struct StockOnHandRow {
    QString warehouse, principal, group, brand, product, name;
    double ctn1 = 0, ctn2 = 0;
    double qty = 0;  // smallest units
};

// Refused, before any read, when the week's numbers cannot name a week; failed with the
// server's text when the read failed (and no row is kept).
Outcome ReadStockOnHand(const StockOnHandQuery& query, std::vector<StockOnHandRow>* rows);

// "There is no week W of month M in Y." for numbers no calendar has; done otherwise.
Outcome CheckPeriodNumbers(int year, int month, int week);

}  // namespace tovak
