#pragma once

#include <QDate>
#include <QString>

#include "data/database.h"
#include "data/outcome.h"
#include "data/period.h"
#include "data/tables.h"

namespace tovak {

// Stock questions about one warehouse and product.
class cBalanceIV {
public:
    QString Product_Code;
    QString Warehouse_Code;
    qint16 Year_Period = 0, Month_Period = 0, Week_Period = 0;
    QDate Date_Start, Date_Process;

    double Qty_On_Hands = 0;
    double Qty_Begin = 0;

    // The period arguments of a stock question on that date: its week's key and first day.
    // Refused outside the calendar, failed when the calendar could not be read.
    Outcome SetPeriodFor(const QDate& date);
    // The balance row; failed when the query failed (and the quantity reads 0).
    Outcome BalanceStockOnHands();
    // The opening snapshot of the period; failed when the read failed (and Qty_Begin is 0).
    Outcome BeginBalanceStockCard();
    // The opening snapshot plus the movements from Date_Start to Date_Process; failed when a
    // read failed, so a broken connection is never taken for an empty stock.
    Outcome BalanceStockCard();
};

}  // namespace tovak
