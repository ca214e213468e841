/*
 * The company edit screen: it wires a Designer form to a cMasterCompany and copies between them in
 * fillFields and copyFields. It refuses a save without a depot code, and treats the date box's
 * minimum, kNoTaxDate, as no tax date at all. NewCompanyList builds the list screen that opens
 * this editor.
 */
#include "frmmstcompany.h"

#include <QDate>

#include "masters/ui/masterlistscreen.h"
#include "shared/messages.h"
#include "ui_frmmstcompany.h"

namespace tovak {

namespace {

// The date box's minimum: at that date the box shows its blank special text, and copyFields turns
// it back into an invalid QDate.
const QDate kNoTaxDate(1900, 1, 1);

}  // namespace

frmMstCompany::frmMstCompany(QWidget* parent)
    : MasterEditScreen(parent), m_ui(std::make_unique<Ui::frmMstCompany>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frmMstCompany"));
    // A company without a tax date shows a blank at the box's first day, and keeps none.
    m_ui->taxDate->setMinimumDate(kNoTaxDate);
    m_ui->taxDate->setSpecialValueText(QStringLiteral(" "));
    // A new company starts at today's date, not blank.
    m_ui->taxDate->setDate(QDate::currentDate());
    const QList<QWidget*> fields{
        m_ui->txtDepoID,     m_ui->chkHO,       m_ui->chkDefault,  m_ui->txtName,
        m_ui->txtAddr1,      m_ui->txtAddr2,    m_ui->txtCity,     m_ui->txtZip,
        m_ui->txtTelp,       m_ui->txtFax,      m_ui->txtEmail,    m_ui->chkTax,
        m_ui->txtTaxSerieNo, m_ui->txtTaxNPWP,  m_ui->txtTaxNPPKP, m_ui->taxDate,
        m_ui->txtTaxName,    m_ui->txtTaxAddr1, m_ui->txtTaxAddr2, m_ui->txtTaxCity,
        m_ui->txtTaxZip,     m_ui->txtMgrMrkt,  m_ui->txtMgrAcc};
    // Line edits get the text key filter. Every field except the last moves focus on Enter; Enter
    // in the last one saves instead.
    for (QWidget* w : fields) {
        if (auto* box = qobject_cast<QLineEdit*>(w))
            AttachKeyFilter(box, KeyFilter::Text);
        if (w != m_ui->txtMgrAcc)
            EnterMovesTo(w);
    }
    EnterRuns(m_ui->txtMgrAcc, [this] { SaveData(); });
    initPattern(&m_entity, KeyFilter::Code, true, fields);
    makeSizeable();
    // Room for addresses at a glance; the user may size it further.
    resize(sizeHint().expandedTo(QSize(820, 0)));
}

frmMstCompany::~frmMstCompany() = default;

// Only emptiness is checked; any non-empty depot code passes.
bool frmMstCompany::ValidateField()
{
    if (!m_ui->txtDepoID->text().isEmpty())
        return true;
    messages().show(kTitleWarning, QStringLiteral("Depo Code not verified!!"),
                    MsgIcon::Information);
    m_ui->txtDepoID->setFocus();
    return false;
}

// Focus goes to the name whether or not a row was found.
void frmMstCompany::rowOpened(bool)
{
    m_ui->txtName->setFocus();
}

void frmMstCompany::fillFields()
{
    const cMasterCompany& c = m_entity;
    m_ui->chkHO->setChecked(c.Status);
    m_ui->txtDepoID->setText(c.ID);
    m_ui->chkDefault->setChecked(c.Default);
    m_ui->txtName->setText(c.Name);
    m_ui->txtAddr1->setText(c.Addr1);
    m_ui->txtAddr2->setText(c.Addr2);
    m_ui->txtCity->setText(c.City);
    m_ui->txtZip->setText(c.Zip);
    m_ui->txtTelp->setText(c.Telp);
    m_ui->txtFax->setText(c.Fax);
    m_ui->txtEmail->setText(c.Email);
    m_ui->chkTax->setChecked(c.Tax_Sales);
    m_ui->txtTaxSerieNo->setText(c.Tax_Serie);
    m_ui->txtTaxNPWP->setText(c.Tax_NPWP);
    m_ui->txtTaxNPPKP->setText(c.Tax_NPPKP);
    // An invalid date shows as the blank minimum.
    m_ui->taxDate->setDate(c.Tax_Date.isValid() ? c.Tax_Date : kNoTaxDate);
    m_ui->txtTaxName->setText(c.Tax_Name);
    m_ui->txtTaxAddr1->setText(c.Tax_Addr1);
    m_ui->txtTaxAddr2->setText(c.Tax_Addr2);
    m_ui->txtTaxCity->setText(c.Tax_City);
    m_ui->txtTaxZip->setText(c.Tax_Zip);
    m_ui->txtMgrMrkt->setText(c.Manager_Mrkt);
    m_ui->txtMgrAcc->setText(c.Manager_Acc);
}

void frmMstCompany::copyFields()
{
    cMasterCompany& c = m_entity;
    c.Status = m_ui->chkHO->isChecked();
    c.Code = m_ui->txtID->text();
    c.ID = m_ui->txtDepoID->text();
    c.Default = m_ui->chkDefault->isChecked();
    c.Name = m_ui->txtName->text();
    c.Addr1 = m_ui->txtAddr1->text();
    c.Addr2 = m_ui->txtAddr2->text();
    c.City = m_ui->txtCity->text();
    c.Zip = m_ui->txtZip->text();
    c.Email = m_ui->txtEmail->text();
    c.Fax = m_ui->txtFax->text();
    c.Telp = m_ui->txtTelp->text();
    c.Tax_Sales = m_ui->chkTax->isChecked();
    c.Tax_Serie = m_ui->txtTaxSerieNo->text();
    c.Tax_NPWP = m_ui->txtTaxNPWP->text();
    c.Tax_NPPKP = m_ui->txtTaxNPPKP->text();
    c.Tax_Name = m_ui->txtTaxName->text();
    // A date equal to kNoTaxDate is therefore always saved as no date, even when chosen on
    // purpose.
    c.Tax_Date = m_ui->taxDate->date() == kNoTaxDate ? QDate() : m_ui->taxDate->date();
    c.Tax_Addr1 = m_ui->txtTaxAddr1->text();
    c.Tax_Addr2 = m_ui->txtTaxAddr2->text();
    c.Tax_City = m_ui->txtTaxCity->text();
    c.Tax_Zip = m_ui->txtTaxZip->text();
    c.Manager_Mrkt = m_ui->txtMgrMrkt->text();
    c.Manager_Acc = m_ui->txtMgrAcc->text();
}

MasterListScreen* NewCompanyList(QWidget* parent)
{
    ListScreenDef def;
    def.objectName = QStringLiteral("frmMstCompanyView");
    def.title = QStringLiteral("Master Company");
    // Default shows YES or NO, and nothing when company_default is null.
    def.query = QStringLiteral(
        "select company_code as \"Code\", company_name as \"Name\", company_addr1 as "
        "\"Address\", company_id as \"Depo Code\",CASE WHEN ((company_default) = (false)) THEN "
        "'NO' WHEN ((company_default) = (true)) THEN 'YES' ELSE NULL END AS \"Default\", "
        "upd_user as \"User Modi\",upd_date as \"Date Modi\" from mst_company Order by "
        "company_code");
    // Each company opened from the list gets a new editor from this factory, parented to the
    // widget the list passes.
    def.editor = [](QWidget* p) -> MasterEditScreen* { return new frmMstCompany(p); };
    def.setupPreviewCaption = QStringLiteral("Setup Preivew");
    return new MasterListScreen(def, parent);
}

}  // namespace tovak
