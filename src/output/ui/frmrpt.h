#pragma once

#include <QMainWindow>
#include <QPrinter>
#include <QVariantList>

#include <memory>

#include "output/reportrender.h"

class QLabel;
class QScrollArea;

namespace tovak {

// A report on screen: its pages with navigation and zoom, print, page set-up and save as
// PDF. The first page shows as soon as the rows are counted; a page is painted when it is
// looked at. The paper chosen in "Setup Printer" holds for this report; the layout only
// gives the paper it starts with.
class ReportViewer : public QMainWindow {
    Q_OBJECT
public:
    explicit ReportViewer(const QString& caption, QWidget* parent = nullptr);
    ~ReportViewer() override;

    // Shows the rows of the statement in the layout of the report file, with the caller's
    // company, depot and period; false, with the reason shown, when the layout or the rows
    // could not be had ("Can't find template!!" for a missing file).
    // keep, when given, chooses the rows printed.
    bool PreviewRpt(const QString& sql, const QVariantList& values, const QString& reportPath,
                    const ReportContext& context, const std::function<bool(RowSet&)>& keep = {});
    // The same for rows the program built itself.
    bool PreviewRows(ReportData rows, const QString& reportPath, const ReportContext& context);
    QString reportPath() const { return m_path; }
    int pageCount() const;
    int currentPage() const { return m_current; }
    void showPage(int page);
    // The report as a PDF file, on the paper chosen.
    bool SaveAsPdf(const QString& path);
    // The file "Save as PDF" proposes: a name in the Export folder, ".pdf" added.
    QString proposedPdf() const;
    void setProposedName(const QString& name) { m_proposedName = name; }
    // Shows the page as wide as the window, now and whenever the window is shown.
    void fitWidth();
    void setFitWidthOnShow(bool fit) { m_fitOnShow = fit; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool present(const QString& reportPath, const ReportContext& context);
    bool paginate();
    void paintCurrent();

    QPrinter m_printer;
    QScrollArea* m_area = nullptr;
    QLabel* m_pageImage = nullptr;
    QLabel* m_pageNumber = nullptr;
    ReportLayout m_layout;
    ReportData m_data;
    ReportContext m_context;
    std::unique_ptr<ReportDocument> m_doc;
    QString m_path;
    int m_current = 1;
    double m_zoom = 1.0;
    QString m_proposedName;
    bool m_fitOnShow = false;
};

// "Preview": the one window every report screen shows its report in; a new preview
// replaces the one shown.
class frmRptCrystal : public ReportViewer {
    Q_OBJECT
public:
    static frmRptCrystal* shared();

private:
    frmRptCrystal();
};

// "Transaction": a stock document, on the half-letter form ("trans.rpt") or, with
// UseLetterForm, the letter form ("trans1.rpt").
class frmRptTrans : public ReportViewer {
    Q_OBJECT
public:
    explicit frmRptTrans(QWidget* parent = nullptr);
    bool PreviewRpt(const QString& sql, const QVariantList& values,
                    const std::function<bool(RowSet&)>& keep = {});
};

}  // namespace tovak
