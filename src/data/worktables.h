#pragma once

#include <QList>
#include <QString>

#include "data/database.h"
#include "data/outcome.h"

// Working tables of the reports and imports: temporary tables that live as long as the
// connection. Names come from MakeTempName, never from typed text.
namespace tovak {

struct WorkColumn {
    QString name;
    QString type;  // a PostgreSQL column type with its default, e.g. "integer DEFAULT 0"
};

// "CREATE TEMP TABLE name (col type, ...);"
QString CreateTempTableText(const QString& name, const QList<WorkColumn>& columns);

// The product master import rows.
QString ProductImportTableText(const QString& name);

// Creates the working table from the select, adds the period and the default company's
// name and first address line to every row.
Outcome StageReportTable(const QString& name, const Statement& select, const QString& period);

}  // namespace tovak
