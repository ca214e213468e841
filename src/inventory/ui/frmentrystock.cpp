/*
 * Runs the general stock-document entry window. Choosing a document kind in cboDoc sets the
 * warehouses, direction, source and number. The header then takes a counterpart code, dates and
 * references, and each product line is checked, converted to smallest units and saved at once
 * through SaveStockLine. The first saved line fixes the number (m_updateNumber false) and locks
 * the header, and m_lineCount numbers the following lines. Two side paths feed the same numbering:
 * SLD and SRD take a staged document over through the take-over screens, and TRAN reads an
 * existing transaction, flips its direction and opens frmTransactionList. EnterTransitLine saves
 * one reversing line from given values. Confirm previews the document and starts a new one.
 */
#include "frmentrystock.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "data/formatting.h"
#include "data/lookups.h"
#include "data/numbering.h"
#include "data/system.h"
#include "data/ui/frmbrowse.h"
#include "data/ui/inputhelpers.h"
#include "data/ui/lookupmodel.h"
#include "inventory/takeover.h"
#include "inventory/ui/frmentrydate.h"
#include "inventory/ui/frminvshowstaged.h"
#include "inventory/ui/frmtransactionlist.h"
#include "masters/ui/frmuidauth.h"
#include "masters/warehouse.h"
#include "output/ui/frmrpt.h"
#include "shared/messages.h"
#include "shared/session.h"
#include "shared/ui/edittoolbar.h"
#include "ui_frmentrystock.h"

namespace tovak {

// m_ui is created in the initialiser list because buildLayout calls setupUi on it. PrepareObj runs
// last, after the handlers are connected, to fill the combos and start a blank document.
frmEntryStock::frmEntryStock(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::frmEntryStock>())
{
    buildLayout();
    connectBehaviour();
    DoneOrShown(gSystem().Rec_Get());
    const QDate today = gSystem().Date_System;
    m_ui->capDateSys->setText(
        QLocale(QLocale::English).toString(today, QStringLiteral("dd MMMM yyyy")));
    PrepareObj(false, true);
    // A fixed window that fits a 1024x768 desktop.
    setFixedSize(sizeHint().expandedTo(QSize(940, 650)));
}

frmEntryStock::~frmEntryStock() = default;

void frmEntryStock::buildLayout()
{
    m_ui->setupUi(this);
    m_toolbar = new EditToolbar(this);
    // The toolbar goes at index 0 of the designer's root layout, above every designer widget.
    m_ui->rootLayout->insertWidget(0, m_toolbar);
    CompactRows(m_ui->rptControl);
    m_rows = new LookupModel(this);
    m_ui->rptControl->setModel(m_rows);
}

namespace {

// Enter moves on where the box has something, as Tab does.
void moveOnWhenFilled(QWidget* w)
{
    auto* c = qobject_cast<QComboBox*>(w);
    auto* b = qobject_cast<QLineEdit*>(w);
    // A combo counts as filled when it shows any text, whether or not an item is selected.
    if ((c && c->currentText().isEmpty()) || (b && b->text().isEmpty()))
        return;
    if (QWidget* next = NextField(w))
        next->setFocus(Qt::TabFocusReason);
}

}  // namespace

void frmEntryStock::connectBehaviour()
{
    connect(m_toolbar, &EditToolbar::command, this, &frmEntryStock::onCommand);
    m_toolbar->commandAction(EditToolbar::Confirm)->setText(QStringLiteral("C&onfirm"));
    // onCommand has no Delete case, so the command is kept disabled.
    m_toolbar->setCommandEnabled(EditToolbar::Delete, false);

    for (QLineEdit* b : {m_ui->txtCode, m_ui->txtProduct})
        AttachKeyFilter(b, KeyFilter::Code);
    for (QLineEdit* b : {m_ui->txtReffNo, m_ui->txtOri})
        AttachKeyFilter(b, KeyFilter::Text);
    for (QLineEdit* b : {m_ui->txtDate, m_ui->txtMonth, m_ui->txtYear})
        AttachKeyFilter(b, KeyFilter::Numeric);
    AttachKeyFilter(m_ui->txtQty, KeyFilter::Integer);
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_ui->cboDoc, m_ui->cboWH, m_ui->cboType, m_ui->cboSource, m_ui->txtCode,
             m_ui->txtDate, m_ui->txtMonth, m_ui->txtYear, m_ui->txtReffNo, m_ui->txtOri,
             m_ui->txtProduct, m_ui->cboPackage, m_ui->txtQty})
        FocusColour(w);
    // Enter on the type, source, date parts and package moves on only when they hold something.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_ui->cboType, m_ui->cboSource, m_ui->txtDate,
                                         m_ui->txtMonth, m_ui->txtYear, m_ui->cboPackage})
        EnterRuns(w, std::bind_front(moveOnWhenFilled, w));

    // cboDoc and cboWH each have two handlers. A change resets what depends on the choice, and
    // Enter acts on it and moves on.
    EnterRuns(m_ui->cboDoc, std::bind_front(&frmEntryStock::documentEntered, this));
    connect(m_ui->cboDoc, &QComboBox::currentIndexChanged, this, &frmEntryStock::documentChosen);
    EnterRuns(m_ui->cboWH, std::bind_front(&frmEntryStock::warehouseEntered, this));
    connect(m_ui->cboWH, &QComboBox::currentIndexChanged, this, &frmEntryStock::warehouseChosen);
    connect(m_ui->cboSource, &QComboBox::currentIndexChanged, this, &frmEntryStock::sourceChosen);

    AttachLookup(m_ui->txtCode, std::bind_front(&frmEntryStock::lookUpCode, this), m_ui->cmdCode);
    EnterRuns(m_ui->txtCode, std::bind_front(&frmEntryStock::checkCode, this));

    AttachLookup(m_ui->txtProduct, QStringLiteral("Product Item List"),
                 std::bind_front(&frmEntryStock::productLookup, this), m_ui->cmdProduct);
    connect(m_ui->txtProduct, &QLineEdit::textChanged, this, &frmEntryStock::productTyped);
    EnterRuns(m_ui->txtProduct, std::bind_front(&frmEntryStock::checkProduct, this));
    connect(m_ui->cboPackage, &QComboBox::currentIndexChanged, this, &frmEntryStock::showStock);

    // On leaving, the quantity is truncated toward zero and keeps its sign: "-3.9" becomes "-3".
    // Unparsable text becomes "0".
    OnLeave(m_ui->txtQty, std::bind_front(&frmEntryStock::quantityLeft, this));
    EnterRuns(m_ui->txtQty, std::bind_front(&frmEntryStock::quantityEntered, this));

    // "SLD" and "SRD" take a DOP or SRL over: F1 lists the pending documents, Enter opens the
    // take-over screen.
    AttachLookup(m_ui->txtOri, std::bind_front(&frmEntryStock::lookUpPendingDocument, this));
    EnterRuns(m_ui->txtOri, std::bind_front(&frmEntryStock::extNumberEntered, this));
    AttachLookup(m_ui->txtReffNo, std::bind_front(&frmEntryStock::lookUpReversedDocument, this));
    EnterRuns(m_ui->txtReffNo, std::bind_front(&frmEntryStock::reffEntered, this));
}

