/*
 * Describes the four small code tables from one SimpleTableDef each and maps cSimpleMaster onto
 * them. Every column name is the def's prefix plus a suffix. The flag column joins the layout, the
 * select and the row mapping only when the def names one. Each def is a function-local static that
 * cSimpleMaster keeps a pointer to.
 */
#include "simplemasters.h"

namespace tovak {

namespace {

// Example: prefix pgr and suffix name give pgr_name.
QString column(const SimpleTableDef& d, const char* suffix)
{
    return d.prefix + QLatin1Char('_') + QLatin1String(suffix);
}

// The key column is prefix_code; the select lists the same columns the layout holds plus the four
// audit columns, and the table itself is the find source.
MasterTable describe(const SimpleTableDef& d)
{
    QList<FieldDef> fields{{column(d, "code"), FieldType::Text, 20},
                           {column(d, "name"), FieldType::Text, 60},
                           {column(d, "desc"), FieldType::Text, 60}};
    QString select = QStringLiteral("Select %1, %2, %3")
                         .arg(column(d, "code"), column(d, "name"), column(d, "desc"));
    if (!d.flag.isEmpty()) {
        fields.append({d.flag, FieldType::Bool, 0});
        select += QStringLiteral(", ") + d.flag;
    }
    select += QStringLiteral(", ins_user, ins_date, upd_user, upd_date");
    return {TableLayout{d.table, fields + TableLayout::auditFields()}, column(d, "code"), select,
            d.table};
}

// %3 lands just before ins_user, so any extra column text must end with a comma and a space; %4
// follows the table name directly, so an order clause must start with a space. Either may be
// empty.
QString listQuery(const QString& prefix, const QString& table, const QString& extra,
                  const QString& order)
{
    return QStringLiteral(
               "select %1_code as \"Code\", %1_name as \"Name\", %1_desc as "
               "\"Description\", %3ins_user as \"User Created\",ins_date as \"Date "
               "Created\", upd_user as \"User Modi\",upd_date as \"Date Modi\" from %2%4")
        .arg(prefix, table, extra, order);
}

}  // namespace

// Only a pointer to def is kept, so the def must outlive the object; the four table functions
// below return statics, which do.
cSimpleMaster::cSimpleMaster(const SimpleTableDef& def) : m_def(&def), m_table(describe(def)) {}

void cSimpleMaster::readRow(const RowSet& row)
{
    Code = TextOf(row, column(*m_def, "code"));
    Name = TextOf(row, column(*m_def, "name"));
    Desc = TextOf(row, column(*m_def, "desc"));
    // Without a flag column, Flag keeps whatever value it had.
    if (!m_def->flag.isEmpty())
        Flag = row.value(m_def->flag).toBool();
}

void cSimpleMaster::stage(StagedRecord& record) const
{
    record.set(column(*m_def, "code"), Code);
    record.set(column(*m_def, "name"), Name);
    record.set(column(*m_def, "desc"), Desc);
    if (!m_def->flag.isEmpty())
        record.set(m_def->flag, Flag);
}

const SimpleTableDef& BrandTable()
{
    static const SimpleTableDef d{
        .table = QStringLiteral("mst_product_brand"),
        .prefix = QStringLiteral("pbr"),
        .listQuery = listQuery(QStringLiteral("pbr"), QStringLiteral("mst_product_brand"), {},
                               QStringLiteral(" order by pbr_code"))};
    return d;
}

const SimpleTableDef& GroupTable()
{
    // The group list shows pgr_status '0' as Aktif and '1' as Not Aktif, and has no order clause.
    static const SimpleTableDef d{
        .table = QStringLiteral("mst_product_group"),
        .prefix = QStringLiteral("pgr"),
        .flag = QStringLiteral("pgr_status"),
        .listQuery = listQuery(QStringLiteral("pgr"), QStringLiteral("mst_product_group"),
                               QStringLiteral("case when pgr_status='0' then 'Aktif' when "
                                              "pgr_status='1' then 'Not Aktif' End as "
                                              "\"Status\",  "),
                               {})};
    return d;
}

const SimpleTableDef& PackageTable()
{
    static const SimpleTableDef d{
        .table = QStringLiteral("mst_package"),
        .prefix = QStringLiteral("pack"),
        .listQuery = listQuery(QStringLiteral("pack"), QStringLiteral("mst_package"), {}, {})};
    return d;
}

const SimpleTableDef& RemarksTable()
{
    static const SimpleTableDef d{
        .table = QStringLiteral("mst_remarks"),
        .prefix = QStringLiteral("remarks"),
        .flag = QStringLiteral("remarks_default"),
        .listQuery = listQuery(QStringLiteral("remarks"), QStringLiteral("mst_remarks"), {},
                               QStringLiteral(" order by remarks_code"))};
    return d;
}

}  // namespace tovak
