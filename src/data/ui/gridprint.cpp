#include "gridprint.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QFontMetrics>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <numeric>

namespace tovak {

void PrintGrid(QPrinter* printer, const QAbstractItemModel* model, const QString& title)
{
    QPainter p;
    if (!p.begin(printer))
        return;
    QFont font(QStringLiteral("DejaVu Sans"), 8);
    p.setFont(font);
    const QFontMetrics fm(font, printer);
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const QRect area(0, 0, page.width(), page.height());
    const int columns = model->columnCount();
    const int rows = model->rowCount();
    const int line = fm.height() + fm.height() / 3;
    const int pad = fm.averageCharWidth();

    // Column widths from the (bold) headings and the widest of the first rows, with some
    // room to spare, scaled down to the page when they do not fit.
    QFont boldFont = font;
    boldFont.setBold(true);
    const QFontMetrics boldMetrics(boldFont, printer);
    QList<int> widths(columns, 0);
    for (int c = 0; c < columns; ++c) {
        widths[c] = boldMetrics.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < std::min(rows, 500); ++r)
            widths[c] = std::max(widths[c],
                                 fm.horizontalAdvance(model->index(r, c).data().toString()));
        widths[c] += 3 * pad;
    }
    const int total = std::max(1, std::accumulate(widths.begin(), widths.end(), 0));
    if (total > area.width())
        for (int& w : widths)
            w = w * area.width() / total;

    const QString printed = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    int pageNo = 1;
    int y = 0;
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
        int x = 0;
        for (int c = 0; c < columns; ++c) {
            p.drawText(QRect(x + pad, y, widths[c] - 2 * pad, line), Qt::AlignLeft | Qt::AlignVCenter,
                       fm.elidedText(model->headerData(c, Qt::Horizontal).toString(),
                                     Qt::ElideRight, widths[c] - 2 * pad));
            x += widths[c];
        }
        y += line;
        p.drawLine(0, y, std::min(x, area.width()), y);
        p.setFont(font);
    };
    header();
    for (int r = 0; r < rows; ++r) {
        if (y + line > area.height()) {
            printer->newPage();
            ++pageNo;
            header();
        }
        int x = 0;
        for (int c = 0; c < columns; ++c) {
            const QModelIndex index = model->index(r, c);
            const QVariant align = index.data(Qt::TextAlignmentRole);
            const Qt::Alignment a = align.isValid()
                                        ? Qt::Alignment(align.toInt()) | Qt::AlignVCenter
                                        : Qt::AlignLeft | Qt::AlignVCenter;
            p.drawText(QRect(x + pad, y, widths[c] - 2 * pad, line), a,
                       fm.elidedText(index.data().toString(), Qt::ElideRight, widths[c] - 2 * pad));
            x += widths[c];
        }
        y += line;
    }
    p.end();
}

void PreviewGrid(QWidget* parent, const QAbstractItemModel* model, const QString& title,
                 bool pageSetupFirst)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    if (pageSetupFirst) {
        QPageSetupDialog setup(&printer, parent);
        if (setup.exec() != QDialog::Accepted)
            return;
    }
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(title);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, parent,
                     [&](QPrinter* target) { PrintGrid(target, model, title); });
    preview.exec();
}

}  // namespace tovak
