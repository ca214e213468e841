#pragma once

#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSet>
#include <QString>

#include "data/outcome.h"

// Report layouts: files of our own declarative format (JSON) in the Report folder, one per
// report, that a depot can change without a new program. docs/report-layouts.md describes
// the format. A layout is checked when it is loaded: a key, value or field the engine does
// not know is refused, never ignored, so a mistake cannot print a wrong figure.
namespace tovak {

// A text of a line placed in a column's own cell, aligned like the column.
struct ReportCell {
    QString field{};  // the column's field
    QString text{};   // may hold fields in braces, like a line
};

// One line of text: fixed words and fields in braces ({field:trn_no}, {sum:trn_small},
// {count}, {page}, {pages}, {printed}, {company}, {depot}, {period}).
struct ReportLine {
    QString text{};
    Qt::Alignment align = Qt::AlignLeft;
    bool bold = false;
    double size = 0;            // points; 0: the report's size
    QList<ReportCell> cells{};  // totals under their columns
};

struct ReportColumn {
    QString field{};
    QString heading{};
    double width = 20;  // millimetres
    Qt::Alignment align = Qt::AlignLeft;
    QString format{};       // "#,##0", "#,##0.00", "pack", a date format such as "dd/MM/yyyy"
    bool elide = false;     // long text shortened with an ellipsis (else cut at the edge)
    bool sum = false;       // summed in group footers and the summary ({sum:field})
    bool absolute = false;  // shown and summed without its sign (issues as positive figures)
    QString minus{};        // shows field - minus (a variance)
    QList<QPair<QString, QString>> labels{};  // value text → what is printed ("true" → "Closed")
};

struct ReportGroup {
    QString field{};  // a new group starts where this field's value changes
    QList<ReportLine> header{};
    QList<ReportLine> footer{};
    bool newPage = false;       // every group starts on a page of its own
    bool repeatHeader = false;  // a group that runs on is headed again, "(continued)"
};

struct ReportLayout {
    QPageSize::PageSizeId pageSize = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10};  // millimetres
    double fontSize = 8;
    QImage logo{};               // beside the header on every page
    double logoHeight = 0;       // millimetres
    QList<ReportLine> header{};  // on top of every page, above the column headings
    QList<ReportColumn> columns{};
    QList<ReportGroup> groups{};  // outermost first
    QList<ReportLine> summary{};  // after the last row
    QList<ReportLine> footer{};   // at the bottom of every page

    // The page the layout asks for; a printer's own choice may replace it.
    QPageLayout pageLayout() const;
    // Every field the rows must carry for this layout.
    QSet<QString> fieldsNeeded() const;
};

// Reads and checks a layout. A missing file gives the message "Can't find template!!"; a
// file that is not a layout gives the reason (with the line for a JSON error): unknown keys
// and values, sums of columns that are not summed, fields in braces that no column shows
// and no row may carry, columns wider than the printable width of the page.
Outcome LoadReportLayout(const QString& path, ReportLayout* layout);

// The Report folder of the application folder, with the shipped layouts installed in it.
QString ReportFolder();
// The layouts shipped with this program (shippedFolder) into a Report folder: a missing one
// goes in, and one still as an earlier program shipped it is replaced by this program's, so
// a new version's layouts reach every user. A depot's own file, or one of a downloaded
// archive, stays. What was shipped is recorded in the folder's ".shipped".
void InstallShippedLayouts(const QString& shippedFolder, const QString& folder);

}  // namespace tovak
