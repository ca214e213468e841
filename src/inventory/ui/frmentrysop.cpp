/*
 * Runs the stock-opname entry window: a header (warehouse, reference, external number) above a
 * grid of the opname's saved lines, and an entry box for one count at a time. Enter drives the
 * flow. Enter on the external number opens the entry box, Enter on the product checks it and reads
 * the warehouse balance, and Enter on the quantity saves that count at once through
 * SaveOpnameCount. The first save fixes the transaction number (m_updateNumber turns false) and
 * locks the header. ShowRptControl then rereads the lines and keeps m_sequences in step with the
 * grid rows, so activating a row deletes the matching stored line. Confirm only reports the line
 * count and starts a new opname.
 */
#include "frmentrysop.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

#include "data/formatting.h"
#include "data/lookups.h"
#include "data/numbering.h"
#include "data/system.h"
#include "data/ui/frmbrowse.h"
#include "data/ui/inputhelpers.h"
#include "data/ui/lookupmodel.h"
#include "inventory/opname.h"
#include "inventory/stockrules.h"
#include "inventory/trninv.h"
#include "shared/messages.h"
#include "shared/ui/edittoolbar.h"

namespace tovak {

// The layout must exist before the warehouse list is filled and before PrepareObj resets the
// widgets it created.
frmEntrySOP::frmEntrySOP(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmEntrySOP"));
    setWindowTitle(QStringLiteral("Stock Opname"));
    buildLayout();
    // The system record is read, with any failure shown, before its Date_System is put in the date
    // caption.
    DoneOrShown(gSystem().Rec_Get());
    capDateSys->setText(
        QLocale(QLocale::English).toString(gSystem().Date_System, QStringLiteral("dd MMMM yyyy")));
    // Each warehouse item carries its code as item data; warehouse() and Show_Edit's findData both
    // rely on that.
    FillCodeList(cboWH, kBuildingsSql);
    PrepareObj();
    // The window takes the larger of each dimension. A size hint of 700x650 gives a fixed 760x650.
    setFixedSize(sizeHint().expandedTo(QSize(760, 600)));
}

void frmEntrySOP::buildLayout()
{
    auto* root = new QVBoxLayout(this);
    m_toolbar = new EditToolbar(this);
    root->addWidget(m_toolbar);
    m_toolbar->commandAction(EditToolbar::Confirm)->setText(QStringLiteral("C&onfirm"));
    // onCommand only acts on Confirm and Exit, and lines are deleted from the grid instead. The
    // other commands are hidden so none of them does nothing when pressed.
    for (int id : {EditToolbar::Delete, EditToolbar::Clear, EditToolbar::Preview})
        m_toolbar->commandAction(id)->setVisible(false);

    auto* header = new QHBoxLayout;
    m_general = new QGroupBox(QStringLiteral("[ General Information ]"), this);
    auto* gen = new QGridLayout(m_general);
    cboWH = new QComboBox(m_general);
    cboWH->setObjectName(QStringLiteral("cboWH"));
    cboWH->setMinimumWidth(220);
    txtReffNo = NamedBox(m_general, "txtReffNo", 50);
    txtOri = NamedBox(m_general, "txtOri", 50);
    capDateSys = NamedCaption(m_general, "capDateSys");
    gen->addWidget(new QLabel(QStringLiteral("Warehouse:"), m_general), 0, 0);
    gen->addWidget(cboWH, 0, 1);
    gen->addWidget(capDateSys, 0, 2);
    gen->addWidget(new QLabel(QStringLiteral("Reff Number:"), m_general), 1, 0);
    gen->addWidget(txtReffNo, 1, 1);
    gen->addWidget(new QLabel(QStringLiteral("Ext No:"), m_general), 2, 0);
    gen->addWidget(txtOri, 2, 1);
    header->addWidget(m_general, 1);
    auto* right = new QVBoxLayout;
    capMod = NamedCaption(this, "capMod");
    capMod->setText(QStringLiteral("Stock Opname"));
    capMod->setStyleSheet(QStringLiteral("color: #1f3f6f; font-weight: bold; font-size: 13pt;"));
    cmdTrnNo = new QPushButton(QStringLiteral("#"), this);
    cmdTrnNo->setObjectName(QStringLiteral("cmdTrnNo"));
    cmdTrnNo->setFocusPolicy(Qt::NoFocus);
    right->addWidget(capMod);
    right->addWidget(cmdTrnNo);
    right->addStretch(1);
    header->addLayout(right);
    root->addLayout(header);

    rptControl = new QTableView(this);
    rptControl->setObjectName(QStringLiteral("rptControl"));
    rptControl->setSelectionBehavior(QAbstractItemView::SelectRows);
    rptControl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CompactRows(rptControl);
    rptControl->horizontalHeader()->setStretchLastSection(true);
    rptControl->setMinimumHeight(200);
    m_rows = new LookupModel(this);
    rptControl->setModel(m_rows);
    root->addWidget(rptControl, 1);

    m_entry = new QGroupBox(QStringLiteral("TRANSACTION ENTRY - SYSTEM"), this);
    auto* ent = new QGridLayout(m_entry);
    cmdProduct = new QPushButton(QStringLiteral("F1 - Item Code"), m_entry);
    cmdProduct->setObjectName(QStringLiteral("cmdProduct"));
    cmdProduct->setFocusPolicy(Qt::NoFocus);
    txtProduct = NamedBox(m_entry, "txtProduct", 20);
    capDescPrd = NamedCaption(m_entry, "capDescPrd");
    cboPackage = new QComboBox(m_entry);
    cboPackage->setObjectName(QStringLiteral("cboPackage"));
    txtQty = NamedBox(m_entry, "txtQty", 9);
    txtQty->setFixedWidth(90);
    ent->addWidget(cmdProduct, 0, 0);
    ent->addWidget(txtProduct, 0, 1);
    ent->addWidget(new QLabel(QStringLiteral("Description Product"), m_entry), 1, 0);
    ent->addWidget(capDescPrd, 1, 1, 1, 3);
    ent->addWidget(new QLabel(QStringLiteral("Package"), m_entry), 2, 0);
    ent->addWidget(cboPackage, 2, 1);
    ent->addWidget(new QLabel(QStringLiteral("Quantity"), m_entry), 2, 2);
    ent->addWidget(txtQty, 2, 3);
    ent->setColumnStretch(1, 1);
    root->addWidget(m_entry);
    capStock = NamedCaption(this, "capStock");
    capStock->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    root->addWidget(capStock);

    setTabOrder(cboWH, txtReffNo);
    setTabOrder(txtReffNo, txtOri);
    setTabOrder(txtOri, txtProduct);
    setTabOrder(txtProduct, cboPackage);
    setTabOrder(cboPackage, txtQty);

    connect(m_toolbar, &EditToolbar::command, this, &frmEntrySOP::onCommand);
    AttachKeyFilter(txtProduct, KeyFilter::Code);
    for (QLineEdit* b : {txtReffNo, txtOri})
        AttachKeyFilter(b, KeyFilter::Text);
    AttachKeyFilter(txtQty, KeyFilter::Integer);
    for (QWidget* w :
         std::initializer_list<QWidget*>{cboWH, txtReffNo, txtOri, txtProduct, cboPackage, txtQty})
        FocusColour(w);
    // Enter on the warehouse, reference or package moves on only when a combo has a selection or a
    // box has text; otherwise it is ignored. From the package, the tab order leads to the
    // quantity.
    for (QWidget* w : std::initializer_list<QWidget*>{cboWH, txtReffNo, cboPackage})
        EnterRuns(w, [w] {
            auto* c = qobject_cast<QComboBox*>(w);
            auto* b = qobject_cast<QLineEdit*>(w);
            if ((c && c->currentIndex() < 0) || (b && b->text().isEmpty()))
                return;
            if (QWidget* next = NextField(w))
                next->setFocus(Qt::TabFocusReason);
        });
    // An opname without an external number goes on to its lines too: Enter never dies here.
    EnterRuns(txtOri, [this] {
        // Counts belong to a warehouse: none is chosen for the clerk.
        if (warehouse().isEmpty()) {
            messages().show(kTitleWarning, QStringLiteral("Choose the warehouse to count first."),
                            MsgIcon::Information);
            cboWH->setFocus();
            return;
        }
        // The entry box is disabled by PrepareObj, and outside Show_Edit this is the only place it
        // is enabled. Product entry therefore cannot start before a warehouse is chosen.
        m_entry->setEnabled(true);
        txtProduct->setFocus();
    });
    // F1 or the Item Code button lists products filtered by what is typed in the product box.
    AttachLookup(
        txtProduct, QStringLiteral("Product List"),
        [this] { return ProductLookup(txtProduct->text()); }, cmdProduct);
    // Any edit to the product code voids the last check and clears what belonged to it. The
    // package combo is cleared with its signals blocked, so showStock does not run on the way.
    connect(txtProduct, &QLineEdit::textChanged, this, [this] {
        m_productVerified = false;
        capDescPrd->clear();
        capStock->clear();
        const QSignalBlocker quiet(cboPackage);
        cboPackage->clear();
    });
    EnterRuns(txtProduct, [this] { checkProduct(); });
    connect(cboPackage, &QComboBox::currentIndexChanged, this, &frmEntrySOP::showStock);
    // Rewrites the quantity as a whole, non-negative number. "-12.7" becomes "12" and unparsable
    // text becomes "0". It returns whether the text parsed.
    auto whole = [this] {
        bool ok = false;
        const double q = txtQty->text().toDouble(&ok);
        txtQty->setText(QString::number(ok ? static_cast<qlonglong>(std::fabs(q)) : 0));
        return ok;
    };
    OnLeave(txtQty, whole);
    // A count of 0 is saved too: an empty shelf is the variance that matters most.
    EnterRuns(txtQty, [this, whole] {
        if (!txtQty->text().isEmpty() && whole())
            SaveTransaction();
    });
    // Double-click or Enter on a grid row offers to delete that stored line.
    connect(rptControl, &QTableView::activated, this,
            [this](const QModelIndex& index) { DeleteLine(index.row()); });
}

QString frmEntrySOP::trnNo() const
{
    // The number exists only as the button text. It is the generated "SOP" number before the first
    // save and the saved number after it.
    return cmdTrnNo->text();
}

QString frmEntrySOP::warehouse() const
{
    // Returns an empty string when no warehouse is selected, because the invalid item data
    // converts to an empty string.
    return cboWH->currentData().toString();
}

void frmEntrySOP::setHeaderEnabled(bool enabled)
{
    // Only the General group is toggled; the toolbar and the number button stay active.
    m_general->setEnabled(enabled);
}

void frmEntrySOP::PrepareObj()
{
    ClearEdits(this);
    // While m_updateNumber is true, a save asks for a new number and ShowRptControl reads no
    // lines. The grid therefore empties and Confirm turns off.
    m_updateNumber = true;
    m_productVerified = false;
    m_sequences.clear();
    // No warehouse is preselected. The clerk must pick one, and Enter on the external number
    // refuses until then.
    cboWH->setCurrentIndex(-1);
    cboPackage->clear();
    capDescPrd->clear();
    capStock->clear();
    txtQty->setText(QStringLiteral("0"));
    cmdTrnNo->setText(QStringLiteral("SOP") + gNumber().GenerateNumber(kOpnameCounter));
    setHeaderEnabled(true);
    m_entry->setEnabled(false);
    ShowRptControl();
}

bool frmEntrySOP::Show_Edit(const QString& number)
{
    OpnameDocument doc;
    // The opname is refused when it cannot be read, when it is closed, or when its warehouse is
    // not in the list. Each refusal is shown and returns false before the number is adopted.
    if (const Outcome o = ReadOpnameDocument(number, &doc); !o) {
        ShowOutcome(o, kTitleWarning);
        return false;
    }
    if (doc.closed) {
        ShowOutcome(Outcome::refusedWith(OpnameClosedText(number)), kTitleWarning);
        return false;
    }
    // findData gives -1 for an unlisted warehouse, which selects nothing and leads to the refusal
    // below.
    cboWH->setCurrentIndex(cboWH->findData(doc.warehouse));
    if (cboWH->currentIndex() < 0) {
        ShowOutcome(Outcome::refusedWith(doc.warehouse + QStringLiteral(" code not verified!!")),
                    kTitleWarning);
        return false;
    }
    txtReffNo->setText(doc.reff);
    txtOri->setText(doc.ori);
    cmdTrnNo->setText(number);
    // Later saves append to this number, and the grid reads its existing lines.
    m_updateNumber = false;
    ShowRptControl();
    setHeaderEnabled(false);
    m_entry->setEnabled(true);
    txtProduct->setFocus();
    return true;
}

void frmEntrySOP::checkProduct()
{
    if (txtProduct->text().isEmpty())
        return;
    StockProduct product;
    // A default StockHeader with only its source set to Internal is the context the product is
    // checked in; no warehouse or counterpart is passed.
    StockHeader anyPrincipal;
    anyPrincipal.source = StockSource::Internal;
    const QString typed = txtProduct->text();
    if (const Outcome o = CheckStockProduct(anyPrincipal, typed, &product); !o) {
        ShowOutcome(o);
        txtProduct->setFocus();
        txtProduct->selectAll();
        return;
    }
    // A scanned barcode becomes the product's code; the count goes on to its quantity.
    const bool scanned = product.code != typed;
    if (scanned) {
        // Blocking the signal stops the textChanged handler from voiding the check while the
        // barcode is replaced by the code.
        const QSignalBlocker quiet(txtProduct);
        txtProduct->setText(product.code);
    }
    capDescPrd->setText(product.name);
    m_ctn1 = product.ctn1;
    m_ctn2 = product.ctn2;
    FillPackages(cboPackage, product.packs);
    // The product counts as verified only once its balance is read, so a failed read leaves
    // SaveTransaction refusing.
    if (!readBalance())
        return;
    m_productVerified = true;
    // A scanned product skips the package box and keeps the default package. A typed code moves on
    // to the package combo.
    if (scanned)
        txtQty->setFocus(Qt::TabFocusReason);
    else if (QWidget* next = NextField(txtProduct))
        next->setFocus(Qt::TabFocusReason);
}

bool frmEntrySOP::readBalance()
{
    // Reads stock on hand for the product in the chosen warehouse. m_balance keeps it for
    // showStock and for the caption after a save.
    cBalanceIV balance;
    balance.Product_Code = txtProduct->text();
    balance.Warehouse_Code = warehouse();
    if (const Outcome read = balance.BalanceStockOnHands(); !read) {
        // A count is judged against the balance: a failed read shows no figure.
        ShowOutcome(read, kTitleWarning);
        capStock->clear();
        return false;
    }
    m_balance = balance.Qty_On_Hands;
    showStock();
    return true;
}

void frmEntrySOP::showStock()
{
    // Nothing is shown until packages exist. The current package index lets BalanceText express
    // the balance in that package using the two pack sizes.
    if (cboPackage->count() > 0)
        capStock->setText(
            BalanceText(warehouse(), m_balance, m_ctn1, m_ctn2, cboPackage->currentIndex()));
}

void frmEntrySOP::SaveTransaction()
{
    // A count is saved only for a product that passed checkProduct since its code was last edited.
    if (!m_productVerified) {
        messages().show(kTitleWarning, QStringLiteral("Product code not verified!!"),
                        MsgIcon::Information);
        txtProduct->setFocus();
        return;
    }
    if (!messages().ask(kTitleInfo, QStringLiteral("Are you sure to save?"), MsgIcon::Information,
                        false))
        return;
    OpnameCount count;
    count.warehouse = warehouse();
    count.reff = txtReffNo->text();
    count.ori = txtOri->text();
    count.product = txtProduct->text();
    // Package levels start at 1, so the third package in the combo is level 3.
    count.packageLevel = cboPackage->currentIndex() + 1;
    count.qty = txtQty->text().toDouble();
    // An empty number lets the save assign one. Once a number exists, the count is appended to it.
    const OpnameSaved saved = SaveOpnameCount(count, m_updateNumber ? QString() : trnNo());
    // A refused count shows its reason as a warning. Any other failure shows the raw message and
    // then the generic error.
    if (!saved.outcome) {
        if (saved.outcome.refused) {
            ShowOutcome(saved.outcome, kTitleWarning);
        } else {
            messages().show(QString(), saved.outcome.message, MsgIcon::None);
            messages().show(QString(),
                            QStringLiteral("Error while saving data. Contact Your's IT!"),
                            MsgIcon::Critical);
        }
        return;
    }
    // After the first save the number is fixed and the header is locked, so the warehouse cannot
    // change partway through an opname.
    m_updateNumber = false;
    cmdTrnNo->setText(saved.trnNo);
    // The balance the count was saved against, as the save read it.
    m_balance = saved.smallSys;
    // Shows the balance in the first package, followed by the balance as a whole number in
    // brackets.
    capStock->setText(BalanceText(warehouse(), m_balance, m_ctn1, m_ctn2, 0) +
                      QStringLiteral(" ( ") + FormatWhole(m_balance) + QStringLiteral(" )"));
    setHeaderEnabled(false);
    ShowRptControl();
    // The quantity is reset and the product is selected, so the next scan or typed code replaces
    // it.
    txtQty->setText(QStringLiteral("0"));
    txtProduct->setFocus();
    txtProduct->selectAll();
}

void frmEntrySOP::ShowRptControl()
{
    m_rows->setColumns({{QStringLiteral("Seq"), 50, true},
                        {QStringLiteral("Product Code"), 80},
                        {QStringLiteral("Product Name"), 250},
                        {QStringLiteral("Qty Fisik"), 80, true},
                        {QStringLiteral("Qty QXD"), 80, true},
                        {QStringLiteral("ID"), 80, true}});
    std::vector<QStringList> rows;
    m_sequences.clear();
    std::vector<OpnameLine> lines;
    // A new opname has no stored lines, so only a numbered one is read.
    if (!m_updateNumber) {
        if (const Outcome o = ReadOpnameLines(trnNo(), &lines); !o)
            ShowOutcome(o, kTitleWarning);
    }
    for (const OpnameLine& l : lines) {
        // Seq is the row's position in the grid, while ID shows the stored sequence. After
        // deletions, stored sequences 1, 3 and 4 show Seq 1, 2, 3 with IDs 1, 3, 4.
        rows.push_back({QString::number(rows.size() + 1), l.product, l.name,
                        FormatPack(l.small, l.ctn1, l.ctn2), FormatPack(l.smallSys, l.ctn1, l.ctn2),
                        QString::number(l.sequence)});
        // m_sequences is filled in grid order, so a row index maps straight to its stored sequence
        // in DeleteLine.
        m_sequences.push_back(l.sequence);
    }
    m_rows->setRows(std::move(rows));
    ApplyColumnWidths(rptControl, *m_rows);
    // The last row is selected so that the latest count stays in view.
    if (m_rows->rowCount() > 0)
        rptControl->setCurrentIndex(m_rows->index(m_rows->rowCount() - 1, 0));
    // Confirm is usable only while the opname has at least one line.
    m_toolbar->setCommandEnabled(EditToolbar::Confirm, m_rows->rowCount() > 0);
}

void frmEntrySOP::DeleteLine(int row)
{
    // Rows outside the grid are ignored.
    if (row < 0 || row >= int(m_sequences.size()))
        return;
    // The last remaining line of an opname cannot be deleted here.
    if (m_sequences.size() == 1) {
        messages().show(kTitleInfo, QStringLiteral("Can't delete when Item only 1!!"),
                        MsgIcon::Critical);
        return;
    }
    // Column 1 holds the product code named in the question.
    const QString product = m_rows->index(row, 1).data().toString();
    if (!messages().ask(kTitleInfo,
                        QStringLiteral("Are you sure to delete this product [ ") + product +
                            QStringLiteral(" ] ?"),
                        MsgIcon::Question, false))
        return;
    // The grid is reread after a failed delete as well, so it shows what is stored.
    if (const Outcome o = DeleteOpnameLine(trnNo(), m_sequences[size_t(row)]); !o)
        ShowOutcome(o, kTitleWarning);
    ShowRptControl();
}

void frmEntrySOP::onCommand(int id)
{
    switch (id) {
    case EditToolbar::Confirm: {
        if (m_rows->rowCount() == 0)
            return;
        // Every count is saved as it is entered; Confirm says so and starts the next opname.
        const QString done =
            QStringLiteral("Opname %1 is saved; lines: %2.").arg(trnNo()).arg(m_rows->rowCount());
        // The message is built before PrepareObj, because PrepareObj replaces the number and
        // empties the grid.
        PrepareObj();
        messages().show(kTitleInfo, done, MsgIcon::Information);
        cboWH->setFocus();
        break;
    }
    case EditToolbar::Exit:
        close();
        break;
    default:
        break;
    }
}

}  // namespace tovak
