/*
 * Turns a StagedRecord, which is a table layout plus the values set on it, into one parameterised
 * INSERT or UPDATE and runs it. SaveStagedWhere first tests whether the key's row exists. It then
 * stamps the matching audit fields and builds the statement through boundValue, which converts
 * each field into the value bound to its placeholder. Finally it hands the statement, after any
 * earlier statements, to one transaction. A record keeps only a pointer to its layout, so the
 * layout must outlive every record made from it.
 */
#include "staging.h"

#include <QDateTime>

#include "data/database.h"
#include "shared/session.h"

namespace tovak {

namespace {

// Audit columns are recognised by prefix: the insert builder skips every upd_ column and the
// update builder skips every ins_ column.
const QString kInsPrefix = QStringLiteral("ins_");
const QString kUpdPrefix = QStringLiteral("upd_");

bool isTextType(FieldType t)
{
    return t == FieldType::Text || t == FieldType::LongText;
}

// The value as it is bound: text as text, dates without their time of day.
Outcome boundValue(const FieldDef& f, const StagedRecord& r, QVariant* out)
{
    // A field counts as set only when it was set and its value is not null, so set(name,
    // QVariant()) behaves like a field never set.
    const QVariant v = r.value(f.name);
    const bool set = r.isSet(f.name) && !v.isNull();
    // Text is never bound as NULL: an unset text binds as an empty string, whatever the field's
    // nullable flag says.
    if (isTextType(f.type)) {
        *out = set ? v.toString() : QString(QLatin1String(""));
        return Outcome::done();
    }
    // An unset date binds as a typed NULL date. A date-time, such as the audit stamps, loses its
    // time of day: 14 March 10:42 binds as 14 March.
    if (f.type == FieldType::Date) {
        if (!set)
            *out = QVariant(QMetaType::fromType<QDate>());
        else
            *out = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        return Outcome::done();
    }
    // Only numbers and booleans get this far; a nullable one with no value binds a NULL typed as
    // double.
    if (!set && f.nullable) {
        *out = QVariant(QMetaType::fromType<double>());
        return Outcome::done();
    }
    // An unset number or boolean that is not nullable fails the whole build with table.field in
    // the message, so no statement is produced.
    if (!set)
        return Outcome::failed(
            QStringLiteral("%1.%2 has no value to save.").arg(r.layout().table, f.name));
    // Int16 and Int32 bind as int; Double, Decimal and any other type bind as double.
    switch (f.type) {
    case FieldType::Bool:
        *out = v.toBool();
        break;
    case FieldType::Int16:
    case FieldType::Int32:
        *out = v.toInt();
        break;
    default:
        *out = v.toDouble();
        break;
    }
    return Outcome::done();
}

}  // namespace

// The order matters: insertAuditFields takes the first three entries, so the ins_ columns must
// stay first.
QList<FieldDef> TableLayout::auditFields()
{
    return {{QStringLiteral("ins_user"), FieldType::Text, 20},
            {QStringLiteral("ins_date"), FieldType::Date, 0},
            {QStringLiteral("ins_comp"), FieldType::Text, 20},
            {QStringLiteral("upd_user"), FieldType::Text, 20},
            {QStringLiteral("upd_date"), FieldType::Date, 0},
            {QStringLiteral("upd_comp"), FieldType::Text, 20}};
}

QList<FieldDef> TableLayout::insertAuditFields()
{
    return auditFields().mid(0, 3);
}

StagedRecord::StagedRecord(const TableLayout& layout) : m_layout(&layout) {}

// A name outside the layout is dropped and reported with false; setting the same name again
// replaces the earlier value.
bool StagedRecord::set(const QString& name, const QVariant& value)
{
    for (const FieldDef& f : m_layout->fields) {
        if (f.name == name) {
            m_values.insert(name, value);
            return true;
        }
    }
    return false;
}

QVariant StagedRecord::value(const QString& name) const
{
    return m_values.value(name);
}

bool StagedRecord::isSet(const QString& name) const
{
    return m_values.contains(name);
}

// The local clock is stored in the record, but BuildInsert writes ins_date as the server's now(),
// so only the user and computer stamps reach the row.
void StagedRecord::stampInsert()
{
    set(QStringLiteral("ins_user"), session().gUserCode);
    set(QStringLiteral("ins_date"), QDateTime::currentDateTime());
    set(QStringLiteral("ins_comp"), ComputerName());
}

void StagedRecord::stampUpdate()
{
    set(QStringLiteral("upd_user"), session().gUserCode);
    set(QStringLiteral("upd_date"), QDateTime::currentDateTime());
    set(QStringLiteral("upd_comp"), ComputerName());
}

Outcome BuildInsert(const StagedRecord& record, const QString& table, Statement* out)
{
    QStringList columns;
    QStringList placeholders;
    QVariantList values;
    // Columns follow the layout's order, and placeholders and values are appended in step, so the
    // nth ? binds the nth value.
    for (const FieldDef& f : record.layout().fields) {
        if (f.name.startsWith(kUpdPrefix))
            continue;
        columns << f.name;
        // ins_date adds a column but no value, so values can be shorter than columns: a layout of
        // code, name, ins_user and ins_date gives four columns and three values.
        if (f.name == QLatin1String("ins_date")) {
            placeholders << QStringLiteral("now()");
            continue;
        }
        QVariant v;
        if (Outcome o = boundValue(f, record, &v); !o)
            return o;
        placeholders << QStringLiteral("?");
        values << v;
    }
    out->sql = QStringLiteral("INSERT INTO ") + table + QLatin1Char('(') +
               columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
               placeholders.join(QLatin1Char(',')) + QLatin1Char(')');
    out->values = values;
    return Outcome::done();
}

Outcome BuildUpdate(const StagedRecord& record, const QString& table, const QString& condition,
                    const QVariantList& conditionValues, Statement* out)
{
    QStringList sets;
    QVariantList values;
    for (const FieldDef& f : record.layout().fields) {
        if (f.name.startsWith(kInsPrefix))
            continue;
        // upd_date likewise takes the server's clock and binds no value.
        if (f.name == QLatin1String("upd_date")) {
            sets << f.name + QStringLiteral("=now()");
            continue;
        }
        QVariant v;
        if (Outcome o = boundValue(f, record, &v); !o)
            return o;
        sets << f.name + QStringLiteral("=?");
        values << v;
    }
    out->sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
               sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE ") + condition;
    // The SET values come first and the condition's values after them, matching the order of the ?
    // marks in the text.
    out->values = values + conditionValues;
    return Outcome::done();
}

Outcome SaveStaged(StagedRecord& record, const QString& keyColumn, const QString& code,
                   const QList<Statement>& before, SaveIntent intent)
{
    // The code is trimmed before it is bound, so " A01 " and "A01" address the same row.
    return SaveStagedWhere(record, keyColumn + QStringLiteral("=?"), {code.trimmed()}, before,
                           intent);
}

Outcome SaveStagedWhere(StagedRecord& record, const QString& keyCondition,
                        const QVariantList& keyValues, const QList<Statement>& before,
                        SaveIntent intent)
{
    const TableLayout& layout = record.layout();
    // A failed existence test ends the save: it is no proof that the row is new.
    const std::optional<bool> exists =
        CheckRecordExists(layout.table, layout.fields.first().name, keyCondition, keyValues);
    if (!exists)
        return DbFailure();
    if (*exists && intent == SaveIntent::NewRow)
        return Outcome::refusedWith(
            QStringLiteral("The code %1 was saved on another computer after it was opened here "
                           "as new; nothing was saved. Clear the screen and open the code again.")
                .arg(keyValues.value(0).toString()));
    Statement statement;
    Outcome built;
    // Each builder skips the other branch's audit columns, so stamping only the chosen branch is
    // enough.
    if (*exists) {
        record.stampUpdate();
        // A space is prefixed to the condition before BuildUpdate appends it after WHERE.
        built = BuildUpdate(record, layout.table, QLatin1Char(' ') + keyCondition, keyValues,
                            &statement);
    } else {
        record.stampInsert();
        built = BuildInsert(record, layout.table, &statement);
    }
    if (!built)
        return built;
    return WriteInTransaction(before + QList<Statement>{statement});
}

QString MakeTempName(const QString& base)
{
    // The counter lasts for the whole process, is shared by every base and is never reset: a first
    // call with "stk" gives "stk_1", and the next call with any base ends in _2.
    static int counter = 0;
    ++counter;
    return QLatin1Char('"') + base + QLatin1Char('_') + QString::number(counter) + QLatin1Char('"');
}

}  // namespace tovak
