#pragma once

#include <QDateTime>
#include <QPageLayout>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

#include "data/outcome.h"
#include "output/reportlayout.h"

class QPagedPaintDevice;
class QPainter;

namespace tovak {

class RowSet;

// The rows a report prints, with their field names.
struct ReportData {
    QStringList fields;
    std::vector<QVariantList> rows;

    // keep, when given, chooses the rows (the rows a screen's search box lets through).
    static ReportData fromRowSet(RowSet& rows, const std::function<bool(RowSet&)>& keep = {});
    // A CSV file with a header line of field names; numbers and dd/MM/yyyy dates are read
    // as such.
    static Outcome fromCsv(const QString& path, ReportData* out);
};

// What the header and footer lines may name besides the rows; the screen that prints
// says the period.
struct ReportContext {
    QString company;
    QString depot;
    QString period;
    QDateTime printed = QDateTime::currentDateTime();
};

// The company and depot of the default company, for the report headers.
ReportContext DefaultReportContext(const QString& period = {});

// A report broken into pages, each of which can be painted on its own: a preview shows the
// first page as soon as the rows are counted.
//
// The rows are ordered by the group fields first (stably: inside a group they keep their
// order), so a group is one group whatever order the statement gave. Every page carries
// the header (its fields from the page's first row), the column headings and the footer;
// a group header stays with the group's first row, a group footer with its last row;
// groups may start on a page of their own and be headed again, "(continued)", on the next.
// A number that does not fit its column is printed smaller and, when it still does not
// fit, as "###" with a warning; it is never cut into another number.
class ReportDocument {
public:
    // The three are read, not copied: they must outlive the document.
    ReportDocument(const ReportLayout& layout, const ReportData& data,
                   const ReportContext& context);
    ~ReportDocument();
    ReportDocument(const ReportDocument&) = delete;
    ReportDocument& operator=(const ReportDocument&) = delete;

    // Orders and counts the pages on that paper. Refused when the rows lack a field the
    // layout names.
    Outcome paginate(const QPageLayout& page);
    int pageCount() const;
    const QPageLayout& pageLayout() const;
    // Paints page n (from 1) with the painter's origin at the page's printable area, on a
    // device of that resolution.
    void paintPage(QPainter* painter, int page, double dpi);
    // What could not be printed as it is, one sentence each, of the pages painted so far.
    QStringList warnings() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

struct RenderResult {
    Outcome outcome;
    int pages = 0;
    QStringList warnings;
};

// Renders every page to the device, on the layout's paper or, with keepDevicePage, on the
// paper the device has (a printer the user set up).
RenderResult RenderReport(QPagedPaintDevice* device, const ReportLayout& layout,
                          const ReportData& data, const ReportContext& context,
                          bool keepDevicePage = false);
// Renders to a PDF file, written under a temporary name and put in place when complete;
// nothing is left behind when it fails.
RenderResult WriteReportPdf(const QString& path, const ReportLayout& layout, const ReportData& data,
                            const ReportContext& context);

}  // namespace tovak
