#pragma once
// The cryptography of the two PIN-locked sections (the password vault and the
// patient records): the key derivation, which is also the hash of the account
// passwords and so must give the same bytes on every installation; the "enc1:"
// text form of one value encrypted with AES-256-GCM; random salts and nonces.
// Nothing here keeps a key.
#include <QByteArray>
#include <QByteArrayView>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace rudo {

// A 32-byte section key in a buffer of its own (never an implicitly shared
// QByteArray), locked into memory where the system allows it and wiped when
// replaced, cleared or destroyed. While any key is held, the process is kept
// from dumping its memory (core files, ptrace by other users); the previous
// state returns when the last key is cleared.
class VaultKey {
public:
    static constexpr int kSize = 32;

    VaultKey();
    ~VaultKey();
    VaultKey(VaultKey&& other) noexcept;
    VaultKey& operator=(VaultKey&& other) noexcept;
    VaultKey(const VaultKey&) = delete;
    VaultKey& operator=(const VaultKey&) = delete;

    // A key holding a copy of `bytes` (which the caller wipes); a length other
    // than 32 gives an empty key.
    static VaultKey fromBytes(const unsigned char* bytes, int length);

    bool isSet() const { return m_set; }
    explicit operator bool() const { return m_set; }
    // The key bytes (kSize of them); only meaningful while isSet().
    const unsigned char* data() const;
    // Wipes the bytes; the key is empty afterwards.
    void clear();
    // The buffer itself, for tests that check it was wiped.
    const unsigned char* bufferForTests() const { return data(); }

private:
    struct Buffer;
    void setHeld(bool held);
    std::unique_ptr<Buffer> m_buffer;
    bool m_set = false;
};

// Whether the process may currently be dumped (PR_GET_DUMPABLE); for tests.
bool processDumpable();

// PBKDF2 with HMAC-SHA256 over the UTF-8 bytes of the secret (as given: no
// trimming or normalisation), the salt bytes as given and the iteration count;
// 32 bytes out. Runs on the calling thread. Throws std::invalid_argument for a
// count below 1 and AppError when the crypto library fails.
QByteArray deriveVaultKey(const QString& secret, const QByteArray& salt, int iterations);

// The iteration count of the section keys.
inline constexpr int kVaultKeyIterations = 200000;

// deriveVaultKey with kVaultKeyIterations on a background thread; the calling
// thread's event loop keeps turning. The secret's bytes are wiped afterwards.
QCoro::Task<VaultKey> deriveVaultKeyAsync(const QString& secret, const QByteArray& salt,
                                          int iterations = kVaultKeyIterations);

// "enc1:" and the Base64 of nonce (12), AES-256-GCM ciphertext and tag (16),
// without additional data; the empty text stays empty. Throws StateError for
// an empty key and AppError when the crypto library fails.
QString vaultEncrypt(const VaultKey& key, const QString& text);
// The plaintext of an "enc1:" text; any other text comes back unchanged.
// Throws FormatError: the Base64 decoder's "Geçersiz Base64 metni.",
// "Şifreli veri çok kısa.", "Çözülen metin geçerli UTF-8 değil." and, for
// every other failure (a wrong key, altered data),
// "Şifre çözülemedi (yanlış anahtar veya bozuk veri).".
QString vaultDecrypt(const VaultKey& key, const QString& text);
// vaultDecrypt on the text's bytes (the "enc1:" form is ASCII), giving the
// plaintext's UTF-8 bytes: no UTF-16 round trip, for readers that parse the
// bytes themselves. Same errors in the same order; a text without the prefix
// comes back as given.
QByteArray vaultDecryptBytes(const VaultKey& key, QByteArrayView text);

// vaultDecryptBytes for many texts under one key: one cipher context whose key
// schedule is set up once and then only takes each text's nonce. Keeps a
// reference to the key, which must outlive it. Not for use from two threads.
class VaultDecryptor {
public:
    explicit VaultDecryptor(const VaultKey& key);
    ~VaultDecryptor();
    VaultDecryptor(const VaultDecryptor&) = delete;
    VaultDecryptor& operator=(const VaultDecryptor&) = delete;

    QByteArray decrypt(QByteArrayView text);

private:
    struct Context;
    const VaultKey& m_key;
    std::unique_ptr<Context> m_context;
};

// Whether the text begins with "enc1:" (case-sensitive).
bool isVaultEncrypted(const QString& text);
bool isVaultEncrypted(QByteArrayView text);
// Random bytes from the secure source (16 by default).
QByteArray generateVaultSalt(int length = 16);

} // namespace rudo
