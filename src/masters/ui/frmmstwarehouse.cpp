/*
 * Provides the warehouse edit screen on the shared master edit pattern and the factory for its
 * list. Enter in the company box looks the company up and shows its name, and Enter in the last
 * box saves. The default mark drives the type mark through a signal, which is why the two are
 * loaded in a fixed order. The space box is checked against a 16-bit range before copyFields casts
 * it to qint16.
 */
#include "frmmstwarehouse.h"

#include "masters/company.h"
#include "masters/ui/masterlistscreen.h"
#include "shared/messages.h"
#include "ui_frmmstwarehouse.h"

namespace tovak {

frmMstWarehouse::frmMstWarehouse(QWidget* parent)
    : MasterEditScreen(parent), m_ui(std::make_unique<Ui::frmMstWarehouse>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frmMstWarehouse"));
    // The numeric filter on the space box limits keys only; checkBeforeSave still checks the
    // range.
    for (QLineEdit* box : {m_ui->txtName, m_ui->txtDistric, m_ui->txtSeqNo, m_ui->txtPolNo})
        AttachKeyFilter(box, KeyFilter::Text);
    AttachKeyFilter(m_ui->txtSpaces, KeyFilter::Numeric);
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->txtName, m_ui->txtSpaces,
                                                      m_ui->txtSeqNo, m_ui->chkDefault, m_ui->chk2,
                                                      m_ui->chkSecond, m_ui->chkSTIO, m_ui->chk1})
        EnterMovesTo(w);
    // Enter in the company box looks it up instead of moving on; Enter in the last box saves.
    EnterRuns(m_ui->txtDistric, [this] { verifyCompany(); });
    EnterRuns(m_ui->txtPolNo, [this] { SaveData(); });
    // The default warehouse is a building; taking the mark off makes it a vehicle again.
    connect(m_ui->chkDefault, &QCheckBox::toggled, m_ui->chk2, &QCheckBox::setChecked);
    initPattern(&m_entity, KeyFilter::Text, true,
                {m_ui->txtName, m_ui->txtDistric, m_ui->txtSpaces, m_ui->txtSeqNo, m_ui->txtPolNo,
                 m_ui->chkDefault, m_ui->chk2, m_ui->chkSecond, m_ui->chkSTIO, m_ui->chk1});
}

frmMstWarehouse::~frmMstWarehouse() = default;

void frmMstWarehouse::verifyCompany()
{
    cMasterCompany company;
    // A company not found or a failed lookup clears the caption and leaves the focus in the
    // company box.
    if (FoundRow(company.Rec_Get(QStringLiteral("company_code=?"), {m_ui->txtDistric->text()}))) {
        m_ui->capDistric->setText(company.Name);
        m_ui->txtSpaces->setFocus();
    } else {
        m_ui->capDistric->clear();
    }
}

bool frmMstWarehouse::checkBeforeSave()
{
    // The space is kept as a 16-bit whole number: an empty box is 0, anything that does not
    // fit is refused rather than stored cut or wrapped.
    const QString text = m_ui->txtSpaces->text().trimmed();
    bool ok = true;
    // Example: "" gives 0 and passes; " 12 " trims to 12; "12a" sets ok false; "40000" and "-5"
    // fail the range and are refused.
    const int spaces = text.isEmpty() ? 0 : text.toInt(&ok);
    if (ok && spaces >= 0 && spaces <= 32767)
        return true;
    messages().show(kTitleWarning, QStringLiteral("Spaces must be a whole number from 0 to 32767."),
                    MsgIcon::Information);
    m_ui->txtSpaces->setFocus();
    return false;
}

void frmMstWarehouse::fillFields()
{
    // The company's name shows only after Enter in its box.
    m_ui->txtName->setText(m_entity.Name);
    m_ui->txtDistric->setText(m_entity.Distric);
    m_ui->txtSpaces->setText(QString::number(m_entity.Spaces));
    m_ui->chk1->setChecked(m_entity.Status);
    m_ui->chkDefault->setChecked(m_entity.Default);
    // Setting the default first may switch chk2 through the connection; setting chk2 afterwards
    // restores the stored type.
    m_ui->chk2->setChecked(m_entity.Tipe);  // after the default, which moves it
    m_ui->chkSecond->setChecked(m_entity.Secondary);
    m_ui->chkSTIO->setChecked(m_entity.STIO);
    m_ui->txtSeqNo->setText(m_entity.Seq_NO);
    m_ui->txtPolNo->setText(m_entity.Pol_NO);
}

void frmMstWarehouse::copyFields()
{
    cMasterWarehouse& w = m_entity;
    w.Code = m_ui->txtID->text();
    w.Name = m_ui->txtName->text();
    // checkBeforeSave has already kept the text between 0 and 32767 or empty, and toInt of an
    // empty string gives 0.
    w.Spaces = static_cast<qint16>(m_ui->txtSpaces->text().trimmed().toInt());
    w.Distric = m_ui->txtDistric->text();
    w.Status = m_ui->chk1->isChecked();
    w.Tipe = m_ui->chk2->isChecked();
    w.Default = m_ui->chkDefault->isChecked();
    w.Secondary = m_ui->chkSecond->isChecked();
    w.STIO = m_ui->chkSTIO->isChecked();
    w.Pol_NO = m_ui->txtPolNo->text();
    w.Seq_NO = m_ui->txtSeqNo->text();
}

// deletes() keeps its default of false here, so F3 stays disabled on the warehouse screen.
MasterListScreen* NewWarehouseList(QWidget* parent)
{
    ListScreenDef def;
    def.objectName = QStringLiteral("frmMstWarehouseView");
    def.title = QStringLiteral("Master Warehouse");
    def.query = QStringLiteral("select * from v_warehouse");
    def.editor = [](QWidget* p) -> MasterEditScreen* { return new frmMstWarehouse(p); };
    return new MasterListScreen(def, parent);
}

}  // namespace tovak
