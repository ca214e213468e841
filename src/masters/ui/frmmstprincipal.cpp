/*
 * Edits one principal and, on three link pages, attaches tax identities, bank accounts and bank
 * guarantees to it. The constructor builds each link page with setUpLinkPage. A page has a box
 * with a browse lookup, and Enter verifies the code into two captions. Its Add button saves the
 * link at once through m_entity, then reloads that page's list through refresh. The overridden
 * hooks show the record (fillFields), check it (checkBeforeSave), copy it back (copyFields) and
 * empty it (clearFields). termOf reads the term the same way in the check and in the copy.
 */
#include "frmmstprincipal.h"

#include <QHeaderView>
#include <QPushButton>

#include "data/formatting.h"
#include "data/ui/frmbrowse.h"
#include "data/ui/lookupmodel.h"
#include "masters/ui/masterlistscreen.h"
#include "shared/messages.h"
#include "ui_frmmstprincipal.h"

namespace tovak {

namespace {

// Its range matches the check in termOf, so the message and the parser agree.
const QString kTermRefused = QStringLiteral("Term must be a whole number of days from 0 to 32767.");

// The term as typed or as shown ("1,000"): a 16-bit whole number, or nothing.
std::optional<qint16> termOf(const QString& text)
{
    // Commas are stripped so the shown form parses back: "1,000" becomes "1000", giving 1000.
    QString digits = text.trimmed();
    digits.remove(QLatin1Char(','));
    // An empty box means 0 days, not a refusal.
    if (digits.isEmpty())
        return qint16(0);
    bool ok = false;
    const int term = digits.toInt(&ok);
    // toInt fails on letters or decimals such as "1.5". The range keeps the value inside qint16,
    // so the cast below cannot wrap: "40000" gives nullopt.
    if (!ok || term < 0 || term > 32767)
        return std::nullopt;
    return static_cast<qint16>(term);
}

}  // namespace

frmMstPrincipal::frmMstPrincipal(QWidget* parent)
    : MasterEditScreen(parent), m_ui(std::make_unique<Ui::frmMstPrincipal>())
{
    // setupUi creates every m_ui widget, so it must come before any line below uses one.
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frmMstPrincipal"));
    const QList<QWidget*> fields{m_ui->txtName,    m_ui->txtAddr1, m_ui->txtAddr2, m_ui->txtCity,
                                 m_ui->txtZip,     m_ui->txtTelp,  m_ui->txtFax,   m_ui->txtEmail,
                                 m_ui->txtContact, m_ui->txtTerm};
    // Every field gets Enter-to-next. The term box alone skips the Text key filter.
    for (QWidget* w : fields) {
        if (w != m_ui->txtTerm)
            AttachKeyFilter(static_cast<QLineEdit*>(w), KeyFilter::Text);
        EnterMovesTo(w);
    }

    // Each page is box, first caption, second caption, grid, model and link statement. The model
    // stays null until setUpLinkPage creates it.
    m_tax = {m_ui->txtTax,        m_ui->capTaxNo, m_ui->capTaxName,
             m_ui->rptControlTax, nullptr,        &PrincipalTaxLinks};
    m_bank = {m_ui->txtBankCode, m_ui->capBankNo, m_ui->capBankName,
              m_ui->rptControl,  nullptr,         &PrincipalBankLinks};
    m_bg = {m_ui->txtBGCode,    m_ui->capBGNo, m_ui->capBGName,
            m_ui->rptControlBG, nullptr,       &PrincipalBGLinks};
    // The verify lambda fills the captions only on a found row. EnterRuns clears them first, so an
    // unknown code leaves them empty and Add then does nothing.
    setUpLinkPage(
        m_tax, m_ui->cmdAddTax, QStringLiteral("Principal Tax List"),
        QStringLiteral("Select princ_tax_code, princ_tax_name from mst_principal_tax order by "
                       "princ_tax_code"),
        [](LinkPage& p) {
            cMasterPrincipalTax tax;
            if (FoundRow(tax.Rec_Get(QStringLiteral("princ_tax_code=?"), {p.box->text()}))) {
                p.first->setText(tax.Number);
                p.second->setText(tax.Name);
            }
        },
        [this] {
            m_entity.Tax_Code = m_ui->txtTax->text();
            return m_entity.Rec_Save_Tax();
        });
    setUpLinkPage(
        m_bank, m_ui->cmdAddBank, QStringLiteral("Principal Bank List"),
        QStringLiteral("Select princb_code as \"Code\", princb_desc as \"Name\" from "
                       "mst_principal_bank order by princb_code"),
        [](LinkPage& p) {
            cMasterPrincipalBank bank;
            if (FoundRow(bank.Rec_Get(QStringLiteral("princb_code=?"), {p.box->text()}))) {
                p.first->setText(bank.NoACC);
                p.second->setText(bank.Desc);
            }
        },
        [this] {
            m_entity.Bank_Code = m_ui->txtBankCode->text();
            return m_entity.Rec_Save_Bank();
        });
    setUpLinkPage(
        m_bg, m_ui->cmdAddBG, QStringLiteral("Principal BG List"),
        QStringLiteral("Select princ_bg_no, princ_bg_bank from mst_principal_bg order by "
                       "princ_bg_no"),
        [](LinkPage& p) {
            cMasterPrincipalBG bg;
            if (FoundRow(bg.Rec_Get(QStringLiteral("princ_bg_no=?"), {p.box->text()}))) {
                p.first->setText(bg.Bank);
                p.second->setText(FormatAmount(bg.Amount));
            }
        },
        [this] {
            m_entity.BG_NO = m_ui->txtBGCode->text();
            return m_entity.Rec_Save_BG();
        });

    // This runs after the three pages are wired, handing the entity and the main fields to the
    // base screen.
    initPattern(&m_entity, KeyFilter::Code, true, fields);
}

frmMstPrincipal::~frmMstPrincipal() = default;

void frmMstPrincipal::setUpLinkPage(LinkPage& page, QPushButton* add, const QString& lookupTitle,
                                    const QString& lookupQuery,
                                    std::function<void(LinkPage&)> verify,
                                    std::function<Outcome()> save)
{
    // The model is parented to the screen, so Qt deletes it with the screen.
    page.model = new LookupModel(this);
    page.grid->setModel(page.model);
    page.grid->verticalHeader()->hide();
    page.grid->horizontalHeader()->setStretchLastSection(true);
    FocusColour(page.box);
    // If FillCodeList fails, the browser is never shown and its chosenCode is returned as it
    // stands.
    AttachLookup(page.box, [this, lookupTitle, lookupQuery] {
        frmBrowseDataNew browser(this);
        browser.setCaption(lookupTitle);
        if (FillCodeList(lookupQuery, {}, &browser))
            browser.exec();
        return browser.chosenCode();
    });
    // A changed code names no record until it is verified again.
    connect(page.box, &QLineEdit::textChanged, this, [&page] {
        page.first->clear();
        page.second->clear();
    });
    EnterRuns(page.box, [&page, verify = std::move(verify)] {
        // Captions are cleared before verify, so a lookup that finds nothing leaves them empty.
        if (page.box->text().isEmpty())
            return;
        page.first->clear();
        page.second->clear();
        verify(page);
    });
    connect(add, &QPushButton::clicked, this, [this, &page, save = std::move(save)] {
        // An empty first caption means no verified record, so Add is ignored.
        if (page.first->text().isEmpty())
            return;
        // Saved at once under the code in the box, also for a principal still new.
        m_entity.Code = m_ui->txtID->text();
        // A failed save shows its outcome; a successful one reloads only this page's list.
        if (const Outcome saved = save(); !saved)
            ShowOutcome(saved, kTitleWarning);
        else
            refresh(page);
    });
}

void frmMstPrincipal::refresh(LinkPage& page)
{
    // A query that fails empties the model to no columns instead of keeping the old rows.
    const Statement s = page.links(m_ui->txtID->text());
    if (auto rows = OpenRowSet(s.sql, s.values))
        page.model->load(*rows);
    else
        page.model->setColumns({});
    page.grid->resizeColumnsToContents();
}

void frmMstPrincipal::RefreshLinks()
{
    for (LinkPage* page : {&m_tax, &m_bank, &m_bg})
        refresh(*page);
}

void frmMstPrincipal::rowOpened(bool found)
{
    // A new principal starts with a term of 0. The links are reloaded in both cases, so a new code
    // shows any links already stored under it.
    if (!found)
        m_ui->txtTerm->setText(QStringLiteral("0"));
    RefreshLinks();
    m_ui->txtName->setFocus();
}

void frmMstPrincipal::fillFields()
{
    const cMasterPrincipal& p = m_entity;
    m_ui->txtName->setText(p.Name);
    m_ui->txtAddr1->setText(p.Addr1);
    m_ui->txtAddr2->setText(p.Addr2);
    m_ui->txtCity->setText(p.City);
    m_ui->txtZip->setText(p.Zip);
    m_ui->txtTelp->setText(p.Telp);
    m_ui->txtFax->setText(p.Fax);
    m_ui->txtEmail->setText(p.Email);
    m_ui->txtContact->setText(p.Contact);
    // FormatWhole may add separators such as "1,000", which termOf strips again.
    m_ui->txtTerm->setText(FormatWhole(p.Term));
}

bool frmMstPrincipal::checkBeforeSave()
{
    // The term is checked first, and the screen returns to the first page so the box is visible.
    if (!termOf(m_ui->txtTerm->text())) {
        messages().show(kTitleWarning, kTermRefused, MsgIcon::Information);
        m_ui->tabPages->setCurrentIndex(0);
        m_ui->txtTerm->setFocus();
        return false;
    }
    // Without a verified tax name the user decides; the question defaults to false.
    if (m_ui->capTaxName->text().isEmpty())
        return messages().ask(kTitleInfo,
                              QStringLiteral("Tax Code is empty. Do you want to continue?"),
                              MsgIcon::Information, false);
    return true;
}

void frmMstPrincipal::copyFields()
{
    cMasterPrincipal& p = m_entity;
    p.Code = m_ui->txtID->text();
    p.Name = m_ui->txtName->text();
    p.Addr1 = m_ui->txtAddr1->text();
    p.Addr2 = m_ui->txtAddr2->text();
    p.City = m_ui->txtCity->text();
    // The value_or(0) only applies if the term was not valid.
    p.Term = termOf(m_ui->txtTerm->text()).value_or(0);
    p.Zip = m_ui->txtZip->text();
    p.Email = m_ui->txtEmail->text();
    p.Telp = m_ui->txtTelp->text();
    p.Fax = m_ui->txtFax->text();
    p.Contact = m_ui->txtContact->text();
}

void frmMstPrincipal::clearFields()
{
    // The base clears the fields first, then each link model is emptied to no columns.
    MasterEditScreen::clearFields();
    // Every link list empties with the screen, not only the bank list: they belong to the
    // principal that was open.
    for (LinkPage* page : {&m_tax, &m_bank, &m_bg})
        page->model->setColumns({});
}

MasterListScreen* NewPrincipalList(QWidget* parent)
{
    // Defines the list screen; its editor factory opens a frmMstPrincipal for the chosen row.
    ListScreenDef def;
    def.objectName = QStringLiteral("frmMstPrincipalView");
    def.title = QStringLiteral("Master Principal");
    def.query = QStringLiteral(
        "select princ_code as \"Code\", princ_name as \"Name\", princ_addr1 as \"Address 1\","
        "princ_addr2 as \"Address 2\", princ_city as \"City\",ins_user as \"User Created\","
        "ins_date as \"Date Created\", upd_user as \"User Modi\",upd_date as \"Date Modi\" from "
        "mst_principal Order By princ_code");
    def.editor = [](QWidget* p) -> MasterEditScreen* { return new frmMstPrincipal(p); };
    return new MasterListScreen(def, parent);
}

}  // namespace tovak
