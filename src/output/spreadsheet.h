#pragma once

#include <QString>

#include <functional>

#include "data/outcome.h"

class QAbstractItemModel;

namespace tovak {

// Writes the rows of a list as the user sees them (its order and filter) to an .xlsx
// workbook: the column captions in row 1 (bold, Tahoma 9, filled C0C0FF), the rows from row 2,
// numbers as numbers and dates as dates, each column as wide as its content. progress is
// told the rows done and may stop the work by returning false.
Outcome WriteSpreadsheet(const QAbstractItemModel& model, const QString& path,
                         const std::function<bool(int done, int total)>& progress = {});

class RowSet;

// The field-definition file a report author works from ("rpt_wh.ttx", "log_invsum.ttx"):
// plain text, one line per column of the row set: its name, type and length, separated by
// tabs. Written anew each time.
Outcome CreateFieldDefFile(const RowSet& rows, const QString& path);

}  // namespace tovak
