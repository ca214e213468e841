/*
 * Implements the "stock" command. post saves one stock document through SaveStockDocument, taking
 * its lines either from options (one line) or from a CSV file. verify lists the balances that
 * disagree with their stock card. post checks every argument and reads any lines file before it
 * connects, acts as --as and, when --authorised-by is given, checks the supervisor's password
 * before saving. Refusals by the system's rules exit with kRefused and other failures with
 * kFailed.
 */
#include "cli.h"
#include "data/csv.h"
#include "inventory/stockline.h"
#include "masters/useraccount.h"

namespace tovak::cli {

namespace {

// The lines of a CSV file whose first line names its fields: product, package, qty and,
// when wanted, remark and expiry (YYYY-MM-DD), in any order and case.
bool readLines(const QString& path, QList<StockLine>* lines, QString* error)
{
    // Reads the whole file before looking at any field; a read fault comes back as the reader's
    // own message. column returns a negative index for a field missing from the first line, which
    // is how the optional remark and expiry are told apart from the three required fields.
    CsvTable csv;
    if (const Outcome o = ReadCsv(path, &csv); !o) {
        *error = o.message;
        return false;
    }
    const int product = csv.column(QStringLiteral("product"));
    const int package = csv.column(QStringLiteral("package"));
    const int qty = csv.column(QStringLiteral("qty"));
    const int remark = csv.column(QStringLiteral("remark"));
    const int expiry = csv.column(QStringLiteral("expiry"));
    if (product < 0 || package < 0 || qty < 0) {
        *error = QStringLiteral(
                     "%1, line 1: the fields product, package and qty are needed "
                     "(remark and expiry may follow)")
                     .arg(path);
        return false;
    }
    for (size_t i = 0; i < csv.rows.size(); ++i) {
        const QStringList& f = csv.rows[i];
        StockLine line;
        bool okLevel = false;
        bool okQty = false;
        line.product = f[product].toUpper();
        line.packageLevel = f[package].toInt(&okLevel);
        line.qty = f[qty].toDouble(&okQty);
        line.remark = remark < 0 ? QString() : f[remark].toUpper();
        std::optional<QDate> date;
        // An empty expiry cell is allowed and leaves an invalid QDate; only a non-empty cell that
        // is not YYYY-MM-DD stops the read. The expiry is checked before product, package and qty,
        // so a row faulty in both is reported for its expiry.
        if (expiry >= 0 && !f[expiry].isEmpty() && !(date = isoDate(f[expiry]))) {
            *error = QStringLiteral("%1, line %2: the expiry is not a date YYYY-MM-DD")
                         .arg(path)
                         .arg(csv.lines[i]);
            return false;
        }
        line.expiry = date.value_or(QDate());
        // Package and quantity are only checked to parse as numbers here. The first faulty row
        // ends the read, and post turns the message into a usage error.
        if (line.product.isEmpty() || !okLevel || !okQty) {
            *error = QStringLiteral(
                         "%1, line %2: expected a product, a package (1-3) and a "
                         "quantity")
                         .arg(path)
                         .arg(csv.lines[i]);
            return false;
        }
        // sequence numbers the lines from 1 in file order; post uses it to find the line that a
        // failed save points at.
        line.sequence = static_cast<int>(lines->size()) + 1;
        lines->append(line);
    }
    // A file holding only its header line is refused.
    if (lines->isEmpty()) {
        *error = QStringLiteral("%1 holds no line").arg(path);
        return false;
    }
    return true;
}

int post(const QStringList& args)
{
    const CommandHelp help{
        QStringLiteral("stock post"),
        QStringLiteral("--as USER --doc DOC --wh W --code C (--product P --qty N [--package "
                       "1|2|3] [--remark R] [--expiry YYYY-MM-DD] | --lines FILE) [--type "
                       "IN|OUT] [--date YYYY-MM-DD] [--reff R] [--ext E] "
                       "[--unregistered-customer] [--authorised-by USER] [connection options]"),
        QStringLiteral("Posts a stock document through the same save and the same rules as the "
                       "stock entry screen and prints its number. The type and source follow "
                       "the document as on the screen (only STL takes --type). Package 1 is the "
                       "largest, 3 the smallest (the default). --lines takes a CSV file whose "
                       "first line names the fields product, package, qty and, when wanted, "
                       "remark and expiry. All lines are saved, or none. A receipt of a product "
                       "with an age limit needs an expiry far enough ahead, or --authorised-by "
                       "a super user whose password is read from standard input. Exit 3 when "
                       "a rule of the system refused (the screen's message is printed).")};
    QCommandLineParser parser;
    addConnectionOptions(parser);
    // Each of these options takes a value, so they share one loop; the flag
    // --unregistered-customer is added on its own.
    const QList<std::pair<const char*, const char*>> options{
        {"as", "The user the lines are saved for (an account)."},
        {"doc", "Document code: PDR, STII, STIO, SRN, SRD, PRN, SLD, SMPL, SDN, STL, WTL."},
        {"wh", "The warehouse whose stock moves."},
        {"product", "Product code of a one-line document."},
        {"qty", "Quantity in the package, a whole number above 0."},
        {"package", "Package level: 1 the largest, 2 the middle, 3 the smallest (default)."},
        {"remark", "Remark code of the line."},
        {"expiry", "Expiry date of a one-line receipt, YYYY-MM-DD."},
        {"lines", "A CSV file of lines, its first line naming the fields."},
        {"code", "The counterpart: principal, customer, other warehouse or company."},
        {"type", "IN or OUT, for the document STL."},
        {"date", "The document date, YYYY-MM-DD."},
        {"reff", "Reference number."},
        {"ext", "External number."},
        {"authorised-by",
         "The super user who allows a receipt whose expiry is missing or "
         "too short; the password is read from standard input."},
    };
    for (const auto& [name, text] : options)
        parser.addOption({QLatin1String(name), QLatin1String(text), QStringLiteral("value")});
    parser.addOption({QStringLiteral("unregistered-customer"),
                      QStringLiteral("Take a customer code that is not a registered customer.")});
    int exitCode = kDone;
    if (!parse(parser, args, help, &exitCode))
        return exitCode;
    auto value = [&parser](const char* name) {
        return parser.value(QLatin1String(name)).trimmed();
    };
    auto isSet = [&parser](const char* name) { return parser.isSet(QLatin1String(name)); };

    // The code is matched upper-cased, so "sld" finds SLD. TRAN is refused even though
    // FindStockDocument knows it.
    const StockDocumentKind* doc = FindStockDocument(value("doc").toUpper());
    if (!doc || doc->code == QLatin1String("TRAN"))
        return usageError(QStringLiteral("--doc takes a document code such as PDR or SLD"),
                          help.command);
    StockHeader header;
    header.docCode = doc->code;
    header.warehouse = value("wh").toUpper();
    // --type replaces the document's own type only when it is given; by the help, only STL is
    // meant to take it.
    header.type = isSet("type") ? value("type").toUpper() : doc->type;
    header.source = doc->source;
    header.code = value("code").toUpper();
    header.reff = value("reff").toUpper();
    header.ori = value("ext").toUpper();
    header.unregisteredCustomer = isSet("unregistered-customer");
    // --code is not checked here; only --as and --wh are required by this command itself.
    if (header.warehouse.isEmpty() || value("as").isEmpty())
        return usageError(QStringLiteral("stock post needs --as and --wh"), help.command);
    if (isSet("date")) {
        const std::optional<QDate> date = isoDate(value("date"));
        if (!date)
            return usageError(QStringLiteral("--date takes a date as YYYY-MM-DD"), help.command);
        header.deliveryDate = *date;
    }

    QList<StockLine> lines;
    // --lines excludes --product, --qty and --expiry, since the file carries those for each line.
    if (isSet("lines")) {
        if (isSet("product") || isSet("qty") || isSet("expiry"))
            return usageError(QStringLiteral("give --lines or --product and --qty, not both"),
                              help.command);
        QString error;
        if (!readLines(value("lines"), &lines, &error))
            return usageError(error, help.command);
    } else {
        StockLine line;
        bool okQty = false;
        // okLevel starts true so that, without --package, the line keeps StockLine's own package
        // level and still passes the check below.
        bool okLevel = true;
        line.product = value("product").toUpper();
        line.qty = value("qty").toDouble(&okQty);
        if (isSet("package"))
            line.packageLevel = value("package").toInt(&okLevel);
        line.remark = value("remark").toUpper();
        if (line.product.isEmpty() || !okQty || !okLevel)
            return usageError(QStringLiteral("--product and --qty (a number) describe the line"),
                              help.command);
        if (isSet("expiry")) {
            const std::optional<QDate> expiry = isoDate(value("expiry"));
            if (!expiry)
                return usageError(QStringLiteral("--expiry takes a date as YYYY-MM-DD"),
                                  help.command);
            line.expiry = *expiry;
        }
        lines << line;
    }

    // Connecting and acting as --as come after every argument check, so a usage error never
    // reaches the database.
    if (const std::optional<int> failed = connect(parser))
        return *failed;
    if (const std::optional<int> failed = actAs(value("as")))
        return *failed;
    if (isSet("authorised-by")) {
        const QString supervisor = value("authorised-by").toUpper();
        // The supervisor's password is read only after connecting and acting as --as, so a failure
        // there ends the command before standard input is read.
        const std::optional<QString> password =
            readSecret(QStringLiteral("Password of %1: ").arg(supervisor));
        if (!password)
            return kFailed;
        // The authorisation dialog's own check, with its messages.
        const AuthAnswer answer = Authorize(supervisor, *password);
        if (answer.result != AuthResult::Granted) {
            if (!answer.outcome)
                err(answer.outcome.message);
            err(QStringLiteral("%1 did not authorise the expiry").arg(supervisor));
            // AuthResult::Failed exits with kFailed; every other answer that is not Granted exits
            // with kRefused.
            return answer.result == AuthResult::Failed ? kFailed : kRefused;
        }
        // The supervisor is recorded on every line of the document.
        for (StockLine& line : lines)
            line.authorisedBy = supervisor;
    }

    // The whole list goes to one save; by the help, all lines are saved or none.
    const StockLineSaved saved = SaveStockDocument(header, lines, {});
    if (!saved.outcome) {
        const StockLine* at = nullptr;
        for (const StockLine& line : lines)
            if (line.sequence == saved.line)
                at = &line;
        err(at ? QStringLiteral("line %1 (%2): %3")
                     .arg(at->sequence)
                     .arg(at->product, saved.outcome.message)
               : saved.outcome.message);
        // The hint is given only when the source is a customer and the refusal text equals the
        // unregistered-customer message for this code.
        if (saved.outcome.refused && header.source == StockSource::Customer &&
            saved.outcome.message == UnregisteredCustomerText(header.code))
            err(QStringLiteral("give --unregistered-customer to take it all the same"));
        return saved.outcome.refused ? kRefused : kFailed;
    }
    out(saved.trnNo);
    return kDone;
}

int verify(const QStringList& args)
{
    return connectedCommandWith(
        args,
        {QStringLiteral("stock verify"), QStringLiteral("[--wh W] [connection options]"),
         QStringLiteral("Lists every warehouse and product whose balance (what stock on hand "
                        "shows) differs from its stock-card balance (the period's opening "
                        "snapshot plus the period's movements, what the stock check uses), one "
                        "tab-separated line each. Exit 3 when any differs, 0 when all agree. "
                        "Reads in one snapshot and holds up no line save.")},
        {{QStringLiteral("wh"), QStringLiteral("Only this warehouse."), QStringLiteral("code")}},
        [](const QCommandLineParser& parser) {
            QList<StockDifference> differences;
            const Outcome o =
                VerifyStock(parser.value(QStringLiteral("wh")).trimmed().toUpper(), &differences);
            if (!o)
                return report(o);
            // Prints one tab-separated line per difference: warehouse, product, balance and
            // stock-card balance. Each figure has up to 15 significant digits with no padding, so
            // 12.5 prints as 12.5.
            for (const StockDifference& d : differences)
                out(QStringLiteral("%1\t%2\t%3\t%4")
                        .arg(d.warehouse, d.product)
                        .arg(d.balance, 0, 'g', 15)
                        .arg(d.stockCard, 0, 'g', 15));
            // An empty list is the only case that exits with kDone; any difference exits with
            // kRefused after the count goes to standard error.
            if (differences.isEmpty()) {
                out(QStringLiteral("every balance agrees with its stock card"));
                return kDone;
            }
            err(QStringLiteral("%1 balance(s) differ from the stock card").arg(differences.size()));
            return kRefused;
        });
}

}  // namespace

// Routes "post" and "verify" through dispatch.
int stockCommand(const QStringList& args)
{
    return dispatch(args, QStringLiteral("Stock documents and the agreement of the stock views."),
                    {{QStringLiteral("post"), QStringLiteral("post a stock document"), post},
                     {QStringLiteral("verify"),
                      QStringLiteral("compare every balance with its stock card"), verify}});
}

}  // namespace tovak::cli
