/*
 * Shows a report in a window: PreviewRpt or PreviewRows loads the layout and the rows, present
 * builds a ReportDocument from them, paginate lays it out on m_printer's paper, and paintCurrent
 * draws one page into an image at the current zoom. Print and Save as PDF do not reuse those
 * pages; they render the whole report again from m_layout, m_data and m_context onto the printer
 * or a PDF writer. m_printer's page layout is the state they share: present resets it to the
 * layout's paper, and Setup Printer changes it and repaginates. frmRptCrystal is one reused
 * window, while each frmRptTrans is its own window and is deleted on close.
 */
#include "frmrpt.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QSaveFile>
#include <QScrollArea>
#include <QToolBar>

#include "data/database.h"
#include "data/ui/inputhelpers.h"
#include "output/spreadsheet.h"
#include "shared/messages.h"
#include "shared/paths.h"
#include "shared/session.h"

namespace tovak {

namespace {

// Screen pixels per inch at zoom 1. Page sizes are in points (72 per inch), so pixels = points ×
// 96 × zoom / 72; a 612-point Letter width is 816 pixels at zoom 1.
constexpr double kScreenDpi = 96;

// Only the refusal for a missing layout file is a warning. Every other outcome, refused or failed,
// shows as critical.
void showOutcome(const Outcome& o)
{
    if (o.refused && o.message == QLatin1String("Can't find template!!"))
        messages().show(kTitleInfo, o.message, MsgIcon::Warning);
    else
        messages().show(kTitleInfo, o.message, MsgIcon::Critical);
}

}  // namespace

ReportViewer::ReportViewer(const QString& caption, QWidget* parent)
    : QMainWindow(parent), m_printer(QPrinter::HighResolution)
{
    setWindowTitle(caption);
    // Closing only hides the window and keeps the object, so frmRptCrystal::shared can keep
    // handing out the same window. frmRptTrans turns deleting on again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("CRViewer1"));
    m_area->setAlignment(Qt::AlignHCenter);
    m_area->setBackgroundRole(QPalette::Dark);
    m_pageImage = new QLabel(m_area);
    m_pageImage->setObjectName(QStringLiteral("pageImage"));
    m_area->setWidget(m_pageImage);
    // The label keeps the size paintCurrent gives it, so a page larger than the viewport scrolls
    // instead of being squeezed.
    m_area->setWidgetResizable(false);
    setCentralWidget(m_area);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* setup = file->addAction(QStringLiteral("&Setup Printer"), this, [this] {
        QPageSetupDialog dialog(&m_printer, this);
        // The dialog edits m_printer in place. On acceptance the report is repaginated on the new
        // paper and repainted; when pagination fails, the reason is shown and the old image stays.
        if (dialog.exec() == QDialog::Accepted && paginate())
            paintCurrent();
    });
    setup->setShortcut(Qt::Key_F2);
    file->addAction(QStringLiteral("&Print"), this, [this] {
        QPrintDialog dialog(&m_printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Renders the whole report again from the stored layout, data and context rather than from
        // the on-screen pages. The cursor is restored before any message box appears.
        const RenderResult r = RenderReport(&m_printer, m_layout, m_data, m_context, true);
        QApplication::restoreOverrideCursor();
        if (!r.outcome)
            showOutcome(r.outcome);
    });
    file->addAction(QStringLiteral("Save as P&DF"), this, [this] {
        QFileDialog dialog(this, QStringLiteral("Save as PDF"), proposedPdf(),
                           QStringLiteral("PDF (*.pdf)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QString path = ChooseFile(&dialog);
        // An empty path ends the action without writing anything.
        if (path.isEmpty())
            return;
        // The extension is compared without case, so "Stock.PDF" is kept as it is and "Stock"
        // becomes "Stock.pdf".
        if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            path += QStringLiteral(".pdf");
        if (!SaveAsPdf(path))
            messages().show(kTitleInfo, QStringLiteral("The PDF could not be written."),
                            MsgIcon::Critical);
    });
    QAction* exit = file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    exit->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(exit);  // Esc closes the window wherever its focus is

    QToolBar* pages = addToolBar(QStringLiteral("Pages"));
    // showPage ignores a page outside 1..pageCount, so these buttons do nothing at either end or
    // before a report is shown.
    pages->addAction(QStringLiteral("|<"), this, [this] { showPage(1); });
    pages->addAction(QStringLiteral("<"), this, [this] { showPage(m_current - 1); })
        ->setShortcut(Qt::Key_PageUp);
    pages->addAction(QStringLiteral(">"), this, [this] { showPage(m_current + 1); })
        ->setShortcut(Qt::Key_PageDown);
    pages->addAction(QStringLiteral(">|"), this, [this] { showPage(pageCount()); });
    m_pageNumber = new QLabel(this);
    m_pageNumber->setObjectName(QStringLiteral("capPage"));
    m_pageNumber->setContentsMargins(8, 0, 8, 0);
    pages->addWidget(m_pageNumber);
    pages->addSeparator();
    pages
        ->addAction(QStringLiteral("Zoom In"), this,
                    [this] {
                        // Each step multiplies by 1.25 up to a cap of 4, so from 1 it goes 1.25,
                        // then 1.5625; Zoom Out divides back down to a floor of 0.25.
                        m_zoom = std::min(4.0, m_zoom * 1.25);
                        paintCurrent();
                    })
        ->setShortcut(QKeySequence::ZoomIn);
    pages
        ->addAction(QStringLiteral("Zoom Out"), this,
                    [this] {
                        m_zoom = std::max(0.25, m_zoom / 1.25);
                        paintCurrent();
                    })
        ->setShortcut(QKeySequence::ZoomOut);
    pages->addAction(QStringLiteral("Fit Width"), this, &ReportViewer::fitWidth);
}

void ReportViewer::fitWidth()
{
    if (!m_doc)
        return;
    // Finds the zoom that makes the page's full width fill the viewport, less 20 pixels. A
    // 595-point A4 page is about 793 pixels at zoom 1, so an 813-pixel viewport gives (813 − 20) /
    // 793 ≈ 1.0. The result is held between 0.25 and 4, like the zoom buttons.
    const double pageWidth = m_doc->pageLayout().fullRect(QPageLayout::Point).width();
    m_zoom =
        std::clamp((m_area->viewport()->width() - 20) / (pageWidth * kScreenDpi / 72), 0.25, 4.0);
    paintCurrent();
}

void ReportViewer::showEvent(QShowEvent* event)
{
    // The base handler runs first. The fit is redone on every show while the flag is set, using
    // the viewport's width at that moment.
    QMainWindow::showEvent(event);
    if (m_fitOnShow)
        fitWidth();
}

QString ReportViewer::proposedPdf() const
{
    // Without a name set by the caller, the window title names the file, as in "Preview.pdf";
    // "TR/0007" becomes "TR-0007.pdf".
    QString name = m_proposedName.isEmpty() ? windowTitle() : m_proposedName;
    // A document number holds "/": the file takes "-" instead.
    name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
    return QDir(AppSubFolder(QStringLiteral("Export"))).filePath(name + QStringLiteral(".pdf"));
}

ReportViewer::~ReportViewer() = default;

int ReportViewer::pageCount() const
{
    // Returns 0 until a report has been presented.
    return m_doc ? m_doc->pageCount() : 0;
}

bool ReportViewer::PreviewRpt(const QString& sql, const QVariantList& values,
                              const QString& reportPath, const ReportContext& context,
                              const std::function<bool(RowSet&)>& keep)
{
    // One wait cursor covers reading the layout and running the statement. The statement runs only
    // when the layout loaded, and the cursor is reset before any message is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ReportLayout layout;
    const Outcome loaded = LoadReportLayout(reportPath, &layout);
    std::optional<RowSet> rows = loaded ? OpenRowSet(sql, values) : std::nullopt;
    QApplication::restoreOverrideCursor();
    if (!loaded) {
        showOutcome(loaded);
        return false;
    }
    if (!rows)
        return false;  // the server's message is shown
    // The stored layout and rows are replaced only after both were had, so a failed preview leaves
    // the report already shown in place.
    m_layout = layout;
    m_data = ReportData::fromRowSet(*rows, keep);
    return present(reportPath, context);
}

bool ReportViewer::PreviewRows(ReportData rows, const QString& reportPath,
                               const ReportContext& context)
{
    ReportLayout layout;
    if (const Outcome loaded = LoadReportLayout(reportPath, &layout); !loaded) {
        showOutcome(loaded);
        return false;
    }
    m_layout = layout;
    m_data = std::move(rows);
    return present(reportPath, context);
}

bool ReportViewer::present(const QString& reportPath, const ReportContext& context)
{
    m_path = reportPath;
    m_context = context;
    // The new document replaces any earlier one. The printer's paper is then set back to the
    // layout's, so a paper chosen for a previous report does not carry over.
    m_doc = std::make_unique<ReportDocument>(m_layout, m_data, m_context);
    // A new report starts on the paper its layout asks for.
    m_printer.setPageLayout(m_layout.pageLayout());
    if (!paginate())
        return false;
    // A new report always opens at its first page.
    m_current = 1;
    paintCurrent();
    return true;
}

bool ReportViewer::paginate()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Outcome o = m_doc->paginate(m_printer.pageLayout());
    QApplication::restoreOverrideCursor();
    if (!o) {
        showOutcome(o);
        return false;
    }
    // Keeps the current page inside the new page count: on page 7, when the new paper gives 5
    // pages, page 5 is shown. With no pages the range becomes 1..1.
    m_current = std::clamp(m_current, 1, std::max(1, pageCount()));
    return true;
}

void ReportViewer::showPage(int page)
{
    if (!m_doc || page < 1 || page > pageCount())
        return;
    m_current = page;
    paintCurrent();
}

void ReportViewer::paintCurrent()
{
    // With no pages nothing is drawn, and the previous image and page caption stay.
    if (!m_doc || pageCount() == 0)
        return;
    const double dpi = kScreenDpi * m_zoom;
    const QPageLayout& page = m_doc->pageLayout();
    const QRectF full = page.fullRect(QPageLayout::Point);
    const QRectF area = page.paintRect(QPageLayout::Point);
    // The image is the whole sheet at the zoomed resolution: Letter, 612 × 792 points, at zoom
    // 1.25 (120 dpi) is 1020 × 1320 pixels. It is filled white because a new image's pixels are
    // undefined.
    QImage image(QSize(int(full.width() * dpi / 72), int(full.height() * dpi / 72)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Moves the origin to the top-left of the printable area, so paintPage draws relative to the
    // margins.
    painter.translate(area.left() * dpi / 72, area.top() * dpi / 72);
    m_doc->paintPage(&painter, m_current, dpi);
    // The painter must end before the image is turned into a pixmap.
    painter.end();
    m_pageImage->setPixmap(QPixmap::fromImage(image));
    m_pageImage->resize(image.size());
    m_pageNumber->setText(QStringLiteral("Page %1 of %2").arg(m_current).arg(pageCount()));
}

bool ReportViewer::SaveAsPdf(const QString& path)
{
    // Written under a temporary name and put in place when complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    RenderResult r;
    {
        // The writer lives in its own block, so it is destroyed and has finished its output into
        // the file before the file is committed.
        QPdfWriter pdf(&file);
        // Uses 600 dots per inch and the paper held by m_printer, the same paper Print uses.
        pdf.setResolution(600);
        pdf.setTitle(windowTitle());
        pdf.setPageLayout(m_printer.pageLayout());
        r = RenderReport(&pdf, m_layout, m_data, m_context, true);
    }
    // The file is put in place only when rendering succeeded with at least one page and the commit
    // worked. Otherwise the temporary file is discarded, and any older file of that name is left
    // as it was.
    return r.outcome && r.pages > 0 && file.commit();
}

frmRptCrystal::frmRptCrystal() : ReportViewer(QStringLiteral("Preview"))
{
    setObjectName(QStringLiteral("frmRptCrystal"));
}

frmRptCrystal* frmRptCrystal::shared()
{
    // The QPointer turns null if the window is ever deleted, and the next call then creates a new
    // one. Because closing only hides it, the same window is normally returned.
    static QPointer<frmRptCrystal> window;
    if (!window)
        window = new frmRptCrystal;
    return window;
}

frmRptTrans::frmRptTrans(QWidget* parent) : ReportViewer(QStringLiteral("Transaction"), parent)
{
    setObjectName(QStringLiteral("frmRptTrans"));
    // Unlike the base, each transaction window is deleted when closed.
    setAttribute(Qt::WA_DeleteOnClose);
}

bool frmRptTrans::PreviewRpt(const QString& sql, const QVariantList& values,
                             const std::function<bool(RowSet&)>& keep)
{
    const QString folder = ReportFolder();
    // The form follows the session's UseLetterForm setting, checked on every preview.
    const QString file =
        session().UseLetterForm ? QStringLiteral("/trans1.rpt") : QStringLiteral("/trans.rpt");
    // On a failed preview nothing else is done and no name or file is written.
    if (!ReportViewer::PreviewRpt(sql, values, folder + file, DefaultReportContext(), keep))
        return false;
    // Saved as a PDF under the document's number; the Letter form opens as wide as the window.
    if (auto rows = QueryRows(sql, values); rows && rows->next())
        setProposedName(rows->value(QStringLiteral("trn_no")).toString());
    setFitWidthOnShow(session().UseLetterForm);
    // The field-definition file for report authors, from the rows just printed.
    if (auto rows = QueryRows(sql, values))
        CreateFieldDefFile(*rows, AppFolder() + QStringLiteral("/rpt_wh.ttx"));
    // The name and the field-definition file come from separate runs of the same statement. When a
    // run gives no rows, no name is set. The outcome of writing the field-definition file does not
    // change the result.
    return true;
}

}  // namespace tovak
