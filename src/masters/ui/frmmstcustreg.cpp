/*
 * The customer registration edit screen: customer data, group, own and delivery zip codes, tax
 * identity, GPS position and a read-only bank list. Each code box is set up by verifiedBox: typing
 * clears its captions, and Enter looks the code up and fills them, so fillFields must write the
 * boxes before the captions. Leaving the customer's name, address or zip copies it into an empty
 * delivery box. checkBeforeSave holds back a save with a bad position, and showMap writes a local
 * page for the position and shows it in frmWebBrowser.
 */
#include "frmmstcustreg.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QUrl>

#include "data/ui/frmbrowse.h"
#include "data/ui/inputhelpers.h"
#include "data/ui/lookupmodel.h"
#include "masters/custmap.h"
#include "masters/ui/frmwebbrowser.h"
#include "masters/ui/masterlistscreen.h"
#include "shared/messages.h"
#include "shared/paths.h"
#include "shared/settingsstore.h"
#include "ui_frmmstcustreg.h"

namespace tovak {

namespace {

// A query with no bound values, for the lookup lists.
Statement fixed(const char* sql)
{
    return {QString::fromLatin1(sql), {}};
}

}  // namespace

frmMstCustReg::frmMstCustReg(QWidget* parent)
    : MasterEditScreen(parent), m_ui(std::make_unique<Ui::frmMstCustReg>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frmMstCustReg"));
    // Free-text boxes get the text key filter; the code boxes on the next line get the code
    // filter.
    const QList<QLineEdit*> texts{m_ui->txtName,     m_ui->txtAddr1,    m_ui->txtAddr2,
                                  m_ui->txtTelp,     m_ui->txtHP,       m_ui->txtFax,
                                  m_ui->txtEmail,    m_ui->txtContact,  m_ui->txtRecName,
                                  m_ui->txtRecAddr1, m_ui->txtRecAddr2, m_ui->txtRecTelp};
    for (QLineEdit* box : texts)
        AttachKeyFilter(box, KeyFilter::Text);
    for (QLineEdit* box : {m_ui->txtGroup, m_ui->txtZip, m_ui->txtRecZip, m_ui->txtTaxCode})
        AttachKeyFilter(box, KeyFilter::Code);
    // Enter moves on from these. The code boxes are left out because verifiedBox gives them their
    // own Enter, and txtContact because Enter there changes tab.
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_ui->txtName, m_ui->txtAddr1, m_ui->txtAddr2, m_ui->cboCustType, m_ui->txtTelp,
             m_ui->txtHP, m_ui->txtFax, m_ui->txtEmail, m_ui->txtRecName, m_ui->txtRecAddr1,
             m_ui->txtRecAddr2, m_ui->txtRecTelp, m_ui->txtLong, m_ui->txtLat})
        EnterMovesTo(w);
    FocusColour(m_ui->cboCustType);
    // Enter in the last box of the first page opens the tax and delivery page.
    EnterRuns(m_ui->txtContact,
              [this] { m_ui->tabPages->setCurrentWidget(m_ui->pageTaxDelivery); });
    connect(m_ui->tabPages, &QTabWidget::currentChanged, this, [this] {
        // Focus goes to the tax code only when it is enabled; a disabled box cannot take focus.
        if (m_ui->tabPages->currentWidget() == m_ui->pageTaxDelivery &&
            m_ui->txtTaxCode->isEnabled())
            m_ui->txtTaxCode->setFocus();
    });

    verifiedBox(
        m_ui->txtGroup, {m_ui->capGroup},
        [this] {
            cMasterCustGroup group;
            // On no row verifiedBox shows the not-found text, and the caption is left untouched.
            if (!FoundRow(group.Rec_Get(QStringLiteral("cgr_code=?"), {m_ui->txtGroup->text()})))
                return false;
            m_ui->capGroup->setText(group.Name);
            return true;
        },
        QStringLiteral("Code Customer Group not found!"));
    // Both zip boxes share showZip, each with its own three captions.
    verifiedBox(
        m_ui->txtZip, {m_ui->capZipName, m_ui->capSubDistric, m_ui->capRegency},
        [this] {
            return showZip(m_ui->txtZip->text(), m_ui->capZipName, m_ui->capSubDistric,
                           m_ui->capRegency);
        },
        QStringLiteral("Code Zip not found!"));
    verifiedBox(
        m_ui->txtRecZip, {m_ui->capZipD, m_ui->capSubDistricD, m_ui->capRegencyD},
        [this] {
            return showZip(m_ui->txtRecZip->text(), m_ui->capZipD, m_ui->capSubDistricD,
                           m_ui->capRegencyD);
        },
        QStringLiteral("Code Zip not found!"));
    verifiedBox(
        m_ui->txtTaxCode,
        {m_ui->capTax, m_ui->capTaxDate, m_ui->capTaxName, m_ui->capTaxAddr1, m_ui->capTaxAddr2,
         m_ui->capTaxCity},
        [this] {
            cMasterCustTax tax;
            if (!FoundRow(tax.Rec_Get(QStringLiteral("ctx_code=?"), {m_ui->txtTaxCode->text()})))
                return false;
            m_ui->capTax->setText(tax.Tax_NPWP);
            // English month abbreviations whatever the system locale, so the caption reads the
            // same on every machine.
            m_ui->capTaxDate->setText(
                QLocale(QLocale::English).toString(tax.Tax_Date, QStringLiteral("dd MMM yyyy")));
            m_ui->capTaxName->setText(tax.Name);
            m_ui->capTaxAddr1->setText(tax.Addr1);
            m_ui->capTaxAddr2->setText(tax.Addr2);
            m_ui->capTaxCity->setText(tax.City);
            return true;
        },
        QStringLiteral("Code Tax not found!"));
    // Each list is a fixed query with no values, built when the lookup asks for it.
    AttachLookup(m_ui->txtZip, QStringLiteral("Zip Code List"), [] {
        return fixed(
            "SELECT mst_zip.zip_code AS \"Code\", mst_zip.zip_name AS \"Name\", "
            "mst_sub_distric.sdc_name AS \"Sub Distric\", mst_distric.dc_name AS \"Distric\", "
            "mst_regency.rgc_name AS \"Regency\" From mst_zip Inner Join mst_sub_distric ON "
            "mst_zip.zip_sdc_code = mst_sub_distric.sdc_code Inner Join mst_distric ON "
            "mst_sub_distric.sdc_dc_code = mst_distric.dc_code Inner Join mst_regency ON "
            "mst_distric.dc_rgc_code = mst_regency.rgc_code order by mst_zip.zip_code");
    });
    AttachLookup(m_ui->txtGroup, QStringLiteral("Customer Group List"), [] {
        return fixed(
            "SELECT cgr_code AS \"Code\", cgr_name AS \"Name\" From mst_cust_group  "
            "Order By cgr_code");
    });
    AttachLookup(m_ui->txtTaxCode, QStringLiteral("Customer Tax List"), [] {
        return fixed(
            "SELECT ctx_code AS \"Code\", ctx_name AS \"Name\", ctx_addr1 AS "
            "\"Address\", ctx_tax_npwp AS \"NPWP\", ctx_tax_date AS \"Date\" From "
            "mst_cust_tax order by ctx_code");
    });

    // The delivery address starts as the customer's own, box by box, as the user leaves
    // them; a delivery value already there is kept.
    const QList<std::pair<QLineEdit*, QLineEdit*>> deliveryDefaults{
        {m_ui->txtName, m_ui->txtRecName},
        {m_ui->txtAddr1, m_ui->txtRecAddr1},
        {m_ui->txtAddr2, m_ui->txtRecAddr2},
        {m_ui->txtZip, m_ui->txtRecZip}};
    // Copying into the delivery zip changes its text, which clears its three captions; they fill
    // again only when Enter is pressed in that box.
    for (const auto& [own, delivery] : deliveryDefaults) {
        OnLeave(own, [own, delivery] {
            if (delivery->text().isEmpty())
                delivery->setText(own->text());
        });
    }

    // The type's name follows the combo's text; a code with no row leaves the caption blank.
    connect(m_ui->cboCustType, &QComboBox::currentTextChanged, this, [this](const QString& code) {
        cMasterCustType type;
        m_ui->capCust->setText(
            FoundRow(type.Rec_Get(QStringLiteral("ct_code=?"), {code})) ? type.Name : QString());
    });

    // Each grid gets its own LookupModel, owned by this screen and stored through the member
    // pointer in the pair.
    for (auto [grid, model] : {std::pair{m_ui->rptControlBank, &m_banks},
                               std::pair{m_ui->rptControlSub, &m_subRoutes}}) {
        *model = new LookupModel(this);
        grid->setModel(*model);
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setStretchLastSection(true);
    }

    initPattern(&m_entity, KeyFilter::Code, true,
                QList<QWidget*>(texts.begin(), texts.end()) +
                    QList<QWidget*>{m_ui->txtGroup, m_ui->txtZip, m_ui->txtRecZip, m_ui->txtTaxCode,
                                    m_ui->cboCustType, m_ui->txtLat, m_ui->txtLong,
                                    m_ui->cmdPicture, m_ui->cmdMap});
    // The type list is read once here; types added later appear only in a new screen.
    fillTypes();
    connect(m_ui->cmdMap, &QPushButton::clicked, this, &frmMstCustReg::showMap);
}

