/*
 * Checks key derivation, the password hashing built on it, and recovery codes, which are hashed
 * like passwords. hashPassword stores a form name, the iteration count and the key in hex, joined
 * by $; verifyPassword reads the count back from that text, derives again with the given salt and
 * compares. Hashes in the plain SHA-256 form still verify, but passwordNeedsRehash marks them for
 * replacement.
 */
#include "accounts/password_hash.h"
#include "accounts/recovery_code.h"
#include "core/vault_crypto.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace rudo;

TEST(VaultCryptoTest, MatchesKnownPbkdf2Sha256Vectors)
{
    // RFC 7914 section 11 vectors for PBKDF2-HMAC-SHA256.
    EXPECT_EQ(deriveVaultKey(QStringLiteral("passwd"), QByteArray("salt"), 1).toHex(),
              QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"));
    // With one iteration the key is just the first HMAC result; a second one exercises the
    // chaining, where each round's output is XORed into the key.
    EXPECT_EQ(deriveVaultKey(QStringLiteral("password"), QByteArray("salt"), 2).toHex(),
              QByteArray("ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"));
    // An empty secret and an empty salt are no error.
    EXPECT_EQ(deriveVaultKey(QString(), QByteArray(), 1).size(), 32);
    EXPECT_THROW(deriveVaultKey(QStringLiteral("x"), QByteArray("s"), 0), std::invalid_argument);
}

TEST(PasswordHashTest, HashesInTheCurrentFormAndVerifies)
{
    const QString salt = generateSalt();
    // Sixteen bytes in Base64 take 24 characters: five groups of three bytes give 20, and the last
    // byte gives two characters plus ==.
    EXPECT_EQ(salt.size(), 24);
    EXPECT_TRUE(salt.endsWith(QStringLiteral("==")));
    EXPECT_NE(salt, generateSalt());

    const QString hash = hashPassword(QStringLiteral("Eczane2024"), salt);
    // The prefix is 6 + 1 + 6 + 1 = 14 characters, which is why the last check cuts the key out
    // with mid(14).
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\Apbkdf2\\$100000\\$[0-9a-f]{64}\\z")).match(hash).hasMatch())
        << hash.toStdString();
    EXPECT_TRUE(verifyPassword(QStringLiteral("Eczane2024"), salt, hash));
    EXPECT_FALSE(verifyPassword(QStringLiteral("eczane2024"), salt, hash));
    EXPECT_FALSE(verifyPassword(QStringLiteral("Eczane2024"), generateSalt(), hash));
    EXPECT_NE(hashPassword(QStringLiteral("Eczane2024"), generateSalt()), hash);
    EXPECT_FALSE(passwordNeedsRehash(hash));
    // The derivation takes the salt text's bytes, not the decoded bytes.
    EXPECT_EQ(hash.mid(14),
              QString::fromLatin1(deriveVaultKey(QStringLiteral("Eczane2024"), salt.toUtf8(), 100000).toHex()));
}

TEST(PasswordHashTest, LegacyHashVerifiesAndAsksForRehash)
{
    const QString salt = QStringLiteral("tuz");
    const QString legacy = legacyHashPassword(QStringLiteral("şifre1"), salt);
    // SHA-256 of "tuz:şifre1" in UTF-8.
    EXPECT_EQ(legacy,
              QString::fromLatin1(
                  QCryptographicHash::hash(QStringLiteral("tuz:şifre1").toUtf8(), QCryptographicHash::Sha256).toHex()));
    EXPECT_TRUE(verifyPassword(QStringLiteral("şifre1"), salt, legacy));
    EXPECT_FALSE(verifyPassword(QStringLiteral("şifre2"), salt, legacy));
    EXPECT_TRUE(passwordNeedsRehash(legacy));
}

TEST(PasswordHashTest, MalformedOrOutOfRangeStoredHashesNeverVerify)
{
    const QString salt = QStringLiteral("s");
    const QString secret = QStringLiteral("pw");
    // The right key for a count of 1. Rows below that also mean 1, such as 01, +1 or the
    // upper-case hex, can therefore fail only because of their form; a lenient parser would accept
    // them.
    const QString hex1 = QString::fromLatin1(deriveVaultKey(secret, salt.toUtf8(), 1).toHex());
    // A count of 1 is within bounds and verifies; it is too weak, so it asks for a rehash.
    EXPECT_TRUE(verifyPassword(secret, salt, QStringLiteral("pbkdf2$1$") + hex1));
    EXPECT_TRUE(passwordNeedsRehash(QStringLiteral("pbkdf2$1$") + hex1));

    const QStringList bad = {
        QStringLiteral("pbkdf2$0$") + hex1,
        QStringLiteral("pbkdf2$-1$") + hex1,
        QStringLiteral("pbkdf2$5000001$") + hex1,
        QStringLiteral("pbkdf2$99999999999999999999$") + hex1,
        QStringLiteral("pbkdf2$01$") + hex1,                       // leading zero rebuilds differently
        QStringLiteral("pbkdf2$+1$") + hex1,                       // sign rebuilds differently
        QStringLiteral("pbkdf2$1$") + hex1 + QStringLiteral("$x"), // four parts
        QStringLiteral("pbkdf2$abc$") + hex1,
        QStringLiteral("pbkdf2$1$") + hex1.toUpper(),
        QStringLiteral("pbkdf2$1$") + hex1.left(63),
    };
    for (const QString& stored : bad) {
        EXPECT_FALSE(verifyPassword(secret, salt, stored)) << stored.toStdString();
    }
    // An empty secret with nothing stored must not count as a match, as a plain comparison of two
    // empty texts would make it.
    EXPECT_FALSE(verifyPassword(QString(), salt, QString()));
    EXPECT_FALSE(verifyPassword(QString(), salt, std::nullopt));
    EXPECT_TRUE(passwordNeedsRehash(QString()));
}

TEST(RecoveryCodeTest, CodesHaveFourGroupsOfTheAlphabetAndNormalise)
{
    // The class holds A-H, J, K, M, N, P-Z and 2-9, which is 8 + 4 + 11 + 8 = 31 characters; I, L,
    // O, 0 and 1 are left out.
    const QRegularExpression form(QStringLiteral("\\A[A-HJKMNP-Z2-9]{4}(-[A-HJKMNP-Z2-9]{4}){3}\\z"));
    QSet<QChar> seen;
    // 200 codes give 3200 characters, about 103 for each of the 31, so with an even choice a
    // missing one is practically ruled out.
    for (int i = 0; i < 200; ++i) {
        const QString code = generateRecoveryCode();
        ASSERT_TRUE(form.match(code).hasMatch()) << code.toStdString();
        for (QChar c : code)
            seen.insert(c);
    }
    EXPECT_EQ(QString::fromLatin1(kRecoveryCodeAlphabet).size(), 31);
    EXPECT_EQ(seen.size(), 32); // every character of the alphabet, and "-"

    const QString code = QStringLiteral("ABCD-EFGH-JKMN-2345");
    const QString salt = generateSalt();
    // Hashed in normalised form, so a typed code must go through normalizeRecoveryCode too; it
    // drops spaces and hyphens and upper-cases the rest.
    const QString stored = hashPassword(normalizeRecoveryCode(code), salt);
    for (const QString& typed : {QStringLiteral("abcd efgh jkmn 2345"), QStringLiteral("abcdefghjkmn2345"),
                                 QStringLiteral(" ABCD-EFGH-JKMN-2345 ")})
        EXPECT_TRUE(verifyPassword(normalizeRecoveryCode(typed), salt, stored)) << typed.toStdString();
    EXPECT_FALSE(verifyPassword(normalizeRecoveryCode(QStringLiteral("ABCD-EFGH-JKMN-2346")), salt, stored));
    // Look-alikes are not mapped.
    EXPECT_EQ(normalizeRecoveryCode(QStringLiteral("o0-i1")), QStringLiteral("O0I1"));
}
