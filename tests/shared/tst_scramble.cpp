/*
 * Checks the scramble helpers and password hashing against fixed results: each digest selector's
 * hex output for "abc", the key drawn from the default pass phrase, ScrambleText's 32-byte limit
 * and its undoing by a second call, XorText's length rule, and HashPassword with VerifyPassword.
 */
#include <QtTest>

#include "shared/passwordhash.h"
#include "shared/scramble.h"

using namespace tovak;

class tst_Scramble : public QObject {
    Q_OBJECT
private slots:
    void digestVectors_data();
    void digestVectors();
    void keyPairsStartAtSecondDigit();
    void roundTripUpTo32();
    void longerThan32IsEmpty();
    void xorNeedsEqualLengths();
    void passwordHash();
};

void tst_Scramble::digestVectors_data()
{
    QTest::addColumn<int>("selector");
    QTest::addColumn<QByteArray>("hex");
    QTest::newRow("md5") << int(DigestMd5) << QByteArray("900150983cd24fb0d6963f7d28e17f72");
    QTest::newRow("sha1") << int(DigestSha1)
                          << QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d");
    QTest::newRow("sha256")
        << int(DigestSha256)
        << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

void tst_Scramble::digestVectors()
{
    QFETCH(int, selector);
    QFETCH(QByteArray, hex);
    QCOMPARE(DigestText("abc", true, selector), hex);
}

void tst_Scramble::keyPairsStartAtSecondDigit()
{
    // SHA-256 of the pass phrase is b5dce993...7148: the first digit "b" is dropped,
    // pairs follow from "5d", and the last character is the final digit "8" alone.
    const QByteArray expected =
        QByteArray::fromHex("5dce993f64521c90300c5fdd241ef729b3680d4a4b80ba067e5097679b571408");
    // A SHA-256 digest has 64 hex digits; dropping the first leaves 63, which give 31 full pairs
    // and one lone digit, so the key is 31 + 1 = 32 bytes, the lone "8" becoming the byte 0x08 at
    // its end.
    QCOMPARE(ScrambleKey(kDefaultPassPhrase), expected);
    QCOMPARE(ScrambleKey(kDefaultPassPhrase).size(), 32);
}

void tst_Scramble::roundTripUpTo32()
{
    for (int length = 1; length <= 32; ++length) {
        QByteArray text;
        // Bytes from 0x20 up to 0xFE (0x20 plus a remainder below 0xDF), shifted by length so each
        // length scrambles a different text; for length 1 the one byte is 0x20 + 1 = 0x21.
        for (int i = 0; i < length; ++i)
            text.append(static_cast<char>(0x20 + (i * 37 + length) % 0xDF));
        const QByteArray scrambled = ScrambleText(text, kDefaultPassPhrase);
        QCOMPARE(scrambled.size(), length);
        QVERIFY(scrambled != text);
        // Scrambling the scrambled text with the same pass phrase must give the original back.
        QCOMPARE(ScrambleText(scrambled, kDefaultPassPhrase), text);
    }
}

void tst_Scramble::longerThan32IsEmpty()
{
    // 33 bytes, one more than the key's 32, give an empty result, not a partial one.
    QVERIFY(ScrambleText(QByteArray(33, 'x'), kDefaultPassPhrase).isEmpty());
}

void tst_Scramble::xorNeedsEqualLengths()
{
    QVERIFY(XorText("abc", "ab").isEmpty());
    // Byte by byte, 0x01 ^ 0x03 = 0x02 and 0x02 ^ 0x03 = 0x01.
    QCOMPARE(XorText(QByteArray("\x01\x02", 2), QByteArray("\x03\x03", 2)),
             QByteArray("\x02\x01", 2));
}

void tst_Scramble::passwordHash()
{
    const QString hash = HashPassword(QStringLiteral("O'Brien\\pw"));
    QVERIFY(IsPasswordHash(hash));
    QVERIFY(VerifyPassword(hash, QStringLiteral("O'Brien\\pw")));
    QVERIFY(!VerifyPassword(hash, QStringLiteral("o'brien\\pw")));
    // Two hashes of the same password differ, so a stored hash can only be checked through
    // VerifyPassword, never compared as a string.
    QVERIFY(HashPassword(QStringLiteral("same")) != HashPassword(QStringLiteral("same")));
    // A stored plain-text password is not taken as a hash of itself.
    QVERIFY(!VerifyPassword(QStringLiteral("plain"), QStringLiteral("plain")));
}

QTEST_GUILESS_MAIN(tst_Scramble)
#include "tst_scramble.moc"
