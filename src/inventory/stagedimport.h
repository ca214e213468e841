#pragma once

#include <QString>
#include <QStringList>

#include "data/outcome.h"
#include "inventory/takeover.h"

// The DOP and SRL files of the distribution system loaded into the pending lines.
namespace tovak {

struct StagedImport {
    Outcome outcome;
    int lines = 0;            // loaded (or, checking only, that would be)
    QStringList documents{};  // the numbers the file carries
    QStringList dropped{};    // "FILE:LINE: ..." for lines already taken over, left out
};

// Columns by name in any order and case, the key fields (number, product, warehouse) not
// empty, the usual defaults for other empty fields ("0", 0, false, 30/12/1899), day/month/year
// or ISO dates, plain numbers, texts no longer than their columns; a fault refuses the file
// with "FILE:LINE: column: reason" and changes nothing. In one transaction the pending lines
// of the documents the file carries (found by a first pass) are replaced by its rows, each
// checked and sent to COPY as it is read; a line whose product was taken over already from
// its document is left out and reported. checkOnly: only the reading.
StagedImport ImportStagedFile(StagedKind kind, const QString& path, bool checkOnly = false);

}  // namespace tovak