frmMstCustReg::~frmMstCustReg() = default;

void frmMstCustReg::showMap()
{
    // The page is written into the application folder under one fixed name, so each call
    // overwrites the last one.
    const QString page = QDir(AppFolder()).filePath(QStringLiteral("custgps.html"));
    const Outcome written = WriteCustomerMapPage(
        page, m_ui->txtLat->text(), m_ui->txtLong->text(), m_ui->txtName->text(),
        SettingsStore().mapScriptAddress(QLatin1String(kDefaultMapScript)));
    // If the page could not be written, the browser is not opened.
    if (!written) {
        ShowOutcome(written, kTitleWarning);
        return;
    }
    frmWebBrowser map(this);
    map.setCustomer(m_ui->txtID->text(), m_ui->txtName->text(), m_ui->txtLat->text(),
                    m_ui->txtLong->text());
    // The browser still opens after this message, so the user sees the dialog even without the
    // page.
    if (!map.openPage(QUrl::fromLocalFile(page)))
        messages().show(kTitleWarning,
                        QStringLiteral("The map page could not be opened in the web browser:\n") +
                            QDir::toNativeSeparators(page),
                        MsgIcon::Information);
    map.exec();
}

// Sets up one code box: focus colour, captions emptied on every text change so they never describe
// another code, and an Enter handler that verifies before moving on.
void frmMstCustReg::verifiedBox(QLineEdit* box, QList<QLabel*> captions,
                                std::function<bool()> verify, const QString& notFound)
{
    FocusColour(box);
    connect(box, &QLineEdit::textChanged, this, [captions] {
        for (QLabel* c : captions)
            c->clear();
    });
    EnterRuns(box, [box, verify = std::move(verify), notFound] {
        // An empty box is accepted as no code, and focus stays put.
        if (box->text().isEmpty())
            return;
        // On a miss only the message shows; focus stays in the box so the code can be corrected.
        if (!verify()) {
            messages().show(kTitleInfo, notFound, MsgIcon::Information);
            return;
        }
        // When NextField finds no widget, focus simply stays.
        if (QWidget* next = NextField(box))
            next->setFocus(Qt::TabFocusReason);
    });
}

