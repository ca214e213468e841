/*
 * Wraps libsodium's Argon2 text-form password hashing; each call first makes sure the library
 * initialised, and a failure becomes an empty hash, a failed check or a needed rehash.
 */
#include "passwordhash.h"

#include <sodium.h>

namespace tovak {

namespace {
bool sodiumReady()
{
    // sodium_init runs once per process and its result is cached; 0, or 1 for already initialised,
    // counts as ready.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
}  // namespace

QString HashPassword(const QString& password)
{
    if (!sodiumReady())
        return {};
    const QByteArray plain = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, plain.constData(), static_cast<unsigned long long>(plain.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    // The buffer holds a NUL-terminated ASCII string, read up to its NUL.
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& hash, const QString& password)
{
    if (!sodiumReady() || !IsPasswordHash(hash))
        return false;
    const QByteArray stored = hash.toLatin1();
    const QByteArray plain = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), plain.constData(),
                                    static_cast<unsigned long long>(plain.size())) == 0;
}

bool PasswordNeedsRehash(const QString& hash)
{
    if (!sodiumReady() || !IsPasswordHash(hash))
        return true;
    const QByteArray stored = hash.toLatin1();
    // The call returns 1 for weaker settings and -1 for a string it cannot parse; both count as
    // needing a rehash.
    return crypto_pwhash_str_needs_rehash(stored.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

bool IsPasswordHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

}  // namespace tovak
