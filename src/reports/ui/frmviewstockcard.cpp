/*
 * Builds the "Stock Card" screen: a period chosen by one day or by month, week and year boxes, a
 * warehouse with all products or one product, and a grid with Refresh, Preview and Excel. Refresh
 * and Preview both go through readCard, which checks the boxes, runs ReadStockCard and reports any
 * failure, so the grid and the print read the same card. A change of day recomputes its month and
 * week caption through PeriodOf, and the By Date/By Period buttons switch which period boxes are
 * visible. openFor opens a given warehouse and product, adding the warehouse to the list when it
 * is missing.
 */
#include "frmviewstockcard.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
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

#include "data/database.h"
#include "data/formatting.h"
#include "data/lookups.h"
#include "data/system.h"
#include "data/ui/frmbrowse.h"
#include "data/ui/inputhelpers.h"
#include "data/ui/lookupmodel.h"
#include "output/reportlayout.h"
#include "output/ui/frmrpt.h"
#include "output/ui/gridexport.h"
#include "shared/messages.h"

namespace tovak {

namespace {

}  // namespace

frmViewStockCard::frmViewStockCard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmViewStockCard"));
    setWindowTitle(QStringLiteral("Stock Card"));
    // The widgets must exist before any date is set, and the system record is read before
    // Date_System is used.
    buildLayout();
    DoneOrShown(gSystem().Rec_Get());
    const QDate today = gSystem().Date_System;
    {
        // Blocking signals stops setDate from firing GetPeriode. GetPeriode then runs once
        // directly, so a date outside any period warns once, not twice.
        const QSignalBlocker quiet(dtPeriod);
        dtPeriod->setDate(today);
    }
    GetPeriode();
    // The list holds the buildings. Other warehouses join only through openFor.
    FillCodeList(cboWH, kBuildingsSql);
    // The period boxes start on the system's week, its year the period year.
    if (const PeriodOfDate week = PeriodOf(today)) {
        txtMonth->setText(QString::number(week->month));
        txtWeek->setText(QString::number(week->week));
        txtYear->setText(QString::number(week->year));
    }
    // By Date was checked before its toggle was connected, so no signal set the visible boxes.
    // This call sets them once at start.
    ShowOption();
}

