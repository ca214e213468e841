/*
 * Maps the customer register and its lookup masters to their tables. cMasterCustReg writes to
 * mst_cust_reg but reads through v_cust_reg, which also supplies the names of its group, regions
 * and type terms and its tax identity. Those extra fields are read but never staged. The type,
 * group, tax and zip masters get a one-column layout from readOnly and stage nothing, so only
 * their select and source decide what they hold. Coordinates are held as text and become a
 * nullable double on save; CheckCoordinate is the shared check for typed positions.
 */
#include "custreg.h"

#include <QLocale>

#include <cmath>

namespace tovak {

namespace {

// The layout names only the key, as text of length 20; the select and source give the columns that
// are read.
MasterTable readOnly(const QString& table, const QString& key, const QString& select,
                     const QString& source)
{
    return {TableLayout{table, {{key, FieldType::Text, 20}}}, key, select, source};
}

// Empty or blank text becomes a null double, so an unknown position is stored as NULL rather than
// 0. Other text is parsed with the C locale, which accepts only a decimal point; text that does
// not parse gives 0.
QVariant coordinate(const QString& text)
{
    if (text.trimmed().isEmpty())
        return QVariant(QMetaType::fromType<double>());
    return QLocale::c().toDouble(text.trimmed());
}

// A null column gives empty text. Otherwise the value is written with up to ten significant digits
// and a point, so 106.82715432 becomes 106.8271543.
QString coordinateText(const QVariant& v)
{
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 10);
}

}  // namespace

const MasterTable& cMasterCustReg::table() const
{
    // Written to mst_cust_reg, but keyed by creg_code and read with Select * from the view
    // v_cust_reg.
    static const MasterTable t{
        TableLayout{
            QStringLiteral("mst_cust_reg"),
            QList<FieldDef>{{QStringLiteral("creg_code"), FieldType::Text, 20},
                            {QStringLiteral("creg_name"), FieldType::Text, 60},
                            {QStringLiteral("creg_addr1"), FieldType::Text, 100},
                            {QStringLiteral("creg_addr2"), FieldType::Text, 100},
                            {QStringLiteral("creg_zip_code"), FieldType::Text, 20},
                            {QStringLiteral("creg_telp"), FieldType::Text, 20},
                            {QStringLiteral("creg_hp"), FieldType::Text, 20},
                            {QStringLiteral("creg_fax"), FieldType::Text, 20},
                            {QStringLiteral("creg_email"), FieldType::Text, 30},
                            {QStringLiteral("creg_ct_code"), FieldType::Text, 20},
                            {QStringLiteral("creg_cgr_code"), FieldType::Text, 20},
                            {QStringLiteral("creg_contact"), FieldType::Text, 30},
                            {QStringLiteral("creg_tax_code"), FieldType::Text, 20},
                            {QStringLiteral("creg_name_rec"), FieldType::Text, 60},
                            {QStringLiteral("creg_addr1_rec"), FieldType::Text, 100},
                            {QStringLiteral("creg_addr2_rec"), FieldType::Text, 100},
                            {QStringLiteral("creg_zip_rec_code"), FieldType::Text, 20},
                            {QStringLiteral("creg_telp_rec"), FieldType::Text, 20},
                            {QStringLiteral("creg_latitude"), FieldType::Double, 0, true},
                            {QStringLiteral("creg_longitude"), FieldType::Double, 0, true}} +
                TableLayout::auditFields()},
        QStringLiteral("creg_code"), QStringLiteral("Select *"), QStringLiteral("v_cust_reg")};
    return t;
}

