/*
 * Moves the connection settings between the settings store and cWH_Con's process-wide fields,
 * unscrambling the two passwords with the store's pass phrase on load and scrambling them on save,
 * and opens the shared database session from them. Params and ConnectDatabase read the fields as
 * they stand, so stored values apply only after LoadDatabaseReg. The query and error methods hand
 * their arguments straight to the data layer's functions.
 */
#include "whcon.h"

#include "app/messages.h"
#include "app/settingsstore.h"
#include "shared/scramble.h"

namespace tovak {

// Created on first call; since the fields are static, any other instance sees the same values.
cWH_Con& gCon()
{
    static cWH_Con con;
    return con;
}

void cWH_Con::LoadDatabaseReg()
{
    SettingsStore store;
    const QByteArray phrase = store.passPhrase();
    DB_IP_Loc = store.readText(SettingsStore::DbServer);
    DB_Name_Loc = store.readText(SettingsStore::DbName);
    DB_User_Loc = store.readText(SettingsStore::DbUser);
    // The password passes through Latin-1 both ways, so it comes back unchanged only when every
    // character is Latin-1.
    DB_Pwd_Loc =
        QString::fromLatin1(ScrambleText(store.readBytes(SettingsStore::DbPassword), phrase));

    FTP_Server = store.readText(SettingsStore::FtpServer);
    // A missing FTP server reads as the store's marker value and becomes an empty string; the
    // database fields keep whatever the store returns.
    if (FTP_Server == SettingsStore::missingValue())
        FTP_Server.clear();
    FTP_User = store.readText(SettingsStore::FtpUser);
    const QByteArray ftpPass = store.readBytes(SettingsStore::FtpPassword);
    // Empty stored bytes give an empty password without unscrambling.
    FTP_Pass = ftpPass.isEmpty() ? QString() : QString::fromLatin1(ScrambleText(ftpPass, phrase));
}

bool cWH_Con::SaveReg()
{
    SettingsStore store;
    const QByteArray phrase = store.passPhrase();
    store.writeText(SettingsStore::DbServer, DB_IP_Loc);
    store.writeText(SettingsStore::DbName, DB_Name_Loc);
    store.writeText(SettingsStore::DbUser, DB_User_Loc);
    store.writeBytes(SettingsStore::DbPassword, ScrambleText(DB_Pwd_Loc.toLatin1(), phrase));
    store.writeText(SettingsStore::FtpServer, FTP_Server);
    store.writeText(SettingsStore::FtpUser, FTP_User);
    store.writeBytes(SettingsStore::FtpPassword, ScrambleText(FTP_Pass.toLatin1(), phrase));
    // The result depends only on writing the store; the values are not read back.
    return store.sync();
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
        messages().show(kTitleInfo,
                        QStringLiteral("The server \"%1\" has a port outside 1-65535.")
                            .arg(DB_IP_Loc),
                        MsgIcon::Critical);
        return false;
    }
    QString error;
    // OpenConnection fills error on failure; that text is what the message box shows.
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
