/*
 * Turns a secret into a 32-byte key and uses such a key to encrypt single text values and decrypt
 * them again. Both derivation calls share one PBKDF2 routine; the background one wraps its result
 * in a VaultKey. Each held key adds to a process-wide count that switches memory dumps off at the
 * first key and restores the earlier state after the last. Encryption packs nonce, ciphertext and
 * tag behind a text prefix; decryption checks that prefix first and then goes through a
 * VaultDecryptor, whose cipher context is reused from text to text.
 */
#include "core/vault_crypto.h"

#include "core/app_errors.h"
#include "core/run_heavy.h"
#include "core/secure_random.h"

#include <QStringDecoder>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace rudo {

namespace {

// This marker alone tells an encrypted value from plain text, so changing it would make stored
// values pass through undecrypted. The byte form below has to match it.
const QString kPrefix = QStringLiteral("enc1:");
constexpr QByteArrayView kPrefixBytes("enc1:");
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

QString undecryptable() { return QStringLiteral("Şifre çözülemedi (yanlış anahtar veya bozuk veri)."); }

// The count of held keys, and the dump state to return to when it drops to 0.
int s_heldKeys = 0;
int s_savedDumpable = 1;
rlimit s_savedCore{};
bool s_haveSavedCore = false;

void acquireNoDump()
{
    // The state is saved only on the step from 0 to 1. Saving it again for a second key would
    // record the restricted state and later restore that.
    if (s_heldKeys++ > 0)
        return;
    s_savedDumpable = prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
    s_haveSavedCore = getrlimit(RLIMIT_CORE, &s_savedCore) == 0;
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // Where the limit could be read, only its soft value goes to 0. An unprivileged process cannot
    // raise a lowered hard limit again, so lowering that too would defeat the restore.
    rlimit none{0, s_haveSavedCore ? s_savedCore.rlim_max : 0};
    setrlimit(RLIMIT_CORE, &none);
}

void releaseNoDump()
{
    // With two keys held, the first release brings the count from 2 to 1 and returns; the second
    // reaches 0 and restores. A release at 0 does nothing.
    if (s_heldKeys <= 0 || --s_heldKeys > 0)
        return;
    prctl(PR_SET_DUMPABLE, s_savedDumpable > 0 ? 1 : 0, 0, 0, 0);
    if (s_haveSavedCore)
        setrlimit(RLIMIT_CORE, &s_savedCore);
}

// The secret's bytes for one derivation, wiped when the last holder lets go.
struct DerivationInput {
    std::string secret;
    QByteArray salt;
    int iterations = kVaultKeyIterations;
    ~DerivationInput() { OPENSSL_cleanse(secret.data(), secret.size()); }
};

// Writes VaultKey::kSize bytes to out, which must have room for them. Both derivation functions
// end here, so equal inputs give equal keys on either path.
void pbkdf2(const char* pass, size_t passLength, const QByteArray& salt, int iterations, unsigned char* out)
{
    if (iterations < 1)
        throw std::invalid_argument("deriveVaultKey: iteration count below 1");
    // An empty secret is valid (an empty HMAC key); OpenSSL wants a non-null pointer.
    static const char empty = 0;
    const auto* saltBytes = reinterpret_cast<const unsigned char*>(salt.isEmpty() ? &empty : salt.constData());
    if (PKCS5_PBKDF2_HMAC(passLength == 0 ? &empty : pass, static_cast<int>(passLength), saltBytes,
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), VaultKey::kSize, out)
        != 1)
        throw AppError(QStringLiteral("Şifreleme anahtarı türetilemedi."));
}

// Frees the context on a throw as well. ctx is null after a failed allocation, so the user must
// test it; freeing null does nothing.
struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

} // namespace

