#pragma once

#include <QString>

// Salted slow hashes for the account passwords kept in the database.
namespace tovak {

// An Argon2id hash in libsodium's text form; empty when hashing failed (out of memory).
QString HashPassword(const QString& password);
bool VerifyPassword(const QString& hash, const QString& password);
// True when the hash was made with weaker settings than today's (or is no hash of ours).
bool PasswordNeedsRehash(const QString& hash);
// True when a stored value is a hash of ours rather than an old scrambled password.
bool IsPasswordHash(const QString& stored);

}  // namespace tovak
