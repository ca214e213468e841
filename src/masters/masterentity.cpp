/*
 * Shared read and save path for master rows. Rec_Get builds one SELECT from the subclass's
 * MasterTable, hands the row to readRow, then copies four audit columns. Rec_Save asks refusal
 * first, lets stage fill a StagedRecord for the table's layout, and passes it to SaveStaged with
 * the key column, the code and the beforeSave statements.
 */
#include "masterentity.h"

#include "data/formatting.h"

namespace tovak {

QString TextOf(const RowSet& row, const QString& column)
{
    const QVariant v = row.value(column);
    // A NULL column gives an empty string without calling DisplayText.
    return v.isNull() ? QString() : DisplayText(v);
}

Found MasterEntity::Rec_Get(const QString& condition, const QVariantList& values)
{
    const MasterTable& t = table();
    // The condition is spliced in as text and only its placeholders are bound; LIMIT 1 keeps a
    // single row when several match.
    auto rs = QueryRows(t.selectList + QStringLiteral(" FROM ") + t.source +
                            QStringLiteral(" WHERE ") + condition + QStringLiteral(" LIMIT 1"),
                        values);
    if (!rs)
        return {DbFailure()};
    // No row returns the default Found and leaves every property as it was, readRow included.
    if (!rs->next())
        return {};
    readRow(*rs);
    // Ins_Comp and Upd_Comp are not read here and keep their earlier values.
    Ins_User = TextOf(*rs, QStringLiteral("ins_user"));
    Ins_Date = TextOf(*rs, QStringLiteral("ins_date"));
    Upd_User = TextOf(*rs, QStringLiteral("upd_user"));
    Upd_Date = TextOf(*rs, QStringLiteral("upd_date"));
    return {Outcome::done(), true};
}

Found MasterEntity::Rec_Get_Code(const QString& code)
{
    return Rec_Get(table().keyColumn + QStringLiteral("=?"), {code});
}

Found MasterEntity::Exists(const QString& code) const
{
    const MasterTable& t = table();
    const std::optional<bool> found =
        CheckRecordExists(t.layout.table, t.keyColumn, t.keyColumn + QStringLiteral("=?"), {code});
    if (!found)
        return {DbFailure()};
    return {Outcome::done(), *found};
}

Outcome MasterEntity::Rec_Save(SaveIntent intent)
{
    if (const QString refused = refusal(); !refused.isEmpty())
        return Outcome::refusedWith(refused);
    StagedRecord record(table().layout);
    stage(record);
    return SaveStaged(record, table().keyColumn, code(), beforeSave(), intent);
}

}  // namespace tovak
