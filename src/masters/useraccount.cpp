/*
 * Keeps user accounts, checks passwords at login and at an administrator's authorisation, and
 * turns old scrambled passwords into hashes. cMasterUID maps a row of mst_user_id to fields and
 * back; its CheckPassword accepts either a hash or an old scrambled value and rewrites the latter,
 * or a hash that needs stronger settings, as a fresh hash in the table. LogIn copies a checked
 * account into gUser and the session; Authorize only sets the session's grant flag.
 * HashLegacyPasswords converts every remaining scrambled password in one transaction.
 */
#include "useraccount.h"

#include "shared/passwordhash.h"
#include "shared/scramble.h"
#include "shared/session.h"
#include "shared/settingsstore.h"

namespace tovak {

namespace {

// The message shown when a login's password does not match, and when an authorisation names an
// unknown user.
const QString kWrong = QStringLiteral("User ID or Password wrong!");

}  // namespace

const MasterTable& cMasterUID::table() const
{
    // The key column is uid_code and the list query selects every column.
    static const MasterTable t{
        TableLayout{QStringLiteral("mst_user_id"),
                    QList<FieldDef>{{QStringLiteral("uid_code"), FieldType::Text, 20},
                                    {QStringLiteral("uid_name"), FieldType::Text, 50},
                                    {QStringLiteral("uid_pass"), FieldType::Text, 128},
                                    {QStringLiteral("uid_privileges"), FieldType::LongText, 400},
                                    {QStringLiteral("uid_super"), FieldType::Bool, 0}} +
                        TableLayout::auditFields()},
        QStringLiteral("uid_code"), QStringLiteral("Select *"), QStringLiteral("mst_user_id")};
    return t;
}

void cMasterUID::readRow(const RowSet& row)
{
    Code = TextOf(row, QStringLiteral("uid_code"));
    Name = TextOf(row, QStringLiteral("uid_name"));
    StoredPassword = TextOf(row, QStringLiteral("uid_pass"));
    // Password holds only a newly typed password; clearing it on read makes stage keep the stored
    // value unless a new one is set afterwards.
    Password.clear();
    Privileges = TextOf(row, QStringLiteral("uid_privileges"));
    Administrator = row.value(QStringLiteral("uid_super")).toBool();
}

void cMasterUID::stage(StagedRecord& record) const
{
    record.set(QStringLiteral("uid_code"), Code);
    record.set(QStringLiteral("uid_name"), Name);
    record.set(QStringLiteral("uid_pass"),
               Password.isEmpty() ? StoredPassword : HashPassword(Password));
    record.set(QStringLiteral("uid_privileges"), QString());
    record.set(QStringLiteral("uid_super"), Administrator);
}

namespace {

// The password an account from before the hashes stored scrambled; empty for none.
QString unscrambled(const QString& stored)
{
    // Empty and already hashed values give an empty result, which CheckPassword treats as no
    // match.
    if (stored.isEmpty() || IsPasswordHash(stored))
        return {};
    // The scrambled text is undone with this computer's pass phrase, so an account scrambled with
    // another phrase never matches.
    return QString::fromLatin1(ScrambleText(stored.toLatin1(), SettingsStore().passPhrase()));
}

bool storeHash(const QString& code, const QString& hash)
{
    // An empty hash is never written; the function then returns false without touching the table.
    return !hash.isEmpty() &&
           RunSQL(QStringLiteral("UPDATE mst_user_id SET uid_pass = ? WHERE uid_code = ?"),
                  {hash, code})
               .ok;
}

}  // namespace

bool cMasterUID::CheckPassword(const QString& typed)
{
    if (IsPasswordHash(StoredPassword)) {
        // A hashed password is compared only through VerifyPassword, with case.
        if (!VerifyPassword(StoredPassword, typed))
            return false;
        // A hash made with weaker settings than today's is made anew while the password
        // is at hand.
        if (PasswordNeedsRehash(StoredPassword)) {
            const QString hash = HashPassword(typed);
            // If the new hash cannot be stored the login still succeeds, and the object keeps the
            // old hash so the table and the object agree.
            if (storeHash(Code, hash))
                StoredPassword = hash;
        }
        return true;
    }
    const QString plain = unscrambled(StoredPassword);
    // An empty unscrambled value refuses the login, so an account without a password cannot log
    // in.
    if (plain.isEmpty() || plain != typed)
        return false;
    const QString hash = HashPassword(typed);
    // A matching old scrambled password is replaced by a hash at once, so it is accepted this way
    // only until that write succeeds.
    if (storeHash(Code, hash))
        StoredPassword = hash;
    return true;
}

Outcome HashLegacyPasswords()
{
    auto rs =
        QueryRows(QStringLiteral("SELECT uid_code, uid_pass FROM mst_user_id "
                                 "WHERE uid_pass <> '' AND uid_pass NOT LIKE '$argon2%' "
                                 "ORDER BY uid_code"));
    if (!rs)
        return DbFailure();
    // The rows are read before the transaction begins; every update then runs inside it.
    DbTransaction tx;
    if (!tx.isActive())
        return DbFailure();
    int converted = 0;
    while (rs->next()) {
        const QString plain = unscrambled(rs->value(1).toString());
        const QString hash = HashPassword(plain);
        // Any failure returns before commit, so a partial run does not commit its changes.
        if (hash.isEmpty())
            return Outcome::failed(QStringLiteral("The password could not be hashed."));
        if (!storeHash(rs->value(0).toString(), hash))
            return DbFailure();
        ++converted;
    }
    if (!tx.commit())
        return DbFailure();
    return Outcome::done(converted == 0
                             ? QStringLiteral("No account keeps an old scrambled password.")
                             : QStringLiteral("%1 old scrambled account password(s) became "
                                              "hashes.")
                                   .arg(converted));
}

cMasterUID& gUser()
{
    // One account object for the whole program, overwritten at each successful login.
    static cMasterUID user;
    return user;
}

LoginAnswer LogIn(const QString& user, const QString& password)
{
    // An empty code or password is not checked against the table and shows nothing.
    if (user.isEmpty() || password.isEmpty())
        return {LoginResult::Incomplete, Outcome::done()};
    cMasterUID account;
    const Found found = account.Rec_Get(QStringLiteral(" uid_code=?"), {user});
    // A read that failed is reported as Failed with the read's own outcome, before the found
    // check.
    if (!found.outcome)
        return {LoginResult::Failed, found.outcome};
    if (!found)
        return {LoginResult::UnknownUser, Outcome::done()};
    if (!account.CheckPassword(password))
        return {LoginResult::WrongPassword, Outcome::refusedWith(kWrong)};
    // The whole account, stored hash included, is copied to gUser; the session keeps code, name
    // and administrator flag.
    gUser() = account;
    session().gUserCode = account.Code;
    session().gUserName = account.Name;
    session().gIsAdmin = account.Administrator;
    return {LoginResult::LoggedIn, Outcome::done()};
}

AuthAnswer Authorize(const QString& user, const QString& password)
{
    // Cleared first, so every return other than Granted leaves the grant off.
    session().gAuthGranted = false;
    if (user.isEmpty() || password.isEmpty())
        return {AuthResult::Incomplete, Outcome::done()};
    cMasterUID account;
    const Found found = account.Rec_Get(QStringLiteral(" uid_code=?"), {user});
    if (!found.outcome)
        return {AuthResult::Failed, found.outcome};
    if (!found)
        return {AuthResult::UnknownUser, Outcome::refusedWith(kWrong)};
    // The administrator check comes before the password check, so a non-administrator is refused
    // without their password being tested or rehashed.
    if (!account.Administrator)
        return {AuthResult::NotAdministrator,
                Outcome::refusedWith(
                    QStringLiteral("Must Administrator to authorization this Procedure!!"))};
    if (!account.CheckPassword(password))
        return {AuthResult::WrongPassword, Outcome::done()};
    session().gAuthGranted = true;
    return {AuthResult::Granted, Outcome::done()};
}

Outcome DeleteUser(const QString& code)
{
    // Deleting a code that has no row still succeeds, since only a failed statement reports an
    // error.
    const ExecResult r = RunSQL(QStringLiteral("Delete from mst_user_id where uid_code=?"), {code});
    return r.ok ? Outcome::done() : Outcome::failed(r.error);
}

}  // namespace tovak
