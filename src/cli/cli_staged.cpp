/*
 * Implements the "import" and "takeover" commands. import dop and import srl load a
 * comma-separated file into pending lines through ImportStagedFile, and import master loads a
 * product master through ImportMasterFile. takeover dop and takeover srl turn pending lines into a
 * stock document through TakeOverStaged. Each handler builds its help, parses and checks its
 * arguments, then connects and acts as the --as user before doing any work. It maps the returned
 * outcome to an exit code through report, sends dropped lines and repeated codes to standard
 * error, and prints the result on standard output.
 */
#include "cli.h"
#include "inventory/stagedimport.h"
#include "inventory/takeover.h"
#include "masters/masterimport.h"

namespace tovak::cli {

namespace {

int importFile(StagedKind kind, const QStringList& args)
{
    // The lower-cased kind name forms the subcommand shown in help and in usage errors; the help
    // text itself uses StagedName as it is.
    const QString name = StagedName(kind).toLower();
    const CommandHelp help{
        QStringLiteral("import ") + name,
        QStringLiteral("FILE --as USER [--check] [connection options]"),
        QStringLiteral("Loads a %1 file (comma-separated, a first line of column names in any "
                       "order and case, UTF-8 or Windows-1252) into the pending %1 lines. The "
                       "whole file is checked first: a fault refuses it as FILE:LINE: column: "
                       "reason (exit 3) and nothing changes. Then the pending lines of the "
                       "documents it carries are replaced by its rows in one transaction; lines "
                       "whose product was taken over already are left out and named on standard "
                       "error. Prints the lines loaded and the documents. --check reads the file "
                       "only.")
            .arg(StagedName(kind))};
    QCommandLineParser parser;
    addConnectionOptions(parser);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The file to load."));
    parser.addOption({QStringLiteral("as"), QStringLiteral("The user the lines are loaded for."),
                      QStringLiteral("user")});
    parser.addOption({QStringLiteral("check"), QStringLiteral("Read and check the file only.")});
    int exitCode = kDone;
    if (!parse(parser, args, help, &exitCode, 1))
        return exitCode;
    // A missing FILE or --as is a usage error even with --check, although a check never uses the
    // user.
    if (parser.positionalArguments().isEmpty() || parser.value(QStringLiteral("as")).isEmpty())
        return usageError(help.command + QStringLiteral(" needs FILE and --as"), help.command);
    const bool check = parser.isSet(QStringLiteral("check"));
    // --check neither connects nor acts as a user, so a file can be checked without database
    // access. The same flag tells ImportStagedFile to read the file only.
    if (!check) {
        if (const std::optional<int> failed = connect(parser))
            return *failed;
        if (const std::optional<int> failed = actAs(parser.value(QStringLiteral("as"))))
            return *failed;
    }
    const StagedImport done =
        ImportStagedFile(kind, parser.positionalArguments().constFirst(), check);
    // Dropped lines are printed before the outcome is looked at, so they reach standard error even
    // when the import then fails.
    for (const QString& dropped : done.dropped)
        err(dropped);
    if (!done.outcome)
        return report(done.outcome);
    // Prints one tab-separated summary line: for 12 lines in documents A1 and A2 it prints "12
    // lines", "2 documents" and "A1 A2".
    out(QStringLiteral("%1 lines\t%2 documents\t%3")
            .arg(done.lines)
            .arg(done.documents.size())
            .arg(done.documents.join(QLatin1Char(' '))));
    return kDone;
}

int takeOver(StagedKind kind, const QStringList& args)
{
    const QString name = StagedName(kind).toLower();
    const CommandHelp help{
        QStringLiteral("takeover ") + name,
        QStringLiteral("NUMBER --as USER --wh W --code C [--product P --qty N [--package 1|2|3]] "
                       "[--reff R] [--date YYYY-MM-DD] [--trn NO] [connection options]"),
        QStringLiteral("Takes the pending lines of %1 NUMBER over as a %2 document of warehouse W "
                       "with the vehicle C: every product at once, or one product whose quantity "
                       "must be the %1's (in the package given, the smallest by default). Prints "
                       "the document's number. --trn continues a document. Exit 3 when a rule "
                       "refuses (another warehouse's %1, cancelled or settled, an unknown "
                       "product, not enough stock, another quantity).")
            .arg(StagedName(kind), StagedDocCode(kind))};
    QCommandLineParser parser;
    addConnectionOptions(parser);
    parser.addPositionalArgument(QStringLiteral("NUMBER"), QStringLiteral("The document number."));
    // Every option here takes a value, so one loop adds them all with the same value name.
    for (const auto& [option, text] : std::initializer_list<std::pair<const char*, const char*>>{
             {"as", "The user the lines are saved for (an account)."},
             {"wh", "The depot's warehouse."},
             {"code", "The vehicle the goods leave in or come back from."},
             {"product", "One product only."},
             {"qty", "The quantity of that product."},
             {"package", "The package of the quantity: 1 the largest, 3 the smallest."},
             {"reff", "Reference number."},
             {"date", "The document date, YYYY-MM-DD."},
             {"trn", "The stock document to continue."}})
        parser.addOption({QLatin1String(option), QLatin1String(text), QStringLiteral("value")});
    int exitCode = kDone;
    if (!parse(parser, args, help, &exitCode, 1))
        return exitCode;
    // Every option value is trimmed. Codes are then upper-cased, while NUMBER and --reff keep
    // their case.
    auto value = [&parser](const char* option) {
        return parser.value(QLatin1String(option)).trimmed();
    };
    TakeOverRequest r;
    r.kind = kind;
    r.number = parser.positionalArguments().value(0).trimmed();
    r.warehouse = value("wh").toUpper();
    r.vehicle = value("code").toUpper();
    r.product = value("product").toUpper();
    r.reff = value("reff");
    r.trnNo = value("trn").toUpper();
    // --as is checked here but used only after connecting.
    if (r.number.isEmpty() || r.warehouse.isEmpty() || r.vehicle.isEmpty() || value("as").isEmpty())
        return usageError(help.command + QStringLiteral(" needs NUMBER, --as, --wh and --code"),
                          help.command);
    // The two sides differ exactly when only one of the options is given, so --product without
    // --qty, or --qty without --product, is refused.
    if (r.product.isEmpty() != value("qty").isEmpty())
        return usageError(QStringLiteral("--product and --qty go together"), help.command);
    if (!r.product.isEmpty()) {
        bool ok = false;
        r.qty = value("qty").toDouble(&ok);
        // Without --package the smallest package, level 3, is used. A --package that is not a
        // number parses as 0 and is caught by the range check, just as 4 is.
        r.packageLevel = parser.isSet(QStringLiteral("package")) ? value("package").toInt() : 3;
        if (!ok || r.packageLevel < 1 || r.packageLevel > 3)
            return usageError(QStringLiteral("--qty takes a number and --package 1, 2 or 3"),
                              help.command);
    }
    // Without --date, deliveryDate keeps the default that TakeOverRequest gives it.
    if (parser.isSet(QStringLiteral("date"))) {
        const std::optional<QDate> date = isoDate(value("date"));
        if (!date)
            return usageError(QStringLiteral("--date takes a date as YYYY-MM-DD"), help.command);
        r.deliveryDate = *date;
    }
    // Every argument check runs before connecting, so a usage error never opens a database
    // connection.
    if (const std::optional<int> failed = connect(parser))
        return *failed;
    if (const std::optional<int> failed = actAs(value("as")))
        return *failed;
    const TakeOver done = TakeOverStaged(r);
    // On success only the document number is printed; --trn can name that number to continue the
    // document.
    if (!done.saved.outcome)
        return report(done.saved.outcome);
    out(done.saved.trnNo);
    return kDone;
}

int importMaster(const QStringList& args)
{
    const CommandHelp help{
        QStringLiteral("import master"),
        QStringLiteral("FILE --as USER [--dry-run] [connection options]"),
        QStringLiteral("Loads the distributor's product master (an Access file with its first "
                       "bytes masked, table MasterProduct): existing products take the file's "
                       "name, barcode, principal code and measures; principals, groups, brands, "
                       "packages and products that do not exist are made. Every row is checked "
                       "first and a fault refuses the file, naming row and column (exit 3); the "
                       "file itself is never changed. Prints what was made; repeated item codes "
                       "go to standard error. --dry-run counts without changing anything.")};
    QCommandLineParser parser;
    addConnectionOptions(parser);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The Access file."));
    parser.addOption({QStringLiteral("as"), QStringLiteral("The user the import is made for."),
                      QStringLiteral("user")});
    parser.addOption({QStringLiteral("dry-run"), QStringLiteral("Count only; change nothing.")});
    int exitCode = kDone;
    if (!parse(parser, args, help, &exitCode, 1))
        return exitCode;
    // Unlike import dop and import srl, there is no mode here that avoids the database: --dry-run
    // still connects and acts as the user.
    if (parser.positionalArguments().isEmpty() || parser.value(QStringLiteral("as")).isEmpty())
        return usageError(QStringLiteral("import master needs FILE and --as"), help.command);
    if (const std::optional<int> failed = connect(parser))
        return *failed;
    if (const std::optional<int> failed = actAs(parser.value(QStringLiteral("as"))))
        return *failed;
    // The flag tells ImportMasterFile to count without changing anything.
    const MasterImport done = ImportMasterFile(parser.positionalArguments().constFirst(),
                                               parser.isSet(QStringLiteral("dry-run")));
    // Repeated item codes go to standard error before the outcome is checked, so they are shown
    // even when the file is refused.
    for (const QString& repeat : done.repeats)
        err(repeat);
    if (!done.outcome)
        return report(done.outcome);
    out(MasterImportSummary(done));
    return kDone;
}

}  // namespace

// The DOP and SRL entries share importFile, each lambda fixing its kind.
int importCommand(const QStringList& args)
{
    return dispatch(args,
                    QStringLiteral("Load the distribution system's DOP and SRL files and the "
                                   "distributor's product master."),
                    {{QStringLiteral("dop"), QStringLiteral("load a DOP file"),
                      [](const QStringList& a) { return importFile(StagedKind::Dop, a); }},
                     {QStringLiteral("srl"), QStringLiteral("load an SRL file"),
                      [](const QStringList& a) { return importFile(StagedKind::Srl, a); }},
                     {QStringLiteral("master"),
                      QStringLiteral("load the distributor's product master"), importMaster}});
}

// Uses the same routing as import. By the descriptions, a DOP becomes an SLD document and an SRL
// becomes an SRD document.
int takeoverCommand(const QStringList& args)
{
    return dispatch(args, QStringLiteral("Take pending DOP and SRL lines over as stock documents."),
                    {{QStringLiteral("dop"), QStringLiteral("a DOP as a Stock Loading (SLD)"),
                      [](const QStringList& a) { return takeOver(StagedKind::Dop, a); }},
                     {QStringLiteral("srl"), QStringLiteral("an SRL as a Stock Return (SRD)"),
                      [](const QStringList& a) { return takeOver(StagedKind::Srl, a); }}});
}

}  // namespace tovak::cli
