#include <QDate>

#include "app/session.h"
#include "cli.h"
#include "data/calendar.h"
#include "data/schema.h"

namespace tovak::cli {

namespace {

bool schemeFrom(const QCommandLineParser& parser, CalendarScheme* scheme)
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
    err(QStringLiteral("--scheme takes 445 or iso"));
    return false;
}

const QCommandLineOption kSchemeOption(QStringLiteral("scheme"),
                                       QStringLiteral("Calendar scheme: 445 (default) or iso."),
                                       QStringLiteral("scheme"));

int dbInit(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Creates the TOVAK schema in an empty database; the administrator's password is "
        "read from standard input."));
    addConnectionOptions(parser);
    parser.addOption({QStringLiteral("admin"), QStringLiteral("Code of the first super user."),
                      QStringLiteral("code")});
    parser.addOption({QStringLiteral("name"), QStringLiteral("Name of the first super user."),
                      QStringLiteral("name")});
    parser.addOption(kSchemeOption);
    if (!parse(parser, args))
        return kUsage;
    CalendarScheme scheme;
    if (!schemeFrom(parser, &scheme))
        return kUsage;
    InitOptions o;
    o.adminCode = parser.value(QStringLiteral("admin")).trimmed().toUpper();
    if (o.adminCode.isEmpty()) {
        err(QStringLiteral("db init needs --admin CODE"));
        return kUsage;
    }
    o.adminName = parser.isSet(QStringLiteral("name")) ? parser.value(QStringLiteral("name"))
                                                       : QStringLiteral("Administrator");
    o.today = QDate::currentDate();
    o.scheme = scheme;
    if (!IsValidUserCode(o.adminCode)) {
        err(QStringLiteral("the administrator code must be 1 to 20 letters or digits"));
        return kUsage;
    }
    if (!connect(parser))
        return kFailed;
    o.adminPassword = readSecret(QStringLiteral("Password for %1: ").arg(o.adminCode));
    return report(InitDatabase(o));
}

int dbStatus()
{
    SchemaStatus s;
    if (Outcome o = ReadSchemaStatus(&s); !o)
        return report(o);
    out(QStringLiteral("schema version: %1 (this program: %2)")
            .arg(s.version)
            .arg(LatestSchemaVersion()));
    out(QStringLiteral("sys_ver: %1 (this program: %2)").arg(s.sysVer, ProgramVersionText()));
    out(QStringLiteral("system date: %1").arg(s.systemDate.toString(QStringLiteral("dd/MM/yyyy"))));
    out(QStringLiteral("locked: %1").arg(s.locked ? QStringLiteral("yes") : QStringLiteral("no")));
    return kDone;
}

}  // namespace

int dbCommand(const QStringList& args)
{
    const QString sub = args.value(1);
    const QStringList rest = args.mid(1);
    if (sub == QLatin1String("init"))
        return dbInit(rest);
    if (sub == QLatin1String("upgrade"))
        return connectedCommand(rest, [] { return report(UpgradeDatabase()); });
    if (sub == QLatin1String("status"))
        return connectedCommand(rest, dbStatus);
    err(QStringLiteral("usage: tovakctl db init|upgrade|status [options]"));
    return kUsage;
}

int calendarCommand(const QStringList& args)
{
    if (args.value(1) != QLatin1String("generate")) {
        err(
            QStringLiteral("usage: tovakctl calendar generate --from YEAR --years N "
                           "[--scheme 445|iso]"));
        return kUsage;
    }
    QCommandLineParser parser;
    addConnectionOptions(parser);
    parser.addOption({QStringLiteral("from"), QStringLiteral("First international year."),
                      QStringLiteral("year")});
    parser.addOption(
        {QStringLiteral("years"), QStringLiteral("Number of years."), QStringLiteral("n")});
    parser.addOption(kSchemeOption);
    if (!parse(parser, args.mid(1)))
        return kUsage;
    bool okFrom = false;
    bool okYears = false;
    const int from = parser.value(QStringLiteral("from")).toInt(&okFrom);
    const int years = parser.value(QStringLiteral("years")).toInt(&okYears);
    if (!okFrom || from < 1900 || from > 9000 || !okYears || years < 1 || years > 100) {
        err(QStringLiteral("--from takes a year (1900 to 9000) and --years 1 to 100"));
        return kUsage;
    }
    CalendarScheme scheme;
    if (!schemeFrom(parser, &scheme))
        return kUsage;
    if (!connect(parser))
        return kFailed;
    return report(SaveCalendar(GenerateCalendar(from, years, scheme)));
}

int demoDataCommand(const QStringList& args)
{
    return connectedCommand(args, [] { return report(LoadDemoData()); });
}

}  // namespace tovak::cli
