#pragma once

#include <QDate>
#include <QString>

#include <vector>

#include "data/outcome.h"
#include "data/period.h"
#include "output/reportrender.h"

// The stock opname: a physical count per product, stored beside the quantity the balance
// showed at that moment. Counts never move stock and never change a balance.
namespace tovak {

// The counter of opname numbers.
inline constexpr int kOpnameCounter = 111;

// One opname row, written inside the caller's transaction after the number is claimed.
class cTrnSOP {
public:
    QString Trn_No, WH_Code, Reff_No, Ori_No, Product_Code, Package;
    qint16 Sequence = 0;
    double Qty = 0, Small = 0, Small_Sys = 0;
    QDate Date_Trn;
    PeriodKey Period;

    // The row, then the system quantity of every line of the same product in the document
    // (of its warehouse) set to the latest one.
    Outcome Rec_Save(const QString& table);
};

// A count as the entry screen or a command gives it.
struct OpnameCount {
    QString warehouse{};
    QString reff{}, ori{};
    QString product{};
    int packageLevel = 3;  // 1 the largest package
    double qty = 0;        // whole, 0 or more
};

struct OpnameSaved {
    Outcome outcome;
    QString trnNo{};
    int sequence = 0;
    double small = 0;     // the count in smallest units
    double smallSys = 0;  // the balance read under the save's locks
};

// Saves one count. trnNo empty: a new opname that claims its number. The lock order of every
// stock write: the settings row shared (the lock flag and the date), the counter or the
// document, then the balance row; the system quantity is read under that lock, in the same
// transaction, and a failed read refuses the save. A closed opname takes no count; an
// existing one takes its next line number as its highest plus one.
OpnameSaved SaveOpnameCount(const OpnameCount& count, const QString& trnNo);

// Removes a line of an open opname; the last line of a document stays
// ("Can't delete when Item only 1!!").
Outcome DeleteOpnameLine(const QString& trnNo, int sequence);

// An opname as the entry screen reopens it.
struct OpnameDocument {
    QString trnNo, warehouse, reff, ori;
    bool closed = false;
};
// Refused when there is no such opname.
Outcome ReadOpnameDocument(const QString& trnNo, OpnameDocument* doc);
// "The opname X is closed; it cannot be changed."
QString OpnameClosedText(const QString& trnNo);

// A line of an opname as its entry grid shows it.
struct OpnameLine {
    int sequence = 0;
    QString product, name, package;
    double qty = 0, small = 0, smallSys = 0;
    double ctn1 = 0, ctn2 = 0;
};
Outcome ReadOpnameLines(const QString& trnNo, std::vector<OpnameLine>* lines);

// One row of the opname report: a product of a document, its counts summed.
struct OpnameReportRow {
    QString warehouse, trnNo, reff;
    QDate date;  // the latest count of the product in the document
    QString principal, product, name;
    double ctn1 = 0, ctn2 = 0;
    double counted = 0, system = 0;  // smallest units
    bool closed = false;
};
// The counts dated in the span, one row per warehouse, document and product.
Outcome ReadOpnameReport(const QDate& from, const QDate& to, std::vector<OpnameReportRow>* rows);
// The variance as the report prints it: system minus counted, each count with its sign (a
// count above the system quantity is "0 / 0 / -6").
QString OpnameVariantText(const OpnameReportRow& row);

// The report's rows as "iv_10.rpt" reads them.
ReportData OpnameReportData(const std::vector<OpnameReportRow>& rows);

// "Update Stock System": the system quantity of every open count dated in the span set to
// the balance now (0 where there is no balance row), in one statement.
Outcome UpdateOpnameSystemStock(const QDate& from, const QDate& to, int* updated = nullptr);

}  // namespace tovak
