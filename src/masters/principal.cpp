/*
 * Binds the principal master and its tax, bank and bank-guarantee lookups to MasterEntity.
 * cMasterPrincipal describes mst_principal and moves its columns to and from its properties. It
 * saves each link to a tax, bank or BG record as a row of a link table, matched on the principal
 * code and the linked key. The tax, bank and BG classes only read rows by a single key. The Links
 * functions return parameterised statements that list a principal's links with names joined in.
 */
#include "principal.h"

namespace tovak {

namespace {

// The layout of a link table: the principal's code, the linked record's key, the audit.
TableLayout linkLayout(const QString& table, const QString& principalColumn,
                       const QString& linkColumn)
{
    // Field 0 is the principal column and field 1 the linked key, both 20-character text, followed
    // by the audit fields. saveLink depends on that order.
    return {table, QList<FieldDef>{{principalColumn, FieldType::Text, 20},
                                   {linkColumn, FieldType::Text, 20}} +
                       TableLayout::auditFields()};
}

Outcome saveLink(const TableLayout& layout, const QString& principal, const QString& linked)
{
    // Column names are read back from the layout by position, so each link's names appear only in
    // its linkLayout call.
    const QString principalColumn = layout.fields.at(0).name;
    const QString linkColumn = layout.fields.at(1).name;
    StagedRecord record(layout);
    record.set(principalColumn, principal);
    record.set(linkColumn, linked);
    // The condition matches both codes, bound as principal then linked key, so one pair addresses
    // one link row.
    return SaveStagedWhere(
        record, principalColumn + QStringLiteral("=? AND ") + linkColumn + QStringLiteral("=?"),
        {principal, linked});
}

MasterTable readOnlyTable(const QString& table, const QString& key)
{
    // The layout holds only the key as 20-character text, which is all the save path would stage.
    // Reads use Select * on the table itself, and each readRow picks the other columns by name.
    return {TableLayout{table, {{key, FieldType::Text, 20}}}, key, QStringLiteral("Select *"),
            table};
}

Statement linkList(const QString& principal, const char* sql)
{
    // The principal code is the only bound value and fills the single ? in each link query.
    return {QString::fromLatin1(sql), {principal}};
}

}  // namespace

const MasterTable& cMasterPrincipal::table() const
{
    // Built once on the first call. The field list must name exactly the columns that stage sets,
    // and princ_code doubles as the key column.
    static const MasterTable t{
        TableLayout{QStringLiteral("mst_principal"),
                    QList<FieldDef>{{QStringLiteral("princ_code"), FieldType::Text, 20},
                                    {QStringLiteral("princ_name"), FieldType::Text, 60},
                                    {QStringLiteral("princ_addr1"), FieldType::Text, 100},
                                    {QStringLiteral("princ_addr2"), FieldType::Text, 100},
                                    {QStringLiteral("princ_city"), FieldType::Text, 50},
                                    {QStringLiteral("princ_term"), FieldType::Int32, 0},
                                    {QStringLiteral("princ_zip"), FieldType::Text, 20},
                                    {QStringLiteral("princ_email"), FieldType::Text, 30},
                                    {QStringLiteral("princ_telp"), FieldType::Text, 20},
                                    {QStringLiteral("princ_fax"), FieldType::Text, 20},
                                    {QStringLiteral("princ_contact"), FieldType::Text, 20}} +
                        TableLayout::auditFields()},
        QStringLiteral("princ_code"), QStringLiteral("Select *"), QStringLiteral("mst_principal")};
    return t;
}

void cMasterPrincipal::readRow(const RowSet& row)
{
    Code = TextOf(row, QStringLiteral("princ_code"));
    Name = TextOf(row, QStringLiteral("princ_name"));
    Addr1 = TextOf(row, QStringLiteral("princ_addr1"));
    Addr2 = TextOf(row, QStringLiteral("princ_addr2"));
    City = TextOf(row, QStringLiteral("princ_city"));
    Term = static_cast<qint16>(row.value(QStringLiteral("princ_term")).toInt());  // NULL is 0
    Zip = TextOf(row, QStringLiteral("princ_zip"));
    Email = TextOf(row, QStringLiteral("princ_email"));
    Telp = TextOf(row, QStringLiteral("princ_telp"));
    Fax = TextOf(row, QStringLiteral("princ_fax"));
    Contact = TextOf(row, QStringLiteral("princ_contact"));
}

// Sets the same eleven columns that readRow reads; the audit fields in the layout are not set
// here.
void cMasterPrincipal::stage(StagedRecord& r) const
{
    r.set(QStringLiteral("princ_code"), Code);
    r.set(QStringLiteral("princ_name"), Name);
    r.set(QStringLiteral("princ_addr1"), Addr1);
    r.set(QStringLiteral("princ_addr2"), Addr2);
    r.set(QStringLiteral("princ_city"), City);
    r.set(QStringLiteral("princ_term"), Term);
    r.set(QStringLiteral("princ_zip"), Zip);
    r.set(QStringLiteral("princ_email"), Email);
    r.set(QStringLiteral("princ_telp"), Telp);
    r.set(QStringLiteral("princ_fax"), Fax);
    r.set(QStringLiteral("princ_contact"), Contact);
}

Outcome cMasterPrincipal::Rec_Save_Tax()
{
    // The layout is built on the first call and reused; this method saves the Code and Tax_Code
    // currently held.
    static const TableLayout layout =
        linkLayout(QStringLiteral("mst_principal_tax_list"), QStringLiteral("ptl_princ_code"),
                   QStringLiteral("ptl_princ_tax_code"));
    return saveLink(layout, Code, Tax_Code);
}

Outcome cMasterPrincipal::Rec_Save_Bank()
{
    static const TableLayout layout =
        linkLayout(QStringLiteral("mst_principal_bank_list"), QStringLiteral("pbl_princ_code"),
                   QStringLiteral("pbl_princb_code"));
    // Saves the pair of Code and Bank_Code through the bank link table.
    return saveLink(layout, Code, Bank_Code);
}

Outcome cMasterPrincipal::Rec_Save_BG()
{
    static const TableLayout layout =
        linkLayout(QStringLiteral("mst_principal_bg_list"), QStringLiteral("pbgl_princ_code"),
                   QStringLiteral("pbgl_princ_bg_no"));
    // Saves the pair of Code and BG_NO through the BG link table.
    return saveLink(layout, Code, BG_NO);
}

const MasterTable& cMasterPrincipalTax::table() const
{
    static const MasterTable t =
        readOnlyTable(QStringLiteral("mst_principal_tax"), QStringLiteral("princ_tax_code"));
    return t;
}

void cMasterPrincipalTax::readRow(const RowSet& row)
{
    Code = TextOf(row, QStringLiteral("princ_tax_code"));
    Number = TextOf(row, QStringLiteral("princ_tax_number"));
    // A NULL or non-date value gives an invalid QDate.
    Date_Tax = row.value(QStringLiteral("princ_tax_date")).toDate();
    Name = TextOf(row, QStringLiteral("princ_tax_name"));
    Addr1 = TextOf(row, QStringLiteral("princ_tax_addr1"));
    Addr2 = TextOf(row, QStringLiteral("princ_tax_addr2"));
    City = TextOf(row, QStringLiteral("princ_tax_city"));
    Zip = TextOf(row, QStringLiteral("princ_tax_zip"));
    Serie = TextOf(row, QStringLiteral("princ_tax_serie"));
}

const MasterTable& cMasterPrincipalBank::table() const
{
    static const MasterTable t =
        readOnlyTable(QStringLiteral("mst_principal_bank"), QStringLiteral("princb_code"));
    return t;
}

void cMasterPrincipalBank::readRow(const RowSet& row)
{
    Code = TextOf(row, QStringLiteral("princb_code"));
    Desc = TextOf(row, QStringLiteral("princb_desc"));
    NoACC = TextOf(row, QStringLiteral("princb_no_acc"));
}

const MasterTable& cMasterPrincipalBG::table() const
{
    static const MasterTable t =
        readOnlyTable(QStringLiteral("mst_principal_bg"), QStringLiteral("princ_bg_no"));
    return t;
}

void cMasterPrincipalBG::readRow(const RowSet& row)
{
    BGNo = TextOf(row, QStringLiteral("princ_bg_no"));
    Bank = TextOf(row, QStringLiteral("princ_bg_bank"));
    // A NULL amount reads as 0 and a NULL expiry as an invalid QDate.
    Amount = row.value(QStringLiteral("princ_bg_amount")).toDouble();
    Exp_Date = row.value(QStringLiteral("princ_bg_exp")).toDate();
    // PrincCode comes from the BG row's own princ_code column, not from any link table.
    PrincCode = TextOf(row, QStringLiteral("princ_code"));
}

// A link made while the principal is still new shows at once: the principal's own row
// is joined only for its name.
Statement PrincipalTaxLinks(const QString& code)
{
    // The plain join to mst_principal_tax drops link rows whose tax code has no row there, unlike
    // the left join to mst_principal.
    return linkList(
        code,
        "SELECT  mst_principal_tax_list.ptl_princ_code as \"Principal Code\", "
        "mst_principal.princ_name as \"Principal Name\", mst_principal_tax_list.ptl_princ_tax_code "
        "as \"Tax Code\", mst_principal_tax.princ_tax_name as \"Tax Name\" From "
        "mst_principal_tax_list "
        "left join mst_principal on mst_principal_tax_list.ptl_princ_code = "
        "mst_principal.princ_code join mst_principal_tax on mst_principal_tax_list."
        "ptl_princ_tax_code = mst_principal_tax.princ_tax_code where ptl_princ_code=?");
}

Statement PrincipalBankLinks(const QString& code)
{
    // As with tax links, a bank code missing from mst_principal_bank hides its link row, since
    // that join is inner.
    return linkList(
        code,
        "SELECT  mst_principal_bank_list.pbl_princ_code as \"Principal Code\", "
        "mst_principal.princ_name as \"Principal Name\", mst_principal_bank_list.pbl_princb_code "
        "as \"Bank Code\", mst_principal_bank.princb_desc as \"Bank Name\" From "
        "mst_principal_bank_list "
        "left join mst_principal on mst_principal_bank_list.pbl_princ_code = "
        "mst_principal.princ_code join mst_principal_bank on mst_principal_bank_list."
        "pbl_princb_code = mst_principal_bank.princb_code where pbl_princ_code=?");
}

Statement PrincipalBGLinks(const QString& code)
{
    // A BG number missing from mst_principal_bg hides its link row. The name column shows the
    // guarantee's bank, not the principal's bank list.
    return linkList(
        code,
        "SELECT  mst_principal_bg_list.pbgl_princ_code as \"Principal Code\", "
        "mst_principal.princ_name as \"Principal Name\", mst_principal_bg_list.pbgl_princ_bg_no "
        "as \"BG No\", mst_principal_bg.princ_bg_bank as \"Bank Name\" From mst_principal_bg_list "
        "left join mst_principal on mst_principal_bg_list.pbgl_princ_code = "
        "mst_principal.princ_code join mst_principal_bg on mst_principal_bg_list."
        "pbgl_princ_bg_no = mst_principal_bg.princ_bg_no where pbgl_princ_code=?");
}

}  // namespace tovak
