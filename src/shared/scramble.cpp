#include "scramble.h"

#include <QCryptographicHash>

namespace tovak {

QByteArray DigestText(const QByteArray& text, bool hex, int selector)
{
    QCryptographicHash::Algorithm algorithm = QCryptographicHash::Sha256;
    if (selector == DigestMd5)
        algorithm = QCryptographicHash::Md5;
    else if (selector == DigestSha1)
        algorithm = QCryptographicHash::Sha1;
    const QByteArray digits = QCryptographicHash::hash(text, algorithm).toHex();
    if (hex)
        return digits;

    // Character i (from 1) comes from digits 2i and 2i+1; the first digit is unused and
    // the last character has only the final digit.
    const qsizetype count = digits.size() / 2;
    QByteArray out(count, '\0');
    for (qsizetype i = 1; i <= count; ++i) {
        const qsizetype from = 2 * i - 1;  // zero-based position of digit 2i
        const QByteArray pair = digits.mid(from, i == count ? 1 : 2);
        out[i - 1] = static_cast<char>(pair.toInt(nullptr, 16));
    }
    return out;
}

QByteArray XorText(const QByteArray& text, const QByteArray& key)
{
    if (text.size() != key.size())
        return {};
    QByteArray out(text.size(), '\0');
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(text.at(i) ^ key.at(i));
    return out;
}

QByteArray ScrambleKey(const QByteArray& passPhrase)
{
    return DigestText(passPhrase, false, DigestSha256);
}

QByteArray ScrambleText(const QByteArray& text, const QByteArray& passPhrase)
{
    return XorText(text, ScrambleKey(passPhrase).left(text.size()));
}

}  // namespace tovak
