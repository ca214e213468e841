/*
 * Lays out report rows on a paged paint device by running the same Pager over the data twice:
 * first with no painter, only to count the pages, then with a painter and that count so "{pages}"
 * can be filled. Pager walks the rows in order and keeps a running vertical position on the page.
 * When a group's value changes it closes the inner groups first and then opens the new headers. It
 * adds each row to one sum table per group level plus one for the whole report. It starts a new
 * page whenever the next block would run into the footer. FormatReportValue turns a value into the
 * text a column shows. ReportData is filled from a RowSet or a CSV file, and DefaultReportContext
 * reads the company texts.
 */
#include "reportrender.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>

#include <functional>

#include "data/csv.h"
#include "data/database.h"
#include "data/formatting.h"

namespace tovak {

namespace {

// The one font family for every line, heading and cell; only the size and weight vary.
const QString kFont = QStringLiteral("DejaVu Sans");

double numberOf(const QVariant& v)
{
    return v.toDouble();
}

// One pass over the rows: with a painter it paints, without one it only counts the pages.
class Pager {
public:
    // pages is the total from an earlier counting pass, 0 on that pass itself. m_mm is device
    // pixels per millimetre: at 96 dpi it is about 3.78, so a 20 mm column is about 75.6 pixels
    // wide.
    Pager(QPagedPaintDevice* device, QPainter* painter, const ReportLayout& layout,
          const ReportData& data, const ReportContext& context, int pages)
        : m_device(device), m_painter(painter), m_layout(layout), m_data(data),
          m_context(context), m_pages(pages)
    {
        const QPageLayout page = device->pageLayout();
        const QRectF area = page.paintRectPixels(device->logicalDpiX());
        m_width = area.width();
        m_height = area.height();
        m_mm = device->logicalDpiX() / 25.4;
        // Caches each column's position in data.fields; a field the data lacks gives -1, which
        // paintRow shows as an empty cell.
        for (const ReportColumn& c : layout.columns)
            m_at.append(static_cast<int>(data.fields.indexOf(c.field)));
        // One sum table per group plus index 0 for the whole report.
        m_sums.resize(static_cast<size_t>(layout.groups.size()) + 1);
    }

    // Example with groups [depot, product]: the previous row (A, X) followed by (A, Y) sets
    // changed to 1, so only the product footer closes and only the product header opens; (B, Y)
    // sets changed to 0, closing product then depot and opening both headers. The first row sets
    // changed to 0, so every header opens and nothing closes.
    int run()
    {
        startPage();
        QVariantList previous;
        const int groups = static_cast<int>(m_layout.groups.size());
        for (size_t r = 0; r < m_data.rows.size(); ++r) {
            const QVariantList& row = m_data.rows[r];
            // The outermost group whose value changed closes with every group inside it.
            int changed = r == 0 ? 0 : groups;
            // The comparison starts at the outermost group; a row where no group value changed
            // keeps changed at groups, so no group closes and no header opens.
            for (int g = 0; r > 0 && g < groups; ++g) {
                if (value(row, m_layout.groups[g].field) != value(previous, m_layout.groups[g].field)) {
                    changed = g;
                    break;
                }
            }
            // Footers are filled from the previous row, the last row of the group that is ending.
            if (r > 0)
                for (int g = groups - 1; g >= changed; --g)
                    closeGroup(g, previous);
            for (int g = changed; g < groups; ++g) {
                // A group header is never left alone at the bottom of a page.
                const double need = linesHeight(m_layout.groups[g].header) + rowHeight();
                if (m_y + need > bodyBottom())
                    newPage();
                lines(m_layout.groups[g].header, row, g + 1);
            }
            if (m_y + rowHeight() > bodyBottom())
                newPage();
            paintRow(row);
            // Every row is added at every level, so the report total and each open group's total
            // grow together.
            for (size_t s = 0; s < m_sums.size(); ++s)
                add(m_sums[s], row);
            ++m_count;
            previous = row;
        }
        // With no rows no group was ever opened, so no footers are printed; the summary below
        // still is, with an empty row.
        if (!m_data.rows.empty())
            for (int g = groups - 1; g >= 0; --g)
                closeGroup(g, previous);
        // The summary is never split: if it does not fit above the footer, all of it moves to a
        // new page.
        if (m_y + linesHeight(m_layout.summary) > bodyBottom())
            newPage();
        lines(m_layout.summary, previous, 0);
        endPage();
        return m_page;
    }

private:
    // Looks up the field by name on every call; a missing field or a short row gives an invalid
    // QVariant, which FormatReportValue turns into empty text.
    QVariant value(const QVariantList& row, const QString& field) const
    {
        const qsizetype at = m_data.fields.indexOf(field);
        return at >= 0 && at < row.size() ? row[at] : QVariant();
    }