void cMasterCustReg::readRow(const RowSet& row)
{
    auto text = [&row](const char* column) { return TextOf(row, QLatin1String(column)); };
    Code = text("creg_code");
    Name = text("creg_name");
    Addr1 = text("creg_addr1");
    Addr2 = text("creg_addr2");
    Zip = text("creg_zip_code");
    Telp = text("creg_telp");
    HP = text("creg_hp");
    Fax = text("creg_fax");
    Email = text("creg_email");
    Cust_Type = text("creg_ct_code");
    Group = text("creg_cgr_code");
    Contact = text("creg_contact");
    Tax_Code = text("creg_tax_code");
    NameRec = text("creg_name_rec");
    Addr1Rec = text("creg_addr1_rec");
    Addr2Rec = text("creg_addr2_rec");
    ZipRec = text("creg_zip_rec_code");
    TelpRec = text("creg_telp_rec");
    // A stored NULL shows as an empty field, which is the register's sign for an unknown position.
    Latitude = coordinateText(row.value(QStringLiteral("creg_latitude")));
    Longitude = coordinateText(row.value(QStringLiteral("creg_longitude")));
    // From here on the columns come from the view's joined tables; stage writes none of them back.
    Group_Name = text("cgr_name");
    Zip_Name = text("zip_name");
    SubDC_Name = text("sdc_name");
    DC_Name = text("dc_name");
    RG_Name = text("rgc_name");
    Zip_Name_R = text("zip_name_r");
    SubDC_Name_R = text("sdc_name_r");
    DC_Name_R = text("dc_name_r");
    RG_Name_R = text("rgc_name_r");
    Tax_No = text("ctx_tax_npwp");
    const QDate taxDate = row.value(QStringLiteral("ctx_tax_date")).toDate();
    // An invalid or missing date gives empty text. Otherwise it shows a two-digit day, the full
    // English month name and a four-digit year, whatever the system locale is.
    Tax_Date = taxDate.isValid()
                   ? QLocale(QLocale::English).toString(taxDate, QStringLiteral("dd MMMM yyyy"))
                   : QString();
    Tax_Name = text("ctx_name");
    Tax_Addr1 = text("ctx_addr1");
    Tax_Addr2 = text("ctx_addr2");
    Tax_City = text("ctx_city");
    // Narrowed to qint16 to match these members, whereas cMasterCustType keeps the same terms as
    // int.
    TOP1 = static_cast<qint16>(row.value(QStringLiteral("ct_top1")).toInt());
    TOP2 = static_cast<qint16>(row.value(QStringLiteral("ct_top2")).toInt());
    Range = row.value(QStringLiteral("ct_range")).toDouble();
}

void cMasterCustReg::stage(StagedRecord& r) const
{
    r.set(QStringLiteral("creg_code"), Code);
    r.set(QStringLiteral("creg_name"), Name);
    r.set(QStringLiteral("creg_addr1"), Addr1);
    r.set(QStringLiteral("creg_addr2"), Addr2);
    r.set(QStringLiteral("creg_zip_code"), Zip);
    r.set(QStringLiteral("creg_telp"), Telp);
    r.set(QStringLiteral("creg_hp"), HP);
    r.set(QStringLiteral("creg_fax"), Fax);
    r.set(QStringLiteral("creg_email"), Email);
    r.set(QStringLiteral("creg_ct_code"), Cust_Type);
    r.set(QStringLiteral("creg_cgr_code"), Group);
    r.set(QStringLiteral("creg_contact"), Contact);
    r.set(QStringLiteral("creg_tax_code"), Tax_Code);
    r.set(QStringLiteral("creg_name_rec"), NameRec);
    r.set(QStringLiteral("creg_addr1_rec"), Addr1Rec);
    r.set(QStringLiteral("creg_addr2_rec"), Addr2Rec);
    r.set(QStringLiteral("creg_zip_rec_code"), ZipRec);
    r.set(QStringLiteral("creg_telp_rec"), TelpRec);
    // Blank coordinates are saved as NULL; no range check is made here.
    r.set(QStringLiteral("creg_latitude"), coordinate(Latitude));
    r.set(QStringLiteral("creg_longitude"), coordinate(Longitude));
}

const MasterTable& cMasterCustType::table() const
{
    // Reads the type's code, name, two terms and range, together with the audit columns.
    static const MasterTable t = readOnly(
        QStringLiteral("mst_cust_type"), QStringLiteral("ct_code"),
        QStringLiteral("Select ct_code, ct_name,ct_top1, ct_top2, ct_range, ins_user, ins_date, "
                       "upd_user, upd_date"),
        QStringLiteral("mst_cust_type"));
    return t;
}

void cMasterCustType::readRow(const RowSet& row)
{
    Code = TextOf(row, QStringLiteral("ct_code"));
    Name = TextOf(row, QStringLiteral("ct_name"));
    TOP1 = row.value(QStringLiteral("ct_top1")).toInt();
    TOP2 = row.value(QStringLiteral("ct_top2")).toInt();
    Range = row.value(QStringLiteral("ct_range")).toDouble();
}