void frmEntryStock::documentEntered()
{
    if (m_ui->cboDoc->currentText().isEmpty())
        return;
    (m_ui->cboDoc->currentText() == QLatin1String("TRAN") ? static_cast<QWidget*>(m_ui->txtReffNo)
                                                          : m_ui->txtCode)
        ->setFocus();
}

void frmEntryStock::warehouseEntered()
{
    if (warehouse().isEmpty())
        return;
    cMasterWarehouse w;
    // The warehouse's Distric is kept as m_ownCompany only when the master row is found; focus
    // moves on either way.
    if (FoundRow(w.Rec_Get(QStringLiteral("wh_code=?"), {warehouse()})))
        m_ownCompany = w.Distric;
    if (QWidget* next = NextField(m_ui->cboWH))
        next->setFocus(Qt::TabFocusReason);
}

void frmEntryStock::warehouseChosen()
{
    // Both company codes depend on the warehouse. They are refilled by warehouseEntered or
    // ValidateField and by checkCode.
    m_ownCompany.clear();
    m_otherCompany.clear();
}

QString frmEntryStock::lookUpCode()
{
    QString title;
    const Statement s = codeLookup(&title);
    // An empty statement means the button names no known list, and no browser opens.
    if (s.sql.isEmpty())
        return {};
    frmBrowseData browser(s, title, this);
    browser.exec();
    return browser.chosenCode();
}

void frmEntryStock::productTyped()
{
    m_ui->capStock->clear();
    m_ui->capBarcode->clear();
    m_ui->capDescPrd->clear();
    m_productVerified = false;
    m_expiry = QDate();
    // The packages belong to the product checked last, not to the one being typed.
    const QSignalBlocker quiet(m_ui->cboPackage);
    m_ui->cboPackage->clear();
}

// Truncates toward zero keeping the sign, so a negative quantity survives to SaveTransaction.
void frmEntryStock::quantityLeft()
{
    bool ok = false;
    const double q = m_ui->txtQty->text().toDouble(&ok);
    m_ui->txtQty->setText(QString::number(ok ? static_cast<qlonglong>(q) : 0));
}

void frmEntryStock::quantityEntered()
{
    bool ok = false;
    const double q = m_ui->txtQty->text().toDouble(&ok);
    // Only a non-zero quantity that parses is saved. Zero or text that does not parse leaves the
    // line unsaved on Enter.
    if (ok && q != 0)
        SaveTransaction();
}

QString frmEntryStock::lookUpPendingDocument()
{
    const QString doc = m_ui->cboDoc->currentText();
    if (doc != QLatin1String("SLD") && doc != QLatin1String("SRD"))
        return {};
    const bool dop = doc == QLatin1String("SLD");
    frmBrowseDataNew browser(this);
    browser.setCaption(QStringLiteral("Document List"));
    // SLD lists staged DOP documents not yet taken by an SLD; SRD lists staged SRL documents
    // likewise. Grouping shows each number once per warehouse. The browser opens only when the
    // list was filled.
    if (FillCodeList(QStringLiteral("Select trn_no, trn_wh_code from ") +
                         StagedTable(dop ? StagedKind::Dop : StagedKind::Srl) +
                         (dop ? QStringLiteral(" where trn_cancel=false and trn_sld=false")
                              : QStringLiteral(" where trn_cancel=false and trn_srl=false")) +
                         QStringLiteral(" Group By trn_no, trn_wh_code Order by trn_no"),
                     {}, &browser))
        browser.exec();
    return browser.chosenCode();
}

