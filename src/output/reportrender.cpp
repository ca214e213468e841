/*
 * Lays a report out from rows and a ReportLayout and paints it page by page onto a paged device
 * such as a printer or a PDF writer. ReportDocument::paginate measures the page, sizes the columns
 * and builds the glyph tables. It then puts the rows in group order and calls count, which places
 * every row and every filled header, footer and summary block on a list of pages. paintPage and
 * Impl::paint only replay those stored positions, so paginate must run before any page is painted.
 * RenderReport and WriteReportPdf drive that sequence, and ReportData::fromRowSet and fromCsv
 * build the rows it reads.
 */
#include "reportrender.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

#include "data/csv.h"
#include "data/database.h"
#include "data/formatting.h"

namespace tovak {

namespace {

// The family every report font asks for; the font actually used depends on what the system has
// installed.
const QString kFont = QStringLiteral("DejaVu Sans");
// Printed in place of a figure that cannot be written truly or does not fit even at the smallest
// size.
const QString kNoRoom = QStringLiteral("###");
// The report is laid out in tenths of a point and scaled to the device when painted.
constexpr double kUnitsPerInch = 720;
// About 28.35 units per millimetre, so a 20 mm column is about 567 units wide.
constexpr double kUnitsPerMm = kUnitsPerInch / 25.4;
constexpr double kSmallestPoints = 5;  // a number shrinks down to this size, no further

// The pixel size is given in report units: 8 points becomes 80 units, which the painter's scale of
// dpi/720 turns into 8 points on the device. A size below 0.05 points is raised to 1 unit.
QFont reportFont(double points, bool bold)
{
    QFont f(kFont);
    f.setPixelSize(std::max(1, int(std::lround(points * 10))));
    f.setBold(bold);
    // Letters one by one: no ligatures, so "Reff" can be found in the PDF.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

// Judged by the stored type only: a string holding digits, such as "12", is not a number here.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// A number without a format: as it is, never in exponent form.
QString plainNumber(double v)
{
    // Whole values print without a decimal point. Other values get six decimals with trailing
    // zeros stripped, so 2.5 prints "2.5" and 0.1250000 prints "0.125".
    if (v == std::floor(v))
        return QString::number(static_cast<qlonglong>(v));
    QString s = QString::number(v, 'f', 6);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

// The text of a number in a format; empty when the number cannot be written truly.
QString numberText(double v, const QString& format, double ctn1, double ctn2)
{
    // When IsCountable rejects the value, the empty text returned here makes the callers print
    // "###" and warn.
    if (!IsCountable(v))
        return {};
    if (format == QLatin1String("#,##0"))
        return FormatWhole(v);
    if (format == QLatin1String("#,##0.00"))
        return FormatAmount(v);
    if (format == QLatin1String("pack"))
        return FormatPackQty(v, ctn1, ctn2);
    // Any other format, including a date format on a numeric value, falls back to the plain text.
    return plainNumber(v);
}

// A text cut to the room, from the right.
QString cutTo(const QFontMetricsF& metrics, const QString& text, double room)
{
    if (metrics.horizontalAdvance(text) <= room)
        return text;
    // Binary search for the longest prefix that fits. mid rounds up, so low always advances and
    // the loop ends. A prefix of 0 characters is the result when even the first letter is too
    // wide.
    qsizetype low = 0, high = text.size();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(mid)) <= room)
            low = mid;
        else
            high = mid - 1;
    }
    return text.left(low);
}

}  // namespace

// Holds references to the layout, rows and context, so those must outlive the ReportDocument.
// Every measure in it is in report units, with y counted from the top of the printable area.
struct ReportDocument::Impl {
    const ReportLayout& layout;
    const ReportData& data;
    const ReportContext& context;

    // Filled group headers and footers and the summary: their sums are those of the moment
    // they stand at.
    struct Lines {
        // The same ReportLine list as the layout. texts[i] is line i filled, and cells[i][c] is
        // cell c of line i filled.
        const QList<ReportLine>* lines;
        QStringList texts;
        QList<QStringList> cells;
        int row;  // for the fields that are filled when painted ({pages})
        bool continued = false;
    };
    struct Item {
        // A Block index points into blocks; a Row index is a print position, not a data row.
        enum Kind : quint8 { Row, Block } kind;
        int index;  // a position in the ordered rows, or a block
        // Top of the item on its page, in units.
        double y;
    };
    struct Page {
        // Clamped to the last row, so pages that hold only final footers or the summary show the
        // last row's fields.
        int firstRow = 0;  // the row whose fields the page header shows
        std::vector<Item> items;
    };

