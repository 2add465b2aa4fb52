// The section cryptography: the key derivation's fixed output, the "enc1:"
// form and its failures, and the key buffer's wiping.
#include "common/test_support.h"
#include "core/app_errors.h"
#include "core/vault_crypto.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <openssl/evp.h>

using namespace rudo;

namespace {

// Gives a key of 32 equal bytes, so two fills give two different keys and a test can name its
// right and wrong key by one character.
VaultKey keyOf(char fill)
{
    const QByteArray bytes(32, fill);
    return VaultKey::fromBytes(reinterpret_cast<const unsigned char*>(bytes.constData()), 32);
}

// Returns a marker text when nothing is thrown, so a decryption that wrongly succeeds fails the
// comparison. An exception of another type passes through and fails the test.
QString decryptError(const VaultKey& key, const QString& text)
{
    try {
        vaultDecrypt(key, text);
    } catch (const FormatError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Works on the decoded bytes: twelve of nonce, then the ciphertext, then sixteen of tag. byteIndex
// counts from the nonce's start and must lie inside the decoded data; mid(5) drops the "enc1:"
// prefix first.
QString flipBit(const QString& encrypted, int byteIndex)
{
    QByteArray raw = QByteArray::fromBase64(encrypted.mid(5).toLatin1());
    raw[byteIndex] = static_cast<char>(raw[byteIndex] ^ 0x01);
    return QStringLiteral("enc1:") + QString::fromLatin1(raw.toBase64());
}

// An "enc1:" text of arbitrary plaintext bytes (vaultEncrypt takes only valid text).
QString encryptRaw(const VaultKey& key, const QByteArray& plain)
{
    // The buffer has the stored layout from the start: nonce, ciphertext, tag. The nonce stays
    // twelve zero bytes, and the cipher reads it from the buffer's front.
    QByteArray raw(12 + plain.size() + 16, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    int tail = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(),
                       reinterpret_cast<const unsigned char*>(raw.constData()));
    auto* out = reinterpret_cast<unsigned char*>(raw.data()) + 12;
    EVP_EncryptUpdate(ctx, out, &len, reinterpret_cast<const unsigned char*>(plain.constData()),
                      static_cast<int>(plain.size()));
    // GCM is a stream mode, so this writes no further bytes and tail stays 0. It still has to run
    // before the tag can be fetched, and the tag then goes directly behind the ciphertext.
    EVP_EncryptFinal_ex(ctx, out + len, &tail);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, out + plain.size());
    EVP_CIPHER_CTX_free(ctx);
    return QStringLiteral("enc1:") + QString::fromLatin1(raw.toBase64());
}

// The text or the error message of one decryption.
template <typename Decrypt>
QString outcome(Decrypt decrypt)
{
    // The two prefixes keep a decrypted text from ever equalling an error message, so one string
    // comparison covers both success and failure.
    try {
        return QStringLiteral("ok:") + decrypt();
    } catch (const FormatError& e) {
        return QStringLiteral("error:") + e.message();
    }
}

} // namespace

TEST(VaultCrypto, DeriveMatchesThePbkdf2VectorsAndTakesTheSecretAsGiven)
{
    EXPECT_EQ(deriveVaultKey(QStringLiteral("password"), "salt", 1).toHex(),
              "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    EXPECT_EQ(deriveVaultKey(QStringLiteral("password"), "salt", 4096).toHex(),
              "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    // An empty secret is no error and still gives a full-length key.
    EXPECT_EQ(deriveVaultKey(QString(), "salt", 1).size(), 32);
    // The spaces count as part of the secret; trimming it anywhere on the way would make these two
    // keys equal.
    EXPECT_NE(deriveVaultKey(QStringLiteral(" pin1234a "), "salt", 1),
              deriveVaultKey(QStringLiteral("pin1234a"), "salt", 1));
}

TEST(VaultCrypto, AsyncDerivationGivesTheSyncBytesWhileTheEventLoopTurns)
{
    int ticks = 0;
    QTimer timer;
    // The count can only rise while this thread's event loop runs, so a derivation that blocked
    // the thread would leave it at 0.
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    const VaultKey key = test::runTask(deriveVaultKeyAsync(QStringLiteral("password"), "salt", 300000));
    // Stops the test here if no key came back, because 32 bytes are read from it below.
    ASSERT_TRUE(key.isSet());
    const QByteArray sync = deriveVaultKey(QStringLiteral("password"), "salt", 300000);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(key.data()), 32), sync);
    EXPECT_GT(ticks, 0);
}

