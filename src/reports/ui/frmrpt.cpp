/*
 * Report viewer windows. ReportViewer keeps a layout, rows and context in members. Its
 * QPrintPreviewWidget calls RenderReport with those members whenever it needs pages, so PreviewRpt
 * must store all three before it calls updatePreview. Printing, page set-up and PDF export all
 * reuse the same printer and members. frmRptCrystal is one shared instance held through a
 * QPointer. frmRptTrans chooses its form from the session, deletes itself on close, and also
 * writes a field-definition file from its rows.
 */
#include "frmrpt.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QFileDialog>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QToolBar>

#include "data/database.h"
#include "reports/spreadsheet.h"
#include "shared/messages.h"
#include "shared/paths.h"
#include "shared/session.h"

namespace tovak {

ReportViewer::ReportViewer(const QString& caption, QWidget* parent)
    : QMainWindow(parent), m_printer(QPrinter::HighResolution)
{
    setWindowTitle(caption);
    // Closing only hides the window, so the shared preview survives with its last report.
    // frmRptTrans turns deletion back on.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_preview = new QPrintPreviewWidget(&m_printer, this);
    m_preview->setObjectName(QStringLiteral("CRViewer1"));
    setCentralWidget(m_preview);
    // Rendering reads the members at paint time, and m_pages records the page count of the latest
    // render. pageCount therefore follows the last repaint.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        m_pages = RenderReport(printer, m_layout, m_data, m_context);
    });

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* setup = file->addAction(QStringLiteral("&Setup Printer"), this, [this] {
        QPageSetupDialog dialog(&m_printer, this);
        // Page set-up changes m_printer, and the preview is repainted so the new paper and margins
        // show.
        if (dialog.exec() == QDialog::Accepted)
            m_preview->updatePreview();
    });
    setup->setShortcut(Qt::Key_F2);
    file->addAction(QStringLiteral("&Print"), this, [this] {
        QPrintDialog dialog(&m_printer, this);
        if (dialog.exec() == QDialog::Accepted)
            m_preview->print();
    });
    file->addAction(QStringLiteral("Save as P&DF"), this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save as PDF"),
                                                          QString(), QStringLiteral("PDF (*.pdf)"));
        if (!path.isEmpty() && !SaveAsPdf(path))
            messages().show(kTitleInfo, QStringLiteral("The PDF could not be written."),
                            MsgIcon::Critical);
    });
    file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);

    QToolBar* pages = addToolBar(QStringLiteral("Pages"));
    pages->addAction(QStringLiteral("|<"), m_preview, [this] { m_preview->setCurrentPage(1); });
    pages->addAction(QStringLiteral("<"), m_preview,
                     [this] { m_preview->setCurrentPage(m_preview->currentPage() - 1); });
    pages->addAction(QStringLiteral(">"), m_preview,
                     [this] { m_preview->setCurrentPage(m_preview->currentPage() + 1); });
    pages->addAction(QStringLiteral(">|"), m_preview,
                     [this] { m_preview->setCurrentPage(m_preview->pageCount()); });
    pages->addSeparator();
    pages->addAction(QStringLiteral("Zoom In"), m_preview, [this] { m_preview->zoomIn(); });
    pages->addAction(QStringLiteral("Zoom Out"), m_preview, [this] { m_preview->zoomOut(); });
    pages->addAction(QStringLiteral("Fit Width"), m_preview, &QPrintPreviewWidget::fitToWidth);
}

ReportViewer::~ReportViewer() = default;

bool ReportViewer::PreviewRpt(const QString& sql, const QVariantList& values,
                              const QString& reportPath)
{
    // The cursor is restored before any message box appears, so dialogs are not shown under the
    // busy cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Outcome loaded = LoadReportLayout(reportPath, &m_layout);
    // Rows are read only when the layout loaded.
    std::optional<RowSet> rows = loaded ? OpenRowSet(sql, values) : std::nullopt;
    QApplication::restoreOverrideCursor();
    // A refused load means the template is missing. Any other failure shows the loader's message.
    // When the rows are missing, this method shows nothing and returns false.
    if (!loaded) {
        if (loaded.refused)
            ShowNoTemplate();
        else
            messages().show(kTitleInfo, loaded.message, MsgIcon::Critical);
        return false;
    }
    if (!rows)
        return false;
    // Members are replaced only after both reads succeeded, so a failed preview leaves the
    // previous report in place.
    m_path = reportPath;
    m_data = ReportData::fromRowSet(*rows);
    m_context = DefaultReportContext();
    m_preview->updatePreview();
    return true;
}

bool ReportViewer::SaveAsPdf(const QString& path)
{
    QPdfWriter pdf(path);
    pdf.setResolution(600);
    pdf.setTitle(windowTitle());
    // An empty report renders no pages and counts as a failure, so the caller reports that the PDF
    // was not written.
    return RenderReport(&pdf, m_layout, m_data, m_context) > 0;
}

frmRptCrystal::frmRptCrystal() : ReportViewer(QStringLiteral("Preview"))
{
    setObjectName(QStringLiteral("frmRptCrystal"));
}

frmRptCrystal* frmRptCrystal::shared()
{
    // The QPointer becomes null if the window is ever deleted, so the next call builds a new one
    // instead of returning a dangling pointer.
    static QPointer<frmRptCrystal> window;
    if (!window)
        window = new frmRptCrystal;
    return window;
}

frmRptTrans::frmRptTrans(QWidget* parent) : ReportViewer(QStringLiteral("Transaction"), parent)
{
    setObjectName(QStringLiteral("frmRptTrans"));
    // Each transaction viewer is its own window and is deleted when closed.
    setAttribute(Qt::WA_DeleteOnClose);
}

bool frmRptTrans::PreviewRpt(const QString& sql, const QVariantList& values)
{
    const QString folder = ReportFolder();
    const QString file = session().UseLetterForm ? QStringLiteral("/trans1.rpt")
                                                 : QStringLiteral("/trans.rpt");
    if (!ReportViewer::PreviewRpt(sql, values, folder + file))
        return false;
    // The field-definition file for report authors, from the rows just printed.
    if (auto rows = QueryRows(sql, values))
        CreateFieldDefFile(*rows, AppFolder() + QStringLiteral("/rpt_wh.ttx"));
    return true;
}

}  // namespace tovak
