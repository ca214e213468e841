#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "data/outcome.h"
#include "inventory/documents.h"

// The save of one stock line: the checks, the stock check, the rows of a receipt, an issue
// or a transfer, the document number, all in one transaction.
namespace tovak {

// The header of the document the line belongs to.
struct StockHeader {
    QString docCode;       // "PDR", "SLD", ...
    QString warehouse;     // the chosen warehouse
    QString type;          // "IN" or "OUT"
    StockSource source = StockSource::Principal;
    QString code;          // the counterpart: principal, customer, other warehouse, ...
    QDate deliveryDate;    // the document date typed; invalid: none
    QString reff;
    QString ori;
};

// The line of an earlier document that a "TRAN" line reverses.
struct ReversedLine {
    QString trnNo;  // empty: the line reverses nothing
    int sequence = 0;
};

struct StockLine {
    QString product;
    int packageLevel = 3;  // 1 the largest package, 3 the smallest
    double qty = 0;        // in that package, positive
    QString remark;
    QDate expiry;          // invalid: none
    int sequence = 1;      // the line's number in the document
    // A reversal is saved without a stock check and marks the reversed line (and its
    // mirror in the other warehouse) in the same transaction; a line already marked is
    // refused, so no line is reversed twice.
    ReversedLine reverses;
};

// What a saved line leaves behind.
struct StockLineSaved {
    Outcome outcome;         // refused: not enough stock, no content, unknown product
    QString trnNo;           // the document's number, claimed by its first line
    QString checkedWarehouse;  // whose stock was too little, when refused for stock
};

// Saves the line. trnNo empty: the line is the document's first and claims its number.
// Several computers may save at once: the balance rows of the line are locked before the
// stock check, transfers lock them in warehouse order, and a deadlock or serialization
// failure is tried once more.
StockLineSaved SaveStockLine(const StockHeader& header, const StockLine& line,
                             const QString& trnNo);

// A warehouse and product whose balance row differs from its stock-card balance.
struct StockDifference {
    QString warehouse;
    QString product;
    double balance = 0;    // the balance row: what stock on hand shows
    double stockCard = 0;  // the period's opening snapshot plus its movements
};
// Every difference (of one warehouse, or of all when empty), read in one snapshot without
// locks that would hold up line saves.
Outcome VerifyStock(const QString& warehouse, QList<StockDifference>* differences);

// "Qty stock " + warehouse + " not enough!!"
QString StockNotEnoughText(const QString& warehouse);

}  // namespace tovak
