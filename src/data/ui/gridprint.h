#pragma once

#include <QString>

class QAbstractItemModel;
class QPrinter;
class QWidget;

namespace tovak {

// Prints a list's rows as shown (filter and order) under its headings, page by page.
void PrintGrid(QPrinter* printer, const QAbstractItemModel* model, const QString& title);

// Landscape when the list's columns at their natural widths do not fit a portrait page.
void ChooseGridOrientation(QPrinter* printer, const QAbstractItemModel* model);

// "Preview": the print preview of the list; with setup first the page setup.
void PreviewGrid(QWidget* parent, const QAbstractItemModel* model, const QString& title,
                 bool pageSetupFirst);

}  // namespace tovak
