#pragma once

#include <QString>

class QAbstractItemModel;
class QPrinter;
class QWidget;

namespace tovak {

// Prints a list's rows as shown (filter and order) under its headings, page by page.
void PrintGrid(QPrinter* printer, const QAbstractItemModel* model, const QString& title);

// "Preview": the print preview of the list; with setup first the page setup.
void PreviewGrid(QWidget* parent, const QAbstractItemModel* model, const QString& title,
                 bool pageSetupFirst);

}  // namespace tovak