    QFont font(double size, bool bold) const
    {
        QFont f(kFont);
        f.setPointSizeF(size > 0 ? size : m_layout.fontSize);
        f.setBold(bold);
        return f;
    }

    double lineHeight(double size) const
    {
        // The line height is 1.25 times the font height, measured on the device so that both
        // passes and the painter agree on its DPI.
        return QFontMetricsF(font(size, false), m_device).height() * 1.25;
    }
    double rowHeight() const { return lineHeight(0); }
    double linesHeight(const QList<ReportLine>& list) const
    {
        double h = 0;
        for (const ReportLine& l : list)
            h += lineHeight(l.size);
        return h;
    }
    // Rows, groups and the summary must end here, leaving the footer lines their full height at
    // the page bottom.
    double bodyBottom() const { return m_height - linesHeight(m_layout.footer); }

    void add(QHash<QString, double>& sums, const QVariantList& row)
    {
        for (const ReportColumn& c : m_layout.columns)
            if (c.sum)
                sums[c.field] += numberOf(value(row, c.field));
    }

    // The column that shows a field; for a sum the one that sums it.
    const ReportColumn* columnOf(const QString& field, bool summed) const
    {
        // The first column that names the field wins, except that a sum prefers the first column
        // that sums it. Example: if one column shows trn_small unsummed and a later one sums it
        // with "#,##0.00", then {sum:trn_small} takes the later column's format.
        const ReportColumn* found = nullptr;
        for (const ReportColumn& c : m_layout.columns)
            if (c.field == field && (!found || (summed && c.sum && !found->sum)))
                found = &c;
        return found;
    }

    // The text of a line with its fields filled; level 0 sums over the report.
    QString fill(const QString& text, const QVariantList& row, int level) const
    {
        // Matches {kind} or {kind:name}, where each part is letters, digits or underscores. A kind
        // not handled below is copied through unchanged.
        static const QRegularExpression field(QStringLiteral("\\{(\\w+)(?::(\\w+))?\\}"));
        QString out;
        qsizetype last = 0;
        auto it = field.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            // Copies the plain text between the previous match and this one.
            out += text.mid(last, m.capturedStart() - last);
            last = m.capturedEnd();
            const QString kind = m.captured(1);
            const QString name = m.captured(2);
            const ReportColumn* column = columnOf(name, kind == QLatin1String("sum"));
            const QString format = column ? column->format : QString();
            // {count} is the running number of rows painted so far, not the number within a group;
            // in the summary it equals all rows.
            if (kind == QLatin1String("field"))
                out += FormatReportValue(value(row, name), format, row, m_data.fields);
            else if (kind == QLatin1String("sum"))
                out += FormatReportValue(m_sums[size_t(level)].value(name), format, row, m_data.fields);
            else if (kind == QLatin1String("count"))
                out += FormatWhole(m_count);
            else if (kind == QLatin1String("page"))
                out += QString::number(m_page);
            else if (kind == QLatin1String("pages"))
                out += QString::number(qMax(m_pages, m_page));
            else if (kind == QLatin1String("printed"))
                out += m_context.printed.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
            else if (kind == QLatin1String("company"))
                out += m_context.company;
            else if (kind == QLatin1String("depot"))
                out += m_context.depot;
            else if (kind == QLatin1String("period"))
                out += m_context.period;
            else
                out += m.captured(0);
        }
        // Appends whatever follows the last match.
        return out + text.mid(last);
    }

