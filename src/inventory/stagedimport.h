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

// Reads the whole file first: columns by name in any order and case, the key fields (number,
// product, warehouse) not empty, the usual defaults for other empty fields ("0", 0, false,
// 30/12/1899), day/month/year or ISO dates, plain numbers, texts no longer than their
// columns; a fault refuses the file with "FILE:LINE: column: reason" and changes nothing.
// Then in one transaction the pending lines of the documents the file carries are replaced
// by its rows, loaded with COPY; a line whose product was taken over already from its
// document is left out and reported. checkOnly: stops after the reading.
StagedImport ImportStagedFile(StagedKind kind, const QString& path, bool checkOnly = false);

}  // namespace tovak
