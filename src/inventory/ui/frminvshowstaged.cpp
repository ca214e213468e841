/*
 * Shows the products staged on one DOP or SRL in a modal dialog, and lets the clerk take them over
 * into a stock document one product at a time or all at once. The constructor builds the grid and
 * entry boxes, wires the key behaviour and fills the grid with RefreshData, which also reloads
 * m_staged. Enter in the product box runs checkProduct, which resolves the code, fills the
 * packages and reads the on-hand balance that showStock renders. Enter in the quantity box runs
 * SaveData, which checks the quantity against m_staged and sends request() with the product to
 * TakeOverStaged. Each successful save replaces m_trnNo, so later requests carry that number; the
 * two subclasses only fix the kind.
 */
#include "frminvshowstaged.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "data/formatting.h"
#include "data/lookups.h"
#include "data/system.h"
#include "data/ui/frmbrowse.h"
#include "data/ui/inputhelpers.h"
#include "data/ui/lookupmodel.h"
#include "inventory/stockrules.h"
#include "inventory/trninv.h"
#include "shared/messages.h"
#include "shared/session.h"

namespace tovak {

frmINVShowStaged::frmINVShowStaged(StagedKind kind, const StagedEntry& entry, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_entry(entry), m_trnNo(entry.trnNo)
{
    const bool dop = kind == StagedKind::Dop;
    // The kind picks the object name and title, so a DOP dialog is named "frmINVShowDOP" and an
    // SRL one "frmINVShowSRD2".
    setObjectName(dop ? QStringLiteral("frmINVShowDOP") : QStringLiteral("frmINVShowSRD2"));
    setWindowTitle(dop ? QStringLiteral("Inquery DOP")
                       : QStringLiteral("Inquiry Stock Droping (SRD)"));
    setModal(true);
    auto* root = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    root->addLayout(top);
    top->addWidget(new QLabel(QStringLiteral("Warehouse:"), this));
    QLabel* capWH = NamedCaption(this, "capWH");
    capWH->setText(entry.vehicle);
    top->addWidget(capWH);
    top->addSpacing(16);
    top->addWidget(new QLabel(dop ? QStringLiteral("DOP No:") : QStringLiteral("SRL No:"), this));
    QLabel* capTrnDOP = NamedCaption(this, "capTrnDOP");
    capTrnDOP->setText(entry.number);
    top->addWidget(capTrnDOP);
    top->addStretch(1);

    rptControl = new QTableView(this);
    rptControl->setObjectName(QStringLiteral("rptControl"));
    m_rows = new LookupModel(rptControl);
    rptControl->setModel(m_rows);
    rptControl->setSelectionBehavior(QAbstractItemView::SelectRows);
    rptControl->setSelectionMode(QAbstractItemView::SingleSelection);
    rptControl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CompactRows(rptControl);
    rptControl->setMinimumHeight(220);
    root->addWidget(rptControl, 1);

    prg = new QProgressBar(this);
    prg->setObjectName(QStringLiteral("prg"));
    prg->setValue(0);
    root->addWidget(prg);

    auto* checks = new QHBoxLayout;
    root->addLayout(checks);
    // "&All" has no function of its own: "&Process All" takes every product.
    chkAll = new QCheckBox(QStringLiteral("&All"), this);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    chkDelete = new QCheckBox(QStringLiteral("&Double Clik as Delete"), this);
    chkDelete->setObjectName(QStringLiteral("chkDelete"));
    checks->addWidget(chkAll);
    checks->addWidget(chkDelete);
    checks->addStretch(1);

    auto* entryGrid = new QGridLayout;
    root->addLayout(entryGrid);
    cmdProduct = new QPushButton(QStringLiteral("F1 - Item Code"), this);
    cmdProduct->setObjectName(QStringLiteral("cmdProduct"));
    cmdProduct->setFocusPolicy(Qt::NoFocus);
    txtProduct = NamedBox(this, "txtProduct", 20, 140);
    capProductName = NamedCaption(this, "capProductName");
    cboPackage = new QComboBox(this);
    cboPackage->setObjectName(QStringLiteral("cboPackage"));
    txtQty = NamedBox(this, "txtQty", 12, 100);
    capStock = NamedCaption(this, "capStock");
    entryGrid->addWidget(cmdProduct, 0, 0);
    entryGrid->addWidget(txtProduct, 0, 1);
    entryGrid->addWidget(new QLabel(QStringLiteral("Description Product"), this), 0, 2);
    entryGrid->addWidget(capProductName, 0, 3);
    entryGrid->addWidget(new QLabel(QStringLiteral("Package"), this), 1, 0);
    entryGrid->addWidget(cboPackage, 1, 1);
    entryGrid->addWidget(new QLabel(QStringLiteral("Quantity"), this), 1, 2);
    entryGrid->addWidget(txtQty, 1, 3, Qt::AlignLeft);
    entryGrid->addWidget(capStock, 2, 0, 1, 4);
    entryGrid->setColumnStretch(3, 1);

    auto* bottom = new QHBoxLayout;
    root->addLayout(bottom);
    cmdTrnNo = new QPushButton(this);
    cmdTrnNo->setObjectName(QStringLiteral("cmdTrnNo"));
    cmdTrnNo->setFlat(true);
    cmdTrnNo->setFocusPolicy(Qt::NoFocus);
    // m_trnNo starts as entry.trnNo, so an entry with no transaction yet shows its forecast here
    // until a save returns a number.
    cmdTrnNo->setText(m_trnNo.isEmpty() ? entry.forecast : m_trnNo);
    bottom->addWidget(cmdTrnNo);
    bottom->addStretch(1);
    cmdProcess = AddButton(this, bottom, "cmdProcess", QStringLiteral("&Process All"));
    QPushButton* closing = AddButton(this, bottom, "cmdClose", QStringLiteral("&Close"));

    AttachKeyFilter(txtProduct, KeyFilter::Code);
    AttachKeyFilter(txtQty, KeyFilter::Numeric);
    for (QWidget* w : std::initializer_list<QWidget*>{txtProduct, cboPackage, txtQty})
        FocusColour(w);
    // The lookup lists the products in stock of the warehouse the goods leave from: the
    // depot for a DOP, the vehicle for an SRL.
    AttachLookup(
        txtProduct,
        [this] {
            // The statement gets the warehouse and whatever is typed so far; the browser only
            // opens when the list filled, and its chosen code is returned either way.
            const Statement s =
                StockProductLookup(m_kind == StagedKind::Dop ? m_entry.warehouse : m_entry.vehicle,
                                   txtProduct->text());
            frmBrowseDataNew browser(this);
            browser.setCaption(QStringLiteral("Product List"));
            if (FillStockProductList(s.sql, s.values, &browser))
                browser.exec();
            return browser.chosenCode();
        },
        cmdProduct);
    // Any edit drops the verified flag, so SaveData refuses until Enter runs checkProduct again.
    // The package list is cleared with its signals blocked so that its index-change handler does
    // not run on the clear.
    connect(txtProduct, &QLineEdit::textChanged, this, [this] {
        m_productVerified = false;
        capProductName->clear();
        capStock->clear();
        const QSignalBlocker quiet(cboPackage);
        cboPackage->clear();
    });
    EnterRuns(txtProduct, [this] { checkProduct(); });
    EnterMovesTo(cboPackage, txtQty);
    // Only an SRL redraws the balance on a package change, because a DOP always shows full
    // packages.
    connect(cboPackage, &QComboBox::currentIndexChanged, this, [this] {
        if (m_kind == StagedKind::Srl)
            showStock();
    });
    // Text that does not parse as a number becomes "0", which SaveData then rejects as a zero
    // quantity.
    OnLeave(txtQty, [this] {
        bool ok = false;
        txtQty->text().toDouble(&ok);
        if (!ok)
            txtQty->setText(QStringLiteral("0"));
    });
    EnterRuns(txtQty, [this] { SaveData(); });
    // Double-click and activation (Enter on a row) both go through openRow.
    connect(rptControl, &QTableView::doubleClicked, this,
            [this](const QModelIndex& at) { openRow(at.row()); });
    connect(rptControl, &QTableView::activated, this,
            [this](const QModelIndex& at) { openRow(at.row()); });
    connect(cmdProcess, &QPushButton::clicked, this, &frmINVShowStaged::ProcessAll);
    connect(closing, &QPushButton::clicked, this, &QDialog::accept);

    RefreshData();
    resize(880, 540);
    txtProduct->setFocus();
}

TakeOverRequest frmINVShowStaged::request() const
{
    TakeOverRequest r;
    r.kind = m_kind;
    r.number = m_entry.number;
    r.warehouse = m_entry.warehouse;
    r.vehicle = m_entry.vehicle;
    r.reff = m_entry.reff;
    r.deliveryDate = m_entry.deliveryDate;
    r.trnNo = m_trnNo;
    return r;
}

void frmINVShowStaged::RefreshData()
{
    const bool dop = m_kind == StagedKind::Dop;
    QList<LookupModel::Column> columns{
        {QStringLiteral("Seq"), 40, true},
        {QStringLiteral("Product Code"), 80},
        {QStringLiteral("Product Name"), 250},
        {dop ? QStringLiteral("Qty DOP") : QStringLiteral("Qty SRL"), 100, true}};
    if (dop)
        columns.append({QStringLiteral("Qty WH"), 100, true});
    m_rows->setColumns(columns);
    // The read goes straight into m_staged, the list SaveData checks quantities against; on
    // failure the warning shows and the grid rows are left untouched.
    std::vector<StagedProduct>& products = m_staged;
    if (const Outcome o = ReadStagedProducts(m_kind, m_entry.number, m_entry.warehouse, &products);
        !o) {
        ShowOutcome(o, kTitleWarning);
        return;
    }
    std::vector<QStringList> rows;
    for (const StagedProduct& p : products) {
        // Seq counts rows from 1 in read order; a product missing from the master still gets a
        // row, with a placeholder name.
        QStringList row{FormatWhole(double(rows.size() + 1)), p.product,
                        p.inMaster ? p.name : QStringLiteral("(not in the product master)"),
                        FormatPack(p.qty, p.ctn1, p.ctn2)};
        if (dop)
            row << FormatPack(p.onHand, p.ctn1, p.ctn2);
        rows.push_back(row);
    }
    m_rows->setRows(std::move(rows));
    ApplyColumnWidths(rptControl, *m_rows);
    const int count = m_rows->rowCount();
    // A DOP comes back to the row last opened, an SRL to its last row.
    const int focus = dop ? std::min(m_rememberedRow, count - 1) : count - 1;
    if (focus >= 0) {
        rptControl->setCurrentIndex(m_rows->index(focus, 0));
        // The grid takes keyboard focus only for a DOP with a remembered row, so otherwise the
        // focus stays where it was.
        if (dop && m_rememberedRow >= 0)
            rptControl->setFocus();
    }
}

void frmINVShowStaged::openRow(int row)
{
    if (row < 0 || row >= m_rows->rowCount())
        return;
    const QString product = m_rows->index(row, 1).data().toString();
    // Only a DOP remembers the row it opened.
    if (m_kind == StagedKind::Dop)
        m_rememberedRow = row;
    // With "Double Clik as Delete" ticked, opening a row deletes that staged product after a
    // question; the grid is reread even when the drop fails.
    if (chkDelete->isChecked()) {
        if (!messages().ask(
                kTitleWarning,
                QStringLiteral("Are you sure to delete this product [ %1 ] ?").arg(product),
                MsgIcon::Question, false))
            return;
        if (const Outcome o = DropStagedProduct(m_kind, m_entry.number, m_entry.warehouse, product);
            !o)
            ShowOutcome(o, kTitleWarning);
        RefreshData();
        return;
    }
    // Otherwise the code is put in the box, which through textChanged clears the verified flag;
    // the clerk still presses Enter to check it.
    if (!product.isEmpty()) {
        txtProduct->setText(product);
        txtProduct->setFocus();
    }
}

void frmINVShowStaged::checkProduct()
{
    if (txtProduct->text().isEmpty())
        return;
    // The check gets a header whose only setting is the OtherWarehouse source.
    StockHeader anyPrincipal;
    anyPrincipal.source = StockSource::OtherWarehouse;
    const QString typed = txtProduct->text();
    if (const Outcome o = CheckStockProduct(anyPrincipal, typed, &m_product); !o) {
        ShowOutcome(o, kTitleInfo);
        txtProduct->setFocus();
        txtProduct->selectAll();
        return;
    }
    // A scanned barcode becomes the product's code; the line goes on to its quantity.
    const bool scanned = m_product.code != typed;
    if (scanned) {
        const QSignalBlocker quiet(txtProduct);
        txtProduct->setText(m_product.code);
    }
    capProductName->setText(m_product.name);
    FillPackages(cboPackage, m_product.packs);
    cBalanceIV balance;
    balance.Product_Code = m_product.code;
    // The balance is read in the warehouse the goods leave from, the same one the lookup lists:
    // the depot for a DOP, the vehicle for an SRL.
    balance.Warehouse_Code = m_kind == StagedKind::Dop ? m_entry.warehouse : m_entry.vehicle;
    if (const Outcome read = balance.BalanceStockOnHands(); !read) {
        // A failed read shows no figure rather than a stock of 0.
        ShowOutcome(read, kTitleWarning);
        capStock->clear();
        return;
    }
    // m_onHand is kept so showStock can redraw the figure when the package changes without reading
    // it again.
    m_onHand = balance.Qty_On_Hands;
    showStock();
    // The product counts as verified only after its balance was read; any earlier return leaves
    // the flag false and SaveData refuses.
    m_productVerified = true;
    // A scanned code jumps straight to the quantity; a typed one moves to the next field.
    if (scanned)
        txtQty->setFocus(Qt::TabFocusReason);
    else if (QWidget* next = NextField(txtProduct))
        next->setFocus(Qt::TabFocusReason);
}

void frmINVShowStaged::showStock()
{
    // With no packages loaded there is no package to show the balance in.
    if (cboPackage->count() == 0)
        return;
    const QString warehouse = m_kind == StagedKind::Dop ? m_entry.warehouse : m_entry.vehicle;
    // A DOP shows the stock in full packages, an SRL in the package chosen.
    capStock->setText(
        m_kind == StagedKind::Dop
            ? QStringLiteral("Balance %1 : %2")
                  .arg(warehouse, FormatPack(m_onHand, m_product.ctn1, m_product.ctn2))
            : BalanceText(warehouse, m_onHand, m_product.ctn1, m_product.ctn2,
                          cboPackage->currentIndex()));
}

// The steps run in order: a non-zero quantity, a verified product, the staged-quantity check, the
// question, an open database, then the take-over. Any failure keeps the boxes and puts focus back
// on the box to correct.
void frmINVShowStaged::SaveData()
{
    bool ok = false;
    const double qty = txtQty->text().toDouble(&ok);
    // "abc" fails to parse and "0" parses to zero; both end here.
    if (!ok || qty == 0) {
        messages().show(kTitleWarning, QStringLiteral("Qty can't be Zero!!!"),
                        MsgIcon::Information);
        txtQty->setFocus();
        return;
    }
    if (!m_productVerified) {
        messages().show(kTitleWarning, QStringLiteral("Product code not verified!!"),
                        MsgIcon::Information);
        txtProduct->setFocus();
        return;
    }
    // The whole quantity of the product is checked before the question.
    const auto staged = std::find_if(m_staged.begin(), m_staged.end(),
                                     [this](const auto& p) { return p.product == m_product.code; });
    if (staged != m_staged.end()) {
        if (const Outcome whole = CheckTakeOverQuantity(
                m_kind, m_product, cboPackage->currentIndex() + 1, qty, staged->qty);
            !whole) {
            ShowOutcome(whole, kTitleWarning);
            txtQty->setFocus();
            return;
        }
    }
    if (!messages().ask(kTitleInfo, QStringLiteral("Are you sure to save?"), MsgIcon::Information,
                        false) ||
        !databaseOpen())
        return;
    TakeOverRequest r = request();
    r.product = m_product.code;
    r.packageLevel = cboPackage->currentIndex() + 1;
    r.qty = qty;
    const TakeOver done = TakeOverStaged(r);
    if (!done.saved.outcome) {
        ShowOutcome(done.saved.outcome, kTitleWarning);
        txtQty->setFocus();
        return;
    }
    // The returned number is kept for the next request and shown; the boxes are emptied and the
    // grid reread, so quantities already taken over drop out.
    m_trnNo = done.saved.trnNo;
    cmdTrnNo->setText(m_trnNo);
    txtProduct->clear();
    txtQty->clear();
    RefreshData();
    txtProduct->setFocus();
}

// A refused outcome also gets the "System is in Lock" message after the usual warning.
bool frmINVShowStaged::databaseOpen()
{
    const Outcome open = CheckDatabaseOpen();
    if (open)
        return true;
    ShowOutcome(open, kTitleWarning);
    if (open.refused)
        messages().show(kTitleInfo, QStringLiteral("System is in Lock"), MsgIcon::Critical);
    return false;
}

void frmINVShowStaged::ProcessAll()
{
    // Clearing the remembered row leaves no DOP row selected after the refresh.
    m_rememberedRow = -1;
    // The button stays off while the batch runs and comes back only when the clerk declines or the
    // database is not open.
    cmdProcess->setEnabled(false);
    if (!messages().ask(kTitleInfo, QStringLiteral("Are you sure to save?"), MsgIcon::Information,
                        false) ||
        !databaseOpen()) {
        cmdProcess->setEnabled(true);
        return;
    }
    // One document save takes every product; the bar shows it running.
    prg->setRange(0, 0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TakeOver done = TakeOverStaged(request());
    QApplication::restoreOverrideCursor();
    prg->setRange(0, 1);
    prg->setValue(done.saved.outcome ? 1 : 0);
    if (!done.saved.outcome) {
        // The button stays off until the screen is opened again, as a failed batch leaves
        // everything pending for another look.
        ShowOutcome(done.saved.outcome, kTitleWarning);
        return;
    }
    m_trnNo = done.saved.trnNo;
    cmdTrnNo->setText(m_trnNo);
    RefreshData();
    // The dialog closes itself once nothing is left staged.
    if (m_rows->rowCount() == 0)
        accept();
}

// Fixes the kind to DOP; everything else comes from frmINVShowStaged.
frmINVShowDOP::frmINVShowDOP(const StagedEntry& entry, QWidget* parent)
    : frmINVShowStaged(StagedKind::Dop, entry, parent)
{
}

// Fixes the kind to SRL; everything else comes from frmINVShowStaged.
frmINVShowSRD2::frmINVShowSRD2(const StagedEntry& entry, QWidget* parent)
    : frmINVShowStaged(StagedKind::Srl, entry, parent)
{
}

}  // namespace tovak
