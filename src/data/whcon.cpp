#include "whcon.h"

#include "shared/messages.h"

namespace tovak {

cWH_Con& gCon()
{
    static cWH_Con con;
    return con;
}

ConnectionParams cWH_Con::Params() const
{
    const ServerAddress address = ParseServer(DB_IP_Loc);
    ConnectionParams p;
    p.host = address.host;
    p.port = address.port;
    p.dbName = DB_Name_Loc;
    p.user = DB_User_Loc;
    p.password = DB_Pwd_Loc;
    return p;
}

bool cWH_Con::ConnectDatabase()
{
    // A port that is no port must not fall back to the default one: that is another server.
    if (!ParseServer(DB_IP_Loc).portValid) {
        messages().show(
            kTitleInfo,
            QStringLiteral("The server \"%1\" has a port outside 1-65535.").arg(DB_IP_Loc),
            MsgIcon::Critical);
        return false;
    }
    QString error;
    if (OpenConnection(Params(), &error))
        return true;
    messages().show(kTitleInfo, error, MsgIcon::Critical);
    return false;
}

ExecResult cWH_Con::ExecuteSQL(const QString& sql, const QVariantList& values)
{
    return RunSQL(sql, values);
}

std::optional<RowSet> cWH_Con::ExecuteSQLReturnRowSet(const QString& sql,
                                                      const QVariantList& values)
{
    return OpenRowSet(sql, values);
}

bool cWH_Con::CekExistRecord(const QString& table, const QString& field, const QString& condition,
                             const QVariantList& values)
{
    return RecordExists(table, field, condition, values);
}

void cWH_Con::ErrMsg()
{
    ShowErrorBox();
}

bool cWH_Con::CloseDBLoc()
{
    CloseConnection();
    return false;
}

}  // namespace tovak
