#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

#include "data/outcome.h"

// Access (Jet 4) database files written from scratch: the head office reads the depots'
// exports in Access and in mdbtools.
namespace tovak {

enum class JetType : unsigned char { Long = 0x04, Double = 0x07, DateTime = 0x08, Text = 0x0A };

struct JetColumn {
    QString name;
    JetType type = JetType::Text;
    int length = 0;  // characters of a text column
};

struct JetTable {
    QString name;
    QList<JetColumn> columns;
    // One value per column: text, whole or floating numbers, dates or date-times; a null
    // QVariant is NULL.
    std::vector<QVariantList> rows;
};

// Writes a new database holding the tables under a temporary name beside the path and puts
// it in place only when it is complete; an old file of that name is replaced then, never
// before. Refused for a value that does not fit its column.
Outcome WriteJetDatabase(const QString& path, const QList<JetTable>& tables);

}  // namespace tovak