    QPageLayout page;
    // order[k] is the index into data.rows of the k-th printed row.
    std::vector<int> order;    // the rows in print order
    // A field missing from the rows gives -1, and cellValue then reads a null value.
    std::vector<int> at;       // column → field position
    std::vector<int> minusAt;  // column → position of its "minus" field, or -1
    std::vector<int> groupAt;  // group → position of its field
    // Positions of prd_ctn1 and prd_ctn2, which the "pack" format uses. -1 when absent, and
    // QList::value then yields 0.
    int ctn1At = -1, ctn2At = -1;
    std::vector<Lines> blocks;
    std::vector<Page> pages;
    std::vector<double> x;  // column left edges
    std::vector<double> widths;
    double width = 0, height = 0;
    // rowH is 1.25 times the row font's height. bodyTop and bodyBottom bound the area where rows
    // and blocks go.
    double rowH = 0, bodyTop = 0, bodyBottom = 0, headerH = 0, logoW = 0;
    QFont rowFont, headFont;
    std::unique_ptr<QFontMetricsF> rowMetrics;
    // Filled in paginate for code points 0 to 255.
    double advance[256] = {};  // of the row font's Latin-1 letters: no shaping, no kerning
    // Code points below 32, and letters the font cannot map to exactly one glyph, are left at 0.
    quint32 glyph[256] = {};   // their glyphs in the row font; 0: none
    QRawFont rawFont;          // the row font, to lay a row out as one run of glyphs
    // One row's glyphs: each drawText costs a layout and a text object in a PDF; a row
    // of letters the font has is one run instead.
    QList<quint32> runGlyphs;
    QList<QPointF> runPositions;

    // Adds a text of Latin-1 letters to the row's run; false when a letter is not there.
    bool addToRun(const QString& text, double left, double baseline)
    {
        // Every letter is checked before any is added, so a text is either all in the run or none
        // of it; on false the caller draws it on its own.
        for (const QChar ch : text)
            if (ch.unicode() > 255 || glyph[ch.unicode()] == 0)
                return false;
        for (const QChar ch : text) {
            runGlyphs << glyph[ch.unicode()];
            // Each glyph is positioned by the advance table, which is the same table rowWidth used
            // to align the text, so the placed text spans exactly the width it was measured at.
            runPositions << QPointF(left, baseline);
            left += advance[ch.unicode()];
        }
        return true;
    }

    // The width of a text in the row font, without shaping it.
    double rowWidth(const QString& text) const
    {
        double w = 0;
        for (const QChar ch : text) {
            // Any letter beyond Latin-1 makes the whole text measured by the font metrics instead.
            if (ch.unicode() > 255)
                return rowMetrics->horizontalAdvance(text);
            w += advance[ch.unicode()];
        }
        return w;
    }
    // Warnings in the order first raised; warned keeps each text from being listed twice.
    QStringList warnings;
    QSet<QString> warned;

    Impl(const ReportLayout& l, const ReportData& d, const ReportContext& c)
        : layout(l), data(d), context(c)
    {
    }

    // -1 when the rows carry no field of that name.
    int field(const QString& name) const { return static_cast<int>(data.fields.indexOf(name)); }
    const QVariantList& row(int ordered) const { return data.rows[size_t(order[size_t(ordered)])]; }
    QVariant value(const QVariantList& r, const QString& name) const
    {
        const int i = field(name);
        // An absent field or a short row gives an invalid QVariant rather than reading out of
        // range.
        return i >= 0 && i < r.size() ? r[i] : QVariant();
    }

    double lineHeight(double points) const
    {
        // Always measured with the regular weight, so a bold line takes the same height as a
        // regular one of its size.
        return QFontMetricsF(reportFont(points > 0 ? points : layout.fontSize, false)).height() *
               1.25;
    }
    double linesHeight(const QList<ReportLine>& list) const
    {
        double h = 0;
        for (const ReportLine& l : list)
            h += lineHeight(l.size);
        return h;
    }

    // The number a column shows for a row, and whether it is one.
    QVariant cellValue(int column, const QVariantList& r) const
    {
        const ReportColumn& c = layout.columns[column];
        const int i = at[size_t(column)];
        QVariant v = i >= 0 && i < r.size() ? r[i] : QVariant();
        // A null value stays null instead of becoming 0 - minus. Example: a field of 10 with a
        // minus field of 12 gives -2, and with absolute set it shows 2.
        if (minusAt[size_t(column)] >= 0 && !v.isNull())
            v = v.toDouble() - r.value(minusAt[size_t(column)]).toDouble();
        if (c.absolute && isNumber(v))
            v = std::fabs(v.toDouble());
        return v;
    }

