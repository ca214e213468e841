/*
 * The stock opname report screen. A left panel holds the search box, two period dates and the
 * action buttons, and the right side holds a grid from AddReportGrid whose filter proxy follows
 * the search box. RefreshData reads the period's rows into m_data, and m_data backs the grid, the
 * printed preview and row editing alike. Activating a grid row maps the proxy index back to its
 * source row to find the m_data entry. Update Stock System asks first, runs the update for the
 * period and shows the report again.
 */
#include "frmviewsop.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "data/formatting.h"
#include "data/system.h"
#include "data/ui/inputhelpers.h"
#include "data/ui/lookupmodel.h"
#include "inventory/ui/frmentrysop.h"
#include "output/reportlayout.h"
#include "output/ui/frmrpt.h"
#include "output/ui/gridexport.h"
#include "shared/messages.h"

namespace tovak {

frmViewSOP::frmViewSOP(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmViewSOP"));
    setWindowTitle(QStringLiteral("Stock Opname Report"));
    auto* root = new QHBoxLayout(this);
    auto* panel = new QVBoxLayout;
    root->addLayout(panel);
    txtFilter = AddSearchBox(this, panel);
    panel->addWidget(new QLabel(QStringLiteral("Periode:"), this));
    // The system record is read first so that both dates start from the current Date_System.
    DoneOrShown(gSystem().Rec_Get());
    // Both dates start on the same day, so the first report covers one day.
    for (QDateEdit** d : {&dtPeriod1, &dtPeriod2}) {
        *d = new QDateEdit(gSystem().Date_System, this);
        (*d)->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        (*d)->setCalendarPopup(true);
        panel->addWidget(*d);
    }
    dtPeriod1->setObjectName(QStringLiteral("dtPeriod1"));
    dtPeriod2->setObjectName(QStringLiteral("dtPeriod2"));
    QPushButton* refresh = AddButton(this, panel, "cmdRefresh", QStringLiteral("&Refresh"));
    QPushButton* preview = AddButton(this, panel, "cmdPreview", QStringLiteral("&Preview"));
    QPushButton* update =
        AddButton(this, panel, "cmdUpdate", QStringLiteral("&Update Stock System"));
    QPushButton* excel = AddButton(this, panel, "PusExcel", QStringLiteral("&Excel"));
    QPushButton* closing = AddButton(this, panel, "cmdClose", QStringLiteral("&Close"));
    panel->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{txtFilter, dtPeriod1, dtPeriod2, refresh,
                                                      preview, update, excel, closing})
        w->setFixedWidth(180);

    auto* right = new QVBoxLayout;
    const ReportGrid grid =
        AddReportGrid(this, right, QStringLiteral("Stock Opname Report"), txtFilter);
    rptControl = grid.view;
    m_rows = grid.rows;
    m_filter = grid.filter;
    root->addLayout(right, 1);

    for (QWidget* w : std::initializer_list<QWidget*>{dtPeriod1, dtPeriod2})
        FocusColour(w);
    connect(refresh, &QPushButton::clicked, this, &frmViewSOP::RefreshData);
    connect(preview, &QPushButton::clicked, this, &frmViewSOP::Preview);
    connect(update, &QPushButton::clicked, this, &frmViewSOP::UpdateStockSystem);
    connect(excel, &QPushButton::clicked, this,
            [this] { ExportGridToSpreadsheet(this, *m_filter); });
    connect(closing, &QPushButton::clicked, this, [this] { CloseScreen(this); });
    connect(rptControl, &QTableView::activated, this,
            [this](const QModelIndex& index) { EditRow(m_filter->mapToSource(index).row()); });
    RefreshData();
}

void frmViewSOP::setPeriod(const QDate& from, const QDate& to)
{
    dtPeriod1->setDate(from);
    dtPeriod2->setDate(to);
}

