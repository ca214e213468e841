/*
 * Maps a row of mst_warehouse to a cMasterWarehouse and back, and keeps a single default
 * warehouse. table describes the columns, the key wh_code and the list query; readRow and stage
 * move each field in both directions by column name. beforeSave adds statements that clear the
 * default flag elsewhere whenever this warehouse is saved as the default.
 */
#include "warehouse.h"

#include "masters/company.h"

namespace tovak {

const MasterTable& cMasterWarehouse::table() const
{
    // The list query names its columns and the audit fields explicitly, with wh_second before
    // wh_default.
    static const MasterTable t{
        TableLayout{QStringLiteral("mst_warehouse"),
                    QList<FieldDef>{{QStringLiteral("wh_code"), FieldType::Text, 20},
                                    {QStringLiteral("wh_name"), FieldType::Text, 30},
                                    {QStringLiteral("wh_spaces"), FieldType::Int16, 0},
                                    {QStringLiteral("wh_tipe"), FieldType::Bool, 0},
                                    {QStringLiteral("wh_status"), FieldType::Bool, 0},
                                    {QStringLiteral("wh_default"), FieldType::Bool, 0},
                                    {QStringLiteral("wh_second"), FieldType::Bool, 0},
                                    {QStringLiteral("wh_distric"), FieldType::Text, 20},
                                    {QStringLiteral("wh_seq_no"), FieldType::Text, 20},
                                    {QStringLiteral("wh_pol_no"), FieldType::Text, 20},
                                    {QStringLiteral("wh_stio"), FieldType::Bool, 0}} +
                        TableLayout::auditFields()},
        QStringLiteral("wh_code"),
        QStringLiteral("Select wh_code, wh_name, wh_spaces, wh_tipe, wh_status ,wh_second, "
                       "wh_default, wh_distric,wh_seq_no, wh_pol_no,wh_stio, ins_user, ins_date, "
                       "upd_user, upd_date"),
        QStringLiteral("mst_warehouse")};
    return t;
}

void cMasterWarehouse::readRow(const RowSet& row)
{
    Code = TextOf(row, QStringLiteral("wh_code"));
    Name = TextOf(row, QStringLiteral("wh_name"));
    // The stored value is read as an int and cut down to 16 bits to fit Spaces.
    Spaces = static_cast<qint16>(row.value(QStringLiteral("wh_spaces")).toInt());
    Tipe = row.value(QStringLiteral("wh_tipe")).toBool();
    Status = row.value(QStringLiteral("wh_status")).toBool();
    Default = row.value(QStringLiteral("wh_default")).toBool();
    Secondary = row.value(QStringLiteral("wh_second")).toBool();
    Distric = TextOf(row, QStringLiteral("wh_distric"));
    Seq_NO = TextOf(row, QStringLiteral("wh_seq_no"));
    Pol_NO = TextOf(row, QStringLiteral("wh_pol_no"));
    STIO = row.value(QStringLiteral("wh_stio")).toBool();
}

void cMasterWarehouse::stage(StagedRecord& r) const
{
    r.set(QStringLiteral("wh_code"), Code);
    r.set(QStringLiteral("wh_name"), Name);
    // Every field is staged by column name, so staging and reading must use the same names as the
    // table layout.
    r.set(QStringLiteral("wh_spaces"), Spaces);
    r.set(QStringLiteral("wh_tipe"), Tipe);
    r.set(QStringLiteral("wh_status"), Status);
    r.set(QStringLiteral("wh_default"), Default);
    r.set(QStringLiteral("wh_second"), Secondary);
    r.set(QStringLiteral("wh_distric"), Distric);
    r.set(QStringLiteral("wh_seq_no"), Seq_NO);
    r.set(QStringLiteral("wh_pol_no"), Pol_NO);
    r.set(QStringLiteral("wh_stio"), STIO);
}

QList<Statement> cMasterWarehouse::beforeSave() const
{
    // A warehouse that is not the default changes no other row.
    if (!Default)
        return {};
    // The statements that clear wh_default across mst_warehouse are returned to run before this
    // row is written.
    return ClearDefaultFlag(QStringLiteral("mst_warehouse"), QStringLiteral("wh_default"));
}

}  // namespace tovak
