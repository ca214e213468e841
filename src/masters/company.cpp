/*
 * Maps the company master to mst_company and keeps a single default company. The static layout
 * lists the columns with their types and lengths, plus the audit fields. readRow and stage copy
 * the same columns between a row and the members; the audit fields are not touched by either. When
 * a default company is saved, beforeSave adds the ClearDefaultFlag statements so the other rows
 * lose the flag in the same transaction. gCompany is one object shared by the whole run, and
 * CompanyType reloads it with the default company on each call.
 */
#include "company.h"

namespace tovak {

const MasterTable& cMasterCompany::table() const
{
    // Built once on first call and shared by every instance. The key is company_code, and rows are
    // read with Select * from mst_company.
    static const MasterTable t{
        TableLayout{QStringLiteral("mst_company"),
                    QList<FieldDef>{{QStringLiteral("company_status"), FieldType::Bool, 0},
                                    {QStringLiteral("company_code"), FieldType::Text, 20},
                                    {QStringLiteral("company_id"), FieldType::Text, 3},
                                    {QStringLiteral("company_default"), FieldType::Bool, 0},
                                    {QStringLiteral("company_name"), FieldType::Text, 60},
                                    {QStringLiteral("company_addr1"), FieldType::Text, 100},
                                    {QStringLiteral("company_addr2"), FieldType::Text, 100},
                                    {QStringLiteral("company_city"), FieldType::Text, 50},
                                    {QStringLiteral("company_zip"), FieldType::Text, 20},
                                    {QStringLiteral("company_telp"), FieldType::Text, 20},
                                    {QStringLiteral("company_fax"), FieldType::Text, 20},
                                    {QStringLiteral("company_email"), FieldType::Text, 30},
                                    {QStringLiteral("company_tax_sales"), FieldType::Bool, 0},
                                    {QStringLiteral("company_tax_serie"), FieldType::Text, 30},
                                    {QStringLiteral("company_tax_npwp"), FieldType::Text, 30},
                                    {QStringLiteral("company_tax_nppkp"), FieldType::Text, 30},
                                    {QStringLiteral("company_tax_date"), FieldType::Date, 0},
                                    {QStringLiteral("company_tax_name"), FieldType::Text, 60},
                                    {QStringLiteral("company_tax_addr1"), FieldType::Text, 100},
                                    {QStringLiteral("company_tax_addr2"), FieldType::Text, 100},
                                    {QStringLiteral("company_tax_city"), FieldType::Text, 50},
                                    {QStringLiteral("company_tax_zip"), FieldType::Text, 20},
                                    {QStringLiteral("company_manager_mrkt"), FieldType::Text, 50},
                                    {QStringLiteral("company_manager_acc"), FieldType::Text, 50}} +
                        TableLayout::auditFields()},
        QStringLiteral("company_code"), QStringLiteral("Select *"), QStringLiteral("mst_company")};
    return t;
}

void cMasterCompany::readRow(const RowSet& row)
{
    // A null flag reads as false through toBool.
    Status = row.value(QStringLiteral("company_status")).toBool();
    Code = TextOf(row, QStringLiteral("company_code"));
    ID = TextOf(row, QStringLiteral("company_id"));
    Default = row.value(QStringLiteral("company_default")).toBool();
    Name = TextOf(row, QStringLiteral("company_name"));
    Addr1 = TextOf(row, QStringLiteral("company_addr1"));
    Addr2 = TextOf(row, QStringLiteral("company_addr2"));
    City = TextOf(row, QStringLiteral("company_city"));
    Zip = TextOf(row, QStringLiteral("company_zip"));
    Telp = TextOf(row, QStringLiteral("company_telp"));
    Fax = TextOf(row, QStringLiteral("company_fax"));
    Email = TextOf(row, QStringLiteral("company_email"));
    Tax_Sales = row.value(QStringLiteral("company_tax_sales")).toBool();
    Tax_Serie = TextOf(row, QStringLiteral("company_tax_serie"));
    Tax_NPWP = TextOf(row, QStringLiteral("company_tax_npwp"));
    Tax_NPPKP = TextOf(row, QStringLiteral("company_tax_nppkp"));
    // A null or unreadable date gives an invalid QDate.
    Tax_Date = row.value(QStringLiteral("company_tax_date")).toDate();
    Tax_Name = TextOf(row, QStringLiteral("company_tax_name"));
    Tax_Addr1 = TextOf(row, QStringLiteral("company_tax_addr1"));
    Tax_Addr2 = TextOf(row, QStringLiteral("company_tax_addr2"));
    Tax_City = TextOf(row, QStringLiteral("company_tax_city"));
    Tax_Zip = TextOf(row, QStringLiteral("company_tax_zip"));
    Manager_Mrkt = TextOf(row, QStringLiteral("company_manager_mrkt"));
    Manager_Acc = TextOf(row, QStringLiteral("company_manager_acc"));
}

void cMasterCompany::stage(StagedRecord& r) const
{
    // Sets the same columns that readRow reads, in the layout's order; the audit fields are not
    // set here.
    r.set(QStringLiteral("company_status"), Status);
    r.set(QStringLiteral("company_code"), Code);
    r.set(QStringLiteral("company_id"), ID);
    r.set(QStringLiteral("company_default"), Default);
    r.set(QStringLiteral("company_name"), Name);
    r.set(QStringLiteral("company_addr1"), Addr1);
    r.set(QStringLiteral("company_addr2"), Addr2);
    r.set(QStringLiteral("company_city"), City);
    r.set(QStringLiteral("company_zip"), Zip);
    r.set(QStringLiteral("company_telp"), Telp);
    r.set(QStringLiteral("company_fax"), Fax);
    r.set(QStringLiteral("company_email"), Email);
    r.set(QStringLiteral("company_tax_sales"), Tax_Sales);
    r.set(QStringLiteral("company_tax_serie"), Tax_Serie);
    r.set(QStringLiteral("company_tax_npwp"), Tax_NPWP);
    r.set(QStringLiteral("company_tax_nppkp"), Tax_NPPKP);
    r.set(QStringLiteral("company_tax_date"), Tax_Date);
    r.set(QStringLiteral("company_tax_name"), Tax_Name);
    r.set(QStringLiteral("company_tax_addr1"), Tax_Addr1);
    r.set(QStringLiteral("company_tax_addr2"), Tax_Addr2);
    r.set(QStringLiteral("company_tax_city"), Tax_City);
    r.set(QStringLiteral("company_tax_zip"), Tax_Zip);
    r.set(QStringLiteral("company_manager_mrkt"), Manager_Mrkt);
    r.set(QStringLiteral("company_manager_acc"), Manager_Acc);
}

QList<Statement> cMasterCompany::beforeSave() const
{
    // A company saved without the flag needs no extra statements.
    if (!Default)
        return {};
    // The update clears the flag on every row, this company's own included; the flag is set true
    // again only by writing this company's Default.
    return ClearDefaultFlag(QStringLiteral("mst_company"), QStringLiteral("company_default"));
}

// The lock key is the text table.flag, for example mst_company.company_default, hashed by
// hashtext. pg_advisory_xact_lock holds the lock until the transaction ends. Two saves of the same
// table and flag therefore run one after the other, while a different table or flag gets a
// different key. In the update, the bare flag column as the WHERE condition matches only rows
// whose flag is true, so rows already false or null are not rewritten.
QList<Statement> ClearDefaultFlag(const QString& table, const QString& flagColumn)
{
    // The second of two saves waits here until the first has committed, then clears the
    // first one's flag too; the unique index on the flag backs this up.
    return {{QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"),
             {table + QLatin1Char('.') + flagColumn}},
            {QStringLiteral("Update ") + table + QStringLiteral(" set ") + flagColumn +
                 QStringLiteral("=false WHERE ") + flagColumn,
             {}}};
}

cMasterCompany& gCompany()
{
    // A function-local static, built on first use; every caller gets the same object and may
    // change it.
    static cMasterCompany company;
    return company;
}

QString CompanyType()
{
    cMasterCompany& company = gCompany();
    // Replaces whatever another reader left in the shared object. When the lookup for
    // company_default=TRUE returns false, the installation is named Unsetting.
    if (!company.Rec_Get(QStringLiteral("company_default=TRUE")))
        return QStringLiteral("Unsetting");
    // Status true marks the head office; any other default company is a depot.
    return company.Status ? QStringLiteral("Head Office") : QStringLiteral("Depo");
}

}  // namespace tovak