TEST(VaultCrypto, EncryptedTextsRoundTripAndDiffer)
{
    const VaultKey key = keyOf('k');
    for (const QString& text :
         {QStringLiteral("Şifre İĞÜ çöş ı"), QString::fromUtf8("emoji \xF0\x9F\x98\x80 x"), QStringLiteral("a")}) {
        const QString a = vaultEncrypt(key, text);
        const QString b = vaultEncrypt(key, text);
        EXPECT_TRUE(isVaultEncrypted(a));
        // The same key and text must give a different result each time, which shows that the nonce
        // is not reused.
        EXPECT_NE(a, b);
        EXPECT_EQ(vaultDecrypt(key, a), text);
        EXPECT_EQ(vaultDecrypt(key, b), text);
        // 5 + 4 * ceil((28 + n) / 3) characters.
        const int n = static_cast<int>(text.toUtf8().size());
        // n counts UTF-8 bytes, not QChars, and the added 2 makes the integer division round up.
        // For "a", n is 1: 31 / 3 gives 10 groups, so 45 characters with the prefix.
        EXPECT_EQ(a.size(), 5 + 4 * ((28 + n + 2) / 3));
    }
    // The empty text stays empty in both directions and never gets the prefix.
    EXPECT_EQ(vaultEncrypt(key, QString()), QString());
    EXPECT_EQ(vaultDecrypt(key, QString()), QString());
    // Only the exact lower-case prefix at position 0 marks an encrypted text; others come back
    // unchanged instead of failing.
    for (const QString& plain : {QStringLiteral("ENC1:abcd"), QStringLiteral(" enc1:abcd"), QStringLiteral("düz")})
        EXPECT_EQ(vaultDecrypt(key, plain), plain);
}

TEST(VaultCrypto, DecryptionFailuresAreFormatErrorsWithTheirMessages)
{
    const VaultKey key = keyOf('k');
    const QString encrypted = vaultEncrypt(key, QStringLiteral("gizli"));
    const QString wrong = QStringLiteral("Şifre çözülemedi (yanlış anahtar veya bozuk veri).");
    // Authentication fails alike for a wrong key and for changed data, so both share one message.
    EXPECT_EQ(decryptError(keyOf('x'), encrypted), wrong);
    // "gizli" has five bytes, 33 in all: 0 and 11 are the ends of the nonce, 12 and 16 the ends of
    // the ciphertext, 20 and 32 lie in the tag, 32 being its last byte.
    for (int index : {0, 11, 12, 16, 20, 32})
        EXPECT_EQ(decryptError(key, flipBit(encrypted, index)), wrong) << index;
    // 27 bytes are valid Base64 but one short of the 28 that nonce and tag need.
    EXPECT_EQ(decryptError(key, QStringLiteral("enc1:") + QString::fromLatin1(QByteArray(27, 'a').toBase64())),
              QStringLiteral("Şifreli veri çok kısa."));
    const QString notBase64 = decryptError(key, QStringLiteral("enc1:@@@!"));
    EXPECT_NE(notBase64, wrong);
    EXPECT_NE(notBase64, QStringLiteral("Şifreli veri çok kısa."));
    EXPECT_NE(notBase64, QStringLiteral("<no error>"));
    // An encrypted empty plaintext (nonce and tag, 28 bytes) reads as "".
    QByteArray raw(28, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // No update call follows, since there is no plaintext; the tag alone is computed over nothing.
    ASSERT_EQ(EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(),
                                 reinterpret_cast<const unsigned char*>(raw.constData())),
              1);
    unsigned char tail[16];
    ASSERT_EQ(EVP_EncryptFinal_ex(ctx, tail, &len), 1);
    ASSERT_EQ(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, raw.data() + 12), 1);
    EVP_CIPHER_CTX_free(ctx);
    EXPECT_EQ(vaultDecrypt(key, QStringLiteral("enc1:") + QString::fromLatin1(raw.toBase64())), QString());
}