// Lives on the heap behind a unique_ptr, so moving a VaultKey moves the pointer: the bytes stay at
// one locked address and no copy is left behind.
struct VaultKey::Buffer {
    unsigned char bytes[kSize];
    bool locked = false;
    // A refused lock is tolerated: the key still works, but its page may be swapped out.
    Buffer() { locked = mlock(bytes, sizeof bytes) == 0; }
    ~Buffer()
    {
        // Wiped before the unlock, so the bytes are gone by the time the page may be swapped.
        OPENSSL_cleanse(bytes, sizeof bytes);
        if (locked)
            munlock(bytes, sizeof bytes);
    }
};

// Buffer leaves its bytes uninitialised, so they are overwritten here. Whether a key is present is
// told by m_set, not by the bytes.
VaultKey::VaultKey() : m_buffer(std::make_unique<Buffer>()) { OPENSSL_cleanse(m_buffer->bytes, kSize); }

VaultKey::~VaultKey() { clear(); }

// Ownership of the buffer and of the place in the held-key count passes over together, so the
// count stays as it is. The source is left without a buffer, which is why data() and clear() test
// for one.
VaultKey::VaultKey(VaultKey&& other) noexcept : m_buffer(std::move(other.m_buffer)), m_set(other.m_set)
{
    other.m_set = false;
}

VaultKey& VaultKey::operator=(VaultKey&& other) noexcept
{
    if (this != &other) {
        // Gives up this object's own key and its place in the count first. The flag is then copied
        // without setHeld, because the incoming key is already counted.
        clear();
        m_buffer = std::move(other.m_buffer);
        m_set = other.m_set;
        other.m_set = false;
    }
    return *this;
}

VaultKey VaultKey::fromBytes(const unsigned char* bytes, int length)
{
    VaultKey key;
    if (length == kSize && bytes) {
        memcpy(key.m_buffer->bytes, bytes, kSize);
        key.setHeld(true);
    }
    return key;
}

const unsigned char* VaultKey::data() const { return m_buffer ? m_buffer->bytes : nullptr; }

void VaultKey::clear()
{
    if (m_buffer)
        OPENSSL_cleanse(m_buffer->bytes, kSize);
    setHeld(false);
}

void VaultKey::setHeld(bool held)
{
    // Acting only on a change keeps the count balanced: clearing a key and then destroying it
    // releases once.
    if (held == m_set)
        return;
    m_set = held;
    if (held)
        acquireNoDump();
    else
        releaseNoDump();
}

bool processDumpable() { return prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 1; }

QByteArray deriveVaultKey(const QString& secret, const QByteArray& salt, int iterations)
{
    std::string password = secret.toStdString();
    QByteArray out(VaultKey::kSize, Qt::Uninitialized);
    try {
        pbkdf2(password.data(), password.size(), salt, iterations, reinterpret_cast<unsigned char*>(out.data()));
    } catch (...) {
        // The local copy of the secret is wiped on the failing path too, before the exception
        // travels on.
        OPENSSL_cleanse(password.data(), password.size());
        throw;
    }
    OPENSSL_cleanse(password.data(), password.size());
    return out;
}

// The job receives a shared pointer, so passing it on copies the pointer and not the secret. An
// iteration count below 1 is noticed inside the job, by pbkdf2.
QCoro::Task<VaultKey> deriveVaultKeyAsync(const QString& secret, const QByteArray& salt, int iterations)
{
    auto input = std::make_shared<DerivationInput>();
    input->secret = secret.toStdString();
    input->salt = salt;
    input->iterations = iterations;
    const auto job = [](const std::shared_ptr<DerivationInput>& in) {
        unsigned char out[VaultKey::kSize];
        pbkdf2(in->secret.data(), in->secret.size(), in->salt, in->iterations, out);
        VaultKey key = VaultKey::fromBytes(out, VaultKey::kSize);
        OPENSSL_cleanse(out, sizeof out);
        return key;
    };
    return runHeavy(job, std::move(input), true);
}

