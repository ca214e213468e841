#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

#include "data/database.h"
#include "data/outcome.h"
#include "data/period.h"
#include "inventory/documents.h"

// The rules of a stock document's header and lines, in one place: the stock entry screen
// asks them as the clerk types, and every save (screen, tovakctl, take-overs, imports) asks
// them again inside its transaction, so the same input is refused with the same text
// whoever saves it.
namespace tovak {

// The business date every stock write takes, read with the settings row held shared until
// the caller's transaction ends: a closing that moves the date waits for the write, and the
// write for the closing. Refused while the database is locked; failed when a read failed.
struct BusinessDay {
    Outcome outcome;
    QDate today;
    PeriodKey period;  // the week of today
};
BusinessDay HoldBusinessDay();

// The header of the document a line belongs to.
struct StockHeader {
    QString docCode{};    // "PDR", "SLD", ...
    QString warehouse{};  // the chosen warehouse
    QString type{};       // "IN" or "OUT"
    StockSource source = StockSource::Principal;
    QString code{};        // the counterpart: principal, customer, other warehouse, ...
    QDate deliveryDate{};  // the document date typed; invalid: none
    QString reff{};
    QString ori{};
    QString truckNo{};  // "IMPORT" for a line taken over from a DOP or SRL
    // Returns come from customers the depot may not have registered: such a code is taken
    // only when the user said so.
    bool unregisteredCustomer = false;
};

// What the counterpart code of a header is, when it passes.
struct CounterpartCheck {
    Outcome outcome;      // refused with the screen's text, or failed with the server's
    QString description;  // the caption beside the code box
    QString company;      // the owning company of the other warehouse, when it is one
    // Refused only because the code is not a registered customer.
    bool unregisteredCustomer = false;
};

// The code of the header by its source: a principal, a customer (any code that is not
// empty; an unregistered one only with the header's consent), another warehouse of the
// kind the document takes and not the chosen one, a company or an internal vehicle.
// originDoc: for a "TRAN" document, the document it reverses.
CounterpartCheck CheckCounterpart(const StockHeader& header, const QString& originDoc = {});

// Whether the chosen warehouse is one the document lists; refused with
// warehouse + " code not verified!!" when it is not, or does not exist.
Outcome CheckDocumentWarehouse(const StockHeader& header);

// The reads of the checks above and of ReadStockProducts, as they run them, for a save that
// sends them ahead together; none for a check that reads nothing.
std::optional<Statement> CounterpartRead(const StockHeader& header, const QString& originDoc = {});
std::optional<Statement> DocumentWarehouseRead(const StockHeader& header);
Statement StockProductsRead(const StockHeader& header, const QStringList& codes);

// A product as a stock line uses it.
struct StockProduct {
    QString code, name, barcode;
    QString packs[3];
    double ctn1 = 0, ctn2 = 0;
    int lockDays = 0;
};

// The warehouses the code box of a document may name, as its lookup lists them: the same
// rule the counterpart check applies, without the document's own warehouse.
Statement OtherWarehouseLookup(const QString& doc, const QString& ownWarehouse);

// The product of a line, by its code or by its barcode (as a handheld scanner types it): it
// exists and, for a principal's document, is that principal's. Refused with "Product Code
// not found!" (with the code shown when it was all digits, a barcode), with the principal it
// belongs to, or with the products of a barcode that names more than one.
Outcome CheckStockProduct(const StockHeader& header, const QString& typed, StockProduct* product);
// The products of a whole document in one read, by code: those that pass the rule above.
Outcome ReadStockProducts(const StockHeader& header, const QStringList& codes,
                          QHash<QString, StockProduct>* products);
// "Product Code not found!"
QString ProductNotFoundText();

// The smallest units of a quantity in a package level (1 the largest), by the product's
// contents; refused when the level has no content above 0 or the quantity is not a whole
// number above 0 or is too large. A count (the opname) takes 0 too: an empty shelf.
Outcome SmallestUnits(const StockProduct& product, int packageLevel, double qty, double* small,
                      bool count = false);

// Whether a receipt of the product needs a supervisor's authorisation for its expiry: a
// "PDR" of a product with an age limit whose expiry is missing or earlier than the system
// date plus the limit.
bool ExpiryNeedsAuthorisation(const QString& docCode, const StockProduct& product,
                              const QDate& today, const QDate& expiry);
// The refusal of such a line without an authorisation.
QString ExpiryRefusedText(const StockProduct& product, const QDate& today);
// Whether the account may authorise: it exists and is a super user. Failed when it could
// not be read.
Outcome CheckSupervisor(const QString& user);

// "Customer X is not registered."; the screen asks it with " Save anyway?".
QString UnregisteredCustomerText(const QString& code);
// "Warehouse code must be different form warehouse source!!"
QString SameWarehouseText();
// source button + " code not verified!!"
QString CodeNotVerifiedText(StockSource source);

// The most lines a document holds: its line numbers are 16-bit.
inline constexpr int kMaxDocumentLines = 32767;

}  // namespace tovak