void frmEntryStock::extNumberEntered()
{
    const QString doc = m_ui->cboDoc->currentText();
    const bool takeOver = doc == QLatin1String("SLD") || doc == QLatin1String("SRD");
    // Enter never dies in an empty box: an ordinary document goes on to its lines, a
    // take-over says what it needs.
    if (m_ui->txtOri->text().isEmpty() && takeOver) {
        messages().show(kTitleInfo,
                        QStringLiteral("Enter the number of the document to take over, or "
                                       "F1 for the list."),
                        MsgIcon::Information);
        return;
    }
    if (takeOver) {
        openTakeOver();
        return;
    }
    // An ordinary document opens the line entry, whether or not it has an external number.
    m_ui->grpEntry->setEnabled(true);
    if (QWidget* next = NextField(m_ui->txtOri))
        next->setFocus(Qt::TabFocusReason);
}

QString frmEntryStock::lookUpReversedDocument()
{
    if (m_ui->cboDoc->currentText() != QLatin1String("TRAN"))
        return {};
    // The documents of the last week; the number goes to "Ext No:", its reference here.
    const QString sql = QStringLiteral(
                            "Select trn_no as \"Trn No\",trn_reff as \"Reff No\", "
                            "trn_date as \"Date\", trn_wh_code as \"WH Code\" from ") +
                        QLatin1String(kTblTransaction) +
                        QStringLiteral(
                            " Where trn_date>=? group by trn_no,trn_reff,trn_date, trn_wh_code "
                            "order by trn_date desc, trn_no");
    // Lists transactions dated from the system date minus 7 days onward: a system date of day 15
    // lists day 8 and later.
    frmBrowseData browser({sql, {gSystem().Date_System.addDays(-7)}},
                          QStringLiteral("Transaction List"), this);
    browser.exec();
    if (!browser.chosenCode().isEmpty())
        m_ui->txtOri->setText(browser.chosenCode());
    return browser.chosenName();
}

void frmEntryStock::reffEntered()
{
    if (m_ui->cboDoc->currentText() == QLatin1String("TRAN")) {
        // For TRAN, Enter opens the transaction only when a reference is present; openTransit
        // itself reads the number held in the external number box.
        if (!m_ui->txtReffNo->text().isEmpty())
            openTransit();
        return;
    }
    if (QWidget* next = NextField(m_ui->txtReffNo))
        next->setFocus(Qt::TabFocusReason);
}

QString frmEntryStock::warehouse() const
{
    return m_ui->cboWH->currentData().toString();
}

QString frmEntryStock::transitNumber() const
{
    return m_ui->txtOri->text();
}

void frmEntryStock::openTakeOver()
{
    const StagedKind kind =
        m_ui->cboDoc->currentText() == QLatin1String("SLD") ? StagedKind::Dop : StagedKind::Srl;
    // The staged document must pass its check for this warehouse before anything is numbered.
    if (const Outcome o = CheckStagedDocument(kind, m_ui->txtOri->text(), warehouse()); !o) {
        ShowOutcome(o, kTitleWarning);
        return;
    }
    if (m_updateNumber)
        ShowTrnNumber();
    // The existing number is passed empty while the document is new, so the take-over screen can
    // tell a new document from one it adds to; the shown number is passed in both cases.
    StagedEntry entry{warehouse(),
                      m_ui->txtCode->text(),
                      m_ui->txtOri->text(),
                      m_ui->txtReffNo->text(),
                      {},
                      m_updateNumber ? QString() : m_ui->cmdTrnNo->text(),
                      m_ui->cmdTrnNo->text()};
    const std::optional<QDate> delivery =
        ReadDateBoxes(m_ui->txtDate, m_ui->txtMonth, m_ui->txtYear);
    // An unusable delivery date stops the take-over before the screen opens.
    if (!delivery)
        return;
    entry.deliveryDate = *delivery;
    QString trnNo;
    if (kind == StagedKind::Dop) {
        frmINVShowDOP screen(entry, this);
        screen.exec();
        trnNo = screen.trnNo();
    } else {
        frmINVShowSRD2 screen(entry, this);
        screen.exec();
        trnNo = screen.trnNo();
    }
    // An empty number back from the screen means nothing was saved, and the header is left as it
    // was.
    if (trnNo.isEmpty())
        return;
    // The take-over's lines belong to this document: one number, lines counted from it.
    m_updateNumber = false;
    m_ui->cmdTrnNo->setText(trnNo);
    ShowRptControl();
    // Later lines continue the sequence: when the take-over saved 4 lines, the next line entered
    // here gets sequence 5.
    m_lineCount = m_rows->rowCount();
    if (m_lineCount > 0)
        setHeaderEnabled(false);
}