QString vaultEncrypt(const VaultKey& key, const QString& text)
{
    // Tested before the key, so an empty text is accepted even without one.
    if (text.isEmpty())
        return text;
    if (!key.isSet())
        throw StateError(QStringLiteral("Şifreleme anahtarı yok."));
    const QByteArray plain = text.toUtf8();
    // A new nonce for each text: GCM loses its protection when one key meets the same nonce twice.
    // It is stored in front because decryption needs it.
    const QByteArray nonce = generateVaultSalt(kNonceSize);
    // A text of 1 UTF-8 byte takes 12 + 1 + 16 = 29 bytes, which Base64 makes 40 characters and
    // the prefix 45.
    QByteArray out(kNonceSize + plain.size() + kTagSize, Qt::Uninitialized);
    memcpy(out.data(), nonce.constData(), kNonceSize);
    auto* cipher = reinterpret_cast<unsigned char*>(out.data()) + kNonceSize;
    CipherContext c;
    int written = 0;
    int tail = 0;
    // The order is fixed: the cipher must be chosen before the nonce length can be set, the length
    // before key and nonce go in, and the tag exists only after the final call.
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key.data(),
                              reinterpret_cast<const unsigned char*>(nonce.constData()))
               != 1
        || EVP_EncryptUpdate(c.ctx, cipher, &written, reinterpret_cast<const unsigned char*>(plain.constData()),
                             static_cast<int>(plain.size()))
               != 1
        || EVP_EncryptFinal_ex(c.ctx, cipher + written, &tail) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, cipher + plain.size()) != 1)
        throw AppError(QStringLiteral("Veri şifrelenemedi."));
    return kPrefix + QString::fromLatin1(out.toBase64());
}

namespace {

// The standard Base64 alphabet's values; 0xFF for every other byte.
constexpr std::array<unsigned char, 256> kBase64Values = [] {
    std::array<unsigned char, 256> t{};
    t.fill(0xFF);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (unsigned char i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(alphabet[i])] = i;
    return t;
}();

// Strict Base64: the standard alphabet in groups of four, "=" only as the
// padding of the last group ("x=" or "=="). The bits that padding leaves over
// are ignored. Accepts exactly what Qt's decoder with
// AbortOnBase64DecodingErrors accepts at a length divisible by 4, in one pass
// without a second buffer.
std::optional<QByteArray> decodeBase64(QByteArrayView text)
{
    const qsizetype size = text.size();
    if (size % 4 != 0)
        return std::nullopt;
    if (size == 0)
        return QByteArray();
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    // Safe to index, since size is at least 4 here. An "=" anywhere else has no value in the table
    // and is refused below.
    const int padding = in[size - 1] != '=' ? 0 : in[size - 2] != '=' ? 1 : 2;
    // "TQ==" has padding 2, so 4 / 4 * 3 - 2 = 1 byte; T is 19 and Q is 16, which combine to the
    // byte 77, "M".
    QByteArray out(size / 4 * 3 - padding, Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    const qsizetype full = padding ? size - 4 : size;
    for (qsizetype i = 0; i < full; i += 4) {
        const unsigned a = kBase64Values[in[i]], b = kBase64Values[in[i + 1]], c = kBase64Values[in[i + 2]],
                       d = kBase64Values[in[i + 3]];
        // Valid values are at most 63 and never have the top bit, so one test on the four joined
        // values finds any bad character.
        if ((a | b | c | d) & 0x80)
            return std::nullopt;
        const unsigned v = a << 18 | b << 12 | c << 6 | d;
        *o++ = static_cast<unsigned char>(v >> 16);
        *o++ = static_cast<unsigned char>(v >> 8);
        *o++ = static_cast<unsigned char>(v);
    }
    if (padding) {
        const unsigned char* last = in + size - 4;
        const unsigned a = kBase64Values[last[0]], b = kBase64Values[last[1]];
        const unsigned c = padding == 1 ? kBase64Values[last[2]] : 0;
        if ((a | b | c) & 0x80)
            return std::nullopt;
        const unsigned v = a << 18 | b << 12 | c << 6;
        *o++ = static_cast<unsigned char>(v >> 16);
        if (padding == 1)
            *o++ = static_cast<unsigned char>(v >> 8);
    }
    return out;
}

// The plaintext of an "enc1:" text's body (after the prefix), decrypted in
// `ctx`: a context that is keyed (`keyed`) only takes the nonce. The
// plaintext must be valid UTF-8.
QByteArray decryptBody(EVP_CIPHER_CTX*& ctx, bool& keyed, const VaultKey& key, QByteArrayView body)
{
    std::optional<QByteArray> decoded = decodeBase64(body);
    if (!decoded)
        throw FormatError(QStringLiteral("Geçersiz Base64 metni."));
    QByteArray& bytes = *decoded;
    if (bytes.size() < kNonceSize + kTagSize)
        throw FormatError(QStringLiteral("Şifreli veri çok kısa."));
    // Checked after the form of the data, so malformed text reports its own error even when no key
    // is set.
    if (!key.isSet())
        throw FormatError(undecryptable());
    // Exactly 28 bytes gives n = 0, an encrypted empty text; 29 bytes gives 1.
    const int n = static_cast<int>(bytes.size()) - kNonceSize - kTagSize;
    auto* raw = reinterpret_cast<unsigned char*>(bytes.data());
    QByteArray plain(n, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    if (!ctx)
        ctx = EVP_CIPHER_CTX_new();
    int written = 0;
    int tail = 0;
    // A keyed context still holds the cipher, nonce length and key schedule of an earlier text, so
    // it takes only the nonce at the start of raw. The key must therefore not change between
    // texts.
    const bool init = keyed ? EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, raw) == 1
                            : ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
                                  && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1
                                  && EVP_DecryptInit_ex(ctx, nullptr, nullptr, key.data(), raw) == 1;
    keyed = init;
    // The tag has to be set before the final call, which compares it. Until that succeeds, the
    // bytes in out are unauthenticated, hence the wipe on failure.
    const bool ok = init && EVP_DecryptUpdate(ctx, out, &written, raw + kNonceSize, n) == 1
                    && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, raw + kNonceSize + n) == 1
                    && EVP_DecryptFinal_ex(ctx, out + written, &tail) == 1;
    if (!ok) {
        OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        // A fresh context for the next text rather than one left mid-message.
        EVP_CIPHER_CTX_free(ctx);
        ctx = nullptr;
        keyed = false;
        throw FormatError(undecryptable());
    }
    // The context is kept here: the message was completed, and the next nonce starts a new one.
    if (!QByteArrayView(plain).isValidUtf8()) {
        OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        throw FormatError(QStringLiteral("Çözülen metin geçerli UTF-8 değil."));
    }
    return plain;
}

} // namespace

