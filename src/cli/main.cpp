/*
 * Starts tovakctl. It chooses the Qt application type, sets the program name, version, locale
 * formats and session identity, and then hands over to a command function by the first argument.
 * Each command function gets the full argument list, command word included, and its return value
 * becomes the process exit code. Commands that can render reports get a QGuiApplication, on the
 * offscreen platform unless one is already set; the rest get a QCoreApplication.
 */
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

#include "app/startup.h"
#include "cli.h"
#include "shared/session.h"

using namespace tovak;

namespace {

// The usage text: written to stdout for --help and to stderr after the error when no command is
// given. Its command list must be kept in step with the dispatch chain in main. It shares its name
// with the exit code cli::kUsage, so the qualifier decides which one is meant.
const char kUsage[] =
    "usage: tovakctl COMMAND [options]\n"
    "\n"
    "Sets up and looks after TOVAK databases and this computer's connection settings.\n"
    "\n"
    "Commands:\n"
    "  db init|upgrade|status       set up an empty database, apply newer migrations, or\n"
    "                               show the schema version, system date and lock\n"
    "  calendar generate            write the operational calendar for whole years\n"
    "  demo-data                    load the demo depot into a new database\n"
    "  lock on|off|status           lock the database against every computer's commands\n"
    "  user add|passwd              add an account or give it a new password (from stdin)\n"
    "  settings show|set            this computer's connection settings\n"
    "  render-report LAYOUT ROWS.csv OUT.pdf  a report layout filled from a CSV file\n"
    "  stock post|verify            post a stock document; check balances against the\n"
    "                               stock card\n"
    "  stock-card                   the stock card of a warehouse: text, spreadsheet or PDF\n"
    "  opname list                  the stock opname counts of a span of days\n"
    "  soh                          stock on hand, now or at the opening of a week\n"
    "  mutation                     opening, in, out and ending over a span of days\n"
    "  combine FOLDER               combine the depots' mutation files into one\n"
    "  import dop|srl|master FILE   load a DOP or SRL file, or the product master\n"
    "  takeover dop|srl NUMBER      take a pending DOP or SRL over as a stock document\n"
    "  publish keygen|pack|release|reports  the release process\n"
    "  update check                 the version check of this computer\n"
    "  system date                  move the system date, closing the week when due\n"
    "  backup                       dump, pack and upload the database\n"
    "  headoffice publish|init|add-depot|remove-depot|resync|status|soh|mutation\n"
    "                               the head office over many depots\n"
    "\n"
    "Database commands take --host, --port, --dbname and --user; without them this\n"
    "computer's connection settings apply, then libpq's PG* variables.\n"
    "Add --help after a command for its options. Exit codes: 0 done, 1 failed,\n"
    "2 wrong usage, 3 refused by a rule of the system.";

}  // namespace

int main(int argc, char* argv[])
{
    // Rendering a report lays out text, which needs the fonts of a GUI application; no
    // window is shown, so no display is needed.
    const bool rendering =
        argc > 1 &&
        (qstrcmp(argv[1], "render-report") == 0 || qstrcmp(argv[1], "stock-card") == 0 ||
         qstrcmp(argv[1], "opname") == 0 || qstrcmp(argv[1], "soh") == 0 ||
         qstrcmp(argv[1], "mutation") == 0 || qstrcmp(argv[1], "headoffice") == 0);
    // A platform the user set is kept; otherwise offscreen is used, so no display is needed.
    if (rendering && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object is created before anything else uses Qt, and unique_ptr deletes it
    // when main returns.
    std::unique_ptr<QCoreApplication> application(rendering ? new QGuiApplication(argc, argv)
                                                            : new QCoreApplication(argc, argv));
    QCoreApplication& app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("tovakctl"));
    QCoreApplication::setApplicationVersion(ProgramVersionDotted());
    SetLocaleFormats();
    // Commands then run under the fixed user code TOVAKCTL and this program's version instead of a
    // logged-in user.
    session().gAppVersion = ProgramVersionText();
    session().gUserCode = QStringLiteral("TOVAKCTL");

    // arguments() starts with the program path, so mid(1) makes the command word the first
    // element, and it is passed on with the rest.
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    // With no command, the error and the usage text go to stderr with the wrong-usage exit code.
    // --help and -h print the usage to stdout and succeed.
    if (command.isEmpty() || command == QLatin1String("--help") || command == QLatin1String("-h")) {
        if (command.isEmpty()) {
            cli::err(QStringLiteral("a command is needed"));
            std::fprintf(stderr, "%s\n", kUsage);
            return cli::kUsage;
        }
        cli::out(QString::fromLatin1(kUsage));
        return cli::kDone;
    }
    // --version is recognized only as the first argument.
    if (command == QLatin1String("--version")) {
        cli::out(ProgramVersionText());
        return cli::kDone;
    }
    // Each command function parses its own subcommands, options and --help.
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
    if (command == QLatin1String("render-report"))
        return cli::renderReportCommand(args);
    if (command == QLatin1String("stock"))
        return cli::stockCommand(args);
    if (command == QLatin1String("stock-card"))
        return cli::stockCardCommand(args);
    if (command == QLatin1String("mutation"))
        return cli::mutationCommand(args);
    if (command == QLatin1String("combine"))
        return cli::combineCommand(args);
    if (command == QLatin1String("import"))
        return cli::importCommand(args);
    if (command == QLatin1String("takeover"))
        return cli::takeoverCommand(args);
    if (command == QLatin1String("publish"))
        return cli::publishCommand(args);
    if (command == QLatin1String("update"))
        return cli::updateCommand(args);
    if (command == QLatin1String("soh"))
        return cli::stockOnHandCommand(args);
    if (command == QLatin1String("opname"))
        return cli::opnameCommand(args);
    if (command == QLatin1String("backup"))
        return cli::backupCommand(args);
    if (command == QLatin1String("system"))
        return cli::systemCommand(args);
    if (command == QLatin1String("headoffice"))
        return cli::headOfficeCommand(args);
    if (command == QLatin1String("settings"))
        return cli::settingsCommand(args);
    // An unknown command gets an error, a pointer to the help text, and the wrong-usage exit code.
    cli::err(QStringLiteral("unknown command '%1'").arg(command));
    std::fprintf(stderr, "See 'tovakctl --help'.\n");
    return cli::kUsage;
}
