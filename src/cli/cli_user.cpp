#include "app/session.h"
#include "app/useraccount.h"
#include "cli.h"
#include "data/schema.h"

namespace tovak::cli {

namespace {

bool readNewPassword(const QString& code, QString* password)
{
    *password = readSecret(QStringLiteral("New password for %1: ").arg(code));
    if (password->isEmpty() || password->size() > kMaxPasswordLength) {
        err(QStringLiteral("the password must have 1 to %1 characters").arg(kMaxPasswordLength));
        return false;
    }
    return true;
}

}  // namespace

int userCommand(const QStringList& args)
{
    const QString sub = args.value(1);
    if (sub != QLatin1String("add") && sub != QLatin1String("passwd")) {
        err(QStringLiteral("usage: tovakctl user add CODE --name NAME [--super] | user passwd "
                           "CODE  (the password is read from standard input)"));
        return kUsage;
    }
    QCommandLineParser parser;
    addConnectionOptions(parser);
    if (sub == QLatin1String("add")) {
        parser.addOption({QStringLiteral("name"), QStringLiteral("The user's name."),
                          QStringLiteral("name")});
        parser.addOption({QStringLiteral("super"), QStringLiteral("A super user.")});
    }
    parser.addPositionalArgument(QStringLiteral("CODE"), QStringLiteral("The account's code."));
    if (!parse(parser, args.mid(1)))
        return kUsage;
    const QString code = parser.positionalArguments().value(0).trimmed().toUpper();
    if (!IsValidUserCode(code)) {
        err(QStringLiteral("the account code must be 1 to 20 letters or digits"));
        return kUsage;
    }
    if (!connect(parser))
        return kFailed;

    cMasterUID account;
    const bool exists = account.Rec_Get(QStringLiteral(" uid_code=?"), {code});
    if (sub == QLatin1String("add")) {
        if (exists) {
            err(QStringLiteral("the account %1 exists already").arg(code));
            return kFailed;
        }
        account = cMasterUID();
        account.Code = code;
        account.Name = parser.value(QStringLiteral("name"));
        account.Administrator = parser.isSet(QStringLiteral("super"));
    } else if (!exists) {
        err(QStringLiteral("there is no account %1").arg(code));
        return kFailed;
    }
    if (!readNewPassword(code, &account.Password) || !account.Rec_Save())
        return kFailed;
    out(sub == QLatin1String("add") ? QStringLiteral("account %1 added").arg(code)
                                    : QStringLiteral("password of %1 changed").arg(code));
    return kDone;
}

}  // namespace tovak::cli