struct VaultDecryptor::Context {
    EVP_CIPHER_CTX* ctx = nullptr;
    bool keyed = false;
    ~Context() { EVP_CIPHER_CTX_free(ctx); }
};

VaultDecryptor::VaultDecryptor(const VaultKey& key) : m_key(key), m_context(std::make_unique<Context>()) {}

VaultDecryptor::~VaultDecryptor() = default;

// The prefix alone decides: "enc1:" with nothing after it counts as encrypted and fails as too
// short.
QByteArray VaultDecryptor::decrypt(QByteArrayView text)
{
    if (!isVaultEncrypted(text))
        return text.toByteArray();
    return decryptBody(m_context->ctx, m_context->keyed, m_key, text.sliced(kPrefixBytes.size()));
}

QString vaultDecrypt(const VaultKey& key, const QString& text)
{
    if (!isVaultEncrypted(text))
        return text;
    VaultDecryptor decryptor(key);
    QByteArray plain = decryptor.decrypt(text.toLatin1());
    QString result = QString::fromUtf8(plain);
    // The intermediate bytes are wiped; the returned string is the caller's to look after.
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    return result;
}

QByteArray vaultDecryptBytes(const VaultKey& key, QByteArrayView text)
{
    VaultDecryptor decryptor(key);
    return decryptor.decrypt(text);
}

bool isVaultEncrypted(const QString& text) { return text.startsWith(kPrefix); }

bool isVaultEncrypted(QByteArrayView text) { return text.startsWith(kPrefixBytes); }

QByteArray generateVaultSalt(int length) { return secureRandomBytes(length); }

} // namespace rudo
