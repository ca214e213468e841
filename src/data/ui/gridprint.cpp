/*
 * Prints a table model's rows as a paged report and offers that report through a print preview.
 * PreviewGrid picks the orientation with ChooseGridOrientation, can show page setup first, and
 * then lets the preview call PrintGrid whenever it needs pages. PrintGrid measures each column
 * with naturalWidths and steps the font down until the row fits. When the row still does not fit,
 * fitWidths narrows the widest columns, and the report is drawn page by page as a title band, bold
 * headings and wrapped cells. All widths are measured in the printer's own pixels, so they match
 * what is drawn.
 */
#include "gridprint.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>

#include <algorithm>
#include <functional>
#include <numeric>

namespace tovak {

namespace {

// The one typeface of the report; only its size changes while PrintGrid looks for a fit.
QFont gridFont(double points = 8)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    return font;
}

// Each column as wide as its bold heading or its widest text among the first rows, with
// room to spare.
QList<int> naturalWidths(QPrinter* printer, const QAbstractItemModel* model,
                         const QFont& font = gridFont())
{
    // Metrics made on the printer give every width in its device pixels, not the screen's.
    const QFontMetrics fm(font, printer);
    QFont boldFont = font;
    boldFont.setBold(true);
    const QFontMetrics boldMetrics(boldFont, printer);
    const int pad = fm.averageCharWidth();
    // Only the first 500 rows are measured, so a long list costs no more to lay out; a longer text
    // further down wraps inside its cell.
    const int rows = std::min(model->rowCount(), 500);
    QList<int> widths(model->columnCount(), 0);
    for (int c = 0; c < widths.size(); ++c) {
        widths[c] = boldMetrics.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < rows; ++r)
            widths[c] =
                std::max(widths[c], fm.horizontalAdvance(model->index(r, c).data().toString()));
        // PrintGrid insets each cell's text by one pad on each side, so two of these four pads are
        // the gap between columns.
        widths[c] += 4 * pad;
    }
    return widths;
}

// Shortens only the widest columns, all to one width, until the row fits the page: codes
// and dates keep their full text while a long name gives way.
void fitWidths(QList<int>& widths, int available)
{
    // There is nothing to do when the columns already fit or when there are none.
    if (std::accumulate(widths.begin(), widths.end(), 0) <= available || widths.isEmpty())
        return;
    QList<int> sorted = widths;
    std::sort(sorted.begin(), sorted.end());
    int cap = 0;
    int narrower = 0;  // the sum of the columns below the cap
    // Water-filling over the sorted widths: each step offers the columns not yet kept an even
    // share of what the kept ones leave, and the first column at least as wide as its share sets
    // the cap. For widths 100, 600, 300 on 700, the share 233 keeps 100; then 600/2 = 300 is not
    // above 300, so the cap is 300 and the row becomes 100, 300, 300.
    for (int i = 0; i < sorted.size(); ++i) {
        const int remaining = static_cast<int>(sorted.size()) - i;
        const int share = (available - narrower) / remaining;
        if (share <= sorted[i]) {
            // The cap is at least one pixel, so no column collapses to nothing when the narrower
            // ones already fill the page.
            cap = std::max(share, 1);
            break;
        }
        narrower += sorted[i];
    }
    for (int& w : widths)
        w = std::min(w, cap);
}

// The printable width in device pixels, for the printer's current orientation and margins.
int pageWidth(QPrinter* printer)
{
    return printer->pageLayout().paintRectPixels(printer->resolution()).width();
}

}  // namespace

