/*
 * Builds the edit and list screens of four small code tables from one table of descriptions.
 * SimpleScreen returns the description for a SimpleMaster; frmSimpleMaster turns it into labels,
 * an optional check box and a cSimpleMaster entity, and NewSimpleList turns it into a
 * ListScreenDef whose editor factory makes a frmSimpleMaster. The descriptions live in a
 * function-local static, so references to them stay valid for the whole run.
 */
#include "simplescreens.h"

#include "data/ui/inputhelpers.h"
#include "ui_frmsimplemaster.h"

namespace tovak {

const SimpleScreenDef& SimpleScreen(SimpleMaster which)
{
    // The entries are indexed by the enum's value, so their order must stay Brand, Group, Package,
    // Remarks to match SimpleMaster.
    static const SimpleScreenDef defs[] = {
        {.objectName = QStringLiteral("frmMstProdukBrand"),
         .caption = QStringLiteral("Master Brand Product"),
         .nameLabel = QStringLiteral("Brand Name:"),
         .descLabel = QStringLiteral("Brand Desc:"),
         .codeFilter = KeyFilter::Text,
         .table = &BrandTable,
         .listObjectName = QStringLiteral("frmMstProdukBrandView"),
         .listTitle = QStringLiteral("Master Brand Product")},
        {.objectName = QStringLiteral("frmMstProdukGroup"),
         .caption = QStringLiteral("Master Category Produk"),
         .nameLabel = QStringLiteral("Group Name:"),
         .descLabel = QStringLiteral("Group Desc:"),
         .codeFilter = KeyFilter::Text,
         .emptyCodeAccepted = true,
         .checkName = QStringLiteral("chk1"),
         .checkText = QStringLiteral("Not Aktif"),
         .table = &GroupTable,
         .listObjectName = QStringLiteral("frmMstProdukGroupView"),
         .listTitle = QStringLiteral("Master Group Product")},
        {.objectName = QStringLiteral("frmMstPackage"),
         .caption = QStringLiteral("Master Package"),
         .nameLabel = QStringLiteral("Package Name:"),
         .descLabel = QStringLiteral("Package Desc:"),
         .codeFilter = KeyFilter::Text,
         .emptyCodeAccepted = true,
         .table = &PackageTable,
         .listObjectName = QStringLiteral("frmMstPackageView"),
         .listTitle = QStringLiteral("Master Package")},
        {.objectName = QStringLiteral("frmMstRemarks"),
         .caption = QStringLiteral("Master Remarks"),
         .nameLabel = QStringLiteral("Name:"),
         .descLabel = QStringLiteral("Desc:"),
         .codeFilter = KeyFilter::Code,
         .emptyCodeAccepted = true,
         .checkName = QStringLiteral("chkDefault"),
         .checkText = QStringLiteral("Default"),
         .checkAlwaysEnabled = true,
         .table = &RemarksTable,
         .listObjectName = QStringLiteral("frmMstRemarksView"),
         .listTitle = QStringLiteral("Master Remarks")},
    };
    // No bounds check: only the four enum values index the array.
    return defs[static_cast<int>(which)];
}

frmSimpleMaster::frmSimpleMaster(const SimpleScreenDef& def, QWidget* parent)
    : MasterEditScreen(parent),
      m_ui(std::make_unique<Ui::frmSimpleMaster>()),
      m_def(def),
      m_entity(def.table())
{
    m_ui->setupUi(this);
    setObjectName(def.objectName);
    setWindowTitle(def.caption);
    m_ui->lblName->setText(def.nameLabel);
    m_ui->lblDesc->setText(def.descLabel);
    QList<QWidget*> fields{m_ui->txtName, m_ui->txtDesc};
    // A description without a check box name hides the box; it is then neither filled nor shown,
    // though copyFields still reads its state.
    if (def.checkName.isEmpty()) {
        m_ui->chkFlag->hide();
    } else {
        m_ui->chkFlag->setObjectName(def.checkName);
        m_ui->chkFlag->setText(def.checkText);
        // A box that is always enabled is left out of the field list handed to initPattern; the
        // others are handed over with the name and description fields.
        if (!def.checkAlwaysEnabled)
            fields.append(m_ui->chkFlag);
    }
    AttachKeyFilter(m_ui->txtName, KeyFilter::Text);
    AttachKeyFilter(m_ui->txtDesc, KeyFilter::Text);
    // Enter in the name moves to the description, and Enter in the description saves, so the form
    // can be filled from the keyboard alone.
    EnterMovesTo(m_ui->txtName, m_ui->txtDesc);
    EnterRuns(m_ui->txtDesc, [this] { SaveData(); });
    initPattern(&m_entity, def.codeFilter, def.emptyCodeAccepted, fields);
}

frmSimpleMaster::~frmSimpleMaster() = default;

void frmSimpleMaster::fillFields()
{
    m_ui->txtName->setText(m_entity.Name);
    m_ui->txtDesc->setText(m_entity.Desc);
    // The flag is only shown for screens that have a check box.
    if (!m_def.checkName.isEmpty())
        m_ui->chkFlag->setChecked(m_entity.Flag);
}

void frmSimpleMaster::copyFields()
{
    // The code is taken from txtID, a widget of the shared form not set up in this constructor.
    m_entity.Code = m_ui->txtID->text();
    m_entity.Name = m_ui->txtName->text();
    m_entity.Desc = m_ui->txtDesc->text();
    m_entity.Flag = m_ui->chkFlag->isChecked();
}

MasterListScreen* NewSimpleList(SimpleMaster which, QWidget* parent)
{
    const SimpleScreenDef& def = SimpleScreen(which);
    ListScreenDef list;
    list.objectName = def.listObjectName;
    list.title = def.listTitle;
    // The list shows the rows of the table's own list query; no custom columns or row maker are
    // given, so the query's columns are the headings.
    list.query = def.table().listQuery;
    // Capturing the description by reference is possible because it is the static entry returned
    // by SimpleScreen.
    list.editor = [&def](QWidget* p) -> MasterEditScreen* { return new frmSimpleMaster(def, p); };
    return new MasterListScreen(list, parent);
}

}  // namespace tovak