void frmViewStockCard::buildLayout()
{
    auto* root = new QHBoxLayout(this);
    auto* panel = new QVBoxLayout;
    root->addLayout(panel);

    auto* period = new QGroupBox(QStringLiteral("Period"), this);
    period->setObjectName(QStringLiteral("GroPeriod"));
    auto* pg = new QGridLayout(period);
    optDate = new QRadioButton(QStringLiteral("By Date:"), period);
    optDate->setObjectName(QStringLiteral("optDate"));
    optDate->setChecked(true);
    optPeriod = new QRadioButton(QStringLiteral("By Period:"), period);
    optPeriod->setObjectName(QStringLiteral("optPeriod"));
    dtPeriod = new QDateEdit(period);
    dtPeriod->setObjectName(QStringLiteral("dtPeriod"));
    dtPeriod->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtPeriod->setCalendarPopup(true);
    capPeriod = new QLabel(period);
    capPeriod->setObjectName(QStringLiteral("capPeriod"));
    lblMonth = new QLabel(QStringLiteral("Month:"), period);
    lblWeek = new QLabel(QStringLiteral("Week:"), period);
    lblYear = new QLabel(QStringLiteral("Year:"), period);
    txtMonth = new QLineEdit(period);
    txtMonth->setObjectName(QStringLiteral("txtMonth"));
    txtWeek = new QLineEdit(period);
    txtWeek->setObjectName(QStringLiteral("txtWeek"));
    txtYear = new QLineEdit(period);
    txtYear->setObjectName(QStringLiteral("txtYear"));
    pg->addWidget(optDate, 0, 0);
    pg->addWidget(dtPeriod, 0, 1);
    pg->addWidget(capPeriod, 1, 0, 1, 2);
    pg->addWidget(optPeriod, 2, 0, 1, 2);
    pg->addWidget(lblMonth, 3, 0);
    pg->addWidget(txtMonth, 3, 1);
    pg->addWidget(lblWeek, 4, 0);
    pg->addWidget(txtWeek, 4, 1);
    pg->addWidget(lblYear, 5, 0);
    pg->addWidget(txtYear, 5, 1);
    panel->addWidget(period);

    auto* product = new QGroupBox(QStringLiteral("Product"), this);
    product->setObjectName(QStringLiteral("GroProduct"));
    auto* pr = new QGridLayout(product);
    cboWH = new QComboBox(product);
    cboWH->setObjectName(QStringLiteral("cboWH"));
    RadAll = new QRadioButton(QStringLiteral("All"), product);
    RadAll->setObjectName(QStringLiteral("RadAll"));
    RadAll->setChecked(true);
    RadByItem = new QRadioButton(QStringLiteral("By Item"), product);
    RadByItem->setObjectName(QStringLiteral("RadByItem"));
    txtProduct = new QLineEdit(product);
    txtProduct->setObjectName(QStringLiteral("txtProduct"));
    txtProduct->setMaxLength(20);
    cmdProduct = new QToolButton(product);
    cmdProduct->setText(QStringLiteral("..."));
    cmdProduct->setObjectName(QStringLiteral("cmdProduct"));
    capDescrip = new QLabel(product);
    capDescrip->setObjectName(QStringLiteral("capDescrip"));
    // Word wrap plus a two-line minimum height keeps a long product name readable below the code
    // box.
    capDescrip->setWordWrap(true);
    // A long name takes two lines; the box never clips it.
    capDescrip->setMinimumHeight(2 * capDescrip->fontMetrics().lineSpacing());
    capDescrip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pr->addWidget(new QLabel(QStringLiteral("Warehouse:"), product), 0, 0);
    pr->addWidget(cboWH, 0, 1, 1, 2);
    pr->addWidget(RadAll, 1, 0);
    pr->addWidget(RadByItem, 1, 1, 1, 2);
    pr->addWidget(txtProduct, 2, 0, 1, 2);
    pr->addWidget(cmdProduct, 2, 2);
    pr->addWidget(capDescrip, 3, 0, 1, 3);
    panel->addWidget(product);

    txtFilter = AddSearchBox(this, panel);
    QPushButton* refresh = AddButton(this, panel, "PushButton1", QStringLiteral("&Refresh"));
    QPushButton* preview = AddButton(this, panel, "cmdPreviewa", QStringLiteral("&Preview"));
    QPushButton* excel = AddButton(this, panel, "PusExcel", QStringLiteral("&Excel"));
    QPushButton* closing = AddButton(this, panel, "cmdClose", QStringLiteral("&Close"));
    panel->addStretch(1);
    // Together with the fixed 230 width of both groups, this keeps the left panel from being
    // squeezed by the grid.
    panel->setSizeConstraint(QLayout::SetMinimumSize);
    for (QWidget* w : std::initializer_list<QWidget*>{period, product})
        w->setFixedWidth(230);

    auto* right = new QVBoxLayout;
    const ReportGrid grid = AddReportGrid(this, right, QStringLiteral("Stock Card"), txtFilter);
    rptControl = grid.view;
    m_rows = grid.rows;
    m_filter = grid.filter;
    root->addLayout(right, 1);

    AttachKeyFilter(txtProduct, KeyFilter::Code);
    for (QLineEdit* b : {txtMonth, txtWeek, txtYear})
        AttachKeyFilter(b, KeyFilter::Numeric);
    for (QWidget* w :
         std::initializer_list<QWidget*>{txtProduct, txtMonth, txtWeek, txtYear, cboWH})
        FocusColour(w);
    // Enter checks the code at once. The lookup starts from what is typed and lists products
    // ordered by principal, then code.
    EnterRuns(txtProduct, [this] { checkProduct(); });
    AttachLookup(
        txtProduct, QStringLiteral("Product Item List"),
        [this] {
            return ProductItemLookup(txtProduct->text(), {}, ProductOrder::PrincipalThenCode);
        },
        cmdProduct);
    // Only By Date is connected. The two buttons share a group box, so any change of choice
    // toggles it.
    connect(optDate, &QRadioButton::toggled, this, &frmViewStockCard::ShowOption);
    connect(dtPeriod, &QDateEdit::dateChanged, this, &frmViewStockCard::GetPeriode);
    connect(refresh, &QPushButton::clicked, this, &frmViewStockCard::RefreshData);
    connect(preview, &QPushButton::clicked, this, &frmViewStockCard::Preview);
    // The export is handed the filter model rather than the source model.
    connect(excel, &QPushButton::clicked, this,
            [this] { ExportGridToSpreadsheet(this, *m_filter); });
    connect(closing, &QPushButton::clicked, this, [this] { CloseScreen(this); });
}

