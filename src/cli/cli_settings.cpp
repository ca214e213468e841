#include <algorithm>

#include "app/settingsstore.h"
#include "app/whcon.h"
#include "cli.h"

namespace tovak::cli {

namespace {

QString shown(const QString& value)
{
    if (value == SettingsStore::missingValue())
        return QStringLiteral("(not set)");
    return value;
}

QString masked(const QString& secret)
{
    return secret.isEmpty() ? QStringLiteral("(empty)") : QStringLiteral("********");
}

int show()
{
    SettingsStore store;
    out(QStringLiteral("store: %1").arg(SettingsStore::location()));
    if (!store.exists()) {
        out(QStringLiteral("no settings saved on this computer"));
        return kDone;
    }
    cWH_Con con;
    con.LoadDatabaseReg();
    out(QStringLiteral("db-host: ") + shown(con.DB_IP_Loc));
    out(QStringLiteral("db-name: ") + shown(con.DB_Name_Loc));
    out(QStringLiteral("db-user: ") + shown(con.DB_User_Loc));
    out(QStringLiteral("db-password: ") + masked(con.DB_Pwd_Loc));
    out(QStringLiteral("ftp-server: ") + (con.FTP_Server == SettingsStore::kErrorCuy
                                              ? QStringLiteral("(none)")
                                              : shown(con.FTP_Server)));
    out(QStringLiteral("ftp-user: ") + shown(con.FTP_User));
    out(QStringLiteral("ftp-password: ") + masked(con.FTP_Pass));
    return kDone;
}

int set(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes this computer's connection settings; passwords come from standard input, "
        "one line each, the database password first."));
    const QStringList textOptions = {QStringLiteral("db-host"), QStringLiteral("db-name"),
                                     QStringLiteral("db-user"), QStringLiteral("ftp-server"),
                                     QStringLiteral("ftp-user")};
    for (const QString& name : textOptions)
        parser.addOption({name, name, QStringLiteral("value")});
    parser.addOption({QStringLiteral("db-password-stdin"),
                      QStringLiteral("Read the database password from standard input.")});
    parser.addOption({QStringLiteral("ftp-password-stdin"),
                      QStringLiteral("Read the FTP password from standard input.")});
    if (!parse(parser, args))
        return kUsage;

    cWH_Con con;
    con.LoadDatabaseReg();
    // Start from what is stored; sentinels become empty values.
    for (QString* v : {&con.DB_IP_Loc, &con.DB_Name_Loc, &con.DB_User_Loc, &con.FTP_User})
        if (*v == SettingsStore::kErrorCuy || *v == SettingsStore::missingValue())
            v->clear();
    if (con.FTP_Server.isEmpty() || con.FTP_Server == SettingsStore::missingValue())
        con.FTP_Server = SettingsStore::kErrorCuy;
    if (!SettingsStore().exists()) {
        con.DB_Pwd_Loc.clear();
        con.FTP_Pass.clear();
    }

    if (parser.isSet(QStringLiteral("db-host")))
        con.DB_IP_Loc = parser.value(QStringLiteral("db-host")).trimmed();
    if (parser.isSet(QStringLiteral("db-name")))
        con.DB_Name_Loc = parser.value(QStringLiteral("db-name")).trimmed();
    if (parser.isSet(QStringLiteral("db-user")))
        con.DB_User_Loc = parser.value(QStringLiteral("db-user")).trimmed();
    if (parser.isSet(QStringLiteral("ftp-server"))) {
        const QString ftp = parser.value(QStringLiteral("ftp-server")).trimmed();
        con.FTP_Server = ftp.isEmpty() ? SettingsStore::kErrorCuy : ftp;
    }
    if (parser.isSet(QStringLiteral("ftp-user")))
        con.FTP_User = parser.value(QStringLiteral("ftp-user")).trimmed();
    if (parser.isSet(QStringLiteral("db-password-stdin")))
        con.DB_Pwd_Loc = readSecret(QStringLiteral("Database password: "));
    if (parser.isSet(QStringLiteral("ftp-password-stdin")))
        con.FTP_Pass = readSecret(QStringLiteral("FTP password: "));
    for (const QString* secret : {&con.DB_Pwd_Loc, &con.FTP_Pass}) {
        const bool latin1 = std::all_of(secret->cbegin(), secret->cend(),
                                        [](QChar ch) { return ch.unicode() <= 0xFF; });
        if (secret->size() > 32 || !latin1) {
            err(QStringLiteral("passwords can have at most 32 Latin-1 characters"));
            return kUsage;
        }
    }
    if (!con.SaveReg()) {
        err(QStringLiteral("cannot write ") + SettingsStore::location());
        return kFailed;
    }
    out(QStringLiteral("settings saved to ") + SettingsStore::location());
    return kDone;
}

}  // namespace

int settingsCommand(const QStringList& args)
{
    const QString sub = args.value(1);
    if (sub == QLatin1String("show"))
        return show();
    if (sub == QLatin1String("set"))
        return set(args.mid(1));
    err(QStringLiteral("usage: tovakctl settings show|set [options]"));
    return kUsage;
}

}  // namespace tovak::cli
