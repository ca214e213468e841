/*
 * Adds accounts ("user add") and changes passwords ("user passwd") through one routine,
 * saveAccount, chosen by a flag. The code and, for add, the name are checked before any
 * connection. Next come an existence check and, for passwd, a read of the stored record. The new
 * password is read from standard input last, just before the save. A duplicate add or a save
 * refused by a rule exits with kRefused; other problems exit with kFailed or a usage error.
 */
#include <algorithm>

#include "cli.h"
#include "data/formatting.h"
#include "data/schema.h"
#include "masters/useraccount.h"
#include "shared/session.h"

namespace tovak::cli {

namespace {

// The characters the account screen's name box lets through, after raising the case.
bool isNameText(const QString& name)
{
    // An empty name passes, which matters for passwd, where the name is always empty.
    return std::all_of(name.cbegin(), name.cend(), NameBoxTakes);
}

// adding selects both the help text and the rules: add needs --name and a code not yet in use,
// while passwd needs an existing account.
int saveAccount(const QStringList& args, bool adding)
{
    const CommandHelp help =
        adding ? CommandHelp{QStringLiteral("user add"),
                             QStringLiteral("CODE --name NAME [--super] [connection options]"),
                             QStringLiteral("Adds an account. The code takes letters and digits "
                                            "(raised to capitals), the name at most 50 "
                                            "characters as the account screen takes them; the "
                                            "password, 1 to 20 characters, is read from "
                                            "standard input.")}
               : CommandHelp{QStringLiteral("user passwd"),
                             QStringLiteral("CODE [connection options]"),
                             QStringLiteral("Gives an account a new password of 1 to 20 "
                                            "characters, read from standard input.")};
    QCommandLineParser parser;
    addConnectionOptions(parser);
    if (adding) {
        parser.addOption({QStringLiteral("name"), QStringLiteral("The user's name (required)."),
                          QStringLiteral("name")});
        parser.addOption({QStringLiteral("super"), QStringLiteral("A super user.")});
    }
    parser.addPositionalArgument(QStringLiteral("CODE"), QStringLiteral("The account's code."));
    int exitCode = kDone;
    if (!parse(parser, args, help, &exitCode, 1))
        return exitCode;
    // The code is trimmed and upper-cased before it is checked, so " ab1" becomes "AB1".
    const QString code = parser.positionalArguments().value(0).trimmed().toUpper();
    if (!IsValidUserCode(code))
        return usageError(QStringLiteral("the account code must be 1 to 20 letters or digits"),
                          help.command);
    const QString name =
        adding ? parser.value(QStringLiteral("name")).trimmed().toUpper() : QString();
    if (adding && name.isEmpty())
        return usageError(QStringLiteral("user add needs --name NAME"), help.command);
    // Checked on the upper-cased name. For passwd the name is empty, so this check always passes.
    if (name.size() > 50 || !isNameText(name))
        return usageError(QStringLiteral("the name takes at most 50 letters, digits, blanks and "
                                         ". - @ / ' #"),
                          help.command);
    // The connection comes only after every argument check, so wrong usage never reaches the
    // database.
    if (const std::optional<int> failed = connect(parser))
        return *failed;

    const std::optional<bool> exists = accountExists(code);
    // nullopt means the lookup itself failed, and that is treated as failure rather than as "no
    // account".
    if (!exists)
        return kFailed;
    cMasterUID account;
    if (*exists) {
        // The stored record is loaded so that passwd saves it with only the password changed. A
        // read that fails with a successful outcome means the row vanished after the existence
        // check.
        if (const Found read = account.Rec_Get(QStringLiteral(" uid_code=?"), {code}); !read) {
            err(QStringLiteral("the account %1 could not be read: %2")
                    .arg(code, read.outcome ? QStringLiteral("it is gone") : read.outcome.message));
            return kFailed;
        }
    }
    if (adding) {
        if (*exists) {
            err(QStringLiteral("the account %1 exists already").arg(code));
            return kRefused;
        }
        // A blank record, so that no field but code, name, administrator and password is set by
        // this command.
        account = cMasterUID();
        account.Code = code;
        account.Name = name;
        account.Administrator = parser.isSet(QStringLiteral("super"));
    } else if (!*exists) {
        err(QStringLiteral("there is no account %1").arg(code));
        return kFailed;
    }
    // The prompt comes only after the existence checks, so no one types a password for a command
    // that is bound to fail.
    const std::optional<QString> password =
        readSecret(QStringLiteral("New password for %1: ").arg(code));
    if (!password)
        return kFailed;
    // The length is counted in QString characters. Both an empty password and one over
    // kMaxPasswordLength are usage errors.
    if (password->isEmpty() || password->size() > kMaxPasswordLength)
        return usageError(
            QStringLiteral("the password must have 1 to %1 characters").arg(kMaxPasswordLength),
            help.command);
    account.Password = *password;
    if (const Outcome saved = account.Rec_Save(); !saved) {
        err(QStringLiteral("the account was not saved: ") + saved.message);
        // A save refused by a rule exits with kRefused; any other save failure exits with kFailed.
        return saved.refused ? kRefused : kFailed;
    }
    out(adding ? QStringLiteral("account %1 added").arg(code)
               : QStringLiteral("password of %1 changed").arg(code));
    return kDone;
}

}  // namespace

// dispatch maps "add" and "passwd" to saveAccount, with adding set to true and false.
int userCommand(const QStringList& args)
{
    return dispatch(args, QStringLiteral("The accounts that log in to TOVAK."),
                    {{QStringLiteral("add"), QStringLiteral("add an account"),
                      [](const QStringList& a) { return saveAccount(a, true); }},
                     {QStringLiteral("passwd"), QStringLiteral("give an account a new password"),
                      [](const QStringList& a) { return saveAccount(a, false); }}});
}

}  // namespace tovak::cli