    // The text of a cell; `number` when the text is a figure (never cut), empty text with
    // `number` when the figure cannot be written.
    QString cellText(int column, const QVariantList& r, bool* number) const
    {
        const ReportColumn& c = layout.columns[column];
        const QVariant v = cellValue(column, r);
        *number = false;
        if (v.isNull() || !v.isValid())
            return {};
        // Labels are matched on the displayed text before any number formatting, so a value with a
        // label always prints its label.
        for (const auto& [value, label] : c.labels)
            if (DisplayText(v) == value)
                return label;
        // A column with a number format treats a text value as a figure when it parses; text that
        // does not parse falls through to the date and plain-text cases.
        if (isNumber(v) || c.format == QLatin1String("#,##0") ||
            c.format == QLatin1String("#,##0.00") || c.format == QLatin1String("pack")) {
            bool ok = false;
            const double n = v.toDouble(&ok);
            // When numberText comes back empty, number is still true, which tells callers to print
            // "###" and warn.
            if (ok) {
                *number = true;
                return numberText(n, c.format, r.value(ctn1At).toDouble(),
                                  r.value(ctn2At).toDouble());
            }
        }
        // Date formats apply only to real dates; a date held as text prints as it stands.
        if (!c.format.isEmpty() && v.typeId() == QMetaType::QDate)
            return v.toDate().toString(c.format);
        if (!c.format.isEmpty() && v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(c.format);
        return DisplayText(v);
    }

    // Returns the first column that shows the field. When summed is set, a later summing column is
    // preferred over a first one that does not sum: with qty shown twice and only the second
    // summed, summed lookup gives the second.
    const ReportColumn* columnOf(const QString& name, bool summed) const
    {
        const ReportColumn* found = nullptr;
        for (const ReportColumn& c : layout.columns)
            if (c.field == name && (!found || (summed && c.sum && !found->sum)))
                found = &c;
        return found;
    }

    // Fills the fields of a text; {page} and {pages} only when the page is known.
    QString fill(const QString& text, int ordered, const QHash<QString, double>& sums, int count,
                 int pageNo) const
    {
        // Matches {word} and {word:word}. The first word picks the kind of field, and the second
        // names a field or sum.
        static const QRegularExpression field(QStringLiteral("\\{(\\w+)(?::(\\w+))?\\}"));
        QString out;
        qsizetype last = 0;
        auto it = field.globalMatch(text);
        const QVariantList none;
        // A block with no row, such as the summary of an empty report whose index is -1, reads
        // from an empty row, so its fields print empty.
        const QVariantList& r = ordered >= 0 && ordered < int(order.size()) ? row(ordered) : none;
        while (it.hasNext()) {
            const auto m = it.next();
            out += text.mid(last, m.capturedStart() - last);
            last = m.capturedEnd();
            const QString kind = m.captured(1);
            const QString name = m.captured(2);
            if (kind == QLatin1String("field")) {
                const ReportColumn* c = columnOf(name, false);
                const QVariant v = value(r, name);
                // A field shown by a column with a number or a format is printed as that column
                // prints it, so minus, absolute, labels and formats all apply. Other fields print
                // their plain text.
                if (c && (isNumber(v) || !c->format.isEmpty())) {
                    bool number = false;
                    out += cellText(int(c - layout.columns.data()), r, &number);
                } else {
                    out += DisplayText(v);
                }
            } else if (kind == QLatin1String("sum")) {
                // A sum over products has no packages of its own: smallest units.
                const ReportColumn* c = columnOf(name, true);
                // A "pack" sum is printed as whole smallest units, because the pack sizes passed
                // here are 0. A sum no row added to is 0.
                const QString format =
                    !c || c->format == QLatin1String("pack") ? QStringLiteral("#,##0") : c->format;
                const QString t = numberText(sums.value(name), format, 0, 0);
                out += t.isEmpty() ? kNoRoom : t;
            } else if (kind == QLatin1String("count")) {
                out += FormatWhole(count);
            } else if (kind == QLatin1String("page") && pageNo > 0) {
                out += QString::number(pageNo);
            } else if (kind == QLatin1String("pages") && pageNo > 0) {
                out += QString::number(pages.size());
            } else if (kind == QLatin1String("printed")) {
                out += context.printed.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
            } else if (kind == QLatin1String("company")) {
                out += context.company;
            } else if (kind == QLatin1String("depot")) {
                out += context.depot;
            } else if (kind == QLatin1String("period")) {
                out += context.period;
            } else {
                // Any unknown kind is copied through unchanged.
                out += m.captured(0);
            }
        }
        return out + text.mid(last);
    }

    void warn(const QString& text)
    {
        if (!warned.contains(text)) {
            warned.insert(text);
            warnings << text;
        }
    }

    // ---- counting the pages ----

    struct Counter {
        Impl& d;
        double y = 0;
        int rowsOnPage = 0;
        std::vector<QHash<QString, double>> sums;  // [0] the report, [g + 1] group g
        std::vector<int> counts;                   // rows, likewise

        // continuing is the number of outer groups still running onto the new page. Those that ask
        // for it get their header repeated, marked continued, before anything else on the page.
        void newPage(int nextRow, int continuing)
        {
            d.pages.push_back({});
            d.pages.back().firstRow = std::min(nextRow, std::max(0, int(d.order.size()) - 1));
            y = d.bodyTop;
            rowsOnPage = 0;
            // Groups that run on are headed again.
            for (int g = 0; g < continuing; ++g)
                if (d.layout.groups[g].repeatHeader)
                    block(&d.layout.groups[g].header, nextRow, g + 1, true);
        }
        // level 0 takes the report's sums and counts and level g + 1 takes those of group g. The
        // texts are filled now, so each {sum} and {count} shows the totals gathered so far at that
        // level.
        void block(const QList<ReportLine>* lines, int ordered, int level, bool continued = false)
        {
            Lines b{lines, {}, {}, ordered, continued};
            for (const ReportLine& l : *lines) {
                b.texts << d.fill(l.text, ordered, sums[size_t(level)], counts[size_t(level)], 0);
                QStringList cells;
                for (const ReportCell& c : l.cells)
                    cells << d.fill(c.text, ordered, sums[size_t(level)], counts[size_t(level)], 0);
                b.cells << cells;
            }
            d.pages.back().items.push_back({Item::Block, int(d.blocks.size()), y});
            d.blocks.push_back(std::move(b));
            y += d.linesHeight(*lines);
        }
        // The 0.01-unit tolerance keeps rounding from pushing an exactly fitting item to the next
        // page.
        bool fits(double need) const { return y + need <= d.bodyBottom + 0.01; }
    };

    // The outermost group whose value differs between two ordered rows; the group count
    // when none does.
    int changedLevel(int a, int b) const
    {
        const QVariantList& ra = row(a);
        const QVariantList& rb = row(b);
        for (int g = 0; g < layout.groups.size(); ++g) {
            // The rows are known to be full length, because paginate checks this before count
            // runs.
            const QVariant& va = ra.at(groupAt[size_t(g)]);
            const QVariant& vb = rb.at(groupAt[size_t(g)]);
            // A null and a non-null value differ. Two nulls are equal. Values that do not compare
            // as Equivalent, including incomparable ones, count as a change. Example: with groups
            // depot then product, rows (A, x) and (A, y) give 1.
            if (va.isNull() != vb.isNull() ||
                (!va.isNull() && QVariant::compare(va, vb) != QPartialOrdering::Equivalent))
                return g;
        }
        return int(layout.groups.size());
    }

    // Places every item in print order. For each row it closes the groups that end, opens the
    // groups that start and then places the row. Page breaks are chosen so that a header stays
    // with the first row of its group and a footer with the last row.
    void count()
    {
        const int groups = int(layout.groups.size());
        const int n = int(order.size());
        Counter c{*this, 0, 0, std::vector<QHash<QString, double>>(size_t(groups) + 1),
                  std::vector<int>(size_t(groups) + 1, 0)};
        // The first page is always opened, so a report with no rows still has one page, with its
        // summary.
        c.newPage(0, 0);
        for (int i = 0; i < n; ++i) {
            const int changed = i == 0 ? 0 : changedLevel(i - 1, i);
            if (i > 0) {
                // Footers close innermost first and are filled from the previous row, before that
                // level's sums are cleared, so each footer shows its own group's totals.
                for (int g = groups - 1; g >= changed; --g) {
                    const QList<ReportLine>& footer = layout.groups[g].footer;
                    // A footer moves to a new page only when the page already has rows; otherwise
                    // it would open page after page.
                    if (!c.fits(linesHeight(footer)) && c.rowsOnPage > 0)
                        c.newPage(i, g);
                    c.block(&footer, i - 1, g + 1);
                    c.sums[size_t(g) + 1].clear();
                    c.counts[size_t(g) + 1] = 0;
                }
            }
            for (int g = changed; g < groups; ++g) {
                // A group that starts on its own page breaks only when rows are already on the
                // current page, so the first group of the report does not leave a blank page.
                if (layout.groups[g].newPage && i > 0 && c.rowsOnPage > 0)
                    c.newPage(i, g);
                // A group header stays with the first row of its group.
                double need = rowH;
                // For example, a new outer group whose header is one 8-point line, with an inner
                // header of two lines, needs room for those three lines and a row before its
                // header is placed.
                for (int h = g; h < groups; ++h)
                    need += linesHeight(layout.groups[h].header);
                // When nothing is below bodyTop yet, the header is placed even if it does not fit,
                // so an over-tall block cannot loop over new pages.
                if (!c.fits(need) && c.y > bodyTop)
                    c.newPage(i, g);
                c.block(&layout.groups[g].header, i, g + 1);
            }
            // A group footer stays with the last row of its group.
            const int closing = i == n - 1 ? 0 : changedLevel(i, i + 1);
            double need = rowH;
            for (int g = closing; g < groups; ++g)
                need += linesHeight(layout.groups[g].footer);
            // Breaking here passes every group as continuing, so each group with repeatHeader gets
            // its header again above the row.
            if (!c.fits(need) && c.rowsOnPage > 0)
                c.newPage(i, groups);
            pages.back().items.push_back({Item::Row, i, c.y});
            c.y += rowH;
            ++c.rowsOnPage;
            // Each row counts at every level at once: the report and every open group.
            for (int& n : c.counts)
                ++n;
            for (int col = 0; col < layout.columns.size(); ++col)
                if (layout.columns[col].sum) {
                    // Sums use the value the cell shows after minus and absolute; a null or text
                    // value adds 0.
                    const double v = cellValue(col, row(i)).toDouble();
                    for (auto& s : c.sums)
                        s[layout.columns[col].field] += v;
                }
        }
        // The last row closes every group. Here a break does not wait for rows on the page, and
        // for an empty report no footers are placed.
        for (int g = groups - 1; n > 0 && g >= 0; --g) {
            const QList<ReportLine>& footer = layout.groups[g].footer;
            if (!c.fits(linesHeight(footer)))
                c.newPage(n, g);
            c.block(&footer, n - 1, g + 1);
        }
        // The summary is placed even with no rows, filled from the empty row with the report-level
        // sums.
        if (!c.fits(linesHeight(layout.summary)))
            c.newPage(n, 0);
        c.block(&layout.summary, n - 1, 0);
    }

    // ---- painting ----

    void drawText(QPainter* p, const QRectF& r, Qt::Alignment align, const QString& text,
                  const QFontMetricsF& metrics)
    {
        // The text is centred vertically in the rectangle with its baseline at the ascent. Nothing
        // is clipped, so callers must shorten a text before drawing it.
        const double w = metrics.horizontalAdvance(text);
        double left = r.left();
        if (align & Qt::AlignRight)
            left = r.right() - w;
        else if (align & Qt::AlignHCenter)
            left = r.left() + (r.width() - w) / 2;
        p->drawText(QPointF(left, r.top() + (r.height() - metrics.height()) / 2 + metrics.ascent()),
                    text);
    }

    // A figure in its cell: smaller when it does not fit, "###" when even the smallest size
    // does not, never cut.
    void drawNumber(QPainter* p, const QRectF& r, Qt::Alignment align, const QString& text,
                    double points, bool bold, const QString& what)
    {
        const QFont base = reportFont(points, bold);
        if (!text.isEmpty()) {
            // Tries the size in steps of 0.5 points. From 8 points that is 8, 7.5 and so on down
            // to 5, which is seven tries. The first size that fits is drawn, and the painter is
            // set back to the base font.
            for (double size = points; size >= kSmallestPoints - 0.01; size -= 0.5) {
                const QFont f = size == points ? base : reportFont(size, bold);
                const QFontMetricsF m(f);
                if (m.horizontalAdvance(text) <= r.width()) {
                    p->setFont(f);
                    drawText(p, r, align, text, m);
                    p->setFont(base);
                    return;
                }
            }
        }
        // An empty text means the value could not be written. Otherwise it did not fit even at 5
        // points. Either way "###" is drawn at the base size and one warning per distinct message
        // is kept.
        warn(text.isEmpty() ? QStringLiteral("%1: a value beyond what a report can print "
                                             "truly; printed %2.")
                                  .arg(what, kNoRoom)
                            : QStringLiteral("%1: %2 does not fit its column; printed %3.")
                                  .arg(what, text, kNoRoom));
        drawText(p, r, align, kNoRoom, QFontMetricsF(base));
    }

    void paintLines(QPainter* p, const QList<ReportLine>& list, const QStringList& texts,
                    const QList<QStringList>& cells, double y, double left, bool continued,
                    int pageNo)
    {
        for (int i = 0; i < list.size(); ++i) {
            const ReportLine& l = list[i];
            const double points = l.size > 0 ? l.size : layout.fontSize;
            const double h = lineHeight(l.size);
            const QFont f = reportFont(points, l.bold);
            const QFontMetricsF m(f);
            p->setFont(f);
            QString text = texts.value(i);
            // Only a repeated group header carries continued, and the mark goes after its last
            // line.
            if (continued && i == list.size() - 1)
                text += QStringLiteral(" (continued)");
            // The page count is known only now, after count has finished, so blocks filled during
            // counting get it here.
            text.replace(QStringLiteral("{pages}"), QString::number(pages.size()));
            drawText(p, QRectF(left, y, width - left, h), l.align, text, m);
            for (int c = 0; c < l.cells.size(); ++c) {
                // A cell is placed under the first column that shows its field, and inset by 1 mm
                // each side just like the row cells, so totals line up with their figures.
                const int col = int(std::find_if(layout.columns.begin(), layout.columns.end(),
                                                 [&](const ReportColumn& rc) {
                                                     return rc.field == l.cells[c].field;
                                                 }) -
                                    layout.columns.begin());
                const QRectF cell(x[size_t(col)] + kUnitsPerMm, y,
                                  widths[size_t(col)] - 2 * kUnitsPerMm, h);
                drawNumber(
                    p, cell, layout.columns[col].align,
                    cells.value(i).value(c) == kNoRoom ? QString() : cells.value(i).value(c),
                    points, l.bold,
                    QStringLiteral("Page %1, total of %2").arg(pageNo).arg(l.cells[c].field));
            }
            y += h;
        }
    }

    // Text at the left, right or centre of a cell whose width is known: into the row's run
    // of glyphs when the font has every letter.
    void place(QPainter* p, const QRectF& r, Qt::Alignment align, const QString& text, double w)
    {
        double left = r.left();
        if (align & Qt::AlignRight)
            left = r.right() - w;
        else if (align & Qt::AlignHCenter)
            left = r.left() + (r.width() - w) / 2;
        // The baseline is taken from the row font, so place is only right for text in that font.
        const double baseline =
            r.top() + (r.height() - rowMetrics->height()) / 2 + rowMetrics->ascent();
        if (!addToRun(text, left, baseline))
            p->drawText(QPointF(left, baseline), text);
    }

    // The row font stays set on the painter between rows; what changes it sets it back.
    void paintRow(QPainter* p, int ordered, double y, int pageNo)
    {
        const QVariantList& r = row(ordered);
        runGlyphs.clear();
        runPositions.clear();
        for (int c = 0; c < layout.columns.size(); ++c) {
            const ReportColumn& col = layout.columns[c];
            bool number = false;
            // When number is true and the text is empty, the cell falls through to drawNumber,
            // which prints "###" and warns.
            const QString text = cellText(c, r, &number);
            if (text.isEmpty() && !number)
                continue;
            const QRectF cell(x[size_t(c)] + kUnitsPerMm, y, widths[size_t(c)] - 2 * kUnitsPerMm,
                              rowH);
            const double w = rowWidth(text);
            // Text that fits goes through the shared glyph run. A figure too wide is shrunk, and
            // any other text too wide is elided.
            if (w <= cell.width() && !text.isEmpty()) {
                place(p, cell, col.align, text, w);
            } else if (number) {
                drawNumber(p, cell, col.align, text, layout.fontSize, false,
                           QStringLiteral("Page %1, %2").arg(pageNo).arg(col.heading));
                // drawNumber leaves its base font on the painter, which may differ from the row
                // font, so the row font is set back here.
                p->setFont(rowFont);
            } else {
                // Shortened with a mark, never cut silently: two codes must not print alike.
                // A column that may shorten its names says so ("elide"); any other is told.
                const QString shown = rowMetrics->elidedText(text, Qt::ElideRight, cell.width());
                if (!col.elide)
                    warn(QStringLiteral("Page %1, %2: \"%3\" does not fit its column; printed "
                                        "\"%4\".")
                             .arg(pageNo)
                             .arg(col.heading, text, shown));
                place(p, cell, col.align, shown, rowWidth(shown));
            }
        }
        // All the row's glyphs that fit the tables are drawn as one run; its positions are already
        // absolute, so the run goes at the origin.
        if (!runGlyphs.isEmpty()) {
            QGlyphRun run;
            run.setRawFont(rawFont);
            run.setGlyphIndexes(runGlyphs);
            run.setPositions(runPositions);
            p->drawGlyphRun(QPointF(0, 0), run);
        }
    }

    void paint(QPainter* p, int pageNo)
    {
        // pageNo is 1-based.
        const Page& pg = pages[size_t(pageNo) - 1];
        double y = 0;
        if (!layout.logo.isNull()) {
            const double h = layout.logoHeight * kUnitsPerMm;
            // The logo goes at the top left at logoHeight, with the width that keeps its
            // proportions.
            p->drawImage(QRectF(0, 0, logoW, h), layout.logo);
        }
        const QHash<QString, double> none;
        QStringList texts;
        // The page header is filled from the page's first row, with no sums and a count of 0, and
        // with the page number known.
        for (const ReportLine& l : layout.header)
            texts << fill(l.text, pg.firstRow, none, 0, pageNo);
        // The header lines start 2 mm to the right of the logo when a logo is present.
        paintLines(p, layout.header, texts, {}, y, logoW > 0 ? logoW + 2 * kUnitsPerMm : 0, false,
                   pageNo);
        y = headerH;
        // The column headings.
        p->setFont(headFont);
        const QFontMetricsF hm(headFont);
        for (int c = 0; c < layout.columns.size(); ++c)
            drawText(
                p, QRectF(x[size_t(c)] + kUnitsPerMm, y, widths[size_t(c)] - 2 * kUnitsPerMm, rowH),
                layout.columns[c].align,
                cutTo(hm, layout.columns[c].heading, widths[size_t(c)] - 2 * kUnitsPerMm), hm);
        // A rule under the headings spans the total column width. bodyTop sits 0.2 of a row below
        // it.
        p->drawLine(QPointF(0, y + rowH), QPointF(x.back() + widths.back(), y + rowH));
        p->setFont(rowFont);
        for (const Item& item : pg.items) {
            if (item.kind == Item::Row) {
                paintRow(p, item.index, item.y, pageNo);
            } else {
                const Lines& b = blocks[size_t(item.index)];
                paintLines(p, *b.lines, b.texts, b.cells, item.y, 0, b.continued, pageNo);
                p->setFont(rowFont);
            }
        }
        texts.clear();
        for (const ReportLine& l : layout.footer)
            texts << fill(l.text, pg.firstRow, none, int(order.size()), pageNo);
        paintLines(p, layout.footer, texts, {}, bodyBottom, 0, false, pageNo);
    }
};

ReportDocument::ReportDocument(const ReportLayout& layout, const ReportData& data,
                               const ReportContext& context)
    : d(std::make_unique<Impl>(layout, data, context))
{
}

ReportDocument::~ReportDocument() = default;

// 0 until paginate has run successfully.
int ReportDocument::pageCount() const
{
    return int(d->pages.size());
}

const QPageLayout& ReportDocument::pageLayout() const
{
    return d->page;
}

QStringList ReportDocument::warnings() const
{
    return d->warnings;
}

// Can run again with another page layout: all state from an earlier run is cleared first. It
// refuses before changing anything when the rows lack a field the layout needs, listing the names
// in sorted order.
Outcome ReportDocument::paginate(const QPageLayout& page)
{
    const ReportLayout& layout = d->layout;
    const ReportData& data = d->data;
    QStringList missing;
    for (const QString& f : layout.fieldsNeeded())
        if (!data.fields.contains(f))
            missing << f;
    if (!missing.isEmpty()) {
        missing.sort();
        return Outcome::refusedWith(
            QStringLiteral("The rows have no field %1, which the layout names.")
                .arg(missing.join(QStringLiteral(", "))));
    }
    d->page = page;
    d->pages.clear();
    d->blocks.clear();
    d->warnings.clear();
    d->warned.clear();
    // The printable rectangle in points, times 10 for units. An A4 portrait page with 10 mm
    // margins gives 190 mm, about 538.6 points, so about 5386 units.
    const QRectF area = page.paintRect(QPageLayout::Point);
    d->width = area.width() * 10;
    d->height = area.height() * 10;
    d->at.clear();
    d->minusAt.clear();
    for (const ReportColumn& c : layout.columns) {
        d->at.push_back(d->field(c.field));
        d->minusAt.push_back(c.minus.isEmpty() ? -1 : d->field(c.minus));
    }
    d->ctn1At = d->field(QStringLiteral("prd_ctn1"));
    d->ctn2At = d->field(QStringLiteral("prd_ctn2"));
    // Columns wider than the paper a printer was set up with are narrowed to fit it.
    double total = 0;
    for (const ReportColumn& c : layout.columns)
        total += c.width * kUnitsPerMm;
    // Every column is scaled by the same factor. Columns of 250 mm in total on 190 mm printable
    // get a factor of 0.76, so a 20 mm column becomes 15.2 mm.
    const double narrow = total > d->width ? d->width / total : 1;
    if (narrow < 1)
        d->warn(QStringLiteral("The columns are %1 mm wide and the paper's printable width is "
                               "%2 mm: they are narrowed to fit.")
                    .arg(total / kUnitsPerMm, 0, 'f', 1)
                    .arg(d->width / kUnitsPerMm, 0, 'f', 1));
    d->x.clear();
    d->widths.clear();
    double left = 0;
    for (const ReportColumn& c : layout.columns) {
        d->x.push_back(left);
        d->widths.push_back(c.width * kUnitsPerMm * narrow);
        left += d->widths.back();
    }
    d->rowFont = reportFont(layout.fontSize, false);
    d->headFont = reportFont(layout.fontSize, true);
    d->rowMetrics = std::make_unique<QFontMetricsF>(d->rowFont);
    d->rawFont = QRawFont::fromFont(d->rowFont);
    // The tables for addToRun and rowWidth. When the raw font is not valid, every glyph is 0, so
    // all row text is drawn with drawText.
    for (int ch = 0; ch < 256; ++ch) {
        d->advance[ch] = d->rowMetrics->horizontalAdvance(QChar(ch));
        const QList<quint32> g = d->rawFont.isValid()
                                     ? d->rawFont.glyphIndexesForString(QString(QChar(ch)))
                                     : QList<quint32>();
        d->glyph[ch] = ch >= 32 && g.size() == 1 ? g.first() : 0;
    }
    d->rowH = d->rowMetrics->height() * 1.25;
    // The logo's width follows its aspect ratio: 15 mm high with a 300 by 100 image gives 45 mm.
    // The max keeps an image of height 0 from dividing by zero.
    d->logoW = layout.logo.isNull() ? 0
                                    : layout.logoHeight * kUnitsPerMm * layout.logo.width() /
                                          std::max(1, layout.logo.height());
    d->headerH = std::max(d->linesHeight(layout.header),
                          layout.logo.isNull() ? 0 : layout.logoHeight * kUnitsPerMm);
    d->bodyTop = d->headerH + d->rowH * 1.2;
    d->bodyBottom = d->height - d->linesHeight(layout.footer);
    // At least three rows must fit between the headings and the footer, or the layout is refused
    // for this page.
    if (d->bodyBottom - d->bodyTop < d->rowH * 3)
        return Outcome::refusedWith(
            QStringLiteral("The header and footer leave no room for rows on the page."));

    // Groups are ordered by their fields; inside a group the rows keep their order.
    d->order.resize(data.rows.size());
    // The identity order keeps the rows as given when the report has no groups.
    for (size_t i = 0; i < d->order.size(); ++i)
        d->order[i] = int(i);
    d->groupAt.clear();
    for (const ReportGroup& g : layout.groups)
        d->groupAt.push_back(d->field(g.field));
    // Every row carries every field: a short row would be read past its end.
    for (const QVariantList& r : data.rows)
        if (r.size() < data.fields.size())
            return Outcome::refusedWith(QStringLiteral("A row has fewer values than fields."));
    if (!layout.groups.isEmpty()) {
        const std::vector<int>& keys = d->groupAt;
        // stable_sort keeps the given order of rows within a group. Nulls sort before values.
        // Values that are incomparable are treated as equal on that key, so the next key decides.
        std::stable_sort(d->order.begin(), d->order.end(), [&](int a, int b) {
            const QVariantList& ra = data.rows[size_t(a)];
            const QVariantList& rb = data.rows[size_t(b)];
            for (int k : keys) {
                const QVariant& va = ra.at(k);
                const QVariant& vb = rb.at(k);
                if (va.isNull() != vb.isNull())
                    return va.isNull();
                const QPartialOrdering o = QVariant::compare(va, vb);
                if (o == QPartialOrdering::Less)
                    return true;
                if (o == QPartialOrdering::Greater)
                    return false;
            }
            return false;
        });
    }
    d->count();
    return Outcome::done();
}

void ReportDocument::paintPage(QPainter* painter, int page, double dpi)
{
    // A page out of range is ignored.
    if (page < 1 || page > pageCount())
        return;
    painter->save();
    // Scales report units to the device: at 600 dpi each unit is 600/720, about 0.83, device
    // pixels. save and restore leave the caller's painter state as it was.
    painter->scale(dpi / kUnitsPerInch, dpi / kUnitsPerInch);
    d->paint(painter, page);
    painter->restore();
}

// Consumes the row set by stepping through it with next. Field names come from the column names. A
// keep function, when given, drops every row for which it returns false.
ReportData ReportData::fromRowSet(RowSet& rows, const std::function<bool(RowSet&)>& keep)
{
    ReportData data;
    for (int c = 0; c < rows.columnCount(); ++c)
        data.fields << rows.columnName(c);
    data.rows.reserve(static_cast<size_t>(rows.size()));
    while (rows.next()) {
        if (keep && !keep(rows))
            continue;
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
    for (const QStringList& cells : csv.rows) {
        QVariantList row;
        for (const QString& cell : cells) {
            bool ok = false;
            // Each cell becomes a number when it parses as one, such as "007" becoming 7.
            // Otherwise it becomes a date when it reads as dd/MM/yyyy, and otherwise it stays
            // text.
            const double number = cell.toDouble(&ok);
            const QDate date = QDate::fromString(cell, QStringLiteral("dd/MM/yyyy"));
            row << (ok ? QVariant(number) : date.isValid() ? QVariant(date) : QVariant(cell));
        }
        data.rows.push_back(std::move(row));
    }
    *out = std::move(data);
    return Outcome::done();
}

ReportContext DefaultReportContext(const QString& period)
{
    ReportContext c;
    c.period = period;
    // Reads the default company. Its company_addr1 fills the depot. When the query fails or finds
    // no row, both stay empty.
    if (auto rs = QueryRows(QStringLiteral("SELECT company_name, company_addr1 FROM mst_company "
                                           "WHERE company_default=true LIMIT 1"));
        rs && rs->next()) {
        c.company = rs->value(0).toString();
        c.depot = rs->value(1).toString();
    }
    return c;
}

RenderResult RenderReport(QPagedPaintDevice* device, const ReportLayout& layout,
                          const ReportData& data, const ReportContext& context, bool keepDevicePage)
{
    // With keepDevicePage set, the page the device already has, for example one chosen in a print
    // dialog, is used as it is.
    if (!keepDevicePage)
        device->setPageLayout(layout.pageLayout());
    ReportDocument doc(layout, data, context);
    RenderResult result;
    // Paginates against the device's own page layout, which is what the device actually applied.
    result.outcome = doc.paginate(device->pageLayout());
    if (!result.outcome)
        return result;
    QPainter painter;
    if (!painter.begin(device)) {
        result.outcome = Outcome::failed(QStringLiteral("The report cannot be painted."));
        return result;
    }
    for (int p = 1; p <= doc.pageCount(); ++p) {
        // Every page after the first needs a newPage on the device before it is painted.
        if (p > 1)
            device->newPage();
        doc.paintPage(&painter, p, device->logicalDpiX());
    }
    painter.end();
    result.pages = doc.pageCount();
    result.warnings = doc.warnings();
    return result;
}

RenderResult WriteReportPdf(const QString& path, const ReportLayout& layout, const ReportData& data,
                            const ReportContext& context)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {
            Outcome::failed(QStringLiteral("cannot write %1: %2").arg(path, file.errorString())),
            0,
            {}};
    RenderResult r;
    {
        // The writer is scoped so that it has finished writing the PDF into the file before the
        // file is committed.
        QPdfWriter pdf(&file);
        pdf.setResolution(600);
        r = RenderReport(&pdf, layout, data, context);
    }
    // The file is committed only when rendering succeeded with pages. Otherwise the QSaveFile is
    // discarded and any earlier file at the path stays.
    if (r.outcome && (r.pages == 0 || !file.commit()))
        r.outcome =
            Outcome::failed(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return r;
}

}  // namespace tovak