void frmEntryStock::openTransit()
{
    // The document's own row first: a transfer's mirror belongs to the other warehouse.
    auto rs = OpenRowSet(QStringLiteral("Select trn_wh_code, trn_doc_code, trn_type, trn_source, "
                                        "trn_code, trn_reff, trn_ori From ") +
                             QLatin1String(kTblTransaction) +
                             QStringLiteral(" Where trn_no=? order by trn_notes_code='VS', "
                                            "trn_seq limit 1"),
                         {m_ui->txtOri->text()});
    // On a failed read the handler returns with nothing changed.
    if (!rs)
        return;  // the server's error is shown already
    if (!rs->next()) {
        messages().show(kTitleInfo, QStringLiteral("Transaction Number not found!"),
                        MsgIcon::Information);
        return;
    }
    // The columns are stored in m_origin's order: document code, warehouse, type, source, code,
    // reference, external number.
    m_origin = {rs->value(1).toString(), rs->value(0).toString(), rs->value(2).toString(),
                rs->value(3).toInt(),    rs->value(4).toString(), rs->value(5).toString(),
                rs->value(6).toString()};
    if (m_ui->cboWH->findData(m_origin.warehouse) < 0) {
        // The document's warehouse was removed since.
        messages().show(kTitleInfo, QStringLiteral("Warehouse Code not found!"),
                        MsgIcon::Information);
        return;
    }
    m_ui->cboWH->setCurrentIndex(m_ui->cboWH->findData(m_origin.warehouse));
    // The reversal runs the other way: an IN original gives OUT, and anything else gives IN.
    m_ui->cboType->setCurrentText(m_origin.type == QLatin1String("IN") ? QStringLiteral("OUT")
                                                                       : QStringLiteral("IN"));
    m_ui->cboSource->setCurrentIndex(m_origin.source);
    m_ui->txtCode->setText(m_origin.code);
    // The counterpart must verify before the list of lines opens; otherwise the reversal stops
    // here.
    checkCode();
    if (!m_codeVerified)
        return;
    frmTransactionList list(this);
    list.exec();
    // m_transitMode is set by EnterTransitLine, so once a reversing line was entered the entry box
    // is closed to lines typed by hand.
    if (m_transitMode)
        m_ui->grpEntry->setEnabled(false);
}

bool frmEntryStock::EnterTransitLine(int seq, const QString& product, const QString& package,
                                     double qty, const QString& remark, const QDate& expiry,
                                     Confirm confirm)
{
    m_transitMode = true;
    m_ui->txtProduct->setText(product);
    // Setting the text fires productTyped, which clears m_expiry, so the given expiry is applied
    // only after the check.
    checkProduct();
    if (!m_productVerified)
        return false;
    // The quantity must stay in the package it was saved in; an unknown package refuses the line
    // rather than reading the quantity in another.
    const int level = m_ui->cboPackage->findText(package);
    if (level < 0) {
        // The product's packages changed since: the quantity would be read in another one.
        messages().show(
            kTitleWarning,
            QStringLiteral("The package %1 is no longer a package of %2.").arg(package, product),
            MsgIcon::Information);
        return false;
    }
    m_ui->cboPackage->setCurrentIndex(level);
    // The reversal enters the size of the quantity with no sign; the direction comes from the
    // flipped type.
    m_ui->txtQty->setText(QString::number(qAbs(qty)));
    // An unknown remark leaves the current remark selected.
    if (const int r = m_ui->cboRemarks->findData(remark); r >= 0)
        m_ui->cboRemarks->setCurrentIndex(r);
    // m_reverses points this one save at the reversed line, and is cleared afterward so ordinary
    // lines never carry it.
    m_reverses = {transitNumber(), seq};
    m_expiry = expiry;  // the reversal keeps the expiry of the line it reverses
    const bool saved = SaveTransaction(confirm);
    m_reverses = {};
    return saved;
}

void frmEntryStock::closeLineEntry()
{
    m_ui->grpEntry->setEnabled(false);
}

const StockDocumentKind* frmEntryStock::document() const
{
    return FindStockDocument(m_ui->cboDoc->currentText());
}

StockSource frmEntryStock::source() const
{
    // With no source selected, the index -1 is read as 0, the first source.
    return StockSource(qMax(0, m_ui->cboSource->currentIndex()));
}

void frmEntryStock::FillCombo()
{
    // cboDoc's signals are blocked so clearing and refilling it does not run documentChosen for
    // each change; PrepareObj calls it once afterward.
    const QSignalBlocker docs(m_ui->cboDoc);
    m_ui->cboSource->clear();
    m_ui->cboSource->addItems(StockSourceNames());
    m_ui->cboType->clear();
    m_ui->cboType->addItems({QStringLiteral("IN"), QStringLiteral("OUT")});
    m_ui->cboDoc->clear();
    for (const StockDocumentKind& d : StockDocuments())
        m_ui->cboDoc->addItem(d.code);
    m_ui->cboRemarks->clear();
    // Each remark shows "code   description" and carries its code as data. Rows are ordered with
    // the default first, so index 0 is the default remark.
    if (auto rows = OpenRowSet(QStringLiteral(
            "Select remarks_code, remarks_desc from mst_remarks Order by remarks_default desc")))
        while (rows->next())
            m_ui->cboRemarks->addItem(
                rows->value(0).toString() + QStringLiteral("   ") + rows->value(1).toString(),
                rows->value(0).toString());
    m_ui->cboRemarks->setCurrentIndex(m_ui->cboRemarks->count() > 0 ? 0 : -1);
}

