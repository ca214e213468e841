/*
 * Edits one product across an information page and a package page. The information page holds
 * names, principal, group and brand lists, buffer, barcode, the principal's own code and an age in
 * days. The package page holds three package codes, two content counts and four measures. Enter
 * chains the focus through the fields. Each package box verifies its code against mst_package into
 * a caption. Any change to a package box rewrites the relation texts and, through ShowPcs, the
 * piece count. FillCombo loads the three lists, and changing any of them reloads the names beside
 * them in showRelationNames. numberOf and daysOf parse the boxes the same way in the check and in
 * the copy, falling back to 0 in the copy. NewProductList defines the list over v_product.
 */
#include "frmmstproduk.h"

#include <QComboBox>
#include <QLocale>

#include "data/formatting.h"
#include "data/lookups.h"
#include "data/ui/frmbrowse.h"
#include "data/ui/inputhelpers.h"
#include "masters/principal.h"
#include "masters/simplemasters.h"
#include "masters/ui/masterlistscreen.h"
#include "shared/messages.h"
#include "ui_frmmstproduk.h"

namespace tovak {

namespace {

// Used both as the fixed label width and, less 4 pixels, as the width names are elided to.
constexpr int kNameWidth = 260;  // pixels of the names beside the lists

const QString kDaysRefused =
    QStringLiteral("Age of the Product must be a whole number of days from 0 to 32767.");

// A typed number in the program's format ("." as the decimal point); nothing when it is none.
std::optional<double> numberOf(const QString& text)
{
    bool ok = false;
    // QLocale::c keeps "." as the decimal point whatever the user's locale: "12.5" reads 12.5,
    // "12,5" gives nullopt.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !IsCountable(value))
        return std::nullopt;
    return value;
}

// This is like termOf but keeps commas, so "1,000" is refused. fillFields writes the days with
// QString::number, which adds none.
std::optional<qint16> daysOf(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return qint16(0);
    bool ok = false;
    const int days = t.toInt(&ok);
    if (!ok || days < 0 || days > 32767)
        return std::nullopt;
    return static_cast<qint16>(days);
}

// Up to 15 significant digits with no trailing zeros: 12.5 gives "12.5", 3.0 gives "3". The output
// is in the C format that numberOf reads back.
QString numberText(double value)
{
    return QString::number(value, 'g', 15);
}

}  // namespace

frmMstProduk::frmMstProduk(QWidget* parent)
    : MasterEditScreen(parent), m_ui(std::make_unique<Ui::frmMstProduk>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frmMstProduk"));
    for (QLineEdit* box : {m_ui->txtName, m_ui->txtBarcode, m_ui->txtCodeOri})
        AttachKeyFilter(box, KeyFilter::Text);
    AttachKeyFilter(m_ui->txtDays, KeyFilter::Code);
    // chk1 ends this chain.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_ui->txtName, m_ui->cboPrinc, m_ui->cboGroup,
                                         m_ui->cboBrand, m_ui->txtBuffer, m_ui->chk1}) {
        FocusColour(w);
        EnterMovesTo(w);
    }
    AttachKeyFilter(m_ui->txtBuffer, KeyFilter::Numeric);
    // The information page ends with the principal's own code and the age that drives the
    // expiry check; Enter reaches both before the packages.
    FocusColour(m_ui->txtCodeOri);
    FocusColour(m_ui->txtDays);
    // Explicit targets take Enter from barcode to the principal's code to the days.
    EnterMovesTo(m_ui->txtBarcode, m_ui->txtCodeOri);
    EnterMovesTo(m_ui->txtCodeOri, m_ui->txtDays);
    // Invalid days keep the focus after the message. Valid days switch to the package page, whose
    // currentChanged handler then focuses txtPack1 if enabled.
    EnterRuns(m_ui->txtDays, [this] {
        if (!daysOf(m_ui->txtDays->text())) {
            messages().show(kTitleWarning, kDaysRefused, MsgIcon::Information);
            return;
        }
        m_ui->tabPages->setCurrentWidget(m_ui->pagePackage);
    });
    // F1 in the code box lists the products.
    AttachLookup(m_ui->txtID, QStringLiteral("Product Item List"),
                 [this] { return ProductItemLookup(m_ui->txtID->text()); });
    // The names beside the lists keep to a width of their own, so the dialog keeps its.
    for (QLabel* name : {m_ui->capPrinc, m_ui->capGroup, m_ui->capBrand})
        name->setFixedWidth(kNameWidth);
    // This fires for any way of reaching the package page, clicks included.
    connect(m_ui->tabPages, &QTabWidget::currentChanged, this, [this] {
        if (m_ui->tabPages->currentWidget() == m_ui->pagePackage && m_ui->txtPack1->isEnabled())
            m_ui->txtPack1->setFocus();
    });

    setUpPackage(m_ui->txtPack1, m_ui->cap1);
    setUpPackage(m_ui->txtPack2, m_ui->cap2);
    setUpPackage(m_ui->txtPack3, m_ui->cap3);

    // Contents and measures: a number that is not 0 moves on; anything else keeps the focus.
    const QList<QLineEdit*> numbers{m_ui->txtCtn1,  m_ui->txtCtn2,   m_ui->txtLength,
                                    m_ui->txtWidth, m_ui->txtHeight, m_ui->txtWeight};
    // Empty, unreadable or zero text keeps the focus. Weight, the last box, saves instead of
    // moving on.
    for (QLineEdit* box : numbers) {
        AttachKeyFilter(box, KeyFilter::Numeric);
        EnterRuns(box, [this, box] {
            const std::optional<double> value = numberOf(box->text());
            if (!value || *value == 0)
                return;
            if (box == m_ui->txtWeight)
                SaveData();
            else if (QWidget* next = NextField(box))
                next->setFocus(Qt::TabFocusReason);
        });
        // Unreadable text is replaced by "0" on leaving; readable text is left as typed.
        OnLeave(box, [box] {
            if (!numberOf(box->text()))
                box->setText(QStringLiteral("0"));
        });
    }
    // The piece count follows every keystroke in either content box.
    connect(m_ui->txtCtn1, &QLineEdit::textChanged, this, &frmMstProduk::ShowPcs);
    connect(m_ui->txtCtn2, &QLineEdit::textChanged, this, &frmMstProduk::ShowPcs);

    // A change in any one list refreshes all three names.
    for (QComboBox* list : {m_ui->cboPrinc, m_ui->cboGroup, m_ui->cboBrand})
        connect(list, &QComboBox::currentTextChanged, this, &frmMstProduk::showRelationNames);

    initPattern(&m_entity, KeyFilter::Text, false,
                {m_ui->txtName, m_ui->txtBuffer, m_ui->txtBarcode, m_ui->txtPack1, m_ui->txtPack2,
                 m_ui->txtPack3, m_ui->txtCtn1, m_ui->txtCtn2, m_ui->txtLength, m_ui->txtWidth,
                 m_ui->txtHeight, m_ui->txtWeight, m_ui->txtCodeOri, m_ui->txtDays});
    // Adding the first item to an emptied combo emits currentTextChanged, so the names beside the
    // lists are shown as the lists fill.
    FillCombo();
}

