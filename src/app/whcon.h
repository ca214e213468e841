#pragma once

#include <QString>
#include <QVariantList>

#include <optional>

#include "data/database.h"

namespace tovak {

// The computer's connection settings and the database session built on them. The values
// are process-wide: every instance sees the same ones.
class cWH_Con {
public:
    static inline QString DB_IP_Loc;
    static inline QString DB_Name_Loc;
    static inline QString DB_User_Loc;
    static inline QString DB_Pwd_Loc;   // plain in memory, scrambled in the store
    static inline QString DB_Port_Loc;  // never stored, read or used
    static inline QString FTP_Server;
    static inline QString FTP_User;
    static inline QString FTP_Pass;  // plain in memory, scrambled in the store

    void LoadDatabaseReg();
    // False when the store could not be written.
    bool SaveReg();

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
