#pragma once

#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include "data/outcome.h"

// Report layouts: files of our own declarative format (JSON) in the Report folder, one per
// report, that a depot can change without a new program. docs/report-layouts.md describes
// the format.
namespace tovak {

// One line of text: fixed words and fields in braces ({field:trn_no}, {sum:trn_small},
// {count}, {page}, {pages}, {printed}, {company}, {depot}, {period}).
struct ReportLine {
    QString text;
    Qt::Alignment align = Qt::AlignLeft;
    bool bold = false;
    double size = 0;  // points; 0: the report's size
};

struct ReportColumn {
    QString field;
    QString heading;
    double width = 20;  // millimetres
    Qt::Alignment align = Qt::AlignLeft;
    QString format;  // "#,##0", "#,##0.00", "pack", a date format such as "dd/MM/yyyy"
    bool elide = false;  // long text shortened with an ellipsis (else cut at the edge)
    bool sum = false;  // summed in group footers and the summary ({sum:field})
};

struct ReportGroup {
    QString field;  // a new group starts where this field's value changes
    QList<ReportLine> header;
    QList<ReportLine> footer;
};

struct ReportLayout {
    QPageSize::PageSizeId pageSize = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10};  // millimetres
    double fontSize = 8;
    QList<ReportLine> header;   // on top of every page, above the column headings
    QList<ReportColumn> columns;
    QList<ReportGroup> groups;  // outermost first
    QList<ReportLine> summary;  // after the last row
    QList<ReportLine> footer;   // at the bottom of every page
};

// Reads a layout. A missing file gives the message "Can't find template!!"; a file that is
// not a layout gives the reason, with the line for a JSON error.
Outcome LoadReportLayout(const QString& path, ReportLayout* layout);

// The Report folder of the application folder, with the shipped layouts installed in it
// where a depot has none of its own.
QString ReportFolder();

}  // namespace tovak