// Fills the three captions from one zip row, the middle one from the zip's Region(); returns
// false, with the captions untouched, when there is no row.
bool frmMstCustReg::showZip(const QString& code, QLabel* name, QLabel* region, QLabel* regency)
{
    cMasterZip zip;
    if (!FoundRow(zip.Rec_Get(QStringLiteral("zip_code=?"), {code})))
        return false;
    name->setText(zip.Name);
    region->setText(zip.Region());
    regency->setText(zip.Regency_Name);
    return true;
}

void frmMstCustReg::fillTypes()
{
    // Cleared first, so a second call does not repeat the codes; a failed query leaves the combo
    // empty.
    m_ui->cboCustType->clear();
    if (auto rows =
            OpenRowSet(QStringLiteral("Select ct_code from mst_cust_type Order by ct_code")))
        while (rows->next())
            m_ui->cboCustType->addItem(rows->value(0).toString());
}

void frmMstCustReg::refreshBanks()
{
    // Lists the accounts of the customer whose code is in txtID; a failed query empties the grid
    // rather than leaving the last customer's rows.
    const Statement s = CustomerBankList(m_ui->txtID->text());
    if (auto rows = OpenRowSet(s.sql, s.values))
        m_banks->load(*rows);
    else
        m_banks->clear();
    // Column widths follow the new content each time.
    m_ui->rptControlBank->resizeColumnsToContents();
}

