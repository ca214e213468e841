/*
 * Holds the fixed list of stock document kinds, each with its direction, its movement source and
 * the statement that lists the warehouses it may use. The list is built once, on first use. Its
 * order sets each kind's position and therefore its counter number, and FindStockDocument looks
 * kinds up in it by code.
 */
#include "documents.h"

namespace tovak {

namespace {

// Shared by PDR, SRD, SLD, SMPL and STL, while kOutlet serves SRN and SDN.
const char kDefaultOrSecond[] =
    "Select wh_code, wh_name from mst_warehouse where wh_default=true or wh_second=true";
const char kOutlet[] =
    "Select wh_code, wh_name from mst_warehouse where wh_default=false and "
    "wh_tipe=true and wh_second=false";

}  // namespace

int StockDocumentKind::numberCode() const
{
    return position + 100;
}

const QList<StockDocumentKind>& StockDocuments()
{
    using S = StockSource;
    static const QList<StockDocumentKind> documents = [] {
        QList<StockDocumentKind> d{
            {"PDR", "Purchase Delivery Receipt", "IN", S::Principal, kDefaultOrSecond},
            {"STII", "Stock Transfer Internal IN", "IN", S::Internal,
             "Select wh_code, wh_name from mst_warehouse where wh_tipe=true and wh_stio=false"},
            {"STIO", "Stock Transfer Internal OUT", "OUT", S::Internal,
             "Select wh_code, wh_name from mst_warehouse where wh_tipe=true"},
            {"SRN", "Sales Return Note", "IN", S::Customer, kOutlet},
            {"SRD", "Stock Return", "IN", S::OtherWarehouse, kDefaultOrSecond},
            {"PRN", "Purchase Return Note", "OUT", S::Principal,
             "Select wh_code, wh_name from mst_warehouse where wh_default=true or "
             "wh_second=true or wh_tipe=true order by wh_default desc"},
            {"SLD", "Stock Loading", "OUT", S::OtherWarehouse, kDefaultOrSecond},
            {"SMPL", "Sample", "OUT", S::Sample, kDefaultOrSecond},
            {"SDN", "Stock Destroy Note", "OUT", S::WriteOff, kOutlet},
            {"STL", "Stock Transfer Location", "IN", S::OtherWarehouse, kDefaultOrSecond},
            {"TRAN", "Transit", "", S::OtherWarehouse,
             "Select wh_code, wh_name from mst_warehouse ORDER BY wh_code asc"},
            {"WTL", "Warehouse Transfer Location", "OUT", S::OtherWarehouse,
             "Select wh_code, wh_name from mst_warehouse where wh_default=true"},
        };
        // Positions come from the order above, so numberCode gives PDR 100, STII 101 and WTL 111.
        // Inserting a kind in the middle renumbers every kind after it.
        for (int i = 0; i < d.size(); ++i)
            d[i].position = i;
        return d;
    }();
    return documents;
}

const StockDocumentKind* FindStockDocument(const QString& code)
{
    // Returns a pointer into the static list, which stays valid for the program's life, or nullptr
    // for an unknown code.
    for (const StockDocumentKind& d : StockDocuments())
        if (d.code == code)
            return &d;
    return nullptr;
}

QStringList StockSourceNames()
{
    // The order follows StockSource's values, so a source's int indexes its name.
    return {QStringLiteral("PRINCIPAL"),       QStringLiteral("CUSTOMER"),
            QStringLiteral("OTHER WAREHOUSE"), QStringLiteral("INTERNAL"),
            QStringLiteral("WRITE OFF"),       QStringLiteral("SAMPLE")};
}

QString StockSourceButton(StockSource source)
{
    // QList::value gives an empty string for an index outside the list.
    return source == StockSource::OtherWarehouse ? QStringLiteral("WAREHOUSE")
                                                 : StockSourceNames().value(int(source));
}

}  // namespace tovak
