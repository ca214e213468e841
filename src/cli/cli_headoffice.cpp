/*
 * Runs the head office commands: publishing at a depot, setting up the head office, adding,
 * removing and resyncing depots, replication status, and the depots' stock on hand and mutation
 * listings. headOfficeCommand dispatches each one. Most go through connectedCommand or
 * connectedCommandWith, while soh and mutation build their own parser so listing and output
 * options are checked before connecting. Both listings split each depot-tagged row into a depot
 * list and a row list in the same order, reuse the single-depot tables, and withDepots puts the
 * depot back as the first column.
 */
#include <QDir>

#include "cli.h"
#include "headoffice/headoffice.h"
#include "maintenance/combine.h"
#include "shared/paths.h"

namespace tovak::cli {

namespace {

// The shared tail of the soh and mutation help texts, appended after each command's own sentence.
const QString kDepotsHelp = QStringLiteral(
    "The depot's own tables, movements, balances and week openings of every depot added, "
    "with the depot as the first column; each depot's rules are checked on its own data.");

// Returns a new option on each call, taking a value named ID. It may be given more than once, so
// chosenDepots reads it with values().
QCommandLineOption depotOption()
{
    return {QStringLiteral("depot"), QStringLiteral("Only this depot; may be given again."),
            QStringLiteral("ID")};
}

// Every --depot given, trimmed and upper-cased, in the order given. When none was given the list
// is empty, and it is passed on as it is.
QStringList chosenDepots(const QCommandLineParser& parser)
{
    QStringList ids;
    for (const QString& id : parser.values(QStringLiteral("depot")))
        ids << id.trimmed().toUpper();
    return ids;
}

// The depot as the listing's first column.
TableOutput withDepots(TableOutput table, const QStringList& depots)
{
    // Inserting a column shifts every later index by one, so the figure and date column numbers
    // are raised too; figure column 3 becomes 4. Without this, a spreadsheet would type the wrong
    // columns.
    table.header.prepend(QStringLiteral("Depot"));
    for (int& c : table.figures)
        ++c;
    for (int& c : table.dates)
        ++c;
    // depots must run parallel to rows, with row i belonging to depots[i]. QList::value gives an
    // empty string past the end instead of failing.
    for (size_t i = 0; i < table.rows.size(); ++i)
        table.rows[i].prepend(depots.value(int(i)));
    // The report layout gets the same column under the field name depot. Its rows are filled by
    // the same index, so report.rows must also follow the order of depots.
    table.report.fields.prepend(QStringLiteral("depot"));
    for (size_t i = 0; i < table.report.rows.size(); ++i)
        table.report.rows[i].prepend(depots.value(int(i)));
    // The table was taken by value, so the caller's copy stays unchanged and this changed one is
    // returned.
    return table;
}

int publish(const QStringList& args)
{
    const CommandHelp help{
        QStringLiteral("headoffice publish"), QStringLiteral("[--role NAME] [connection options]"),
        QStringLiteral(
            "At a depot, by a superuser of its server, once: moves the depot's tables into a "
            "schema named after its company ID (depot_<id>; the database's search path "
            "follows, so every computer finds them at its next start: close the programs "
            "first), makes a login role that may only replicate and read the published tables "
            "(password from standard input, at least 12 characters), and the publication "
            "tovak_headoffice of the movements, balances, week openings, masters, company and "
            "calendar. Run again it gives the role the new password. Exit 3 when the server "
            "does not write logical WAL (the message says what to set) or the depot has no "
            "default company ID.")};
    return connectedCommandWith(
        args, help,
        {{QStringLiteral("role"),
          QStringLiteral("The head office's login role (default: tovak_headoffice)."),
          QStringLiteral("name")}},
        [](const QCommandLineParser& parser) {
            // The password is asked for only in the work, which connectedCommandWith runs after
            // parsing and connecting, so a usage or connection error never prompts.
            const std::optional<QString> password =
                readSecret(QStringLiteral("Password of the head office's role: "));
            if (!password)
                return kFailed;
            // Without --role the role is named tovak_headoffice, the same default the help states.
            const QString role = parser.isSet(QStringLiteral("role"))
                                     ? parser.value(QStringLiteral("role"))
                                     : QStringLiteral("tovak_headoffice");
            // The role name and password go to PublishDepot together; its outcome, including a
            // refusal with exit 3, becomes the exit code.
            return report(PublishDepot({role, *password}));
        });
}

int init(const QStringList& args)
{
    const CommandHelp help{
        QStringLiteral("headoffice init"), QStringLiteral("[connection options]"),
        QStringLiteral("Sets up the head office in an empty database of its own (the schema "
                       "headoffice with its list of depots). Needs a superuser for the "
                       "subscriptions that follow.")};
    return connectedCommand(args, help, [] { return report(InitHeadOffice()); });
}

int addDepot(const QStringList& args)
{
    const CommandHelp help{
        QStringLiteral("headoffice add-depot"),
        QStringLiteral("ID --conninfo TEXT [connection options]"),
        QStringLiteral(
            "Adds a depot that has published: checks that the database the connection text "
            "names is depot ID (its company ID), makes its tables here in depot_<id> from the "
            "same migrations and subscribes to it; its rows are copied, then kept up within "
            "seconds. The connection text is libpq's (host=... port=... dbname=... "
            "user=tovak_headoffice sslmode=verify-full), without the password, which comes on "
            "standard input and is kept by the server where only superusers read it. Exit 3 "
            "when the depot is added already, is another depot or has not published.")};
    return connectedCommandWith(
        args, help,
        {{QStringLiteral("conninfo"), QStringLiteral("How this server reaches the depot."),
          QStringLiteral("text")}},
        [&help](const QCommandLineParser& parser) {
            // At most one positional argument is allowed. value(0) gives an empty string when
            // there is none, which fails here together with a missing --conninfo as one usage
            // error.
            const QString id = parser.positionalArguments().value(0).trimmed();
            if (id.isEmpty() || !parser.isSet(QStringLiteral("conninfo")))
                return usageError(QStringLiteral("add-depot needs ID and --conninfo"),
                                  help.command);
            // The password comes only after both arguments are known, so a usage error never
            // prompts.
            const std::optional<QString> password =
                readSecret(QStringLiteral("Password of the depot's head office role: "));
            if (!password)
                return kFailed;
            return report(AddDepot({id, parser.value(QStringLiteral("conninfo")), *password}));
        },
        1);
}

// The shared shape of the commands that take one depot ID and nothing else. remove-depot and
// resync pass their name, help text and action. The action gets the trimmed ID, and its outcome
// becomes the exit code.
int depotCommand(const QStringList& args, const QString& name, const QString& description,
                 Outcome (*action)(const QString&))
{
    // The command's name in the help is built from the group and the subcommand, for example
    // "headoffice resync".
    const CommandHelp help{QStringLiteral("headoffice ") + name,
                           QStringLiteral("ID [connection options]"), description};
    return connectedCommandWith(
        args, help, {},
        [&](const QCommandLineParser& parser) {
            const QString id = parser.positionalArguments().value(0).trimmed();
            if (id.isEmpty())
                return usageError(name + QStringLiteral(" needs the depot's ID"), help.command);
            return report(action(id));
        },
        1);
}

int status(const QStringList& args)
{
    const CommandHelp help{
        QStringLiteral("headoffice status"), QStringLiteral("[connection options]"),
        QStringLiteral(
            "Per depot: the subscription's state, the last message received, the lag in bytes "
            "and seconds (asked at the depot), the slot's state there (lost: resync), the "
            "schema versions here and at the depot, and the rows of every published table "
            "here. Exit 1 when any depot has a problem, which its line names.")};
    return connectedCommand(args, help, [] {
        // The status of each depot is read in one call; a failed read ends the command before
        // anything is printed.
        std::vector<DepotStatus> depots;
        if (const Outcome o = ReadHeadOfficeStatus(&depots); !o)
            return report(o);
        bool problem = false;
        for (const DepotStatus& d : depots) {
            // A lag below zero, or an empty slot, prints as "?". The lag in seconds shows one
            // decimal, for example 2.5.
            out(QStringLiteral("depot %1: %2; last received %3; lag %4 bytes, %5 s; slot %6; "
                               "schema version %7 here, %8 at the depot")
                    .arg(d.id, d.state,
                         d.lastReceived.isEmpty() ? QStringLiteral("never") : d.lastReceived,
                         d.lagBytes < 0 ? QStringLiteral("?") : QString::number(d.lagBytes),
                         d.lagSeconds < 0 ? QStringLiteral("?")
                                          : QString::number(d.lagSeconds, 'f', 1),
                         d.slot.isEmpty() ? QStringLiteral("?") : d.slot)
                    .arg(d.headOfficeVersion)
                    .arg(d.depotVersion));
            // Below each depot, one indented, tab-separated line per published table with its row
            // count here.
            for (const auto& [table, rows] : d.rows)
                out(QStringLiteral("  %1\t%2").arg(table).arg(rows));
            // A problem goes to standard error but the loop goes on, so every depot is shown. Any
            // problem makes the exit code 1.
            if (!d.problem.isEmpty()) {
                err(QStringLiteral("depot %1: %2").arg(d.id, d.problem));
                problem = true;
            }
        }
        // No depot added is not a failure: the command still exits 0.
        if (depots.empty())
            out(QStringLiteral("No depot is added."));
        return problem ? kFailed : kDone;
    });
}

int stockOnHand(const QStringList& args)
{
    const CommandHelp help{
        QStringLiteral("headoffice soh"),
        QStringLiteral("[--depot ID ...] [--wh W] [--principal P] [--period YEAR/MONTH/WEEK] "
                       "[--hide-zero] [--format tsv|xlsx|pdf] [--output FILE] "
                       "[connection options]"),
        QStringLiteral("Stock on hand of the depots, as 'tovakctl soh' prints each. ") +
            kDepotsHelp};
    QCommandLineParser parser;
    addConnectionOptions(parser);
    parser.addOption(depotOption());
    addStockOnHandOptions(parser);
    addOutputOptions(parser);
    int exitCode = kDone;
    if (!parse(parser, args, help, &exitCode))
        return exitCode;
    StockOnHandQuery q;
    // Stock on hand options and output options are both checked before connecting, so a bad
    // command line never touches the server.
    if (const std::optional<int> bad = readStockOnHandOptions(parser, help.command, &q))
        return *bad;
    if (const std::optional<int> bad = checkOutputOptions(parser, help.command))
        return *bad;
    if (const std::optional<int> failed = connect(parser))
        return *failed;
    std::vector<DepotStockRow> found;
    // HeadOfficeStockOnHand gets the chosen depots; an empty list is passed as it is.
    if (const Outcome o = HeadOfficeStockOnHand(q, chosenDepots(parser), &found); !o)
        return report(o);
    std::vector<StockOnHandRow> rows;
    QStringList depots;
    // Each row's depot and row are split into two lists in the same order, as withDepots needs.
    // The rows are moved because found is not used again.
    for (DepotStockRow& r : found) {
        depots << r.depot;
        rows.push_back(std::move(r.row));
    }
    return writeTable(parser, withDepots(stockOnHandTable(q, rows), depots));
}

int mutation(const QStringList& args)
{
    const CommandHelp help{
        QStringLiteral("headoffice mutation"),
        QStringLiteral("--from YYYY-MM-DD --to YYYY-MM-DD [--depot ID ...] [--format "
                       "tsv|xlsx|pdf] [--output FILE] [--export] [connection options]"),
        QStringLiteral("The mutation of the depots over a span of days, each depot's rows as "
                       "its own 'tovakctl mutation' prints them. ") +
            kDepotsHelp +
            QStringLiteral(" --export writes Combine_WH.Mdb in the Export folder, as the "
                           "combine of the depots' mutation files writes it, and prints its "
                           "path; it is refused while a depot's first week has no opening.")};
    QCommandLineParser parser;
    addConnectionOptions(parser);
    addSpanOptions(parser);
    parser.addOption(depotOption());
    addOutputOptions(parser);
    parser.addOption(
        {QStringLiteral("export"), QStringLiteral("Write the combined Access file instead.")});
    int exitCode = kDone;
    if (!parse(parser, args, help, &exitCode))
        return exitCode;
    QDate from, to;
    // Both days are read and checked before connecting; a usage error returns its exit code at
    // once.
    if (const std::optional<int> bad = readSpanOptions(parser, help.command, &from, &to))
        return *bad;
    if (const std::optional<int> bad = checkOutputOptions(parser, help.command))
        return *bad;
    if (const std::optional<int> failed = connect(parser))
        return *failed;
    // One call reads the rows for the span and also names the depots whose first week has no
    // opening.
    const HeadOfficeMutationResult m = HeadOfficeMutation(from, to, chosenDepots(parser));
    if (!m.outcome)
        return report(m.outcome);
    // A depot whose first week has no opening is named on standard error, whether or not --export
    // is given. The listing still goes on after this warning.
    for (const QString& depot : m.openingMissing)
        err(QStringLiteral("depot %1: the first week has no opening: Begin holds only the "
                           "week's own movements")
                .arg(depot));
    if (parser.isSet(QStringLiteral("export"))) {
        // Export is refused with exit 3 while any depot is named, and nothing is written.
        if (!m.openingMissing.isEmpty())
            return report(Outcome::refusedWith(
                QStringLiteral("The mutation is exported once every depot's week opening has "
                               "run.")));
        // Each row becomes one list of values in this order: warehouse, the span's first and last
        // day, product, ctn1, ctn2, ending and depot. CombineMutationRows receives them in that
        // order.
        std::vector<QVariantList> rows;
        rows.reserve(m.rows.size());
        for (const DepotMutationRow& d : m.rows)
            rows.push_back({d.row.warehouse, from, to, d.row.product, d.row.ctn1, d.row.ctn2,
                            d.row.ending, d.depot});
        const QString folder = AppSubFolder(QStringLiteral("Export"));
        // The file goes to the Export folder under the same name the combine command uses; only
        // its path is printed.
        const Combine done = CombineMutationRows(
            std::move(rows), QDir(folder).filePath(QLatin1String(kCombineFileName)));
        if (!done.outcome)
            return report(done.outcome);
        out(done.path);
        return kDone;
    }
    // Without --export the rows are gathered into one Mutation, so mutationTable lays them out as
    // for a single depot. depots keeps each row's depot at the same index.
    Mutation all;
    QStringList depots;
    for (const DepotMutationRow& d : m.rows) {
        depots << d.depot;
        all.rows.push_back(d.row);
    }
    return writeTable(parser, withDepots(mutationTable(all, from, to), depots));
}

}  // namespace

int headOfficeCommand(const QStringList& args)
{
    // Each subcommand gets the arguments from its own name on. remove-depot and resync differ only
    // in the name, help text and action they pass to depotCommand.
    return dispatch(
        args,
        QStringLiteral("The head office over many depots: each depot publishes its tables, the "
                       "head office subscribes to every depot (logical replication) and reads "
                       "them all at once."),
        {{QStringLiteral("publish"), QStringLiteral("at a depot: publish for the head office"),
          publish},
         {QStringLiteral("init"), QStringLiteral("set up the head office's database"), init},
         {QStringLiteral("add-depot"), QStringLiteral("subscribe to a depot"), addDepot},
         {QStringLiteral("remove-depot"), QStringLiteral("drop a depot and its tables here"),
          [](const QStringList& a) {
              return depotCommand(a, QStringLiteral("remove-depot"),
                                  QStringLiteral("Drops the depot's subscription (and its slot "
                                                 "at the depot when it answers) and its tables "
                                                 "here."),
                                  RemoveDepot);
          }},
         {QStringLiteral("resync"), QStringLiteral("copy a depot anew (a lost slot)"),
          [](const QStringList& a) {
              return depotCommand(a, QStringLiteral("resync"),
                                  QStringLiteral("Copies the depot anew and subscribes again: "
                                                 "for a depot whose slot was lost. The depot "
                                                 "must answer; nothing changes until it does."),
                                  ResyncDepot);
          }},
         {QStringLiteral("status"), QStringLiteral("every depot's replication"), status},
         {QStringLiteral("soh"), QStringLiteral("stock on hand of the depots"), stockOnHand},
         {QStringLiteral("mutation"), QStringLiteral("the mutation of the depots"), mutation}});
}

}  // namespace tovak::cli
