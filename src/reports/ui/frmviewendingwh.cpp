/*
 * The Stock On Hands screen has a left panel of period and filter controls and a filterable grid
 * on the right. RefreshData and Preview both build a StockOnHandQuery from the boxes through
 * query(), then call ReadStockOnHand, which applies all of its week checks. RefreshData fills the
 * grid with formatted package figures. Preview sends the same rows to the shared viewer through
 * SOH.rpt or SOH1.rpt. Activating a grid row emits stockCardWanted with that row's warehouse and
 * product codes. The constructor reads the system record to fill the week boxes and the caption,
 * then runs the first refresh.
 */
#include "frmviewendingwh.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/formatting.h"
#include "data/lookups.h"
#include "data/period.h"
#include "data/system.h"
#include "data/ui/frmbrowse.h"
#include "data/ui/inputhelpers.h"
#include "data/ui/lookupmodel.h"
#include "output/reportlayout.h"
#include "output/ui/frmrpt.h"
#include "output/ui/gridexport.h"

namespace tovak {

frmViewEndingWH::frmViewEndingWH(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmViewEndingWH"));
    setWindowTitle(QStringLiteral("Stock On Hands"));
    auto* root = new QHBoxLayout(this);
    auto* panel = new QVBoxLayout;
    root->addLayout(panel);
    // The search box is handed to AddReportGrid, which uses it to filter the grid's rows.
    txtFilter = AddSearchBox(this, panel);

    auto* period = new QGroupBox(QStringLiteral("Period"), this);
    auto* pg = new QGridLayout(period);
    RadCurrent = new QRadioButton(QStringLiteral("Current"), period);
    RadCurrent->setObjectName(QStringLiteral("RadCurrent"));
    RadCurrent->setChecked(true);
    RadPeriode = new QRadioButton(QStringLiteral("Periode as Beginning"), period);
    RadPeriode->setObjectName(QStringLiteral("RadPeriode"));
    txtMonth = NamedBox(period, "txtMonth", 2);
    txtWeek = NamedBox(period, "txtWeek", 1);
    txtYear = NamedBox(period, "txtYear", 4);
    pg->addWidget(RadCurrent, 0, 0, 1, 2);
    pg->addWidget(RadPeriode, 1, 0, 1, 2);
    pg->addWidget(new QLabel(QStringLiteral("Month:"), period), 2, 0);
    pg->addWidget(txtMonth, 2, 1);
    pg->addWidget(new QLabel(QStringLiteral("Week:"), period), 3, 0);
    pg->addWidget(txtWeek, 3, 1);
    pg->addWidget(new QLabel(QStringLiteral("Year:"), period), 4, 0);
    pg->addWidget(txtYear, 4, 1);
    panel->addWidget(period);

    auto* filters = new QGroupBox(QStringLiteral("Filter"), this);
    auto* fg = new QGridLayout(filters);
    cboWH = new QComboBox(filters);
    cboWH->setObjectName(QStringLiteral("cboWH"));
    txtPrincipal = NamedBox(filters, "txtPrincipal", 20);
    Pus = new QToolButton(filters);
    Pus->setObjectName(QStringLiteral("Pus"));
    Pus->setText(QStringLiteral("..."));
    chkHiddenZero = new QCheckBox(QStringLiteral("&Hidden Zero Qty"), filters);
    chkHiddenZero->setObjectName(QStringLiteral("chkHiddenZero"));
    fg->addWidget(new QLabel(QStringLiteral("Warehouse:"), filters), 0, 0);
    fg->addWidget(cboWH, 0, 1, 1, 2);
    fg->addWidget(new QLabel(QStringLiteral("Principal Code:"), filters), 1, 0, 1, 3);
    fg->addWidget(txtPrincipal, 2, 0, 1, 2);
    fg->addWidget(Pus, 2, 2);
    fg->addWidget(chkHiddenZero, 3, 0, 1, 3);
    panel->addWidget(filters);
    for (QWidget* w : std::initializer_list<QWidget*>{period, filters})
        w->setFixedWidth(230);

    QPushButton* refresh = AddButton(this, panel, "PushButton1", QStringLiteral("&Refresh"));
    QPushButton* preview = AddButton(this, panel, "cmdPreviewa", QStringLiteral("&Preview"));
    QPushButton* excel = AddButton(this, panel, "PusExcel", QStringLiteral("&Excel"));
    QPushButton* closing = AddButton(this, panel, "cmdClose", QStringLiteral("&Close"));
    panel->addStretch(1);

    auto* right = new QVBoxLayout;
    const ReportGrid grid = AddReportGrid(this, right, QStringLiteral("Stock On Hands"), txtFilter);
    rptControl = grid.view;
    m_rows = grid.rows;
    m_filter = grid.filter;
    root->addLayout(right, 1);

    AttachKeyFilter(txtPrincipal, KeyFilter::Text);
    for (QLineEdit* b : {txtMonth, txtWeek, txtYear})
        AttachKeyFilter(b, KeyFilter::Numeric);
    for (QWidget* w :
         std::initializer_list<QWidget*>{txtMonth, txtWeek, txtYear, cboWH, txtPrincipal})
        FocusColour(w);
    AttachLookup(txtPrincipal, QStringLiteral("Principal List"), PrincipalLookup, Pus);
    connect(refresh, &QPushButton::clicked, this, &frmViewEndingWH::RefreshData);
    connect(preview, &QPushButton::clicked, this, &frmViewEndingWH::Preview);
    connect(excel, &QPushButton::clicked, this,
            [this] { ExportGridToSpreadsheet(this, *m_filter); });
    connect(closing, &QPushButton::clicked, this, [this] { CloseScreen(this); });
    // The activated index belongs to the filter model. mapToSource gives the row in m_rows, so a
    // filtered grid still opens the product that was clicked. Columns 0 and 4 are Warehouse and
    // Product, following the order in RefreshData's setColumns.
    connect(rptControl, &QTableView::activated, this, [this](const QModelIndex& index) {
        const QModelIndex row = m_filter->mapToSource(index);
        emit stockCardWanted(m_rows->index(row.row(), 0).data().toString(),
                             m_rows->index(row.row(), 4).data().toString());
    });

    FillBuildingsWithAll(cboWH);
    // The boxes and the caption name the system's week by its period year.
    DoneOrShown(gSystem().Rec_Get());
    if (const PeriodOfDate week = PeriodOf(gSystem().Date_System)) {
        m_systemYear = week->year;
        m_systemMonth = week->month;
        m_systemWeek = week->week;
        txtMonth->setText(QString::number(week->month));
        txtWeek->setText(QString::number(week->week));
        txtYear->setText(QString::number(week->year));
        // For month 3, week 2 of period year 2024, the caption reads " Current ( 3 - 2 - 2024 )".
        RadCurrent->setText(QStringLiteral(" Current ( %1 - %2 - %3 )")
                                .arg(week->month)
                                .arg(week->week)
                                .arg(week->year));
    }
    // The first refresh runs last, after the week boxes and the warehouse list are filled, because
    // it reads them.
    RefreshData();
}

std::optional<StockOnHandQuery> frmViewEndingWH::query()
{
    StockOnHandQuery q;
    // For the current stock the boxes are not read, so year, month and week stay 0.
    // CheckStockOnHandWeek passes a current query without looking at them.
    q.current = RadCurrent->isChecked();
    if (!q.current) {
        // When the boxes do not give a week, ReadPeriodBoxes returns nothing, and the caller reads
        // no rows.
        const std::optional<PeriodNumbers> n = ReadPeriodBoxes(txtMonth, txtWeek, txtYear);
        if (!n)
            return std::nullopt;
        q.year = n->year;
        q.month = n->month;
        q.week = n->week;
    }
    // The warehouse comes from the combo item's data and the principal is trimmed. An empty value
    // lifts that filter.
    q.warehouse = cboWH->currentData().toString();
    q.principal = txtPrincipal->text().trimmed();
    q.hideZero = chkHiddenZero->isChecked();
    return q;
}

QString frmViewEndingWH::periodText(const StockOnHandQuery& q) const
{
    // A current query carries no week numbers, so the text uses the system week stored by the
    // constructor.
    if (q.current)
        return QStringLiteral("Current (month %1, week %2 of %3)")
            .arg(m_systemMonth)
            .arg(m_systemWeek)
            .arg(m_systemYear);
    return QStringLiteral("Beginning of month %1, week %2 of %3")
        .arg(q.month)
        .arg(q.week)
        .arg(q.year);
}

void frmViewEndingWH::RefreshData()
{
    // Columns are set on every refresh. Their order must match the row lists built below and the
    // column indexes used on activation.
    m_rows->setColumns({{QStringLiteral("Warehouse"), 100},
                        {QStringLiteral("Principal"), 150},
                        {QStringLiteral("Group"), 100},
                        {QStringLiteral("Brand"), 100},
                        {QStringLiteral("Product"), 80},
                        {QStringLiteral("Product Name"), 220},
                        {QStringLiteral("Ctn 1"), 50, true},
                        {QStringLiteral("Ctn 2"), 50, true},
                        {QStringLiteral("Qty"), 100, true}});
    std::vector<StockOnHandRow> data;
    // If there is no query or the read fails, data stays empty (the vector overload clears it on
    // failure), so the grid is emptied rather than left showing old rows.
    if (const std::optional<StockOnHandQuery> q = query()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const Outcome read = ReadStockOnHand(*q, &data);
        QApplication::restoreOverrideCursor();
        if (!read)
            ShowOutcome(read, kTitleWarning);
    }
    std::vector<QStringList> rows;
    rows.reserve(data.size());
    for (const StockOnHandRow& r : data)
        rows.push_back({r.warehouse, r.principal, r.group, r.brand, r.product, r.name,
                        FormatWhole(r.ctn1), FormatWhole(r.ctn2),
                        FormatPack(r.qty, r.ctn1, r.ctn2)});
    m_rows->setRows(std::move(rows));
    ApplyColumnWidths(rptControl, *m_rows);
}

void frmViewEndingWH::Preview()
{
    const std::optional<StockOnHandQuery> q = query();
    if (!q)
        return;
    // The same rows and the same refusals as the list.
    std::vector<StockOnHandRow> rows;
    // The rows are read again because the grid holds formatted text while the report needs
    // StockOnHandRow values. The same checks therefore refuse the same weeks.
    if (const Outcome o = ReadStockOnHand(*q, &rows); !o) {
        ShowOutcome(o, kTitleWarning);
        return;
    }
    frmRptCrystal* viewer = frmRptCrystal::shared();
    // SOH.rpt prints the current stock and SOH1.rpt a week's opening, each with the period text in
    // its context. The window is shown only when the preview succeeded.
    if (!viewer->PreviewRows(StockOnHandReportData(rows),
                             ReportFolder() + (q->current ? QStringLiteral("/SOH.rpt")
                                                          : QStringLiteral("/SOH1.rpt")),
                             DefaultReportContext(periodText(*q))))
        return;
    viewer->showMaximized();
    viewer->activateWindow();
}

}  // namespace tovak