void frmEntryStock::PrepareObj(bool lineEntry, bool first)
{
    // first resets the whole document. lineEntry selects whether the header or the line entry is
    // active.
    if (first) {
        m_lineCount = 0;
        m_transitMode = false;
        m_origin = {};
        m_reverses = {};
        ClearEdits(this);
        SplitDate(gSystem().Date_System.toString(QStringLiteral("dd/MM/yyyy")), m_ui->txtDate,
                  m_ui->txtMonth, m_ui->txtYear);
        m_updateNumber = true;
        m_codeVerified = false;
        m_unregisteredCustomer = false;
        m_productVerified = false;
        m_expiry = QDate();
        m_authorisedBy.clear();
        m_ui->txtQty->setText(QStringLiteral("0"));
        FillCombo();
        m_ui->cmdTrnNo->setText(QString());
        m_ui->capCodeDesc->clear();
        m_ui->capDescPrd->clear();
        m_ui->capBarcode->clear();
        m_ui->capStock->clear();
        documentChosen();
    }
    if (!lineEntry) {
        setHeaderEnabled(true);
        ShowTrnNumber();
    } else {
        setHeaderEnabled(false);
    }
    m_ui->grpEntry->setEnabled(lineEntry);
    ShowRptControl();
}

void frmEntryStock::setHeaderEnabled(bool enabled)
{
    for (QGroupBox* g : {m_ui->grpLocation, m_ui->grpType, m_ui->grpExpedition})
        g->setEnabled(enabled);
}

void frmEntryStock::ShowTrnNumber()
{
    const StockDocumentKind* doc = document();
    if (!doc)
        return;
    // The number is the document code followed by a number from that kind's own counter. Nothing
    // is shown when no kind is selected.
    m_ui->cmdTrnNo->setText(doc->code + gNumber().GenerateNumber(doc->numberCode()));
}

void frmEntryStock::documentChosen()
{
    const StockDocumentKind* doc = document();
    if (!doc)
        return;
    m_ui->txtOri->setEnabled(true);
    m_ui->cboType->setEnabled(false);
    m_ui->cboSource->setEnabled(false);
    m_ui->capDoc->setText(doc->caption);
    // Warehouses come from the kind's own list. The first item is selected as the default.
    const bool found = FillCodeList(m_ui->cboWH, doc->warehouses);
    if (found)
        m_ui->cboWH->setCurrentIndex(0);  // the document's default warehouse comes first
    if (doc->code == QLatin1String("TRAN")) {
        // TRAN leaves the type and source disabled and unset; openTransit fills them from the
        // reversed transaction.
        m_ui->txtOri->setEnabled(false);
    } else if (!found) {
        // A kind with no warehouses stops here, before the type, source and number are set.
        messages().show(kTitleInfo, QStringLiteral("Warehouse default not set!"),
                        MsgIcon::Information);
        return;
    } else {
        m_ui->cboType->setCurrentText(doc->type);
        m_ui->cboSource->setCurrentIndex(int(doc->source));
        // sourceChosen is called directly because setCurrentIndex emits no change signal when the
        // index is already the same.
        sourceChosen();
        // Of the kinds with a warehouse, only STL lets the clerk change direction.
        m_ui->cboType->setEnabled(doc->code == QLatin1String("STL"));
    }
    ShowTrnNumber();
}

void frmEntryStock::sourceChosen()
{
    // A new source voids the checked counterpart. The button caption names the kind of code that
    // codeLookup and lookUpCode act on.
    m_codeVerified = false;
    m_unregisteredCustomer = false;
    m_ui->grpEntry->setEnabled(true);
    m_ui->cmdCode->setText(StockSourceButton(source()));
}

Statement frmEntryStock::codeLookup(QString* title) const
{
    title->clear();
    const QString doc = m_ui->cboDoc->currentText();
    const QString button = m_ui->cmdCode->text();
    auto titled = [title](const QString& caption, const QString& sql, QVariantList values = {}) {
        *title = caption;
        return Statement{sql, values};
    };
    // The list is chosen by the button caption. For INTERNAL, STII lists the other companies and
    // every other kind lists warehouses.
    if (button == QLatin1String("PRINCIPAL")) {
        const Statement principals = PrincipalLookup();
        return titled(QStringLiteral("Principal List"), principals.sql);
    }
    if (button == QLatin1String("CUSTOMER"))
        return titled(QStringLiteral("Customer List"),
                      QStringLiteral("Select creg_code as \"Code\", creg_name as \"Name\" from "
                                     "mst_cust_reg order by creg_code"));
    if (button == QLatin1String("INTERNAL")) {
        if (doc == QLatin1String("STII"))
            return titled(QStringLiteral("Company List"),
                          QStringLiteral("Select company_code as \"Code\", company_name as "
                                         "\"Name\" from mst_company where company_default=false "
                                         "order by company_code"));
        return titled(QStringLiteral("Warehouse List"),
                      QStringLiteral("Select wh_code, wh_name from mst_warehouse where "
                                     "wh_tipe=false and wh_stio=true"));
    }
    if (button == QLatin1String("WAREHOUSE")) {
        // The list offers what the save accepts.
        const Statement warehouses = OtherWarehouseLookup(doc, warehouse());
        return titled(QStringLiteral("Warehouse List"), warehouses.sql, warehouses.values);
    }
    return {};
}

