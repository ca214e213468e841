#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

#include "data/outcome.h"

// Access (Jet 4) database files written from scratch: the head office reads the depots'
// exports in Access and in mdbtools.
namespace tovak {

enum class JetType : unsigned char {
    Long = 0x04,
    Double = 0x07,
    DateTime = 0x08,
    Text = 0x0A,
    Decimal = 0x10,
};

struct JetColumn {
    QString name;
    JetType type = JetType::Text;
    int length = 0;      // characters of a text column
    int precision = 18;  // digits of a decimal column, at most 18
    int scale = 0;       // of them after the point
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
// before. Refused for a value that does not fit its column (a decimal that would have to be
// rounded does not fit).
Outcome WriteJetDatabase(const QString& path, const QList<JetTable>& tables);

}  // namespace tovak
