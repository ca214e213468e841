#include "masterentity.h"

#include "data/formatting.h"
#include "shared/messages.h"

namespace tovak {

QString TextOf(const RowSet& row, const QString& column)
{
    const QVariant v = row.value(column);
    return v.isNull() ? QString() : DisplayText(v);
}

bool MasterEntity::Rec_Get(const QString& condition, const QVariantList& values)
{
    const MasterTable& t = table();
    auto rs = OpenRowSet(t.selectList + QStringLiteral(" FROM ") + t.source +
                             QStringLiteral(" WHERE ") + condition + QStringLiteral(" LIMIT 1"),
                         values);
    if (!rs || !rs->next())
        return false;
    readRow(*rs);
    Ins_User = TextOf(*rs, QStringLiteral("ins_user"));
    Ins_Date = TextOf(*rs, QStringLiteral("ins_date"));
    Upd_User = TextOf(*rs, QStringLiteral("upd_user"));
    Upd_Date = TextOf(*rs, QStringLiteral("upd_date"));
    return true;
}

bool MasterEntity::Rec_Get_Code(const QString& code)
{
    return Rec_Get(table().keyColumn + QStringLiteral("=?"), {code});
}

bool MasterEntity::Exists(const QString& code) const
{
    const MasterTable& t = table();
    return RecordExists(t.layout.table, t.keyColumn, t.keyColumn + QStringLiteral("=?"), {code});
}

bool MasterEntity::Rec_Save(SaveIntent intent)
{
    if (const QString refused = refusal(); !refused.isEmpty()) {
        messages().show(kTitleWarning, refused, MsgIcon::Information);
        return false;
    }
    StagedRecord record(table().layout);
    stage(record);
    return SaveStaged(record, table().keyColumn, code(), beforeSave(), intent);
}

}  // namespace tovak
