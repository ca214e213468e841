#pragma once

#include <QMainWindow>
#include <QPrinter>
#include <QVariantList>

#include "reports/reportrender.h"

class QPrintPreviewWidget;

namespace tovak {

// A report on screen: its pages with navigation and zoom, print, page set-up and save as
// PDF. The statement's rows fill the layout of the report file.
class ReportViewer : public QMainWindow {
    Q_OBJECT
public:
    explicit ReportViewer(const QString& caption, QWidget* parent = nullptr);
    ~ReportViewer() override;

    // Shows the report; false, with the reason shown, when the layout or the rows could not
    // be had ("Can't find template!!" for a missing file).
    bool PreviewRpt(const QString& sql, const QVariantList& values, const QString& reportPath);
    QString reportPath() const { return m_path; }
    int pageCount() const { return m_pages; }
    // The report as a PDF file.
    bool SaveAsPdf(const QString& path);

protected:
    const ReportData& data() const { return m_data; }

private:
    QPrinter m_printer;
    QPrintPreviewWidget* m_preview = nullptr;
    ReportLayout m_layout;
    ReportData m_data;
    ReportContext m_context;
    QString m_path;
    int m_pages = 0;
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
    bool PreviewRpt(const QString& sql, const QVariantList& values);
};

}  // namespace tovak
