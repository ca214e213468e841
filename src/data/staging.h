#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "data/database.h"
#include "data/outcome.h"

// Staged records and the INSERT/UPDATE builders every save goes through. The builders
// produce statement text with '?' placeholders and the values to bind, so a value is saved
// exactly as typed.
namespace tovak {

enum class FieldType {
    Text = 202,      // text of at most n characters
    LongText = 203,  // long text of at most n characters
    Date = 7,
    Int32 = 3,
    Int16 = 2,
    Double = 5,
    Decimal = 14,
    Bool = 11,
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int width = 0;          // characters, for the text types
    bool nullable = false;  // a number that may be saved as NULL when it has no value
};

// A table's columns in the table's order, as a save writes them.
struct TableLayout {
    QString table;
    QList<FieldDef> fields;

    // The six audit columns that close most master and settings layouts.
    static QList<FieldDef> auditFields();
    // The three insert-only audit columns of tables that are never updated.
    static QList<FieldDef> insertAuditFields();
};

// One row in a table's layout. A field that was never set is "unset".
class StagedRecord {
public:
    explicit StagedRecord(const TableLayout& layout);

    const TableLayout& layout() const { return *m_layout; }
    // Sets a field; false when the layout has no such column.
    bool set(const QString& name, const QVariant& value);
    QVariant value(const QString& name) const;
    bool isSet(const QString& name) const;

    // Fill the insert or update audit fields: the user, the clock and the computer.
    void stampInsert();
    void stampUpdate();

private:
    const TableLayout* m_layout;
    QHash<QString, QVariant> m_values;
};

// INSERT of every field but the upd_ ones; ins_date is the server's now(). An unset text
// is '', an unset date NULL; an unset number or boolean is refused.
Outcome BuildInsert(const StagedRecord& record, const QString& table, Statement* out);
// UPDATE of every field but the ins_ ones; upd_date is now(). The condition has its own
// placeholders and values, which follow the fields' values.
Outcome BuildUpdate(const StagedRecord& record, const QString& table, const QString& condition,
                    const QVariantList& conditionValues, Statement* out);

// What a save may do to the row of its code.
enum class SaveIntent {
    Either,  // update the row when it exists, else insert it
    NewRow,  // insert only: an existing row is refused, never written over
};

// The save of an entity: the existence test on the key, then UPDATE (condition on the
// trimmed key) or INSERT, with any extra statements first, all in one transaction. On
// error rolls back and returns the server's text; so does a failed test. A new row whose
// code another computer saved meanwhile is refused.
Outcome SaveStaged(StagedRecord& record, const QString& keyColumn, const QString& code,
                   const QList<Statement>& before = {}, SaveIntent intent = SaveIntent::Either);
// The same for a key of several columns: the condition with its placeholders and values.
Outcome SaveStagedWhere(StagedRecord& record, const QString& keyCondition,
                        const QVariantList& keyValues, const QList<Statement>& before = {},
                        SaveIntent intent = SaveIntent::Either);

// A working-table name unique within the run: "base_N" in double quotes.
QString MakeTempName(const QString& base);

}  // namespace tovak