Statement frmEntryStock::productLookup() const
{
    // For a principal source, products are also filtered by the counterpart code.
    if (source() == StockSource::Principal)
        return ProductItemLookup(m_ui->txtProduct->text(), m_ui->txtCode->text());
    return ProductItemLookup(m_ui->txtProduct->text());
}

StockHeader frmEntryStock::header() const
{
    // The delivery date is not set here; SaveTransaction adds it from the date boxes.
    StockHeader h;
    h.docCode = m_ui->cboDoc->currentText();
    h.warehouse = warehouse();
    h.type = m_ui->cboType->currentText();
    h.source = source();
    h.code = m_ui->txtCode->text();
    h.reff = m_ui->txtReffNo->text();
    h.ori = m_ui->txtOri->text();
    h.unregisteredCustomer = m_unregisteredCustomer;
    return h;
}

void frmEntryStock::checkCode()
{
    if (m_ui->txtCode->text().isEmpty())
        return;
    m_unregisteredCustomer = false;
    // The origin's document code is non-empty only after openTransit, so a plain document is
    // checked without one.
    const CounterpartCheck check = CheckCounterpart(header(), m_origin.docCode);
    // An unregistered customer may still be accepted by the clerk. When the clerk declines and the
    // check failed, the message is not shown a second time because the question already showed it.
    if (check.unregisteredCustomer &&
        messages().ask(kTitleWarning, check.outcome.message + QStringLiteral(" Save anyway?"),
                       MsgIcon::Question, false)) {
        m_unregisteredCustomer = true;
    } else if (!check.outcome) {
        if (!check.unregisteredCustomer)
            ShowOutcome(check.outcome,
                        check.outcome.message == SameWarehouseText() ? kTitleWarning : kTitleInfo);
        m_ui->capCodeDesc->clear();
        m_codeVerified = false;
        m_ui->txtCode->setFocus();
        return;
    }
    // An accepted unregistered customer is captioned with the source name, because there is no
    // registered description to show.
    m_ui->capCodeDesc->setText(m_unregisteredCustomer ? StockSourceButton(source())
                                                      : check.description);
    m_otherCompany = check.company;
    m_codeVerified = true;
    if (QWidget* next = NextField(m_ui->txtCode))
        next->setFocus(Qt::TabFocusReason);
}

void frmEntryStock::checkProduct()
{
    const QString typed = m_ui->txtProduct->text();
    if (typed.isEmpty())
        return;
    StockProduct product;
    if (const Outcome found = CheckStockProduct(header(), typed, &product); !found) {
        ShowOutcome(found);
        m_productVerified = false;
        m_ui->txtProduct->setFocus();
        m_ui->txtProduct->selectAll();
        return;
    }
    // A scanned barcode becomes the product's code; the line goes on to its quantity.
    const QString code = product.code;
    const bool scanned = code != typed;
    if (scanned) {
        const QSignalBlocker quiet(m_ui->txtProduct);
        m_ui->txtProduct->setText(code);
    }
    m_ui->capDescPrd->setText(product.name);
    m_ui->capBarcode->setText(product.barcode);
    // m_product keeps the pack sizes that SmallestUnits and showStock use.
    m_product = product;
    FillPackages(m_ui->cboPackage, product.packs);
    // The stock of the warehouse the line takes from: the other one for a transfer in.
    m_balanceWarehouse = source() == StockSource::OtherWarehouse &&
                                 m_ui->cboType->currentText() == QLatin1String("IN")
                             ? m_ui->txtCode->text()
                             : warehouse();
    if (!readBalance(code)) {
        m_productVerified = false;
        m_ui->txtProduct->setFocus();
        return;
    }
    // An approval covers only the product it was given for, so any earlier one is dropped first.
    m_authorisedBy.clear();
    if (m_ui->cboDoc->currentText() == QLatin1String("PDR") && product.lockDays > 0) {
        // A receipt of a product with an age limit: its expiry, and a supervisor's yes
        // when it leaves less than the limit.
        frmEntryDate dialog(code + QStringLiteral(" - ") + product.name, gSystem().Date_System,
                            this);
        dialog.exec();
        m_expiry = dialog.expiry();
        // Without a given date m_expiry is invalid, and the reason shown then names the missing
        // date instead of a date.
        if (ExpiryNeedsAuthorisation(m_ui->cboDoc->currentText(), product, gSystem().Date_System,
                                     m_expiry)) {
            frmUIDAuth auth(this);
            auth.setReason(
                m_expiry.isValid()
                    ? QStringLiteral("Expiry %1 is closer than the product's %2 days.")
                          .arg(m_expiry.toString(QStringLiteral("dd/MM/yyyy")))
                          .arg(product.lockDays)
                    : QStringLiteral("No expiry date was given for a product that must keep %1 "
                                     "days.")
                          .arg(product.lockDays));
            auth.exec();
            // A refused authorisation leaves the product unverified this time round, with focus
            // back on the product box.
            if (!session().gAuthGranted) {
                m_ui->txtProduct->setFocus();
                return;
            }
            m_authorisedBy = auth.authorisedBy();
        }
    }
    m_productVerified = true;
    if (scanned)
        m_ui->txtQty->setFocus(Qt::TabFocusReason);
    else if (QWidget* next = NextField(m_ui->txtProduct))
        next->setFocus(Qt::TabFocusReason);
}

