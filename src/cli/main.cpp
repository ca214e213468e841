#include <QCoreApplication>

#include "app/session.h"
#include "app/startup.h"
#include "cli.h"

using namespace tovak;

namespace {

void usage()
{
    cli::out(QStringLiteral(
        "usage: tovakctl COMMAND [options]\n"
        "  db init --admin CODE [--name NAME] [--scheme 445|iso]   set up an empty database\n"
        "  db upgrade                                              apply newer migrations\n"
        "  db status                                               schema, version, date, lock\n"
        "  calendar generate --from YEAR --years N [--scheme 445|iso]\n"
        "  demo-data                                               load the demo depot\n"
        "  lock on|off|status                                      lock the database for "
        "maintenance\n"
        "  user add CODE --name NAME [--super]                     a new account; password on stdin\n"
        "  user passwd CODE                                        a new password from stdin\n"
        "  settings show | settings set [...]                      this computer's settings\n"
        "Database commands take --host, --port, --dbname and --user; without them the\n"
        "computer's connection settings apply, then libpq's PG* variables.\n"
        "Add --help after a command for its options."));
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tovakctl"));
    QCoreApplication::setApplicationVersion(ProgramVersionDotted());
    SetLocaleFormats();
    session().gAppVersion = ProgramVersionText();
    session().gUserCode = QStringLiteral("TOVAKCTL");

    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    if (command == QLatin1String("--version")) {
        cli::out(ProgramVersionText());
        return cli::kDone;
    }
    if (command == QLatin1String("db"))
        return cli::dbCommand(args);
    if (command == QLatin1String("calendar"))
        return cli::calendarCommand(args);
    if (command == QLatin1String("demo-data"))
        return cli::demoDataCommand(args);
    if (command == QLatin1String("lock"))
        return cli::lockCommand(args);
    if (command == QLatin1String("user"))
        return cli::userCommand(args);
    if (command == QLatin1String("settings"))
        return cli::settingsCommand(args);
    usage();
    return command.isEmpty() || command == QLatin1String("--help") ? cli::kDone : cli::kUsage;
}
