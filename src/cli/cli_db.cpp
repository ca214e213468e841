/*
 * Sets up, upgrades and describes the database, and writes its operational calendar. dbCommand and
 * calendarCommand hand their subcommands to dispatch. Init and calendar generate build their own
 * parsers so every option is checked before connecting. Upgrade and status go through
 * connectedCommand and do their work only once connected. Init and calendar generate share the
 * --scheme option and schemeFrom, and every outcome ends in report, so the exit code follows the
 * outcome's kind.
 */
#include <QDate>

#include "cli.h"
#include "data/calendar.h"
#include "data/schema.h"
#include "headoffice/headoffice.h"
#include "masters/useraccount.h"
#include "shared/session.h"

namespace tovak::cli {

namespace {

// Reads --scheme into *scheme: an empty or absent value and "445" give FourFourFive, and "iso"
// gives Iso. Anything else prints the usage error and returns false with *scheme untouched.
// usageError's exit code is dropped here, so callers return kUsage themselves.
bool schemeFrom(const QCommandLineParser& parser, const QString& command, CalendarScheme* scheme)
{
    const QString name = parser.value(QStringLiteral("scheme"));
    if (name.isEmpty() || name == QLatin1String("445")) {
        *scheme = CalendarScheme::FourFourFive;
        return true;
    }
    if (name == QLatin1String("iso")) {
        *scheme = CalendarScheme::Iso;
        return true;
    }
    usageError(QStringLiteral("--scheme takes 445 or iso"), command);
    return false;
}

// One option object shared by both commands that take --scheme, so its name, help text and value
// name stay the same.
const QCommandLineOption kSchemeOption(QStringLiteral("scheme"),
                                       QStringLiteral("Calendar scheme: 445 (default) or iso."),
                                       QStringLiteral("scheme"));

int dbInit(const QStringList& args)
{
    const CommandHelp help{
        QStringLiteral("db init"),
        QStringLiteral("--admin CODE [--name NAME] [--scheme 445|iso] [connection options]"),
        QStringLiteral("Creates the TOVAK schema, the system settings, the document counters and "
                       "two years of calendar in an empty database, with the first super "
                       "user. The super user's password is read from standard input.")};
    QCommandLineParser parser;
    addConnectionOptions(parser);
    parser.addOption({QStringLiteral("admin"),
                      QStringLiteral("Code of the first super user: 1 to 20 letters or digits."),
                      QStringLiteral("code")});
    parser.addOption({QStringLiteral("name"),
                      QStringLiteral("Name of the first super user (default: Administrator)."),
                      QStringLiteral("name")});
    parser.addOption(kSchemeOption);
    int exitCode = kDone;
    if (!parse(parser, args, help, &exitCode))
        return exitCode;
    // Left without a value on purpose: schemeFrom sets it on every path that returns true, and a
    // false return leaves the function first.
    CalendarScheme scheme;
    if (!schemeFrom(parser, help.command, &scheme))
        return kUsage;
    InitOptions o;
    // The code is trimmed and upper-cased before it is checked, so " adm1 " becomes ADM1. An
    // absent option reads as empty and is caught next.
    o.adminCode = parser.value(QStringLiteral("admin")).trimmed().toUpper();
    if (o.adminCode.isEmpty())
        return usageError(QStringLiteral("db init needs --admin CODE"), help.command);
    if (!IsValidUserCode(o.adminCode))
        return usageError(
            QStringLiteral("the administrator code must be 1 to 20 letters or digits"),
            help.command);
    o.adminName = parser.isSet(QStringLiteral("name")) ? parser.value(QStringLiteral("name"))
                                                       : QStringLiteral("Administrator");
    // The new database is dated by this computer's clock, not the server's.
    o.today = QDate::currentDate();
    o.scheme = scheme;
    // Connecting comes after every option is checked, so usage errors never wait on the server. It
    // also comes before the password prompt, so a connection that fails never asks for a password.
    if (const std::optional<int> failed = connect(parser))
        return *failed;
    const std::optional<QString> password =
        readSecret(QStringLiteral("Password for %1: ").arg(o.adminCode));
    // readSecret has already said why it gave nothing (input ended, too long or not UTF-8), so
    // only the exit code remains to return.
    if (!password)
        return kFailed;
    o.adminPassword = *password;
    return report(InitDatabase(o));
}

int dbStatus()
{
    SchemaStatus s;
    // A failed read is reported as it is, and none of the status lines are printed.
    if (Outcome o = ReadSchemaStatus(&s); !o)
        return report(o);
    // Each line puts the database's figure beside this program's, so a mismatch between them shows
    // at a glance.
    out(QStringLiteral("schema version: %1 (this program: %2)")
            .arg(s.version)
            .arg(LatestSchemaVersion()));
    out(QStringLiteral("sys_ver: %1 (this program: %2)").arg(s.sysVer, ProgramVersionText()));
    // Printed day first with a four-digit year.
    out(QStringLiteral("system date: %1").arg(s.systemDate.toString(QStringLiteral("dd/MM/yyyy"))));
    out(QStringLiteral("locked: %1").arg(s.locked ? QStringLiteral("yes") : QStringLiteral("no")));
    return kDone;
}

int dbUpgrade()
{
    // A head office upgrades its copies of every depot's tables, before the depots.
    const std::optional<bool> headOffice = IsHeadOffice();
    // When the role of this database cannot be read, the command ends with DbFailure's outcome
    // rather than guessing between head office and depot.
    if (!headOffice)
        return report(DbFailure());
    // A head office returns here after its own upgrade; the depot steps below never run for it.
    if (*headOffice)
        return report(UpgradeHeadOffice());
    const Outcome schema = UpgradeDatabase();
    if (!schema)
        return report(schema);
    // The schema's message is printed before the password step, so it stays shown even if hashing
    // fails. HashLegacyPasswords runs only after the schema upgrade succeeded.
    out(schema.message);
    return report(HashLegacyPasswords());
}

int calendarGenerate(const QStringList& args)
{
    const CommandHelp help{
        QStringLiteral("calendar generate"),
        QStringLiteral("--from YEAR --years N [--scheme 445|iso] [--replace] [connection options]"),
        QStringLiteral("Writes the operational calendar: the weeks of whole international years "
                       "with their local period week, month and year. Years that already have "
                       "weeks are refused unless --replace is given, since past periods would "
                       "change.")};
    QCommandLineParser parser;
    addConnectionOptions(parser);
    parser.addOption({QStringLiteral("from"),
                      QStringLiteral("First international year (1900 to 9000)."),
                      QStringLiteral("year")});
    parser.addOption({QStringLiteral("years"), QStringLiteral("Number of years (1 to 100)."),
                      QStringLiteral("n")});
    parser.addOption(kSchemeOption);
    parser.addOption(
        {QStringLiteral("replace"), QStringLiteral("Write years that already have weeks anew.")});
    int exitCode = kDone;
    if (!parse(parser, args, help, &exitCode))
        return exitCode;
    bool okFrom = false;
    bool okYears = false;
    const int from = parser.value(QStringLiteral("from")).toInt(&okFrom);
    const int years = parser.value(QStringLiteral("years")).toInt(&okYears);
    // Both values are checked together, and either one failing gives the same usage error. toInt
    // fails on absent or non-numeric text; for example, --from 2026 --years 0 is refused because
    // of the years.
    if (!okFrom || from < 1900 || from > 9000 || !okYears || years < 1 || years > 100)
        return usageError(QStringLiteral("--from takes a year (1900 to 9000) and --years 1 to 100"),
                          help.command);
    CalendarScheme scheme;
    if (!schemeFrom(parser, help.command, &scheme))
        return kUsage;
    if (const std::optional<int> failed = connect(parser))
        return *failed;
    // The calendar is generated in memory first and saved in one call. --replace is passed through
    // to SaveCalendar.
    return report(SaveCalendar(GenerateCalendar(from, years, scheme),
                               parser.isSet(QStringLiteral("replace"))));
}

}  // namespace

int dbCommand(const QStringList& args)
{
    return dispatch(
        args, QStringLiteral("Sets up, upgrades and describes the TOVAK database."),
        {{QStringLiteral("init"), QStringLiteral("set up an empty database"), dbInit},
         {QStringLiteral("upgrade"),
          QStringLiteral("apply the migrations the database lacks; old account passwords "
                         "become hashes"),
          [](const QStringList& a) {
              // Upgrade and status take only connection options, so connectedCommand parses and
              // connects before dbUpgrade or dbStatus runs. Init is passed as it stands because it
              // parses on its own.
              return connectedCommand(
                  a,
                  {QStringLiteral("db upgrade"), QStringLiteral("[connection options]"),
                   QStringLiteral("Applies the migrations the database lacks, records this "
                                  "program's version in it and turns account passwords still "
                                  "kept in the old scrambled form into hashes. At a head office it "
                                  "applies them to its copy of every depot's tables, which comes "
                                  "before the depots' own upgrade.")},
                  dbUpgrade);
          }},
         {QStringLiteral("status"),
          QStringLiteral("show the schema version, the system date and the lock"),
          [](const QStringList& a) {
              return connectedCommand(
                  a,
                  {QStringLiteral("db status"), QStringLiteral("[connection options]"),
                   QStringLiteral("Shows the schema version, the program version recorded in "
                                  "the database, the system date and the lock flag.")},
                  dbStatus);
          }}});
}

int calendarCommand(const QStringList& args)
{
    return dispatch(
        args, QStringLiteral("Keeps the operational calendar."),
        {{QStringLiteral("generate"),
          QStringLiteral("write the weeks of whole international years"), calendarGenerate}});
}

int demoDataCommand(const QStringList& args)
{
    // Nothing beyond the connection is checked here; the outcome of LoadDemoData alone decides the
    // exit code.
    return connectedCommand(
        args,
        {QStringLiteral("demo-data"), QStringLiteral("[connection options]"),
         QStringLiteral("Loads the demo depot (company, warehouses, principals, products, "
                        "customers and opening stock) into a database set up with 'db init' "
                        "that holds no company yet.")},
        [] { return report(LoadDemoData()); });
}

}  // namespace tovak::cli