void PrintGrid(QPrinter* printer, const QAbstractItemModel* model, const QString& title)
{
    QPainter p;
    // A printer that cannot be painted on prints nothing.
    if (!p.begin(printer))
        return;
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    // The painter's origin is the corner of the printable area, so layout starts at 0,0.
    const QRect area(0, 0, page.width(), page.height());
    const int columns = model->columnCount();
    const int rows = model->rowCount();
    // Nothing is cut where the page has room: the font steps down until the columns fit,
    // and where even the smallest does not, the widest columns wrap their text.
    QFont font = gridFont();
    QList<int> widths;
    // Tries 8, 7.5, 7, 6.5 and 6 points. When none fits, the loop ends at 6 points with those
    // widths, and fitWidths below narrows them.
    for (double points = 8; points >= 6; points -= 0.5) {
        font = gridFont(points);
        widths = naturalWidths(printer, model, font);
        if (std::accumulate(widths.begin(), widths.end(), 0) <= area.width())
            break;
    }
    fitWidths(widths, area.width());
    p.setFont(font);
    const QFontMetrics fm(font, printer);
    // A line is a third taller than the font, which leaves space between rows.
    const int line = fm.height() + fm.height() / 3;
    const int pad = fm.averageCharWidth();
    // Text wraps at words where it can, and mid-word where a single word is wider than its column.
    constexpr int kWrap = Qt::TextWordWrap | Qt::TextWrapAnywhere;

    const QString printed =
        QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    // y is the drawing position down the page; header and the row loop both move it.
    int pageNo = 1;
    int y = 0;
    // The height a row needs, every cell's text whole.
    auto rowHeight = [&](const std::function<QString(int)>& text, const QFontMetrics& m) {
        int h = line;
        // Each cell is measured against its column less the padding, with an unbounded height. The
        // same third-of-a-line spacing as a single line is then added, so no row is lower than one
        // line.
        for (int c = 0; c < columns; ++c)
            h = std::max(h, m.boundingRect(QRect(0, 0, widths[c] - 2 * pad, 1 << 20),
                                           kWrap | Qt::AlignLeft, text(c))
                                    .height() +
                                line - fm.height());
        return h;
    };
    // Draws the top of a page: the title in bold 11 points on the left, and the print time with
    // the page number on the right, in a two-line band. Below come the bold headings, wrapped to
    // their own height, and a rule under them; y is left just under that rule.
    auto header = [&] {
        QFont bold = font;
        bold.setBold(true);
        bold.setPointSize(11);
        p.setFont(bold);
        p.drawText(QRect(0, 0, area.width(), line * 2), Qt::AlignLeft | Qt::AlignVCenter, title);
        p.setFont(font);
        p.drawText(QRect(0, 0, area.width(), line * 2), Qt::AlignRight | Qt::AlignVCenter,
                   printed + QStringLiteral("   Page %1").arg(pageNo));
        y = line * 2;
        QFont head = font;
        head.setBold(true);
        p.setFont(head);
        const QFontMetrics hm(head, printer);
        auto heading = [model](int c) { return model->headerData(c, Qt::Horizontal).toString(); };
        const int h = rowHeight(heading, hm);
        int x = 0;
        for (int c = 0; c < columns; ++c) {
            p.drawText(QRect(x + pad, y, widths[c] - 2 * pad, h),
                       kWrap | Qt::AlignLeft | Qt::AlignVCenter, heading(c));
            x += widths[c];
        }
        y += h;
        // The rule ends at the last column or at the page edge, whichever comes first.
        p.drawLine(0, y, std::min(x, area.width()), y);
        p.setFont(font);
    };
    header();
    for (int r = 0; r < rows; ++r) {
        auto cell = [model, r](int c) { return model->index(r, c).data().toString(); };
        const int h = rowHeight(cell, fm);
        // A row that would run past the bottom starts a new page with the header repeated. A row
        // taller than a whole page is still drawn on the fresh page.
        if (y + h > area.height()) {
            printer->newPage();
            ++pageNo;
            header();
        }
        int x = 0;
        for (int c = 0; c < columns; ++c) {
            const QModelIndex index = model->index(r, c);
            // The model's own alignment for the cell is kept and always centred vertically;
            // without one the text goes left.
            const QVariant align = index.data(Qt::TextAlignmentRole);
            const Qt::Alignment a = align.isValid()
                                        ? Qt::Alignment(align.toInt()) | Qt::AlignVCenter
                                        : Qt::AlignLeft | Qt::AlignVCenter;
            p.drawText(QRect(x + pad, y, widths[c] - 2 * pad, h), kWrap | a, cell(c));
            x += widths[c];
        }
        y += h;
    }
    p.end();
}

void ChooseGridOrientation(QPrinter* printer, const QAbstractItemModel* model)
{
    // Portrait is set first, so the width is measured on a portrait page whatever orientation the
    // printer had.
    printer->setPageOrientation(QPageLayout::Portrait);
    // Measured at the default 8 points; the step down that PrintGrid makes is not taken into
    // account here.
    const QList<int> widths = naturalWidths(printer, model);
    if (std::accumulate(widths.begin(), widths.end(), 0) > pageWidth(printer))
        printer->setPageOrientation(QPageLayout::Landscape);
}

void PreviewGrid(QWidget* parent, const QAbstractItemModel* model, const QString& title,
                 bool pageSetupFirst)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    // The orientation is chosen before page setup, so the dialog opens on it and the user may
    // still change it.
    ChooseGridOrientation(&printer, model);
    if (pageSetupFirst) {
        QPageSetupDialog setup(&printer, parent);
        // Cancelling page setup shows no preview.
        if (setup.exec() != QDialog::Accepted)
            return;
    }
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(title);
    // Large enough to read a page at once.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        preview.resize(free.width() * 9 / 10, free.height() * 9 / 10);
    }
    // The preview asks for its pages whenever it needs them, and PrintGrid renders them afresh
    // each time. The lambda holds model and title by reference, and these stay alive because exec
    // below blocks until the preview closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, parent,
                     [&](QPrinter* target) { PrintGrid(target, model, title); });
    preview.exec();
}

}  // namespace tovak
