#pragma once

#include <QString>

class QAbstractItemModel;
class QWidget;

namespace tovak {

// The list as the user sees it into a new spreadsheet, opened with the desktop's program
// for .xlsx files; a long list shows its progress and may be stopped. When no program can
// open it, "Can't find default program [Excel or WPS Spreadsheets] to run this file!!!
// Contact your's IT" and where the file is. Returns the file written, empty when nothing was.
QString ExportGridToSpreadsheet(QWidget* parent, const QAbstractItemModel& model);

}  // namespace tovak
