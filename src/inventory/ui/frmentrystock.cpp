#include "frmentrystock.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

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

namespace tovak {

namespace {

QComboBox* list(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

}  // namespace

frmEntryStock::frmEntryStock(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmEntryStock"));
    setWindowTitle(QStringLiteral("Form Entry Stock"));
    buildLayout();
    connectBehaviour();
    DoneOrShown(gSystem().Rec_Get());
    const QDate today = gSystem().Date_System;
    capDateSys->setText(QLocale(QLocale::English).toString(today, QStringLiteral("dd MMMM yyyy")));
    PrepareObj(false, true);
    // A fixed window that fits a 1024x768 desktop.
    setFixedSize(sizeHint().expandedTo(QSize(940, 650)));
}

frmEntryStock::~frmEntryStock() = default;

void frmEntryStock::buildLayout()
{
    auto* root = new QVBoxLayout(this);
    root->setSpacing(6);
    m_toolbar = new EditToolbar(this);
    root->addWidget(m_toolbar);

    // The header: where, what kind, and from or to whom.
    auto* header = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    m_location = new QGroupBox(QStringLiteral("LOCATION"), this);
    auto* loc = new QGridLayout(m_location);
    cboDoc = list(m_location, "cboDoc");
    capDateSys = NamedCaption(m_location, "capDateSys");
    cboWH = list(m_location, "cboWH");
    cboWH->setMinimumWidth(220);
    loc->addWidget(cboDoc, 0, 0);
    loc->addWidget(capDateSys, 0, 1);
    loc->addWidget(new QLabel(QStringLiteral("Warehouse:"), m_location), 1, 0);
    loc->addWidget(cboWH, 1, 1);
    left->addWidget(m_location);
    m_typeGroup = new QGroupBox(QStringLiteral("TYPE OF TRANSACTION"), this);
    auto* typ = new QGridLayout(m_typeGroup);
    cboType = list(m_typeGroup, "cboType");
    cboSource = list(m_typeGroup, "cboSource");
    cmdTrnNo = new QPushButton(QStringLiteral("#"), m_typeGroup);
    cmdTrnNo->setObjectName(QStringLiteral("cmdTrnNo"));
    cmdTrnNo->setFocusPolicy(Qt::NoFocus);
    typ->addWidget(new QLabel(QStringLiteral("Type:"), m_typeGroup), 0, 0);
    typ->addWidget(cboType, 0, 1);
    typ->addWidget(new QLabel(QStringLiteral("From/Source:"), m_typeGroup), 0, 2);
    typ->addWidget(cboSource, 0, 3);
    typ->addWidget(cmdTrnNo, 1, 0, 1, 4);
    left->addWidget(m_typeGroup);
    header->addLayout(left);

    auto* right = new QVBoxLayout;
    capDoc = NamedCaption(this, "capDoc");
    capDoc->setStyleSheet(QStringLiteral("color: #1f3f6f; font-weight: bold; font-size: 13pt;"));
    right->addWidget(capDoc);
    m_expedition = new QGroupBox(QStringLiteral("EXPEDITION INFORMATION -SECTION"), this);
    auto* exp = new QGridLayout(m_expedition);
    cmdCode = new QPushButton(m_expedition);
    cmdCode->setObjectName(QStringLiteral("cmdCode"));
    cmdCode->setMinimumWidth(130);
    txtCode = NamedBox(m_expedition, "txtCode", 20);
    txtDate = NamedBox(m_expedition, "txtDate", 2, 36);
    txtMonth = NamedBox(m_expedition, "txtMonth", 2, 36);
    txtYear = NamedBox(m_expedition, "txtYear", 4, 52);
    txtReffNo = NamedBox(m_expedition, "txtReffNo", 50);
    txtOri = NamedBox(m_expedition, "txtOri", 50);
    exp->addWidget(cmdCode, 0, 0);
    exp->addWidget(txtCode, 0, 1);
    exp->addWidget(new QLabel(QStringLiteral("Date:"), m_expedition), 1, 0);
    auto* date = new QHBoxLayout;
    date->addWidget(txtDate);
    date->addWidget(new QLabel(QStringLiteral("/"), m_expedition));
    date->addWidget(txtMonth);
    date->addWidget(new QLabel(QStringLiteral("/"), m_expedition));
    date->addWidget(txtYear);
    date->addStretch(1);
    exp->addLayout(date, 1, 1);
    exp->addWidget(new QLabel(QStringLiteral("Reff Number :"), m_expedition), 2, 0);
    exp->addWidget(txtReffNo, 2, 1);
    exp->addWidget(new QLabel(QStringLiteral("Ext No:"), m_expedition), 3, 0);
    exp->addWidget(txtOri, 3, 1);
    right->addWidget(m_expedition);
    capCodeDesc = NamedCaption(this, "capCodeDesc");
    right->addWidget(capCodeDesc);
    header->addLayout(right, 1);
    root->addLayout(header);

    // The lines of the document.
    rptControl = new QTableView(this);
    rptControl->setObjectName(QStringLiteral("rptControl"));
    rptControl->setSelectionBehavior(QAbstractItemView::SelectRows);
    rptControl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CompactRows(rptControl);
    rptControl->horizontalHeader()->setStretchLastSection(true);
    rptControl->setMinimumHeight(160);
    rptControl->setFocusPolicy(Qt::ClickFocus);
    m_rows = new LookupModel(this);
    rptControl->setModel(m_rows);
    root->addWidget(rptControl, 1);
    auto* size = new QHBoxLayout;
    radkecil = new QRadioButton(QStringLiteral("1/2 Letter"), this);
    radkecil->setObjectName(QStringLiteral("radkecil"));
    RadLetter = new QRadioButton(QStringLiteral("Letter"), this);
    RadLetter->setObjectName(QStringLiteral("RadLetter"));
    radkecil->setChecked(true);
    size->addWidget(radkecil);
    size->addWidget(RadLetter);
    size->addStretch(1);
    root->addLayout(size);

    m_entry = new QGroupBox(QStringLiteral("TRANSACTION ENTRY - SYSTEM"), this);
    auto* ent = new QGridLayout(m_entry);
    cmdProduct = new QPushButton(QStringLiteral("F1 - Item Code"), m_entry);
    cmdProduct->setObjectName(QStringLiteral("cmdProduct"));
    cmdProduct->setFocusPolicy(Qt::NoFocus);
    txtProduct = NamedBox(m_entry, "txtProduct", 20);
    capBarcode = NamedCaption(m_entry, "capBarcode");
    capDescPrd = NamedCaption(m_entry, "capDescPrd");
    cboPackage = list(m_entry, "cboPackage");
    txtQty = NamedBox(m_entry, "txtQty", 9, 90);
    cboRemarks = list(m_entry, "cboRemarks");
    ent->addWidget(cmdProduct, 0, 0);
    ent->addWidget(txtProduct, 0, 1);
    ent->addWidget(capBarcode, 0, 2);
    ent->addWidget(new QLabel(QStringLiteral("Description Product"), m_entry), 1, 0);
    ent->addWidget(capDescPrd, 1, 1, 1, 3);
    ent->addWidget(new QLabel(QStringLiteral("Package"), m_entry), 2, 0);
    ent->addWidget(cboPackage, 2, 1);
    ent->addWidget(new QLabel(QStringLiteral("Quantity"), m_entry), 2, 2);
    ent->addWidget(txtQty, 2, 3);
    ent->addWidget(new QLabel(QStringLiteral("Remark"), m_entry), 3, 0);
    ent->addWidget(cboRemarks, 3, 1, 1, 3);
    ent->setColumnStretch(1, 1);
    root->addWidget(m_entry);
    capStock = NamedCaption(this, "capStock");
    capStock->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    root->addWidget(capStock);

    setTabOrder(cboDoc, cboWH);
    setTabOrder(cboWH, cboType);
    setTabOrder(cboType, cboSource);
    setTabOrder(cboSource, txtCode);
    setTabOrder(txtCode, txtDate);
    setTabOrder(txtDate, txtMonth);
    setTabOrder(txtMonth, txtYear);
    setTabOrder(txtYear, txtReffNo);
    setTabOrder(txtReffNo, txtOri);
    setTabOrder(txtOri, txtProduct);
    setTabOrder(txtProduct, cboPackage);
    setTabOrder(cboPackage, txtQty);
    setTabOrder(txtQty, cboRemarks);
}

void frmEntryStock::connectBehaviour()
{
    connect(m_toolbar, &EditToolbar::command, this, &frmEntryStock::onCommand);
    m_toolbar->commandAction(EditToolbar::Confirm)->setText(QStringLiteral("C&onfirm"));
    m_toolbar->setCommandEnabled(EditToolbar::Delete, false);

    for (QLineEdit* b : {txtCode, txtProduct})
        AttachKeyFilter(b, KeyFilter::Code);
    for (QLineEdit* b : {txtReffNo, txtOri})
        AttachKeyFilter(b, KeyFilter::Text);
    for (QLineEdit* b : {txtDate, txtMonth, txtYear})
        AttachKeyFilter(b, KeyFilter::Numeric);
    AttachKeyFilter(txtQty, KeyFilter::Integer);
    for (QWidget* w : std::initializer_list<QWidget*>{cboDoc, cboWH, cboType, cboSource, txtCode,
                                                      txtDate, txtMonth, txtYear, txtReffNo, txtOri,
                                                      txtProduct, cboPackage, txtQty})
        FocusColour(w);
    // Enter moves on where the box has something, as Tab does.
    for (QWidget* w : std::initializer_list<QWidget*>{cboType, cboSource, txtDate, txtMonth,
                                                      txtYear, cboPackage})
        EnterRuns(w, [w] {
            auto* c = qobject_cast<QComboBox*>(w);
            auto* b = qobject_cast<QLineEdit*>(w);
            if ((c && c->currentText().isEmpty()) || (b && b->text().isEmpty()))
                return;
            if (QWidget* next = NextField(w))
                next->setFocus(Qt::TabFocusReason);
        });
    EnterRuns(cboDoc, [this] {
        if (cboDoc->currentText().isEmpty())
            return;
        (cboDoc->currentText() == QLatin1String("TRAN") ? static_cast<QWidget*>(txtReffNo)
                                                        : txtCode)
            ->setFocus();
    });
    EnterRuns(cboWH, [this] {
        if (warehouse().isEmpty())
            return;
        cMasterWarehouse w;
        if (FoundRow(w.Rec_Get(QStringLiteral("wh_code=?"), {warehouse()})))
            m_ownCompany = w.Distric;
        if (QWidget* next = NextField(cboWH))
            next->setFocus(Qt::TabFocusReason);
    });
    connect(cboWH, &QComboBox::currentIndexChanged, this, [this] {
        m_ownCompany.clear();
        m_otherCompany.clear();
    });
    connect(cboDoc, &QComboBox::currentIndexChanged, this, &frmEntryStock::documentChosen);
    connect(cboSource, &QComboBox::currentIndexChanged, this, &frmEntryStock::sourceChosen);

    AttachLookup(
        txtCode,
        [this] {
            QString title;
            const Statement s = codeLookup(&title);
            if (s.sql.isEmpty())
                return QString();
            frmBrowseData browser(s, title, this);
            browser.exec();
            return browser.chosenCode();
        },
        cmdCode);
    EnterRuns(txtCode, [this] { checkCode(); });

    AttachLookup(
        txtProduct, QStringLiteral("Product Item List"), [this] { return productLookup(); },
        cmdProduct);
    connect(txtProduct, &QLineEdit::textChanged, this, [this] {
        capStock->clear();
        capBarcode->clear();
        capDescPrd->clear();
        m_productVerified = false;
        m_expiry = QDate();
        // The packages belong to the product checked last, not to the one being typed.
        const QSignalBlocker quiet(cboPackage);
        cboPackage->clear();
    });
    EnterRuns(txtProduct, [this] { checkProduct(); });
    connect(cboPackage, &QComboBox::currentIndexChanged, this, &frmEntryStock::showStock);

    OnLeave(txtQty, [this] {
        bool ok = false;
        const double q = txtQty->text().toDouble(&ok);
        txtQty->setText(QString::number(ok ? static_cast<qlonglong>(q) : 0));
    });
    EnterRuns(txtQty, [this] {
        bool ok = false;
        const double q = txtQty->text().toDouble(&ok);
        if (ok && q != 0)
            SaveTransaction();
    });

    // "SLD" and "SRD" take a DOP or SRL over: F1 lists the pending documents, Enter opens the
    // take-over screen.
    AttachLookup(txtOri, [this] {
        const QString doc = cboDoc->currentText();
        if (doc != QLatin1String("SLD") && doc != QLatin1String("SRD"))
            return QString();
        const bool dop = doc == QLatin1String("SLD");
        frmBrowseDataNew browser(this);
        browser.setCaption(QStringLiteral("Document List"));
        if (FillCodeList(QStringLiteral("Select trn_no, trn_wh_code from ") +
                             StagedTable(dop ? StagedKind::Dop : StagedKind::Srl) +
                             (dop ? QStringLiteral(" where trn_cancel=false and trn_sld=false")
                                  : QStringLiteral(" where trn_cancel=false and trn_srl=false")) +
                             QStringLiteral(" Group By trn_no, trn_wh_code Order by trn_no"),
                         {}, &browser))
            browser.exec();
        return browser.chosenCode();
    });
    EnterRuns(txtOri, [this] {
        const QString doc = cboDoc->currentText();
        const bool takeOver = doc == QLatin1String("SLD") || doc == QLatin1String("SRD");
        // Enter never dies in an empty box: an ordinary document goes on to its lines, a
        // take-over says what it needs.
        if (txtOri->text().isEmpty() && takeOver) {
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
        m_entry->setEnabled(true);
        if (QWidget* next = NextField(txtOri))
            next->setFocus(Qt::TabFocusReason);
    });
    AttachLookup(txtReffNo, [this] {
        if (cboDoc->currentText() != QLatin1String("TRAN"))
            return QString();
        // The documents of the last week; the number goes to "Ext No:", its reference here.
        const QString sql = QStringLiteral(
                                "Select trn_no as \"Trn No\",trn_reff as \"Reff No\", "
                                "trn_date as \"Date\", trn_wh_code as \"WH Code\" "
                                "from ") +
                            QLatin1String(kTblTransaction) +
                            QStringLiteral(
                                " Where trn_date>=? group by trn_no,trn_reff,trn_date, "
                                "trn_wh_code order by trn_date desc, trn_no");
        frmBrowseData browser({sql, {gSystem().Date_System.addDays(-7)}},
                              QStringLiteral("Transaction List"), this);
        browser.exec();
        if (!browser.chosenCode().isEmpty())
            txtOri->setText(browser.chosenCode());
        return browser.chosenName();
    });
    EnterRuns(txtReffNo, [this] {
        if (cboDoc->currentText() == QLatin1String("TRAN")) {
            if (!txtReffNo->text().isEmpty())
                openTransit();
            return;
        }
        if (QWidget* next = NextField(txtReffNo))
            next->setFocus(Qt::TabFocusReason);
    });
}

QString frmEntryStock::warehouse() const
{
    return cboWH->currentData().toString();
}

QString frmEntryStock::transitNumber() const
{
    return txtOri->text();
}

void frmEntryStock::openTakeOver()
{
    const StagedKind kind =
        cboDoc->currentText() == QLatin1String("SLD") ? StagedKind::Dop : StagedKind::Srl;
    if (const Outcome o = CheckStagedDocument(kind, txtOri->text(), warehouse()); !o) {
        ShowOutcome(o, kTitleWarning);
        return;
    }
    if (m_updateNumber)
        ShowTrnNumber();
    StagedEntry entry{warehouse(),
                      txtCode->text(),
                      txtOri->text(),
                      txtReffNo->text(),
                      {},
                      m_updateNumber ? QString() : cmdTrnNo->text(),
                      cmdTrnNo->text()};
    const std::optional<QDate> delivery = ReadDateBoxes(txtDate, txtMonth, txtYear);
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
    if (trnNo.isEmpty())
        return;
    // The take-over's lines belong to this document: one number, lines counted from it.
    m_updateNumber = false;
    cmdTrnNo->setText(trnNo);
    ShowRptControl();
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
                         {txtOri->text()});
    if (!rs)
        return;  // the server's error is shown already
    if (!rs->next()) {
        messages().show(kTitleInfo, QStringLiteral("Transaction Number not found!"),
                        MsgIcon::Information);
        return;
    }
    m_origin = {rs->value(1).toString(), rs->value(0).toString(), rs->value(2).toString(),
                rs->value(3).toInt(),    rs->value(4).toString(), rs->value(5).toString(),
                rs->value(6).toString()};
    if (cboWH->findData(m_origin.warehouse) < 0) {
        // The document's warehouse was removed since.
        messages().show(kTitleInfo, QStringLiteral("Warehouse Code not found!"),
                        MsgIcon::Information);
        return;
    }
    cboWH->setCurrentIndex(cboWH->findData(m_origin.warehouse));
    cboType->setCurrentText(m_origin.type == QLatin1String("IN") ? QStringLiteral("OUT")
                                                                 : QStringLiteral("IN"));
    cboSource->setCurrentIndex(m_origin.source);
    txtCode->setText(m_origin.code);
    checkCode();
    if (!m_codeVerified)
        return;
    frmTransactionList list(this);
    list.exec();
    if (m_transitMode)
        m_entry->setEnabled(false);
}

bool frmEntryStock::EnterTransitLine(int seq, const QString& product, const QString& package,
                                     double qty, const QString& remark, const QDate& expiry,
                                     Confirm confirm)
{
    m_transitMode = true;
    txtProduct->setText(product);
    checkProduct();
    if (!m_productVerified)
        return false;
    const int level = cboPackage->findText(package);
    if (level < 0) {
        // The product's packages changed since: the quantity would be read in another one.
        messages().show(
            kTitleWarning,
            QStringLiteral("The package %1 is no longer a package of %2.").arg(package, product),
            MsgIcon::Information);
        return false;
    }
    cboPackage->setCurrentIndex(level);
    txtQty->setText(QString::number(qAbs(qty)));
    if (const int r = cboRemarks->findData(remark); r >= 0)
        cboRemarks->setCurrentIndex(r);
    m_reverses = {transitNumber(), seq};
    m_expiry = expiry;  // the reversal keeps the expiry of the line it reverses
    const bool saved = SaveTransaction(confirm);
    m_reverses = {};
    return saved;
}

void frmEntryStock::closeLineEntry()
{
    m_entry->setEnabled(false);
}

const StockDocumentKind* frmEntryStock::document() const
{
    return FindStockDocument(cboDoc->currentText());
}

StockSource frmEntryStock::source() const
{
    return StockSource(qMax(0, cboSource->currentIndex()));
}

void frmEntryStock::FillCombo()
{
    const QSignalBlocker docs(cboDoc);
    cboSource->clear();
    cboSource->addItems(StockSourceNames());
    cboType->clear();
    cboType->addItems({QStringLiteral("IN"), QStringLiteral("OUT")});
    cboDoc->clear();
    for (const StockDocumentKind& d : StockDocuments())
        cboDoc->addItem(d.code);
    cboRemarks->clear();
    if (auto rows = OpenRowSet(QStringLiteral(
            "Select remarks_code, remarks_desc from mst_remarks Order by remarks_default desc")))
        while (rows->next())
            cboRemarks->addItem(
                rows->value(0).toString() + QStringLiteral("   ") + rows->value(1).toString(),
                rows->value(0).toString());
    cboRemarks->setCurrentIndex(cboRemarks->count() > 0 ? 0 : -1);
}

void frmEntryStock::PrepareObj(bool lineEntry, bool first)
{
    if (first) {
        m_lineCount = 0;
        m_transitMode = false;
        m_origin = {};
        m_reverses = {};
        ClearEdits(this);
        SplitDate(gSystem().Date_System.toString(QStringLiteral("dd/MM/yyyy")), txtDate, txtMonth,
                  txtYear);
        m_updateNumber = true;
        m_codeVerified = false;
        m_unregisteredCustomer = false;
        m_productVerified = false;
        m_expiry = QDate();
        m_authorisedBy.clear();
        txtQty->setText(QStringLiteral("0"));
        FillCombo();
        cmdTrnNo->setText(QString());
        capCodeDesc->clear();
        capDescPrd->clear();
        capBarcode->clear();
        capStock->clear();
        documentChosen();
    }
    if (!lineEntry) {
        setHeaderEnabled(true);
        ShowTrnNumber();
    } else {
        setHeaderEnabled(false);
    }
    m_entry->setEnabled(lineEntry);
    ShowRptControl();
}

void frmEntryStock::setHeaderEnabled(bool enabled)
{
    for (QGroupBox* g : {m_location, m_typeGroup, m_expedition})
        g->setEnabled(enabled);
}

void frmEntryStock::ShowTrnNumber()
{
    const StockDocumentKind* doc = document();
    if (!doc)
        return;
    cmdTrnNo->setText(doc->code + gNumber().GenerateNumber(doc->numberCode()));
}

void frmEntryStock::documentChosen()
{
    const StockDocumentKind* doc = document();
    if (!doc)
        return;
    txtOri->setEnabled(true);
    cboType->setEnabled(false);
    cboSource->setEnabled(false);
    capDoc->setText(doc->caption);
    const bool found = FillCodeList(cboWH, doc->warehouses);
    if (found)
        cboWH->setCurrentIndex(0);  // the document's default warehouse comes first
    if (doc->code == QLatin1String("TRAN")) {
        txtOri->setEnabled(false);
    } else if (!found) {
        messages().show(kTitleInfo, QStringLiteral("Warehouse default not set!"),
                        MsgIcon::Information);
        return;
    } else {
        cboType->setCurrentText(doc->type);
        cboSource->setCurrentIndex(int(doc->source));
        sourceChosen();
        cboType->setEnabled(doc->code == QLatin1String("STL"));
    }
    ShowTrnNumber();
}

void frmEntryStock::sourceChosen()
{
    m_codeVerified = false;
    m_unregisteredCustomer = false;
    m_entry->setEnabled(true);
    cmdCode->setText(StockSourceButton(source()));
}

Statement frmEntryStock::codeLookup(QString* title) const
{
    title->clear();
    const QString doc = cboDoc->currentText();
    const QString button = cmdCode->text();
    auto titled = [title](const QString& caption, const QString& sql, QVariantList values = {}) {
        *title = caption;
        return Statement{sql, values};
    };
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
        QString ending = QStringLiteral(" and wh_tipe=true order by wh_code");
        if (doc == QLatin1String("SLD") || doc == QLatin1String("SRD") ||
            doc == QLatin1String("TRAN"))
            ending = QStringLiteral(" and wh_tipe=false order by wh_code");
        else if (doc == QLatin1String("WTL"))
            ending = QStringLiteral(" and wh_second=true order by wh_code");
        else if (doc == QLatin1String("STL"))
            ending = QStringLiteral(" order by wh_code");
        return titled(QStringLiteral("Warehouse List"),
                      QStringLiteral("Select wh_code as \"Code\", wh_name as \"Name\" from "
                                     "mst_warehouse where wh_code<>?") +
                          ending,
                      {warehouse()});
    }
    return {};
}

Statement frmEntryStock::productLookup() const
{
    if (source() == StockSource::Principal)
        return ProductItemLookup(txtProduct->text(), txtCode->text());
    return ProductItemLookup(txtProduct->text());
}

StockHeader frmEntryStock::header() const
{
    StockHeader h;
    h.docCode = cboDoc->currentText();
    h.warehouse = warehouse();
    h.type = cboType->currentText();
    h.source = source();
    h.code = txtCode->text();
    h.reff = txtReffNo->text();
    h.ori = txtOri->text();
    h.unregisteredCustomer = m_unregisteredCustomer;
    return h;
}

void frmEntryStock::checkCode()
{
    if (txtCode->text().isEmpty())
        return;
    m_unregisteredCustomer = false;
    const CounterpartCheck check = CheckCounterpart(header(), m_origin.docCode);
    if (check.unregisteredCustomer &&
        messages().ask(kTitleWarning, check.outcome.message + QStringLiteral(" Save anyway?"),
                       MsgIcon::Question, false)) {
        m_unregisteredCustomer = true;
    } else if (!check.outcome) {
        if (!check.unregisteredCustomer)
            ShowOutcome(check.outcome,
                        check.outcome.message == SameWarehouseText() ? kTitleWarning : kTitleInfo);
        capCodeDesc->clear();
        m_codeVerified = false;
        txtCode->setFocus();
        return;
    }
    capCodeDesc->setText(m_unregisteredCustomer ? StockSourceButton(source()) : check.description);
    m_otherCompany = check.company;
    m_codeVerified = true;
    if (QWidget* next = NextField(txtCode))
        next->setFocus(Qt::TabFocusReason);
}

void frmEntryStock::checkProduct()
{
    const QString code = txtProduct->text();
    if (code.isEmpty())
        return;
    StockProduct product;
    if (const Outcome found = CheckStockProduct(header(), code, &product); !found) {
        ShowOutcome(found);
        m_productVerified = false;
        txtProduct->setFocus();
        txtProduct->selectAll();
        return;
    }
    capDescPrd->setText(product.name);
    capBarcode->setText(product.barcode);
    m_ctn1 = product.ctn1;
    m_ctn2 = product.ctn2;
    FillPackages(cboPackage, product.packs);
    // The stock of the warehouse the line takes from: the other one for a transfer in.
    m_balanceWarehouse =
        source() == StockSource::OtherWarehouse && cboType->currentText() == QLatin1String("IN")
            ? txtCode->text()
            : warehouse();
    if (!readBalance(code)) {
        m_productVerified = false;
        txtProduct->setFocus();
        return;
    }
    m_authorisedBy.clear();
    if (cboDoc->currentText() == QLatin1String("PDR") && product.lockDays > 0) {
        // A receipt of a product with an age limit: its expiry, and a supervisor's yes
        // when it leaves less than the limit.
        frmEntryDate dialog(code + QStringLiteral(" - ") + product.name, gSystem().Date_System,
                            this);
        dialog.exec();
        m_expiry = dialog.expiry();
        if (ExpiryNeedsAuthorisation(cboDoc->currentText(), product, gSystem().Date_System,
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
            if (!session().gAuthGranted) {
                txtProduct->setFocus();
                return;
            }
            m_authorisedBy = auth.authorisedBy();
        }
    }
    m_productVerified = true;
    if (QWidget* next = NextField(txtProduct))
        next->setFocus(Qt::TabFocusReason);
}

bool frmEntryStock::readBalance(const QString& product)
{
    cBalanceIV balance;
    balance.Product_Code = product;
    balance.Warehouse_Code = m_balanceWarehouse;
    // A stock line the clerk could trust must come from a read that worked.
    Outcome read = gSystem().Rec_Get();
    if (read)
        read = balance.SetPeriodFor(gSystem().Date_System);
    if (read)
        read = balance.BalanceStockCard();
    if (!read) {
        ShowOutcome(read, kTitleWarning);
        capStock->clear();
        return false;
    }
    m_balance = balance.Qty_Begin;
    showStock();
    return true;
}

void frmEntryStock::showStock()
{
    if (m_balanceWarehouse.isEmpty() || cboPackage->count() == 0)
        return;
    capStock->setText(
        BalanceText(m_balanceWarehouse, m_balance, m_ctn1, m_ctn2, cboPackage->currentIndex()));
}

bool frmEntryStock::ValidateField()
{
    cMasterWarehouse w;
    const Found found = w.Rec_Get(QStringLiteral("wh_code=?"), {warehouse()});
    if (!found) {
        ShowOutcome(found.outcome
                        ? Outcome::refusedWith(warehouse() + QStringLiteral(" code not verified!!"))
                        : found.outcome,
                    kTitleWarning);
        return false;
    }
    m_ownCompany = w.Distric;
    if (!m_codeVerified) {
        messages().show(kTitleWarning, cmdCode->text() + QStringLiteral(" code not verified!!"),
                        MsgIcon::Information);
        txtCode->setFocus();
        return false;
    }
    if (!m_productVerified) {
        messages().show(kTitleWarning, QStringLiteral("Product code not verified!!"),
                        MsgIcon::Information);
        txtProduct->setFocus();
        return false;
    }
    return true;
}

void frmEntryStock::MsgStockNE(const QString& warehouseCode)
{
    messages().show(kTitleWarning, StockNotEnoughText(warehouseCode), MsgIcon::Information);
    txtQty->setFocus();
}

bool frmEntryStock::SaveTransaction(Confirm confirm)
{
    if (confirm == Confirm::Ask &&
        !messages().ask(kTitleInfo, QStringLiteral("Are you sure to save?"), MsgIcon::Information,
                        false))
        return false;
    if (!DoneOrShown(CheckDatabaseOpen(), kTitleWarning) || !ValidateField())
        return false;
    if (m_updateNumber)
        ShowTrnNumber();
    StockHeader h = header();
    // Empty date boxes: no document date. A date that does not exist is refused, not
    // saved as the zero date.
    const std::optional<QDate> delivery = ReadDateBoxes(txtDate, txtMonth, txtYear);
    if (!delivery)
        return false;
    h.deliveryDate = *delivery;
    StockLine line;
    line.product = txtProduct->text();
    line.packageLevel = cboPackage->currentIndex() + 1;
    line.qty = txtQty->text().toDouble();
    line.remark = cboRemarks->currentData().toString();
    line.sequence = m_lineCount + 1;
    line.expiry = m_expiry;
    line.authorisedBy = m_authorisedBy;
    line.reverses = m_reverses;
    const StockLineSaved saved =
        SaveStockLine(h, line, m_updateNumber ? QString() : cmdTrnNo->text());
    if (!saved.outcome) {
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
    cmdTrnNo->setText(saved.trnNo);
    ++m_lineCount;
    ShowRptControl();
    // The balance line shows the stock after this line.
    readBalance(line.product);
    setHeaderEnabled(false);
    m_expiry = QDate();
    m_authorisedBy.clear();
    txtProduct->setFocus();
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
    if (auto rs = OpenRowSet(
            QStringLiteral("select trn_seq, trn_prd_code, prd_name, trn_qty, trn_pack, "
                           "trn_remarks_code, trn_expired from ") +
                QLatin1String(kTblTransaction) +
                QStringLiteral(" INNER JOIN mst_product ON trn_prd_code=prd_code where trn_no=? "
                               "AND trn_wh_code=? order by trn_seq"),
            {cmdTrnNo->text(), warehouse()})) {
        while (rs->next())
            rows.push_back({FormatWhole(rs->value(0).toDouble()), rs->value(1).toString(),
                            rs->value(2).toString(), FormatWhole(rs->value(3).toDouble()),
                            rs->value(4).toString(), rs->value(5).toString(),
                            DisplayText(rs->value(6))});
    }
    m_rows->setRows(std::move(rows));
    ApplyColumnWidths(rptControl, *m_rows);
    if (m_rows->rowCount() > 0)
        rptControl->setCurrentIndex(m_rows->index(m_rows->rowCount() - 1, 0));
    updateCommands();
}

void frmEntryStock::updateCommands()
{
    m_toolbar->setCommandEnabled(EditToolbar::Confirm, m_rows->rowCount() > 0);
}

void frmEntryStock::Preview()
{
    session().UseLetterForm = !radkecil->isChecked();
    auto* viewer = new frmRptTrans(this);
    viewer->setWindowFlag(Qt::Window);
    if (!viewer->PreviewRpt(QStringLiteral("select * from v_wh_server_log where trn_no = ? and "
                                           "trn_wh_code = ? order by trn_seq"),
                            {cmdTrnNo->text(), warehouse()})) {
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
        const bool transit = m_transitMode;
        const TransitOrigin origin = m_origin;
        PrepareObj(false, true);
        if (transit && !origin.docCode.isEmpty()) {
            // Back to the reversed document's header.
            cboDoc->setCurrentText(origin.docCode);
            cboWH->setCurrentIndex(qMax(0, cboWH->findData(origin.warehouse)));
            cboType->setCurrentText(origin.type);
            cboSource->setCurrentIndex(origin.source);
            txtCode->setText(origin.code);
            txtReffNo->setText(origin.reff);
            txtOri->setText(origin.ori);
            checkCode();
        }
        cboDoc->setFocus();
        break;
    }
    case EditToolbar::Clear:
        PrepareObj(false, true);
        cboWH->setFocus();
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