    // m_y advances even without a painter, so the counting pass breaks pages exactly where the
    // painting pass will.
    void lines(const QList<ReportLine>& list, const QVariantList& row, int level)
    {
        for (const ReportLine& l : list) {
            const double h = lineHeight(l.size);
            if (m_painter) {
                m_painter->setFont(font(l.size, l.bold));
                m_painter->drawText(QRectF(0, m_y, m_width, h), l.align | Qt::AlignVCenter,
                                    fill(l.text, row, level));
            }
            m_y += h;
        }
    }

    // The footer shows the group's sums, which are then cleared so that the next group of this
    // level starts from zero.
    void closeGroup(int g, const QVariantList& last)
    {
        const QList<ReportLine>& footer = m_layout.groups[g].footer;
        if (m_y + linesHeight(footer) > bodyBottom())
            newPage();
        lines(footer, last, g + 1);
        m_sums[size_t(g) + 1].clear();
    }

    // Each cell keeps 1 mm of padding on both sides, so a 20 mm column has 18 mm for its text. The
    // clip keeps uneluded long text inside its own cell.
    void paintRow(const QVariantList& row)
    {
        const double h = rowHeight();
        if (m_painter) {
            m_painter->setFont(font(0, false));
            double x = 0;
            const QFontMetricsF metrics(font(0, false), m_device);
            for (int i = 0; i < m_layout.columns.size(); ++i) {
                const ReportColumn& c = m_layout.columns[i];
                const double w = c.width * m_mm;
                const QVariant v = m_at[i] >= 0 && m_at[i] < row.size() ? row[m_at[i]] : QVariant();
                QString text = FormatReportValue(v, c.format, row, m_data.fields);
                const double room = w - 2 * m_mm;
                if (c.elide)
                    text = metrics.elidedText(text, Qt::ElideRight, room);
                // save and restore stop one cell's clip rectangle from carrying over to the next
                // cell.
                m_painter->save();
                m_painter->setClipRect(QRectF(x, m_y, w, h));
                m_painter->drawText(QRectF(x + m_mm, m_y, room, h), c.align | Qt::AlignVCenter, text);
                m_painter->restore();
                x += w;
            }
        }
        m_y += h;
    }

    // The rule under the headings spans the total width of the columns. The position then moves on
    // by 1.2 rows to leave a gap below the rule.
    void headings()
    {
        const double h = rowHeight();
        if (m_painter) {
            m_painter->setFont(font(0, true));
            double x = 0;
            for (const ReportColumn& c : m_layout.columns) {
                const double w = c.width * m_mm;
                m_painter->drawText(QRectF(x + m_mm, m_y, w - 2 * m_mm, h), c.align | Qt::AlignVCenter,
                                    c.heading);
                x += w;
            }
            m_painter->drawLine(QPointF(0, m_y + h), QPointF(x, m_y + h));
        }
        m_y += h * 1.2;
    }

    // The page header is filled from the first row of the whole data, not from the first row on
    // this page.
    void startPage()
    {
        ++m_page;
        m_y = 0;
        lines(m_layout.header, m_data.rows.empty() ? QVariantList() : m_data.rows.front(), 0);
        headings();
    }

    void endPage()
    {
        // The footer stands at the bottom of the page.
        m_y = bodyBottom();
        // The footer gets no row, so a {field:...} in it is always empty.
        lines(m_layout.footer, {}, 0);
    }

    // Only the painting pass asks the device for a new page; the counting pass just increments
    // m_page in startPage.
    void newPage()
    {
        endPage();
        if (m_painter)
            m_device->newPage();
        startPage();
    }

    QPagedPaintDevice* m_device;
    QPainter* m_painter;
    const ReportLayout& m_layout;
    const ReportData& m_data;
    const ReportContext& m_context;
    int m_pages = 0;
    int m_page = 0;
    int m_count = 0;
    double m_y = 0;
    double m_width = 0;
    double m_height = 0;
    double m_mm = 1;
    QList<int> m_at;
    std::vector<QHash<QString, double>> m_sums;  // [0] the report, [g + 1] group g
};

}  // namespace