frmMstProduk::~frmMstProduk() = default;

void frmMstProduk::FillCombo()
{
    const QList<std::pair<QComboBox*, QString>> lists{
        {m_ui->cboBrand,
         QStringLiteral("Select pbr_code, pbr_name from mst_product_brand Order by pbr_code")},
        {m_ui->cboGroup,
         QStringLiteral("Select pgr_code, pgr_name from mst_product_group Order by pgr_code")},
        {m_ui->cboPrinc,
         QStringLiteral("Select princ_code, princ_name from mst_principal Order by princ_code")},
    };
    // Each list holds only the codes from column 0. A failing query leaves that list empty.
    for (const auto& [combo, sql] : lists) {
        combo->clear();
        if (auto rows = OpenRowSet(sql))
            while (rows->next())
                combo->addItem(rows->value(0).toString());
    }
}

void frmMstProduk::setUpPackage(QLineEdit* box, QLabel* name)
{
    AttachKeyFilter(box, KeyFilter::Code);
    FocusColour(box);
    AttachLookup(box, QStringLiteral("Package List"), [] {
        return Statement{QStringLiteral("Select pack_code as \"Code\", pack_name as \"Name\" "
                                        "from mst_package order by pack_code"),
                         {}};
    });
    // A changed code names no package until Enter verifies it again.
    connect(box, &QLineEdit::textChanged, this, [this, name] {
        // Clearing the caption here is what makes checkBeforeSave demand a fresh verification; the
        // relation texts follow each keystroke.
        name->clear();
        rewriteRelations();
    });
    // An unknown code shows a message and keeps the focus. A known one shows the package's
    // description and moves on.
    EnterRuns(box, [box, name] {
        cMasterPackage package;
        if (!FoundRow(package.Rec_Get_Code(box->text()))) {
            messages().show(kTitleInfo, QStringLiteral("Package not exist!"), MsgIcon::Information);
            return;
        }
        name->setText(package.Desc);
        if (QWidget* next = NextField(box))
            next->setFocus(Qt::TabFocusReason);
    });
}

