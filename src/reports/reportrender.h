#pragma once

#include <QDate>
#include <QStringList>
#include <QVariantList>

#include <vector>

#include "data/outcome.h"
#include "reports/reportlayout.h"

class QPagedPaintDevice;

namespace tovak {

class RowSet;

// The rows a report prints: its field names and one value list per row.
struct ReportData {
    QStringList fields;
    std::vector<QVariantList> rows;

    static ReportData fromRowSet(RowSet& rows);
    // A CSV file with a header line of field names; numbers and dd/MM/yyyy dates are read
    // as such. Refused with the line of the first malformed row.
    static Outcome fromCsv(const QString& path, ReportData* out);
};

// What the header and footer lines may name besides the rows.
struct ReportContext {
    QString company;
    QString depot;
    QString period;
    QDateTime printed = QDateTime::currentDateTime();
};

// The company and depot of the default company, for the report headers.
ReportContext DefaultReportContext(const QString& period = {});

// Lays the rows out on the device's pages (set to the layout's page size, orientation and
// margins): the header and column headings on every page, groups with their header and
// footer lines and sums (a group header is not left alone at the bottom of a page), the
// summary, and the footer with "page x of y". Returns the number of pages.
int RenderReport(QPagedPaintDevice* device, const ReportLayout& layout, const ReportData& data,
                 const ReportContext& context);

// A value as a column shows it.
QString FormatReportValue(const QVariant& value, const QString& format,
                          const QVariantList& row = {}, const QStringList& fields = {});

}  // namespace tovak