void frmViewStockCard::openFor(const QString& warehouse, const QString& product)
{
    // A vehicle's row of stock on hand opens the vehicle's own card: it joins the list of
    // buildings for this window.
    if (cboWH->findData(warehouse) < 0) {
        // The name is fetched so the added item reads like the others: code, three spaces, then
        // name, with the code as its data. An unknown code or a failed query returns and leaves
        // the window unchanged.
        auto rs = OpenRowSet(QStringLiteral("Select wh_code, wh_name from mst_warehouse where "
                                            "wh_code=?"),
                             {warehouse});
        if (!rs || !rs->next())
            return;
        cboWH->addItem(rs->value(0).toString() + QStringLiteral("   ") + rs->value(1).toString(),
                       rs->value(0).toString());
    }
    // findData now finds the warehouse, whether it was listed or just added.
    cboWH->setCurrentIndex(cboWH->findData(warehouse));
    RadByItem->setChecked(true);
    txtProduct->setText(product);
    // Fills the name caption and moves focus on, or reports that the code was not found.
    checkProduct();
}

void frmViewStockCard::ShowOption()
{
    const bool byDate = optDate->isChecked();
    dtPeriod->setVisible(byDate);
    capPeriod->setVisible(byDate);
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblMonth, lblWeek, lblYear, txtMonth, txtWeek, txtYear})
        w->setVisible(!byDate);
}

void frmViewStockCard::GetPeriode()
{
    // A date outside any period empties the caption and shows the reason, so no stale month and
    // week stay beside the new date.
    const PeriodOfDate week = PeriodOf(dtPeriod->date());
    if (!week) {
        capPeriod->clear();
        ShowOutcome(week.outcome, kTitleWarning);
        return;
    }
    capPeriod->setText(QStringLiteral("Month : %1 , Week : %2").arg(week->month).arg(week->week));
}

void frmViewStockCard::checkProduct()
{
    // An empty code does nothing, so All mode with an empty box raises no message.
    const QString code = txtProduct->text();
    if (code.isEmpty())
        return;
    auto rs =
        QueryRows(QStringLiteral("SELECT prd_name FROM mst_product WHERE prd_code=?"), {code});
    // A failed query shows the database's own error description.
    if (!rs) {
        messages().show(kTitleError, LastDbError().description, MsgIcon::Critical);
        return;
    }
    // An unknown code clears the name and keeps focus in the box for another try.
    if (!rs->next()) {
        capDescrip->clear();
        messages().show(kTitleInfo, QStringLiteral("Product Code not found!"),
                        MsgIcon::Information);
        txtProduct->setFocus();
        return;
    }
    capDescrip->setText(rs->value(0).toString());
    if (QWidget* next = NextField(txtProduct))
        next->setFocus(Qt::TabFocusReason);
}

std::optional<StockCard> frmViewStockCard::readCard()
{
    StockCardQuery q;
    q.warehouse = cboWH->currentData().toString();
    // In All mode the product stays empty, whatever the box holds.
    if (RadByItem->isChecked()) {
        q.product = txtProduct->text();
        if (q.product.isEmpty()) {
            messages().show(kTitleWarning, QStringLiteral("Enter a product code, or choose All."),
                            MsgIcon::Information);
            txtProduct->setFocus();
            return std::nullopt;
        }
    }
    // By period, the three boxes replace the day. Invalid boxes stop the read before anything is
    // queried.
    if (optPeriod->isChecked()) {
        const std::optional<PeriodNumbers> n = ReadPeriodBoxes(txtMonth, txtWeek, txtYear);
        if (!n)
            return std::nullopt;
        q.byPeriod = true;
        q.year = n->year;
        q.month = n->month;
        q.week = n->week;
    } else {
        q.date = dtPeriod->date();
    }
    // The wait cursor is restored before any message, so no dialog opens under a busy cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StockCard card = ReadStockCard(q);
    QApplication::restoreOverrideCursor();
    if (!card.outcome) {
        ShowOutcome(card.outcome, kTitleWarning);
        return std::nullopt;
    }
    // A card without an opening snapshot is still returned and shown. The message says its
    // openings hold only the week's own movements.
    if (card.snapshotMissing)
        messages().show(kTitleWarning,
                        NoOpeningText(card.week) +
                            QStringLiteral(": the openings show only the week's own movements."),
                        MsgIcon::Information);
    // By date, the caption is rewritten from the week the card actually used.
    if (!q.byPeriod)
        capPeriod->setText(
            QStringLiteral("Month : %1 , Week : %2").arg(card.week.month).arg(card.week.week));
    return card;
}

