#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

#include "data/outcome.h"

// Tables of Access files written by others: the depots' exports, from this program or from
// Access itself (compressed text, decimal or double numbers), read through libmdb.
namespace tovak {

struct JetRead {
    Outcome outcome;
    std::vector<QVariantList> rows;
};

// The named columns of a table, in the order asked, names matched without regard to case.
// Text comes as QString (a text of no characters reads as NULL, as libmdb gives it), every
// kind of number as double, dates as QDateTime; NULL as a null QVariant. Refused with a
// message naming the file when it is not an Access database, lacks the table or a column, or
// gives fewer rows than its table holds (a damaged page).
JetRead ReadJetTable(const QString& path, const QString& table, const QStringList& columns);
// The same from a file's bytes already in memory, named as given in the messages.
JetRead ReadJetTableFrom(QByteArray bytes, const QString& name, const QString& table,
                         const QStringList& columns);

}  // namespace tovak