void frmMstProduk::rewriteRelations()
{
    // With packs "CTN", "BOX" and "PCS" the texts are "CTN / BOX" and "BOX / PCS".
    const QString slash = QStringLiteral(" / ");
    m_ui->txtCtn1Desc->setText(m_ui->txtPack1->text() + slash + m_ui->txtPack2->text());
    m_ui->txtCtn2Desc->setText(m_ui->txtPack2->text() + slash + m_ui->txtPack3->text());
    ShowPcs();
}

void frmMstProduk::ShowPcs()
{
    // An empty content counts as 0; the box is left as typed.
    const double pcs =
        numberOf(m_ui->txtCtn1->text()).value_or(0) * numberOf(m_ui->txtCtn2->text()).value_or(0);
    m_ui->capPcs->setText(m_ui->txtPack3->text() + QStringLiteral(" [") + FormatWhole(pcs) +
                          QLatin1Char(']'));
}

void frmMstProduk::fillFields()
{
    const cMasterProduct& p = m_entity;
    m_ui->txtName->setText(p.Name);
    m_ui->txtBuffer->setText(numberText(p.Buffer));
    m_ui->txtBarcode->setText(p.Barcode);
    SelectAsRead(m_ui->cboPrinc, p.Princ_Code);
    SelectAsRead(m_ui->cboGroup, p.Group_Code);
    SelectAsRead(m_ui->cboBrand, p.Brand_Code);
    m_ui->txtPack1->setText(p.Pack1);
    m_ui->txtPack2->setText(p.Pack2);
    m_ui->txtPack3->setText(p.Pack3);
    m_ui->cap1->setText(p.Pack_Name1);
    m_ui->cap2->setText(p.Pack_Name2);
    m_ui->cap3->setText(p.Pack_Name3);
    m_ui->txtCtn1->setText(numberText(p.Ctn1));
    m_ui->txtCtn2->setText(numberText(p.Ctn2));
    m_ui->txtLength->setText(numberText(p.Length));
    m_ui->txtWidth->setText(numberText(p.Width));
    m_ui->txtHeight->setText(numberText(p.Height));
    m_ui->txtWeight->setText(numberText(p.Weight));
    m_ui->txtCodeOri->setText(p.Code_ORI);
    m_ui->txtDays->setText(QString::number(p.Lock_Days));
    // The box is checked for an inactive product, so it holds the inverse of Aktive.
    m_ui->chk1->setChecked(!p.Aktive);
}

bool frmMstProduk::checkBeforeSave()
{
    // A caption is empty whenever its code was edited and not verified since, so all three
    // packages must be verified.
    if (m_ui->cap1->text().isEmpty() || m_ui->cap2->text().isEmpty() ||
        m_ui->cap3->text().isEmpty()) {
        messages().show(kTitleInfo, QStringLiteral("Data package is empty, please verify!"),
                        MsgIcon::Information);
        return false;
    }
    // A non-empty message from ProductContentRefusal means refused. Unreadable contents are passed
    // as 0.
    if (const QString refused = ProductContentRefusal(numberOf(m_ui->txtCtn1->text()).value_or(0),
                                                      numberOf(m_ui->txtCtn2->text()).value_or(0));
        !refused.isEmpty()) {
        messages().show(kTitleWarning, refused, MsgIcon::Information);
        m_ui->tabPages->setCurrentWidget(m_ui->pagePackage);
        m_ui->txtCtn1->setFocus();
        return false;
    }
    if (!daysOf(m_ui->txtDays->text())) {
        messages().show(kTitleWarning, kDaysRefused, MsgIcon::Information);
        m_ui->tabPages->setCurrentWidget(m_ui->pageInformation);
        m_ui->txtDays->setFocus();
        return false;
    }
    return true;
}

void frmMstProduk::copyFields()
{
    cMasterProduct& p = m_entity;
    // Empty or unreadable boxes are stored as 0.
    auto number = [](QLineEdit* box) { return numberOf(box->text()).value_or(0); };
    p.Code = m_ui->txtID->text();
    p.Name = m_ui->txtName->text();
    p.Buffer = number(m_ui->txtBuffer);
    p.Barcode = m_ui->txtBarcode->text();
    p.Princ_Code = m_ui->cboPrinc->currentText();
    p.Group_Code = m_ui->cboGroup->currentText();
    p.Brand_Code = m_ui->cboBrand->currentText();
    p.Pack1 = m_ui->txtPack1->text();
    p.Pack2 = m_ui->txtPack2->text();
    p.Pack3 = m_ui->txtPack3->text();
    p.Ctn1 = number(m_ui->txtCtn1);
    p.Ctn2 = number(m_ui->txtCtn2);
    p.Length = number(m_ui->txtLength);
    p.Width = number(m_ui->txtWidth);
    p.Height = number(m_ui->txtHeight);
    p.Weight = number(m_ui->txtWeight);
    p.Code_ORI = m_ui->txtCodeOri->text();
    p.Lock_Days = daysOf(m_ui->txtDays->text()).value_or(0);
    p.Aktive = !m_ui->chk1->isChecked();
}

