#pragma once

#include <QList>
#include <QString>

// The stock documents of the stock entry, in the order of its document list.
namespace tovak {

// Sources of a movement: the position is the stored trn_source.
enum class StockSource { Principal = 0, Customer, OtherWarehouse, Internal, WriteOff, Sample };

struct StockDocumentKind {
    QString code;     // "PDR"
    QString caption;  // "Purchase Delivery Receipt"
    QString type;     // "IN" or "OUT"; empty: from the reversed document ("TRAN")
    StockSource source;
    QString warehouses;      // the statement of the warehouse list
    int numberCode() const;  // the counter: position in the list + 100
    int position = 0;
};

const QList<StockDocumentKind>& StockDocuments();
const StockDocumentKind* FindStockDocument(const QString& code);

// "PRINCIPAL", "CUSTOMER", "OTHER WAREHOUSE", "INTERNAL", "WRITE OFF", "SAMPLE".
QStringList StockSourceNames();
// The code button's caption: the source name, "WAREHOUSE" for another warehouse.
QString StockSourceButton(StockSource source);

}  // namespace tovak
