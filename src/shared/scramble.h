#pragma once

#include <QByteArray>
#include <QString>

// Reversible scrambling of the stored connection and FTP passwords, shared by the
// program and the updater. Texts are single-byte (Latin-1) character codes.
namespace tovak {

// The pass phrase the depots have always used; a setting may replace it.
inline constexpr char kDefaultPassPhrase[] = "@Harbour_1987";

enum DigestSelector { DigestMd5 = 1, DigestSha1 = 2, DigestSha256 = 3 };

// Digest of the text's bytes. With hex true the lower-case hexadecimal digest; with hex
// false the characters made from digit pairs that start at the second digit, the last
// character coming from the final digit alone.
QByteArray DigestText(const QByteArray& text, bool hex, int selector);

// XOR of the text with the key, byte by byte; empty when the lengths differ.
QByteArray XorText(const QByteArray& text, const QByteArray& key);

// The 32-character key derived from the pass phrase.
QByteArray ScrambleKey(const QByteArray& passPhrase);

// Scrambles (or unscrambles) a value with the key cut to the value's length.
QByteArray ScrambleText(const QByteArray& text, const QByteArray& passPhrase);

}  // namespace tovak