bool frmEntryStock::readBalance(const QString& product)
{
    cBalanceIV balance;
    balance.Product_Code = product;
    balance.Warehouse_Code = m_balanceWarehouse;
    // A stock line the clerk could trust must come from a read that worked.
    Outcome read = gSystem().Rec_Get();
    // Each step runs only when the previous one worked. The first failure is shown and leaves no
    // balance on screen.
    if (read)
        read = balance.SetPeriodFor(gSystem().Date_System);
    if (read)
        read = balance.BalanceStockCard();
    if (!read) {
        ShowOutcome(read, kTitleWarning);
        m_ui->capStock->clear();
        return false;
    }
    // The balance kept is the stock card's Qty_Begin for the period of the system date.
    m_balance = balance.Qty_Begin;
    showStock();
    return true;
}

void frmEntryStock::showStock()
{
    // Nothing is shown before a product has been checked and its packages are filled.
    if (m_balanceWarehouse.isEmpty() || m_ui->cboPackage->count() == 0)
        return;
    m_ui->capStock->setText(BalanceText(m_balanceWarehouse, m_balance, m_product.ctn1,
                                        m_product.ctn2, m_ui->cboPackage->currentIndex()));
}

bool frmEntryStock::ValidateField()
{
    cMasterWarehouse w;
    const Found found = w.Rec_Get(QStringLiteral("wh_code=?"), {warehouse()});
    if (!found) {
        // A read that worked but found no row is refused as an unverified code; a failed read
        // shows its own error.
        ShowOutcome(found.outcome
                        ? Outcome::refusedWith(warehouse() + QStringLiteral(" code not verified!!"))
                        : found.outcome,
                    kTitleWarning);
        return false;
    }
    // The company of the warehouse is refreshed here, so it matches the warehouse actually saved.
    m_ownCompany = w.Distric;
    if (!m_codeVerified) {
        messages().show(kTitleWarning,
                        m_ui->cmdCode->text() + QStringLiteral(" code not verified!!"),
                        MsgIcon::Information);
        m_ui->txtCode->setFocus();
        return false;
    }
    if (!m_productVerified) {
        messages().show(kTitleWarning, QStringLiteral("Product code not verified!!"),
                        MsgIcon::Information);
        m_ui->txtProduct->setFocus();
        return false;
    }
    return true;
}

void frmEntryStock::MsgStockNE(const QString& warehouseCode)
{
    messages().show(kTitleWarning, StockNotEnoughText(warehouseCode), MsgIcon::Information);
    m_ui->txtQty->setFocus();
}

bool frmEntryStock::SaveTransaction(Confirm confirm)
{
    // The line's own rules first: nothing is asked of a line that cannot be saved. Empty
    // date boxes are no document date; a date that does not exist is refused, not saved as
    // the zero date.
    if (!ValidateField())
        return false;
    double small = 0;
    // The quantity must convert from the chosen package level (index + 1) into smallest units; a
    // refused conversion stops the save with focus on the quantity.
    if (const Outcome units = SmallestUnits(m_product, m_ui->cboPackage->currentIndex() + 1,
                                            m_ui->txtQty->text().toDouble(), &small);
        !units) {
        ShowOutcome(units, kTitleWarning);
        m_ui->txtQty->setFocus();
        return false;
    }
    const std::optional<QDate> delivery =
        ReadDateBoxes(m_ui->txtDate, m_ui->txtMonth, m_ui->txtYear);
    if (!delivery)
        return false;
    // A reversing line can be saved without the question when its caller passes another Confirm
    // value.
    if (confirm == Confirm::Ask &&
        !messages().ask(kTitleInfo, QStringLiteral("Are you sure to save?"), MsgIcon::Information,
                        false))
        return false;
    if (!DoneOrShown(CheckDatabaseOpen(), kTitleWarning))
        return false;
    if (m_updateNumber)
        ShowTrnNumber();
    StockHeader h = header();
    h.deliveryDate = *delivery;
    StockLine line;
    line.product = m_ui->txtProduct->text();
    line.packageLevel = m_ui->cboPackage->currentIndex() + 1;
    line.qty = m_ui->txtQty->text().toDouble();
    line.remark = m_ui->cboRemarks->currentData().toString();
    // Sequences follow m_lineCount: after 2 saved lines the next line is number 3.
    line.sequence = m_lineCount + 1;
    line.expiry = m_expiry;
    line.authorisedBy = m_authorisedBy;
    line.reverses = m_reverses;
    const StockLineSaved saved =
        SaveStockLine(h, line, m_updateNumber ? QString() : m_ui->cmdTrnNo->text());
    if (!saved.outcome) {
        // A shortage is recognised by its exact message and sends focus back to the quantity.
        if (saved.outcome.message == StockNotEnoughText(h.warehouse)) {
            MsgStockNE(h.warehouse);
        } else if (saved.outcome.refused) {
            messages().show(kTitleWarning, saved.outcome.message, MsgIcon::Information);
        } else {
            messages().show(QString(), saved.outcome.message, MsgIcon::None);
            messages().show(QString(),
                            QStringLiteral("Error while saving data. Contact Your's IT!"),
                            MsgIcon::Critical);
        }
        return false;
    }
    m_updateNumber = false;
    m_ui->cmdTrnNo->setText(saved.trnNo);
    // The line counter grows only on success, so a failed save does not skip a sequence.
    ++m_lineCount;
    ShowRptControl();
    // The balance line shows the stock after this line.
    readBalance(line.product);
    setHeaderEnabled(false);
    // The expiry and approval belong to the saved line only and are cleared before the next one.
    m_expiry = QDate();
    m_authorisedBy.clear();
    m_ui->txtProduct->setFocus();
    return true;
}

