#pragma once

#include "data/outcome.h"
#include "masters/masterentity.h"

namespace tovak {

// A user account. Passwords are kept as salted hashes; an account that still holds an old
// scrambled password is accepted with it once and rewritten as a hash at that login.
class cMasterUID : public MasterEntity {
public:
    QString Code;
    QString Name;
    QString Password;        // a new password to store; empty keeps the stored one
    QString StoredPassword;  // what the table holds: a hash, or an old scrambled value
    QString Privileges;
    bool Administrator = false;

    // Whether the typed password is the account's (exact, with case).
    bool CheckPassword(const QString& typed);

    QString code() const override { return Code; }
    const MasterTable& table() const override;

protected:
    void readRow(const RowSet& row) override;
    void stage(StagedRecord& record) const override;
};

// The logged-in user.
cMasterUID& gUser();

// New passwords have at most this many characters.
inline constexpr int kMaxPasswordLength = 20;

// What a login or an authorisation came to, with what to show: refused with the
// dialog's message, failed when the account could not be read, done otherwise (an empty
// box or an unknown user at the login show nothing).
enum class LoginResult { Incomplete, UnknownUser, WrongPassword, LoggedIn, Failed };
struct LoginAnswer {
    LoginResult result;
    Outcome outcome;
};
// Checks code and password; on success sets gUserCode, gIsAdmin and gUser. A wrong password
// is refused with "User ID or Password wrong!".
LoginAnswer LogIn(const QString& user, const QString& password);

enum class AuthResult { Incomplete, UnknownUser, NotAdministrator, WrongPassword, Granted, Failed };
struct AuthAnswer {
    AuthResult result;
    Outcome outcome;
};
// An administrator's consent, leaving the logged-in user as it is; sets gAuthGranted.
AuthAnswer Authorize(const QString& user, const QString& password);

// Turns every account password still kept in the old scrambled form into a hash, in one
// transaction; the scrambling is undone with this computer's pass phrase.
Outcome HashLegacyPasswords();

// Removes an account; a missing one is no error.
Outcome DeleteUser(const QString& code);

}  // namespace tovak
