#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

#include "data/database.h"
#include "data/outcome.h"
#include "data/period.h"
#include "inventory/stockrules.h"

// The save of a stock document: the checks, the stock check, the rows of a receipt, an issue
// or a transfer, the document number, all in one transaction.
namespace tovak {

// The line of an earlier document that a "TRAN" line reverses.
struct ReversedLine {
    QString trnNo{};  // empty: the line reverses nothing
    int sequence = 0;
};

struct StockLine {
    QString product{};
    int packageLevel = 3;  // 1 the largest package, 3 the smallest
    double qty = 0;        // in that package, a whole number above 0
    QString remark{};      // empty: none
    QDate expiry{};        // invalid: none
    // The super user who allowed a receipt whose expiry is missing or too short; the caller
    // has checked the password (the authorisation dialog, or tovakctl).
    QString authorisedBy{};
    int sequence = 1;  // the line's number in the document
    // A reversal is saved without a stock check and marks the reversed line (and its
    // mirror in the other warehouse) in the same transaction; a line already marked is
    // refused, so no line is reversed twice.
    ReversedLine reverses{};
};

// What a saved document (or line) leaves behind.
struct StockLineSaved {
    Outcome outcome;           // refused by a rule of the document or a line, or failed
    QString trnNo;             // the document's number, claimed by its first line
    QString checkedWarehouse;  // whose stock was too little, when refused for stock
    int line = 0;              // the line refused or failed; 0: the header or the commit
};

// Saves the lines of a document in one transaction: all of them, or none. trnNo empty:
// the document is new and claims its number. Every rule of the header and the lines is
// checked first; then the locks are taken in the one order every save uses (the settings
// row shared, the counter, the reversed lines, the balance rows sorted by warehouse and
// product), so two saves never wait for each other in a circle; a deadlock or
// serialization failure all the same retries the whole document.
StockLineSaved SaveStockDocument(const StockHeader& header, const QList<StockLine>& lines,
                                 const QString& trnNo);
// The lines of a document that come from elsewhere (a DOP or SRL being taken over), read
// and removed by the source inside the save's transaction: after the business day is held
// and before the counter is claimed, so the order of locks stays the one of every save, and
// a retry takes them anew. A refusal or failure of the source ends the save.
using LineSource = std::function<Outcome(QList<StockLine>* lines)>;
StockLineSaved SaveStockDocumentFrom(const StockHeader& header, const LineSource& source,
                                     const QString& trnNo);
// One line of the stock entry: a document of that one line under trnNo (empty: new).
StockLineSaved SaveStockLine(const StockHeader& header, const StockLine& line,
                             const QString& trnNo);

// Each balance row beside its stock-card balance (columns wh, prd, balance, card): the week's
// opening snapshot under its period key plus the movements from the week's first day up to,
// not including, `until`. One warehouse or all (empty), one product or all. The stock card
// opens its rows with it and the stock check compares the two columns.
Statement StockCardBalances(const PeriodKey& week, const QDate& until, const QString& warehouse,
                            const QString& product = {});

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
