#pragma once

#include <QString>
#include <QVariantList>

#include <optional>

#include "data/database.h"
#include "shared/connectionsettings.h"

namespace tovak {

// The database session built on this computer's connection settings.
class cWH_Con : public ConnectionSettings {
public:
    // The server setting may carry ":port"; without it the driver's default port applies.
    ConnectionParams Params() const;
    // Opens the shared connection; on failure shows the server's message.
    bool ConnectDatabase();
    ExecResult ExecuteSQL(const QString& sql, const QVariantList& values = {});
    std::optional<RowSet> ExecuteSQLReturnRowSet(const QString& sql,
                                                 const QVariantList& values = {});
    bool CekExistRecord(const QString& table, const QString& field, const QString& condition,
                        const QVariantList& values = {});
    void ErrMsg();
    // Closes the connection, ignoring errors; always false.
    bool CloseDBLoc();
};

cWH_Con& gCon();

}  // namespace tovak
