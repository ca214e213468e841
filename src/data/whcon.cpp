#include "whcon.h"

#include "data/outcome.h"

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

Outcome cWH_Con::ConnectDatabase()
{
    // A port that is no port must not fall back to the default one: that is another server.
    if (!ParseServer(DB_IP_Loc).portValid)
        return Outcome::failed(
            QStringLiteral("The server \"%1\" has a port outside 1-65535.").arg(DB_IP_Loc));
    QString error;
    if (OpenConnection(Params(), &error))
        return Outcome::done();
    return Outcome::failed(error);
}

bool cWH_Con::CloseDBLoc()
{
    CloseConnection();
    return false;
}

}  // namespace tovak
