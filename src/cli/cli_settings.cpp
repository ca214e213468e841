/*
 * Implements the "settings" command's two subcommands. show prints the stored connection settings
 * with passwords masked. set merges the options given onto what is stored and saves the result.
 * Both read through cWH_Con::LoadDatabaseReg, and set writes back through SaveReg, so the store's
 * sentinel values are turned into readable text on the way out and normalised before a save. The
 * allowed older release is written through its own SettingsStore, and only after the connection
 * settings are saved.
 */
#include <algorithm>

#include "cli.h"
#include "data/whcon.h"
#include "shared/settingsstore.h"

namespace tovak::cli {

namespace {

// Replaces the store's missing-value sentinel with "(not set)" so an absent setting is never
// printed as the sentinel itself; any other value, an empty one included, is shown as it is.
QString shown(const QString& value)
{
    if (value == SettingsStore::missingValue())
        return QStringLiteral("(not set)");
    return value;
}

// Only tells whether a password is empty; a set password always prints as eight asterisks,
// whatever its length.
QString masked(const QString& secret)
{
    return secret.isEmpty() ? QStringLiteral("(empty)") : QStringLiteral("********");
}

int show()
{
    SettingsStore store;
    out(QStringLiteral("store: %1").arg(SettingsStore::location()));
    // With nothing saved there is nothing to show, and that still counts as success.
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
    // kErrorCuy in FTP_Server is what set stores for an empty --ftp-server, so it is printed as
    // "(none)" rather than as "(not set)".
    out(QStringLiteral("ftp-server: ") + (con.FTP_Server == SettingsStore::kErrorCuy
                                              ? QStringLiteral("(none)")
                                              : shown(con.FTP_Server)));
    out(QStringLiteral("ftp-user: ") + shown(con.FTP_User));
    out(QStringLiteral("ftp-password: ") + masked(con.FTP_Pass));
    return kDone;
}

// True when every UTF-16 unit is at most 0xFF; an empty string passes.
bool isLatin1(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.unicode() <= 0xFF; });
}