void frmMstProduk::showRelationNames()
{
    // A name longer than its place ends in "…", whole in its tooltip.
    auto show = [](QLabel* label, const QString& name) {
        // The name is elided to kNameWidth less 4 pixels in the label's font. A code with no
        // record gives an empty text and tooltip.
        label->setText(label->fontMetrics().elidedText(name, Qt::ElideRight, kNameWidth - 4));
        label->setToolTip(name);
    };
    cMasterPrincipal p;
    show(m_ui->capPrinc,
         FoundRow(p.Rec_Get(QStringLiteral("princ_code=?"), {m_ui->cboPrinc->currentText()}))
             ? p.Name
             : QString());
    cMasterProductGroup g;
    show(m_ui->capGroup,
         FoundRow(g.Rec_Get_Code(m_ui->cboGroup->currentText())) ? g.Name : QString());
    cMasterProductBrand b;
    show(m_ui->capBrand,
         FoundRow(b.Rec_Get_Code(m_ui->cboBrand->currentText())) ? b.Name : QString());
}

void frmMstProduk::clearFields()
{
    // The base clears the boxes, but the combos keep their selection, so their names are shown
    // again.
    MasterEditScreen::clearFields();
    // The lists keep their codes for the next product, and so their names beside them.
    showRelationNames();
    // The relation captions are labels named like boxes; the combos and chk1 keep their
    // values for the next product.
    m_ui->txtCtn1Desc->clear();
    m_ui->txtCtn2Desc->clear();
    m_ui->capPcs->clear();
}

void frmMstProduk::DeleteData()
{
    // The question defaults to false; declining leaves the product untouched.
    if (!messages().ask(kTitleInfo, QStringLiteral("Are you sure to delete?"), MsgIcon::Information,
                        false))
        return;
    // A refused delete shows a warning title and icon; any other failure shows its message with
    // neither.
    const Outcome o = DeleteProduct(m_ui->txtID->text());
    if (!o)
        messages().show(o.refused ? kTitleWarning : QString(), o.message,
                        o.refused ? MsgIcon::Warning : MsgIcon::None);
}

MasterListScreen* NewProductList(QWidget* parent)
{
    ListScreenDef def;
    def.objectName = QStringLiteral("frmMstProdukView");
    def.title = QStringLiteral("Master Product Item");
    def.query = QStringLiteral("select * from v_product");
    def.editor = [](QWidget* p) -> MasterEditScreen* { return new frmMstProduk(p); };
    // The key column is 1 because column 0 holds the running number.
    def.keyColumn = 1;  // the first column is the running number
    // Fourteen headings, one for each string the row builder returns.
    def.columns = {{QStringLiteral("Seq"), 40, true},       {QStringLiteral("Code"), 100},
                   {QStringLiteral("Barcode"), 100},        {QStringLiteral("Name"), 300},
                   {QStringLiteral("Principal Code"), 100}, {QStringLiteral("Principal Name"), 250},
                   {QStringLiteral("Group Name"), 100},     {QStringLiteral("Brand Name"), 100},
                   {QStringLiteral("Buffer"), 100, true},   {QStringLiteral("Contain"), 100, true},
                   {QStringLiteral("Packed"), 100},         {QStringLiteral("Contain"), 100, true},
                   {QStringLiteral("Packed"), 100},         {QStringLiteral("Aktive"), 100}};
    // The row holds the running number, then view columns 0 to 12. The amounts are formatted as
    // whole numbers and the rest passed as text.
    def.row = [](const RowSet& r, int number) {
        // The view's columns by position: Code, Barcode, Name, Principal Code, Principal
        // Name, Group Name, Brand Name, Buffer, Contain 1, Pack 1, Contain 2, Pack 2, Status.
        auto text = [&r](int i) { return r.text(i); };
        auto whole = [&r](int i) { return FormatWhole(r.number(i)); };
        return QStringList{FormatWhole(number),
                           text(0),
                           text(1),
                           text(2),
                           text(3),
                           text(4),
                           text(5),
                           text(6),
                           whole(7),
                           whole(8),
                           text(9),
                           whole(10),
                           text(11),
                           text(12)};
    };
    return new MasterListScreen(def, parent);
}

}  // namespace tovak
