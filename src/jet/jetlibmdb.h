#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "jet/jetreader.h"

// The reading of an Access table through libmdb itself. libmdb trusts the pages it reads: a
// damaged file can crash it or make it loop while it eats memory, so only the reader process
// (tovak-jetread) calls this, under its limits; the program asks that process through
// ReadJetTable.
namespace tovak {

// path empty: the file's bytes are given. name: the file as the messages name it.
JetRead ReadJetTableWithLibmdb(const QString& path, QByteArray bytes, const QString& name,
                               const QString& table, const QStringList& columns);

}  // namespace tovak
