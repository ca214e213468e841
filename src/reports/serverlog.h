#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "data/database.h"
#include "inventory/takeover.h"

// The movement log of a span of days, line by line or one row per document, as the server
// log screen lists and prints it; and what the DOP and SRL files left pending.
namespace tovak {

// The filter keys in the order of the screen's list: "ALL", "TRN NUMBER", "REFF NUMBER",
// "ORI NUMBER", "PRINCIPAL", "ITEM CODE", "WAREHOUSE", "DOCUMENT", "TRANSIT NUMBER".
QStringList ServerLogKeys();

struct ServerLogQuery {
    bool summary = false;  // one row per document
    QDate from{}, to{};
    int key = 0;      // position in ServerLogKeys()
    QString value{};  // the filter's text
};

// The statement of the list, values bound, in document order (number, warehouse, line; the
// summary by document code and number) so that the prints' groups follow it. The detail
// leaves out only the other side of a transfer between buildings ("VS" rows of "STL"), the
// summary every "VS" row. "PRINCIPAL" and "ITEM CODE" do not narrow the summary.
// "TRANSIT NUMBER" takes the lines of the span whose number or origin is the text.
Statement ServerLogStatement(const ServerLogQuery& query);

// "Principal", "Customer", "Oth. Wh", "Internal", "Write Off", "Sample", "Sales"; empty for
// any other source code.
QString ServerLogSourceName(int source);

// One row per pending document of the DOP or SRL lines: trn_wh_code, trn_no, trn_date,
// trn_da_date, trn_reff, the status texts and the numbers of customers and consignments.
Statement StagedDocumentsStatement(StagedKind kind);

}  // namespace tovak