void frmMstCustReg::rowOpened(bool found)
{
    // Only a found customer has accounts to list; otherwise the grid loses its columns.
    if (found)
        refreshBanks();
    else
        m_banks->setColumns({});  // a new customer has no accounts yet
    // Focus starts at the group code.
    m_ui->txtGroup->setFocus();
}

void frmMstCustReg::fillFields()
{
    const cMasterCustReg& c = m_entity;
    const QList<std::pair<QLineEdit*, QString>> boxes{{m_ui->txtGroup, c.Group},
                                                      {m_ui->txtName, c.Name},
                                                      {m_ui->txtAddr1, c.Addr1},
                                                      {m_ui->txtAddr2, c.Addr2},
                                                      {m_ui->txtContact, c.Contact},
                                                      {m_ui->txtTelp, c.Telp},
                                                      {m_ui->txtHP, c.HP},
                                                      {m_ui->txtEmail, c.Email},
                                                      {m_ui->txtFax, c.Fax},
                                                      {m_ui->txtZip, c.Zip},
                                                      {m_ui->txtTaxCode, c.Tax_Code},
                                                      {m_ui->txtRecName, c.NameRec},
                                                      {m_ui->txtRecAddr1, c.Addr1Rec},
                                                      {m_ui->txtRecAddr2, c.Addr2Rec},
                                                      {m_ui->txtRecZip, c.ZipRec},
                                                      {m_ui->txtRecTelp, c.TelpRec},
                                                      {m_ui->txtLat, c.Latitude},
                                                      {m_ui->txtLong, c.Longitude}};
    for (const auto& [box, text] : boxes)
        box->setText(text);
    // The captions after the boxes: filling a box empties its captions.
    m_ui->capGroup->setText(c.Group_Name);
    m_ui->capZipName->setText(c.Zip_Name);
    // Sub-district and district share one caption; with both empty it shows just the comma.
    m_ui->capSubDistric->setText(c.SubDC_Name + QStringLiteral(", ") + c.DC_Name);
    m_ui->capRegency->setText(c.RG_Name);
    m_ui->capZipD->setText(c.Zip_Name_R);
    m_ui->capSubDistricD->setText(c.SubDC_Name_R + QStringLiteral(", ") + c.DC_Name_R);
    m_ui->capRegencyD->setText(c.RG_Name_R);
    SelectAsRead(m_ui->cboCustType, c.Cust_Type);
    m_ui->capTax->setText(c.Tax_No);
    // Tax_Date is already text here and is shown as read, unlike the tax lookup, which formats a
    // date.
    m_ui->capTaxDate->setText(c.Tax_Date);
    m_ui->capTaxName->setText(c.Tax_Name);
    m_ui->capTaxAddr1->setText(c.Tax_Addr1);
    m_ui->capTaxAddr2->setText(c.Tax_Addr2);
    m_ui->capTaxCity->setText(c.Tax_City);
}

