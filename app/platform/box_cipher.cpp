/*
 * Encrypts and decrypts values with AES-256-CBC through OpenSSL and computes a running CRC-32
 * through zlib. The constructor sets the key once in one context per direction, and each encrypt
 * or decrypt call then sets only the IV. Both calls therefore change state held by the object, so
 * two encryptions or two decryptions on one object must not overlap. An encrypted value is a
 * random 16 byte IV followed by the padded ciphertext.
 */
#include "platform/box_cipher.h"

#include "platform/secure_random.h"
#include "platform/storage_error.h"

#include <QCryptographicHash>
#include <openssl/evp.h>
#include <zlib.h>

namespace rudo {

uint32_t boxCrc32(uint32_t crc, const void* data, size_t length)
{
    // zlib takes at most a uInt per call.
    auto* p = static_cast<const Bytef*>(data);
    uLong c = crc;
    while (length > 0) {
        const uInt n = length > 0x40000000u ? 0x40000000u : static_cast<uInt>(length);
        c = crc32(c, p, n);
        p += n;
        length -= n;
    }
    return static_cast<uint32_t>(c);
}

struct BoxCipher::Ctx {
    EVP_CIPHER_CTX* enc = nullptr;
    EVP_CIPHER_CTX* dec = nullptr;
    ~Ctx()
    {
        EVP_CIPHER_CTX_free(enc);
        EVP_CIPHER_CTX_free(dec);
    }
};

BoxCipher::BoxCipher(const QByteArray& key) : m_key(key)
{
    if (key.size() != 32)
        throw StorageError(QStringLiteral("The encryption key has to be a 32 byte (256 bit) array."));
    // The checksum is taken over the SHA-256 digest of the key, not over the key itself.
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    m_keyCrc = boxCrc32(0, digest.constData(), static_cast<size_t>(digest.size()));
    m_ctx = std::make_unique<Ctx>();
    m_ctx->enc = EVP_CIPHER_CTX_new();
    m_ctx->dec = EVP_CIPHER_CTX_new();
    const auto* k = reinterpret_cast<const unsigned char*>(m_key.constData());
    if (!m_ctx->enc || !m_ctx->dec
        || EVP_EncryptInit_ex(m_ctx->enc, EVP_aes_256_cbc(), nullptr, k, nullptr) != 1
        || EVP_DecryptInit_ex(m_ctx->dec, EVP_aes_256_cbc(), nullptr, k, nullptr) != 1)
        throw StorageError(QStringLiteral("Şifreleme başlatılamadı."));
}

BoxCipher::~BoxCipher() = default;

QByteArray BoxCipher::generateKey()
{
    return secureRandomBytes(32);
}

void BoxCipher::encrypt(const char* plain, size_t length, std::string& out)
{
    const size_t start = out.size();
    // Appends after whatever out already holds. 20 plain bytes add 48: the 16 byte IV and two
    // cipher blocks.
    out.resize(start + encryptedSize(length));
    auto* dst = reinterpret_cast<unsigned char*>(out.data() + start);
    const QByteArray iv = secureRandomBytes(16);
    memcpy(dst, iv.constData(), 16);
    int n1 = 0;
    int n2 = 0;
    // The length limit keeps the cast to int in range. On a failure out is cut back to its old
    // size, so no half-written value stays behind.
    if (length > static_cast<size_t>(INT32_MAX - 32)
        || EVP_EncryptInit_ex(m_ctx->enc, nullptr, nullptr, nullptr, dst) != 1
        || EVP_EncryptUpdate(m_ctx->enc, dst + 16, &n1, reinterpret_cast<const unsigned char*>(plain),
                             static_cast<int>(length)) != 1
        || EVP_EncryptFinal_ex(m_ctx->enc, dst + 16 + n1, &n2) != 1
        || static_cast<size_t>(16 + n1 + n2) != encryptedSize(length)) {
        out.resize(start);
        throw StorageError(QStringLiteral("Değer şifrelenemedi."));
    }
}

long long BoxCipher::decrypt(const char* data, size_t length, char* out)
{
    // The shortest value is the IV and one block, 32 bytes, since padding adds a block even to
    // empty input.
    if (length < 32 || (length - 16) % 16 != 0 || length > static_cast<size_t>(INT32_MAX))
        return -1;
    const auto* src = reinterpret_cast<const unsigned char*>(data);
    auto* dst = reinterpret_cast<unsigned char*>(out);
    int n1 = 0;
    int n2 = 0;
    // Bytes may already have been written to out when the padding check fails, so out counts only
    // if the result is not -1.
    if (EVP_DecryptInit_ex(m_ctx->dec, nullptr, nullptr, nullptr, src) != 1
        || EVP_DecryptUpdate(m_ctx->dec, dst, &n1, src + 16, static_cast<int>(length - 16)) != 1
        || EVP_DecryptFinal_ex(m_ctx->dec, dst + n1, &n2) != 1)
        return -1;
    return n1 + n2;
}

} // namespace rudo