// By date, this prints the one day. By period, month 3 and week 2 read "Month 3, week 2 of"
// followed by the year and the week's first and last day.
QString frmViewStockCard::periodText(const StockCard& card) const
{
    if (optDate->isChecked())
        return dtPeriod->date().toString(QStringLiteral("dd/MM/yyyy"));
    return QStringLiteral("Month %1, week %2 of %3 (%4 - %5)")
        .arg(card.week.month)
        .arg(card.week.week)
        .arg(card.week.year)
        .arg(card.week.start.toString(QStringLiteral("dd/MM/yyyy")),
             card.week.end.toString(QStringLiteral("dd/MM/yyyy")));
}

void frmViewStockCard::RefreshData()
{
    // Runs even in All mode, so a code left in the box is still checked and its name refreshed or
    // cleared.
    checkProduct();
    m_rows->setColumns({{QStringLiteral("WH Code"), 80},
                        {QStringLiteral("Product Code"), 80},
                        {QStringLiteral("Trn No"), 130},
                        {QStringLiteral("Form/Source"), 80},
                        {QStringLiteral("Date"), 80},
                        {QStringLiteral("IN"), 100, true},
                        {QStringLiteral("OUT"), 100, true},
                        {QStringLiteral("Ending"), 100, true},
                        {QStringLiteral("Ctn 1"), 50, true},
                        {QStringLiteral("Ctn 2"), 50, true},
                        {QStringLiteral("Package"), 120},
                        {QStringLiteral("Code"), 70},
                        {QStringLiteral("Refference"), 80},
                        {QStringLiteral("Original"), 130},
                        {QStringLiteral("Seq"), 50, true},
                        {QStringLiteral("Document"), 80}});
    // A card that cannot be read leaves the grid empty, never half a card.
    std::vector<QStringList> rows;
    if (const std::optional<StockCard> card = readCard()) {
        for (const StockCardRow& r : card->rows) {
            // An opening row has no source, date or references. IN and OUT read "0 / 0 / 0", and
            // Ending holds the opening balance in the row's packs.
            if (r.beginning) {
                rows.push_back({r.warehouse,
                                r.product,
                                r.trnNo,
                                {},
                                {},
                                QStringLiteral("0 / 0 / 0"),
                                QStringLiteral("0 / 0 / 0"),
                                FormatPack(r.ending, r.ctn1, r.ctn2),
                                {},
                                {},
                                r.packages,
                                {},
                                {},
                                {},
                                {},
                                {}});
                continue;
            }
            // IN, OUT and Ending are each formatted with the row's own ctn1 and ctn2, so every
            // line reads in its product's packs.
            rows.push_back({r.warehouse, r.product, r.trnNo, StockSourceName(r.source),
                            DisplayText(r.date), FormatPack(r.in, r.ctn1, r.ctn2),
                            FormatPack(r.out, r.ctn1, r.ctn2), FormatPack(r.ending, r.ctn1, r.ctn2),
                            FormatWhole(r.ctn1), FormatWhole(r.ctn2), r.packages, r.code, r.reff,
                            r.ori, QString::number(r.seq), r.doc});
        }
    }
    m_rows->setRows(std::move(rows));
    ApplyColumnWidths(rptControl, *m_rows);
}

void frmViewStockCard::Preview()
{
    // Reads the card again instead of using the grid, so a print needs no Refresh first and
    // follows the boxes as they stand. A failed read or a failed preview leaves the shared viewer
    // unshown.
    const std::optional<StockCard> card = readCard();
    if (!card)
        return;
    frmRptCrystal* viewer = frmRptCrystal::shared();
    if (!viewer->PreviewRows(StockCardReportData(*card),
                             ReportFolder() + QStringLiteral("/scard.rpt"),
                             DefaultReportContext(periodText(*card))))
        return;
    viewer->showMaximized();
    viewer->activateWindow();
}

}  // namespace tovak