QString FormatReportValue(const QVariant& value, const QString& format, const QVariantList& row,
                          const QStringList& fields)
{
    // A null or invalid value shows as empty text whatever the format is.
    if (value.isNull() || !value.isValid())
        return {};
    if (format == QLatin1String("#,##0"))
        return FormatWhole(value.toDouble());
    if (format == QLatin1String("#,##0.00"))
        return FormatAmount(value.toDouble());
    // The package sizes come from the row's prd_ctn1 and prd_ctn2. A row or field list without
    // them gives QList::value's default, so both sizes are 0.
    if (format == QLatin1String("pack")) {
        // A smallest-unit quantity in the three packages of the row's product.
        double ctn1 = row.value(static_cast<int>(fields.indexOf(QStringLiteral("prd_ctn1")))).toDouble();
        double ctn2 = row.value(static_cast<int>(fields.indexOf(QStringLiteral("prd_ctn2")))).toDouble();
        return FormatPackQty(value.toDouble(), ctn1, ctn2);
    }
    // A date format applies only to QDate and QDateTime values; any other value falls through to
    // DisplayText.
    if (!format.isEmpty() && value.typeId() == QMetaType::QDate)
        return value.toDate().toString(format);
    if (!format.isEmpty() && value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(format);
    return DisplayText(value);
}

// Reads the RowSet to its end through next(). The column names, in order, become the field list.
ReportData ReportData::fromRowSet(RowSet& rows)
{
    ReportData data;
    for (int c = 0; c < rows.columnCount(); ++c)
        data.fields << rows.columnName(c);
    data.rows.reserve(static_cast<size_t>(rows.size()));
    while (rows.next()) {
        QVariantList row;
        row.reserve(rows.columnCount());
        for (int c = 0; c < rows.columnCount(); ++c)
            row << rows.value(c);
        data.rows.push_back(std::move(row));
    }
    return data;
}

Outcome ReportData::fromCsv(const QString& path, ReportData* out)
{
    CsvTable csv;
    if (const Outcome o = ReadCsv(path, &csv); !o)
        return Outcome::failed(o.message);
    ReportData data;
    data.fields = csv.header;
    // Each cell is tried first as a number, then as a dd/MM/yyyy date, and otherwise kept as text.
    // A code such as "0012" therefore becomes the number 12, and "1,500" stays text.
    for (const QStringList& cells : csv.rows) {
        QVariantList row;
        for (const QString& cell : cells) {
            bool ok = false;
            const double number = cell.toDouble(&ok);
            const QDate date = QDate::fromString(cell, QStringLiteral("dd/MM/yyyy"));
            row << (ok ? QVariant(number) : date.isValid() ? QVariant(date) : QVariant(cell));
        }
        data.rows.push_back(std::move(row));
    }
    *out = std::move(data);
    return Outcome::done();
}

// company_addr1 serves as the depot text. If the query fails or no company is the default, both
// stay empty and only the period is set.
ReportContext DefaultReportContext(const QString& period)
{
    ReportContext c;
    c.period = period;
    if (auto rs = QueryRows(QStringLiteral("SELECT company_name, company_addr1 FROM mst_company "
                                           "WHERE company_default=true LIMIT 1"));
        rs && rs->next()) {
        c.company = rs->value(0).toString();
        c.depot = rs->value(1).toString();
    }
    return c;
}

int RenderReport(QPagedPaintDevice* device, const ReportLayout& layout, const ReportData& data,
                 const ReportContext& context)
{
    // The page layout is set before either pass, so counting and painting measure the same page.
    device->setPageLayout(QPageLayout(QPageSize(layout.pageSize), layout.orientation,
                                      layout.margins, QPageLayout::Millimeter));
    // The first pass counts the pages for "page x of y"; the second paints them.
    const int pages = Pager(device, nullptr, layout, data, context, 0).run();
    QPainter painter;
    // If the painter cannot begin on the device, nothing is painted and 0 pages are reported.
    if (!painter.begin(device))
        return 0;
    Pager(device, &painter, layout, data, context, pages).run();
    painter.end();
    return pages;
}

}  // namespace tovak