void frmEntryStock::ShowRptControl()
{
    m_rows->setColumns({{QStringLiteral("Seq"), 50, true},
                        {QStringLiteral("Product Code"), 80},
                        {QStringLiteral("Product Name"), 230},
                        {QStringLiteral("Qty"), 80, true},
                        {QStringLiteral("Packaging"), 70},
                        {QStringLiteral("Remarks"), 50},
                        {QStringLiteral("Expired"), 80}});
    std::vector<QStringList> rows;
    // Only lines of this number in the selected warehouse are listed, each with its product name
    // from the product master.
    if (auto rs = OpenRowSet(
            QStringLiteral("select trn_seq, trn_prd_code, prd_name, trn_qty, trn_pack, "
                           "trn_remarks_code, trn_expired from ") +
                QLatin1String(kTblTransaction) +
                QStringLiteral(" INNER JOIN mst_product ON trn_prd_code=prd_code where trn_no=? "
                               "AND trn_wh_code=? order by trn_seq"),
            {m_ui->cmdTrnNo->text(), warehouse()})) {
        while (rs->next())
            rows.push_back({FormatWhole(rs->value(0).toDouble()), rs->value(1).toString(),
                            rs->value(2).toString(), FormatWhole(rs->value(3).toDouble()),
                            rs->value(4).toString(), rs->value(5).toString(),
                            DisplayText(rs->value(6))});
    }
    m_rows->setRows(std::move(rows));
    ApplyColumnWidths(m_ui->rptControl, *m_rows);
    // The last row is selected so the newest line stays in view.
    if (m_rows->rowCount() > 0)
        m_ui->rptControl->setCurrentIndex(m_rows->index(m_rows->rowCount() - 1, 0));
    updateCommands();
}

void frmEntryStock::updateCommands()
{
    m_toolbar->setCommandEnabled(EditToolbar::Confirm, m_rows->rowCount() > 0);
}

void frmEntryStock::Preview()
{
    // The letter form is used unless the small-form radio is checked.
    session().UseLetterForm = !m_ui->radkecil->isChecked();
    auto* viewer = new frmRptTrans(this);
    viewer->setWindowFlag(Qt::Window);
    if (!viewer->PreviewRpt(QStringLiteral("select * from v_wh_server_log where trn_no = ? and "
                                           "trn_wh_code = ? order by trn_seq"),
                            {m_ui->cmdTrnNo->text(), warehouse()})) {
        // The viewer is parented to this form; it is deleted at once when the report cannot be
        // built.
        delete viewer;
        return;
    }
    viewer->showMaximized();
    viewer->activateWindow();
}

void frmEntryStock::onCommand(int id)
{
    switch (id) {
    case EditToolbar::Confirm: {
        if (m_rows->rowCount() == 0)
            return;
        Preview();
        // The transit flag and origin are copied before PrepareObj clears them.
        const bool transit = m_transitMode;
        const TransitOrigin origin = m_origin;
        PrepareObj(false, true);
        if (transit && !origin.docCode.isEmpty()) {
            // Back to the reversed document's header.
            m_ui->cboDoc->setCurrentText(origin.docCode);
            // When the origin's warehouse is no longer listed, the first warehouse is used.
            m_ui->cboWH->setCurrentIndex(qMax(0, m_ui->cboWH->findData(origin.warehouse)));
            m_ui->cboType->setCurrentText(origin.type);
            m_ui->cboSource->setCurrentIndex(origin.source);
            m_ui->txtCode->setText(origin.code);
            m_ui->txtReffNo->setText(origin.reff);
            m_ui->txtOri->setText(origin.ori);
            // The restored counterpart is checked again, so m_codeVerified matches the refilled
            // header.
            checkCode();
        }
        m_ui->cboDoc->setFocus();
        break;
    }
    case EditToolbar::Clear:
        PrepareObj(false, true);
        m_ui->cboWH->setFocus();
        break;
    case EditToolbar::Preview:
        Preview();
        break;
    case EditToolbar::Exit:
        close();
        break;
    default:
        break;
    }
}

}  // namespace tovak
