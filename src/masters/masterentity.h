#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include "data/database.h"
#include "data/staging.h"

namespace tovak {

// What the master pattern needs to know of a table.
struct MasterTable {
    TableLayout layout;  // the columns a save writes, in the table's order
    QString keyColumn;   // the code column
    QString selectList;  // "Select ..." of Rec_Get
    QString source;      // the table or the view Rec_Get reads
};

// One row of a master table: read by code, saved by the builders. Subclasses name the
// table and move their properties to and from the row.
class MasterEntity {
public:
    virtual ~MasterEntity() = default;

    QString Ins_User, Ins_Date, Ins_Comp, Upd_User, Upd_Date, Upd_Comp;

    // Reads the first row that meets the condition (placeholders bound to the values);
    // not found, with the properties as they were, when there is none.
    Found Rec_Get(const QString& condition, const QVariantList& values = {});
    // The row of the code.
    Found Rec_Get_Code(const QString& code);
    // Whether a row with the code exists.
    Found Exists(const QString& code) const;
    // Inserts or updates the row in its own transaction. Refused by a rule of the row; a
    // row meant to be new is never written over an existing one.
    Outcome Rec_Save(SaveIntent intent = SaveIntent::Either);

    virtual QString code() const = 0;
    virtual const MasterTable& table() const = 0;

protected:
    virtual void readRow(const RowSet& row) = 0;
    virtual void stage(StagedRecord& record) const = 0;
    // Statements that run first in the save's transaction (the "default flag" rule).
    virtual QList<Statement> beforeSave() const { return {}; }
    // A rule of the row that refuses the save; empty when it passes.
    virtual QString refusal() const { return {}; }
};

// A text column's value, empty when NULL.
QString TextOf(const RowSet& row, const QString& column);

}  // namespace tovak