const MasterTable& cMasterCustGroup::table() const
{
    static const MasterTable t =
        readOnly(QStringLiteral("mst_cust_group"), QStringLiteral("cgr_code"),
                 QStringLiteral("Select cgr_code, cgr_name, cgr_desc, ins_user, ins_date, "
                                "upd_user, upd_date"),
                 QStringLiteral("mst_cust_group"));
    return t;
}

void cMasterCustGroup::readRow(const RowSet& row)
{
    Code = TextOf(row, QStringLiteral("cgr_code"));
    Name = TextOf(row, QStringLiteral("cgr_name"));
    Desc = TextOf(row, QStringLiteral("cgr_desc"));
}

const MasterTable& cMasterCustTax::table() const
{
    static const MasterTable t =
        readOnly(QStringLiteral("mst_cust_tax"), QStringLiteral("ctx_code"),
                 QStringLiteral("Select *"), QStringLiteral("mst_cust_tax"));
    return t;
}

void cMasterCustTax::readRow(const RowSet& row)
{
    Code = TextOf(row, QStringLiteral("ctx_code"));
    Name = TextOf(row, QStringLiteral("ctx_name"));
    Addr1 = TextOf(row, QStringLiteral("ctx_addr1"));
    Addr2 = TextOf(row, QStringLiteral("ctx_addr2"));
    City = TextOf(row, QStringLiteral("ctx_city"));
    Zip = TextOf(row, QStringLiteral("ctx_zip"));
    Tax_NPWP = TextOf(row, QStringLiteral("ctx_tax_npwp"));
    Tax_Date = row.value(QStringLiteral("ctx_tax_date")).toDate();
}

const MasterTable& cMasterZip::table() const
{
    // The audit columns in this select are the sub-district's, not the zip's own.
    static const MasterTable t = readOnly(
        QStringLiteral("mst_zip"), QStringLiteral("zip_code"),
        QStringLiteral(
            "SELECT mst_zip.zip_code,mst_zip.zip_name,mst_zip.zip_sdc_code,mst_sub_distric."
            "sdc_name,mst_distric.dc_code,mst_distric.dc_name,mst_distric.dc_rgc_code,"
            "mst_regency.rgc_name,mst_sub_distric.ins_user,mst_sub_distric.ins_date,"
            "mst_sub_distric.upd_user,mst_sub_distric.Upd_Date"),
        QStringLiteral("((mst_sub_distric Inner Join mst_distric ON mst_sub_distric.sdc_dc_code = "
                       "mst_distric.dc_code ) Inner Join mst_zip ON mst_zip.zip_sdc_code = "
                       "mst_sub_distric.sdc_code) Inner Join mst_regency ON "
                       "mst_distric.dc_rgc_code=mst_regency.rgc_code"));
    return t;
}

void cMasterZip::readRow(const RowSet& row)
{
    Code = TextOf(row, QStringLiteral("zip_code"));
    Name = TextOf(row, QStringLiteral("zip_name"));
    SubDistric_Code = TextOf(row, QStringLiteral("zip_sdc_code"));
    SubDistric_Name = TextOf(row, QStringLiteral("sdc_name"));
    Distric_Code = TextOf(row, QStringLiteral("dc_code"));
    Distric_Name = TextOf(row, QStringLiteral("dc_name"));
    Regency_Name = TextOf(row, QStringLiteral("rgc_name"));
}

// Blank text comes back as an empty value, meaning not known, so a caller tells unknown from
// invalid by an empty value versus nullopt. Other text must parse in the C locale, be finite and
// lie within plus or minus limit. With limit 90, "-6.2" passes, while "91", "abc" or anything that
// parses as infinity or NaN gives nullopt. The text returned is the trimmed input, not the parsed
// number.
std::optional<QString> CheckCoordinate(const QString& text, double limit)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return t;
    bool ok = false;
    const double degrees = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(degrees) || std::fabs(degrees) > limit)
        return std::nullopt;
    return t;
}

// The aliases become the column headings of the result; the customer code is bound as a parameter.
Statement CustomerBankList(const QString& code)
{
    return {QStringLiteral("select cb_code as \"Code\", cb_desc as \"Description\", cb_no_acc as "
                           "\"No Acc\", ins_user as \"User Created\",ins_date as \"Date "
                           "Created\" from mst_cust_bank where cb_creg_code=? order by cb_code"),
            {code}};
}

}  // namespace tovak