// Rebuilds the grid from a fresh read and returns whether the read succeeded; Preview relies on
// that result.
bool frmViewSOP::RefreshData()
{
    m_rows->setColumns({{QStringLiteral("Warehouse"), 80},
                        {QStringLiteral("Trn No"), 120},
                        {QStringLiteral("Reff NO"), 120},
                        {QStringLiteral("Date"), 70},
                        {QStringLiteral("Principal"), 80},
                        {QStringLiteral("Product Code"), 80},
                        {QStringLiteral("Product Name"), 200},
                        {QStringLiteral("Qty Fisik"), 100, true},
                        {QStringLiteral("Qty WHS"), 100, true},
                        {QStringLiteral("Variant"), 100, true},
                        {QStringLiteral("Status"), 100}});
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Outcome read = ReadOpnameReport(dtPeriod1->date(), dtPeriod2->date(), &m_data);
    QApplication::restoreOverrideCursor();
    if (!read) {
        // Half a report is no report.
        m_data.clear();
        messages().show(kTitleError, read.message, MsgIcon::Critical);
    }
    std::vector<QStringList> rows;
    rows.reserve(m_data.size());
    // Each row shows counted and system quantities through FormatPack, the variant text, and
    // "Closed" or "Open" from r.closed.
    for (const OpnameReportRow& r : m_data)
        rows.push_back({r.warehouse, r.trnNo, r.reff, DisplayText(r.date), r.principal, r.product,
                        r.name, FormatPack(r.counted, r.ctn1, r.ctn2),
                        FormatPack(r.system, r.ctn1, r.ctn2), OpnameVariantText(r),
                        r.closed ? QStringLiteral("Closed") : QStringLiteral("Open")});
    m_rows->setRows(std::move(rows));
    ApplyColumnWidths(rptControl, *m_rows);
    return bool(read);
}

void frmViewSOP::Preview()
{
    // A span without counts prints as an empty report; a failed read prints nothing.
    if (!RefreshData())
        return;
    // One shared viewer instance is reused; it is shown and brought forward only when PreviewRows
    // succeeds.
    frmRptCrystal* viewer = frmRptCrystal::shared();
    const QString period =
        DisplayText(dtPeriod1->date()) + QStringLiteral(" - ") + DisplayText(dtPeriod2->date());
    if (!viewer->PreviewRows(OpnameReportData(m_data),
                             ReportFolder() + QStringLiteral("/iv_10.rpt"),
                             DefaultReportContext(period)))
        return;
    viewer->showMaximized();
    viewer->activateWindow();
}

void frmViewSOP::UpdateStockSystem()
{
    if (!messages().ask(
            kTitleInfo,
            QStringLiteral("Are you sure to update Opname log with curent Stock On Hands?"),
            MsgIcon::Question, false))
        return;
    // A failed update is shown, but the report is read again either way so the grid matches the
    // database.
    if (const Outcome o = UpdateOpnameSystemStock(dtPeriod1->date(), dtPeriod2->date()); !o)
        ShowOutcome(o, kTitleWarning);
    RefreshData();
}

// Opens an open opname document for editing and returns its window, or nullptr when the row is out
// of range, closed, the question is declined or Show_Edit fails.
frmEntrySOP* frmViewSOP::EditRow(int row)
{
    if (row < 0 || row >= int(m_data.size()))
        return nullptr;
    const OpnameReportRow& r = m_data[size_t(row)];
    if (r.closed) {
        messages().show(kTitleWarning, OpnameClosedText(r.trnNo), MsgIcon::Information);
        return nullptr;
    }
    if (!messages().ask(kTitleInfo,
                        QStringLiteral("Are you sure to edit this transaction [ ") + r.trnNo +
                            QStringLiteral(" ] ?"),
                        MsgIcon::Question, false))
        return nullptr;
    // The entry window is parented to the top-level window, and it is deleted here if it cannot
    // load the document.
    auto* entry = new frmEntrySOP(window());
    if (!entry->Show_Edit(r.trnNo)) {
        delete entry;
        return nullptr;
    }
    ShowEntryWindow(entry, window());
    return entry;
}

}  // namespace tovak
