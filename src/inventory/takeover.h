#pragma once

#include <QDate>
#include <QString>

#include <vector>

#include "inventory/stockline.h"

// The take-over of the documents the distribution system sends: a DOP (delivery plan) leaves
// the depot as a "SLD" document into the vehicle, an SRL (return list) comes back as a "SRD"
// document from it. Their pending lines wait in "AA02f" and "AA02h" until taken over.
namespace tovak {

enum class StagedKind { Dop, Srl };

struct TakeOverRequest {
    StagedKind kind = StagedKind::Dop;
    QString number{};     // the DOP or SRL number, "Ext No:" of the stock entry
    QString warehouse{};  // the depot's warehouse, the stock entry's chosen one
    QString vehicle{};    // the receiving (DOP) or returning (SRL) warehouse, the code box
    QString reff{};
    QDate deliveryDate{};
    QString product{};     // empty: every pending product at once
    int packageLevel = 3;  // of the quantity typed for one product
    double qty = 0;        // typed for one product: must be the document's quantity
    QString trnNo{};       // the stock entry's document to continue; empty: a new one
};

struct TakeOver {
    StockLineSaved saved;
    int lines = 0;  // products written
};

// Writes each pending product of the document as one line, "IMPORT" as the truck, "GS" as
// the remark and the number as the origin, through the stock document save: all products or
// none. The pending lines are removed in the same transaction and the quantity written is
// the sum of the lines removed, so two computers never take one product over twice. Refused
// (and nothing removed) when the document names another warehouse, is cancelled or settled,
// has nothing pending, holds a product missing from the master ("Product code not
// verified!!"), a quantity of 0 or below, a product without a smallest package or contents,
// or when the quantity typed for one product is not the document's.
TakeOver TakeOverStaged(const TakeOverRequest& request);

// Whether the document has lines pending for the warehouse: done, or refused with why not
// (missing, of another warehouse, cancelled, settled), as the take-over would be.
Outcome CheckStagedDocument(StagedKind kind, const QString& number, const QString& warehouse);

// A product pending on a document, as the take-over screens list it: its quantity in
// smallest units and, for a DOP, the warehouse's stock on hand. A product missing from the
// master keeps its row, marked.
struct StagedProduct {
    QString product, name;
    double ctn1 = 1, ctn2 = 1;
    double qty = 0;
    double onHand = 0;
    bool inMaster = false;
};
Outcome ReadStagedProducts(StagedKind kind, const QString& number, const QString& warehouse,
                           std::vector<StagedProduct>* products);
// Drops a product's pending lines from the document without any movement.
Outcome DropStagedProduct(StagedKind kind, const QString& number, const QString& warehouse,
                          const QString& product);

// The document's code and table by kind: "SLD" from "AA02f", "SRD" from "AA02h".
QString StagedDocCode(StagedKind kind);
QString StagedName(StagedKind kind);  // "DOP" or "SRL"
// One product is taken over whole: the quantity typed in the package chosen must be the
// document's quantity of it (staged, in the smallest package). The take-over's own rule, for
// the screen to ask before its question.
Outcome CheckTakeOverQuantity(StagedKind kind, const StockProduct& product, int packageLevel,
                              double qty, double staged);
// The table of the kind's pending lines.
QString StagedTable(StagedKind kind);

}  // namespace tovak