bool frmMstCustReg::checkBeforeSave()
{
    // A position is degrees or nothing: garbage would put the shop somewhere on the map.
    const QList<std::tuple<QLineEdit*, double, QString>> coordinates{
        {m_ui->txtLat, 90.0, QStringLiteral("Latitude")},
        {m_ui->txtLong, 180.0, QStringLiteral("Longitude")}};
    // Checks latitude, then longitude; the first failure stops the save, so only one message
    // shows.
    for (const auto& [box, limit, name] : coordinates) {
        if (CheckCoordinate(box->text(), limit))
            continue;
        // Example: a limit of 90 gives a range from -90 to 90 in the message.
        messages().show(kTitleWarning,
                        QStringLiteral("%1 must be empty or a number of degrees from -%2 to %2, "
                                       "with a point for decimals.")
                            .arg(name)
                            .arg(limit),
                        MsgIcon::Information);
        // The GPS page is brought forward first, so the box that gets focus is visible.
        m_ui->tabPages->setCurrentWidget(m_ui->pageGps);
        box->setFocus();
        return false;
    }
    return true;
}

void frmMstCustReg::copyFields()
{
    cMasterCustReg& c = m_entity;
    c.Code = m_ui->txtID->text();
    c.Name = m_ui->txtName->text();
    c.Addr1 = m_ui->txtAddr1->text();
    c.Addr2 = m_ui->txtAddr2->text();
    c.Cust_Type = m_ui->cboCustType->currentText();
    c.Zip = m_ui->txtZip->text();
    c.Email = m_ui->txtEmail->text();
    c.Fax = m_ui->txtFax->text();
    c.Telp = m_ui->txtTelp->text();
    c.HP = m_ui->txtHP->text();
    c.Group = m_ui->txtGroup->text();
    c.Contact = m_ui->txtContact->text();
    c.Tax_Code = m_ui->txtTaxCode->text();
    c.NameRec = m_ui->txtRecName->text();
    c.Addr1Rec = m_ui->txtRecAddr1->text();
    c.Addr2Rec = m_ui->txtRecAddr2->text();
    c.ZipRec = m_ui->txtRecZip->text();
    c.TelpRec = m_ui->txtRecTelp->text();
    // Stored trimmed, so spaces around a number do not reach the record; checkBeforeSave passes
    // the text to CheckCoordinate as typed.
    c.Latitude = m_ui->txtLat->text().trimmed();
    c.Longitude = m_ui->txtLong->text().trimmed();
}

void frmMstCustReg::clearFields()
{
    // Cleared, the position boxes stay empty (no position), and so does the bank list.
    MasterEditScreen::clearFields();
    m_banks->setColumns({});
}

MasterListScreen* NewCustRegList(QWidget* parent)
{
    ListScreenDef def;
    def.objectName = QStringLiteral("frmMstCustRegView");
    def.title = QStringLiteral("Master Customer Registration");
    def.query = QStringLiteral(
        "select creg_code as \"Code\", creg_name as \"Name\", creg_addr1 as \"Address\", "
        "creg_cgr_code as \"Cust Group\",ins_user as \"User Created\",ins_date as \"Date "
        "Created\", upd_user as \"User Modi\",upd_date as \"Date Modi\" from mst_cust_reg order "
        "by creg_code");
    // Each customer opened from the list gets a new editor from this factory.
    def.editor = [](QWidget* p) -> MasterEditScreen* { return new frmMstCustReg(p); };
    return new MasterListScreen(def, parent);
}

}  // namespace tovak