TEST(VaultCrypto, SaltsHaveTheirLengthsAndKeysAreWipedAndHoldTheProcessUndumpable)
{
    EXPECT_EQ(generateVaultSalt().size(), 16);
    EXPECT_EQ(generateVaultSalt(12).size(), 12);
    EXPECT_NE(generateVaultSalt(), generateVaultSalt());

    // Holds only if no set key is alive in the process yet, so a key that outlived an earlier test
    // would fail here.
    ASSERT_TRUE(processDumpable());
    VaultKey a = keyOf('a');
    VaultKey b = keyOf('b');
    EXPECT_FALSE(processDumpable());
    // Taken before clear(), so that the same memory can be looked at afterwards.
    const unsigned char* buffer = a.bufferForTests();
    a.clear();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer), 32), QByteArray(32, '\0'));
    // One of the two keys is still set, and that is enough to keep the process undumpable.
    EXPECT_FALSE(processDumpable());
    // Assigning an unset key drops the last set one, after which dumping is allowed again.
    b = VaultKey();
    EXPECT_TRUE(processDumpable());
    // A length other than 32 gives an unset key rather than an exception.
    EXPECT_FALSE(VaultKey::fromBytes(reinterpret_cast<const unsigned char*>("short"), 5).isSet());
}

TEST(VaultCrypto, TheBytePathsDecryptAndFailExactlyAsTheStringPath)
{
    const VaultKey key = keyOf('k');
    const VaultKey wrongKey = keyOf('x');
    const VaultKey noKey;
    const QString gizli = vaultEncrypt(key, QStringLiteral("gizli"));
    const QString json = vaultEncrypt(key, QStringLiteral("{\"ad\":\"Ayşe Öztürk\",\"not\":\"İĞÜŞÇÖ ığüşçö\"}"));
    // The literal is split because a hex escape takes in all hex digits that follow, and "b" is
    // one. The byte 0x80 continues a UTF-8 sequence that nothing has begun.
    const QString loneContinuation = encryptRaw(key, QByteArray("a\x80"
                                                                "b"));
    struct Case {
        const char* name;
        // A reference, not a copy: the loop below recognises the decryptor's key by its address.
        const VaultKey& key;
        QString text;
    };
    // The rows carry no expected result, because the string path supplies it. That also covers
    // "url alphabet", where the random nonce may leave no "+" to replace. "unpadded" cuts a body
    // of 44 characters without "=" to 43, which is no multiple of four.
    const std::vector<Case> cases{
        {"turkish", key, json},
        {"emoji", key, vaultEncrypt(key, QString::fromUtf8("emoji \xF0\x9F\x98\x80 x"))},
        {"long", key, vaultEncrypt(key, QString(5000, QChar(0x131)))},
        {"empty text", key, QString()},
        {"empty plaintext", key, encryptRaw(key, QByteArray())},
        {"plain text", key, QStringLiteral("düz metin")},
        {"prefix case", key, QStringLiteral("ENC1:abcd")},
        {"wrong key", wrongKey, json},
        {"no key", noKey, json},
        {"tampered", key, flipBit(gizli, 20)},
        {"tampered tag", key, flipBit(gizli, 32)},
        {"short", key, QStringLiteral("enc1:") + QString::fromLatin1(QByteArray(27, 'a').toBase64())},
        {"not base64", key, QStringLiteral("enc1:@@@!")},
        {"url alphabet", key, QString(gizli).replace(QLatin1Char('+'), QLatin1Char('-'))},
        {"unpadded", key, gizli.chopped(1)},
        {"non-latin body", key, QStringLiteral("enc1:ŞŞŞŞ")},
        {"lone continuation", key, loneContinuation},
        {"cut sequence", key, encryptRaw(key, QByteArray("ab\xC4"))},
        {"overlong", key, encryptRaw(key, QByteArray("\xC0\xAF"))},
        {"surrogate", key, encryptRaw(key, QByteArray("\xED\xA0\x80"))},
    };
    // One decryptor for the whole table: a failure must not spoil the next text.
    VaultDecryptor decryptor(key);
    for (const Case& c : cases) {
        const QString expected = outcome([&] { return vaultDecrypt(c.key, c.text); });
        const QByteArray bytes = c.text.toUtf8();
        EXPECT_EQ(outcome([&] { return QString::fromUtf8(vaultDecryptBytes(c.key, bytes)); }), expected) << c.name;
        // The decryptor was built with this one key, so the rows with the wrong or the unset key
        // are left out.
        if (&c.key == &key) {
            EXPECT_EQ(outcome([&] { return QString::fromUtf8(decryptor.decrypt(bytes)); }), expected) << c.name;
        }
    }
    EXPECT_EQ(vaultDecryptBytes(key, QStringLiteral("ok").toUtf8()), "ok");
    // The loop only shows that the paths agree. These fixed results keep them from being wrong in
    // the same way.
    EXPECT_EQ(outcome([&] { return vaultDecrypt(key, json); }),
              QStringLiteral("ok:{\"ad\":\"Ayşe Öztürk\",\"not\":\"İĞÜŞÇÖ ığüşçö\"}"));
    EXPECT_EQ(outcome([&] { return vaultDecrypt(wrongKey, json); }),
              QStringLiteral("error:Şifre çözülemedi (yanlış anahtar veya bozuk veri)."));
    EXPECT_EQ(outcome([&] { return vaultDecrypt(key, loneContinuation); }),
              QStringLiteral("error:Çözülen metin geçerli UTF-8 değil."));
}