int set(const QStringList& args)
{
    const CommandHelp help{
        QStringLiteral("settings set"),
        QStringLiteral("[--db-host HOST[:PORT]] [--db-name NAME] [--db-user USER] "
                       "[--db-password-stdin] [--ftp-server HOST] [--ftp-user USER] "
                       "[--ftp-password-stdin] [--allow-older-release VERSION]"),
        QStringLiteral("Changes this computer's connection settings; what is not given stays "
                       "as stored. Passwords come from standard input, one line each, the "
                       "database password first; at most 32 Latin-1 characters. "
                       "--allow-older-release lets this computer take that older published "
                       "version (empty: only newer ones, the default).")};
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("db-host"),
                      QStringLiteral("Database server, as host or host:port."),
                      QStringLiteral("host")});
    parser.addOption(
        {QStringLiteral("db-name"), QStringLiteral("Database name."), QStringLiteral("name")});
    parser.addOption(
        {QStringLiteral("db-user"), QStringLiteral("Database user."), QStringLiteral("user")});
    parser.addOption({QStringLiteral("ftp-server"),
                      QStringLiteral("FTP server of the report files and updates; empty for "
                                     "none (report downloads and updates are then off)."),
                      QStringLiteral("host")});
    parser.addOption(
        {QStringLiteral("ftp-user"), QStringLiteral("FTP user."), QStringLiteral("user")});
    parser.addOption({QStringLiteral("db-password-stdin"),
                      QStringLiteral("Read the database password from standard input.")});
    parser.addOption({QStringLiteral("ftp-password-stdin"),
                      QStringLiteral("Read the FTP password from standard input.")});
    parser.addOption({QStringLiteral("allow-older-release"),
                      QStringLiteral("An older published version this computer may go back to; "
                                     "empty for none."),
                      QStringLiteral("version")});
    int exitCode = kDone;
    if (!parse(parser, args, help, &exitCode))
        return exitCode;
    // A run with no options at all is refused before anything is loaded, so "settings set" on its
    // own never rewrites the store.
    if (parser.optionNames().isEmpty())
        return usageError(QStringLiteral("nothing to change: give at least one option"),
                          help.command);
    // The port is checked before the store is loaded, so a bad value such as host:70000 ends the
    // command without touching the store; by the message, any port outside 1 to 65535 is refused.
    if (parser.isSet(QStringLiteral("db-host")) &&
        !ParseServer(parser.value(QStringLiteral("db-host"))).portValid)
        return usageError(QStringLiteral("--db-host: the port must be a number from 1 to 65535"),
                          help.command);

    cWH_Con con;
    con.LoadDatabaseReg();
    // Start from what is stored; sentinels become empty values.
    for (QString* v : {&con.DB_IP_Loc, &con.DB_Name_Loc, &con.DB_User_Loc, &con.FTP_User})
        if (*v == SettingsStore::kErrorCuy || *v == SettingsStore::missingValue())
            v->clear();
    // The FTP server is normalised the other way round: an empty or missing value becomes
    // kErrorCuy, the same value an empty --ftp-server produces below.
    if (con.FTP_Server.isEmpty() || con.FTP_Server == SettingsStore::missingValue())
        con.FTP_Server = SettingsStore::kErrorCuy;
    // When nothing is saved yet, both passwords start empty, so the first save holds only
    // passwords read from standard input.
    if (!SettingsStore().exists()) {
        con.DB_Pwd_Loc.clear();
        con.FTP_Pass.clear();
    }

    // Each option given replaces the stored value, trimmed; an option given as an empty string
    // clears that value.
    if (parser.isSet(QStringLiteral("db-host")))
        con.DB_IP_Loc = parser.value(QStringLiteral("db-host")).trimmed();
    if (parser.isSet(QStringLiteral("db-name")))
        con.DB_Name_Loc = parser.value(QStringLiteral("db-name")).trimmed();
    if (parser.isSet(QStringLiteral("db-user")))
        con.DB_User_Loc = parser.value(QStringLiteral("db-user")).trimmed();
    // An empty --ftp-server is kept as kErrorCuy, which show prints as "(none)".
    if (parser.isSet(QStringLiteral("ftp-server"))) {
        const QString ftp = parser.value(QStringLiteral("ftp-server")).trimmed();
        con.FTP_Server = ftp.isEmpty() ? SettingsStore::kErrorCuy : ftp;
    }
    if (parser.isSet(QStringLiteral("ftp-user")))
        con.FTP_User = parser.value(QStringLiteral("ftp-user")).trimmed();
    // The order of this list is the order in which lines are read from standard input. With both
    // options, the first line becomes the database password and the second the FTP password, in
    // whatever order the options were typed.
    const QList<QPair<QString, QString*>> secrets{
        {QStringLiteral("db-password-stdin"), &con.DB_Pwd_Loc},
        {QStringLiteral("ftp-password-stdin"), &con.FTP_Pass}};
    for (const auto& [option, target] : secrets) {
        if (!parser.isSet(option))
            continue;
        const std::optional<QString> secret = readSecret(option.startsWith(QLatin1String("db"))
                                                             ? QStringLiteral("Database password: ")
                                                             : QStringLiteral("FTP password: "));
        // A failed read ends the command with kFailed and nothing saved.
        if (!secret)
            return kFailed;
        // size() counts UTF-16 units, and Latin-1 text has one unit per character, so a
        // 33-character password is refused. The refusal returns before SaveReg, so nothing is
        // saved.
        if (secret->size() > 32 || !isLatin1(*secret))
            return usageError(QStringLiteral("passwords can have at most 32 Latin-1 characters"),
                              help.command);
        *target = *secret;
    }
    // The connection settings are written first. If the older release cannot be written
    // afterwards, the connection settings stay saved and the command still fails.
    if (!con.SaveReg()) {
        err(QStringLiteral("cannot write ") + SettingsStore::location());
        return kFailed;
    }
    if (parser.isSet(QStringLiteral("allow-older-release"))) {
        SettingsStore store;
        // An empty value is stored as given; by the help text, that means only newer releases are
        // taken.
        store.setAllowedOlderRelease(parser.value(QStringLiteral("allow-older-release")).trimmed());
        if (!store.sync()) {
            err(QStringLiteral("cannot write ") + SettingsStore::location());
            return kFailed;
        }
    }
    out(QStringLiteral("settings saved to ") + SettingsStore::location());
    return kDone;
}

}  // namespace

// Routes "show" and "set" through dispatch. show gets a parser with no options of its own, so its
// help and argument checks go through parse before show runs.
int settingsCommand(const QStringList& args)
{
    return dispatch(
        args, QStringLiteral("This computer's connection settings."),
        {{QStringLiteral("show"), QStringLiteral("show the settings, passwords masked"),
          [](const QStringList& a) {
              QCommandLineParser parser;
              int exitCode = kDone;
              if (!parse(parser, a,
                         {QStringLiteral("settings show"), QString(),
                          QStringLiteral("Shows this computer's connection settings and where "
                                         "they are stored; passwords are masked.")},
                         &exitCode))
                  return exitCode;
              return show();
          }},
         {QStringLiteral("set"), QStringLiteral("change the settings"), set}});
}

}  // namespace tovak::cli