TEST(VaultCrypto, TheBase64BodyIsReadAsQtsStrictDecoderReadsIt)
{
    const VaultKey key = keyOf('k');
    // 4 plaintext bytes: 32 bytes, so the body ends in one "=" whose group
    // leaves two bits over.
    const QString padded = vaultEncrypt(key, QStringLiteral("abcd")).mid(5);
    // The changes below rely on exactly one "=" at the end; 32 bytes are ten groups of three and
    // two bytes over.
    ASSERT_TRUE(padded.endsWith(QLatin1Char('=')) && !padded.endsWith(QStringLiteral("==")));
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    QString leftoverBits = padded;
    // The last character before "=" has six bits, of which the final two belong to no byte.
    // Flipping the lowest turns "A" into "B", say, and leaves the decoded bytes the same.
    leftoverBits[padded.size() - 2] = alphabet.at(alphabet.indexOf(padded.at(padded.size() - 2)) ^ 1);
    const QString middle = padded.left(8) + QStringLiteral("=") + padded.mid(9);
    const QString notLast = padded.chopped(4) + QStringLiteral("a=b=");
    const QString spaced = padded.left(8) + QStringLiteral(" ") + padded.mid(9);
    for (const QString& body :
         {padded, leftoverBits, middle, notLast, spaced, padded.chopped(4) + QStringLiteral("===="),
          padded.chopped(4) + QStringLiteral("a==="), QStringLiteral("QQ=="), QStringLiteral("QUI="), QString()}) {
        const auto qt = QByteArray::fromBase64Encoding(body.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Besides Qt's verdict the length must fill whole groups of four. The empty body passes
        // both conditions, so it has to fail later for another reason.
        const bool readable = qt && body.size() % 4 == 0;
        const QString result = outcome([&] { return vaultDecrypt(key, QStringLiteral("enc1:") + body); });
        // Compares only whether the Base64 error appears, since a readable body may still fail
        // afterwards: "QQ==" is one byte and thus too short.
        EXPECT_EQ(result == QStringLiteral("error:Geçersiz Base64 metni."), !readable) << body.toStdString();
        EXPECT_EQ(outcome([&] {
                      return QString::fromUtf8(vaultDecryptBytes(key, (QStringLiteral("enc1:") + body).toUtf8()));
                  }),
                  result);
    }
    EXPECT_EQ(outcome([&] { return vaultDecrypt(key, QStringLiteral("enc1:") + leftoverBits); }),
              QStringLiteral("ok:abcd"));
}
