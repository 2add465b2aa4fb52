/*
 * Checksums box data with CRC-32 and encrypts single values with AES-256-CBC. From 64 bytes on,
 * boxCrc32 sends the largest multiple of 16 bytes through the folding path, if that path matched
 * zlib in a start-up test, and leaves the rest to zlib; boxCrc32Seed runs the same CRC in reverse.
 * BoxCipher sets its key once in two OpenSSL contexts and then changes just the IV for each value.
 * encrypt goes through encryptInto to begin, update and finish, which have to be called in that
 * order and share the encryption context and m_fed.
 */
#include "storage/box_cipher.h"

#include "core/secure_random.h"
#include "core/storage_error.h"

#include <QCryptographicHash>
#include <openssl/evp.h>
#include <zlib.h>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace rudo {

namespace {

uint32_t zlibCrc(uint32_t crc, const unsigned char* p, size_t length)
{
    // zlib takes at most a uInt per call.
    uLong c = crc;
    while (length > 0) {
        const uInt n = length > 0x40000000u ? 0x40000000u : static_cast<uInt>(length);
        c = crc32(c, p, n);
        p += n;
        length -= n;
    }
    return static_cast<uint32_t>(c);
}

#if defined(__x86_64__) && defined(__GNUC__)
// CRC-32 by carry-less multiplication: the data is folded 64 bytes at a time
// into 128-bit lanes and reduced to 32 bits at the end (Barrett reduction).
// Works on the CRC without zlib's pre- and post-inversion; length is a
// multiple of 16 and at least 64.
// acc folded over 128 bits onto next.
__attribute__((target("pclmul,sse4.1"))) inline __m128i fold16(__m128i k3k4, __m128i acc, __m128i next)
{
    const __m128i h = _mm_clmulepi64_si128(acc, k3k4, 0x11);
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(acc, k3k4, 0x00), h), next);
}

__attribute__((target("pclmul,sse4.1"))) uint32_t foldCrc(uint32_t crc, const unsigned char* p, size_t length)
{
    const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596LL, 0x154442bd4LL);
    const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009eLL, 0x1751997d0LL);
    const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124LL);
    const __m128i poly = _mm_set_epi64x(0x1F7011641LL, 0x1DB710641LL);
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);

    __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    // A CRC register carried in from earlier data acts on the next four bytes by XOR, so mixing it
    // into the start of the first lane continues that CRC.
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(crc)));
    p += 64;
    length -= 64;
    while (length >= 64) {
        const __m128i h1 = _mm_clmulepi64_si128(x1, k1k2, 0x11);
        const __m128i h2 = _mm_clmulepi64_si128(x2, k1k2, 0x11);
        const __m128i h3 = _mm_clmulepi64_si128(x3, k1k2, 0x11);
        const __m128i h4 = _mm_clmulepi64_si128(x4, k1k2, 0x11);
        x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, k1k2, 0x00), h1);
        x2 = _mm_xor_si128(_mm_clmulepi64_si128(x2, k1k2, 0x00), h2);
        x3 = _mm_xor_si128(_mm_clmulepi64_si128(x3, k1k2, 0x00), h3);
        x4 = _mm_xor_si128(_mm_clmulepi64_si128(x4, k1k2, 0x00), h4);
        x1 = _mm_xor_si128(x1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        x2 = _mm_xor_si128(x2, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
        x3 = _mm_xor_si128(x3, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)));
        x4 = _mm_xor_si128(x4, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)));
        p += 64;
        length -= 64;
    }
    // The lanes are joined oldest first, each fold carrying x1 over the 16 bytes to its neighbour.
    x1 = fold16(k3k4, x1, x2);
    x1 = fold16(k3k4, x1, x3);
    x1 = fold16(k3k4, x1, x4);
    while (length >= 16) {
        x1 = fold16(k3k4, x1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        p += 16;
        length -= 16;
    }
    // 128 -> 64 bits (appending 32 zero bits), then 64 -> 32 bits.
    __m128i t = _mm_clmulepi64_si128(k3k4, x1, 0x01);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
    t = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k5, 0x00), t);
    t = x1;
    // The first multiplication finds the multiple of the polynomial to remove, the second removes
    // it, and the remainder is left in the second 32-bit word.
    x1 = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x10), mask32);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, poly, 0x00), t);
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

bool checkFolding()
{
    if (!__builtin_cpu_supports("pclmul") || !__builtin_cpu_supports("sse4.1"))
        return false;
    // The folding must agree with zlib, or it is not used.
    unsigned char sample[256];
    for (int i = 0; i < 256; ++i)
        sample[i] = static_cast<unsigned char>(i * 37 + 11);
    // 64 runs neither loop, 80 runs the 16-byte loop, 128 one round of the 64-byte loop and 256
    // three. The nonzero starting CRC tests the carry-in as well.
    for (size_t length : {64u, 80u, 128u, 256u}) {
        const uint32_t folded = ~foldCrc(~0x12345678u, sample, length);
        if (folded != zlibCrc(0x12345678u, sample, length))
            return false;
    }
    return true;
}

const bool g_folding = checkFolding();
#endif

} // namespace

uint32_t boxCrc32(uint32_t crc, const void* data, size_t length)
{
    auto* p = static_cast<const unsigned char*>(data);
#if defined(__x86_64__) && defined(__GNUC__)
    // For 100 bytes, 96 are folded and zlib takes the last 4. The complements strip and restore
    // zlib's inversion, so crc can pass from one path to the other.
    if (g_folding && length >= 64) {
        const size_t folded = length & ~size_t(15);
        crc = ~foldCrc(~crc, p, folded);
        p += folded;
        length -= folded;
    }
#endif
    return zlibCrc(crc, p, length);
}

uint32_t boxCrc32Seed(const void* data, size_t length, uint32_t result)
{
    // Each step of the CRC (reflected, polynomial 0xEDB88320) XORs a table
    // entry into the register shifted right by a byte; the entries' top bytes
    // all differ, so the top byte of a register names the entry that made it.
    struct Table {
        uint32_t entry[256];
        uint8_t byTopByte[256];
    };
    static const Table table = [] {
        Table t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t.entry[i] = c;
            t.byTopByte[c >> 24] = static_cast<uint8_t>(i);
        }
        return t;
    }();
    auto* p = static_cast<const unsigned char*>(data);
    // The register is the CRC without zlib's pre- and post-inversion.
    uint32_t reg = ~result;
    for (size_t i = length; i > 0; --i) {
        // Removing the entry leaves a zero top byte, the shift puts the other 24 bits back in
        // place, and index XOR the data byte gives the low byte that the forward step consumed.
        // The last data byte is undone first; with length 0, result comes back unchanged.
        const uint8_t index = table.byTopByte[reg >> 24];
        reg = ((reg ^ table.entry[index]) << 8) | static_cast<uint8_t>(index ^ p[i - 1]);
    }
    return ~reg;
}

bool boxCrc32Accelerated()
{
#if defined(__x86_64__) && defined(__GNUC__)
    return g_folding;
#else
    return false;
#endif
}

// Encryption and decryption have a context each, so a decrypt between begin and finish leaves the
// value being written undisturbed. Freeing null is allowed, which covers a constructor that throws
// half-way.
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
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    m_keyCrc = boxCrc32(0, digest.constData(), static_cast<size_t>(digest.size()));
    m_ctx = std::make_unique<Ctx>();
    m_ctx->enc = EVP_CIPHER_CTX_new();
    m_ctx->dec = EVP_CIPHER_CTX_new();
    const auto* k = reinterpret_cast<const unsigned char*>(m_key.constData());
    // The key is expanded here once; later init calls pass a null cipher and key and so keep it.
    if (!m_ctx->enc || !m_ctx->dec || EVP_EncryptInit_ex(m_ctx->enc, EVP_aes_256_cbc(), nullptr, k, nullptr) != 1
        || EVP_DecryptInit_ex(m_ctx->dec, EVP_aes_256_cbc(), nullptr, k, nullptr) != 1)
        throw StorageError(QStringLiteral("Şifreleme başlatılamadı."));
}

BoxCipher::~BoxCipher() = default;

QByteArray BoxCipher::generateKey() { return secureRandomBytes(32); }

void BoxCipher::encrypt(const char* plain, size_t length, std::string& out)
{
    // An offset is kept rather than a pointer because resize may move the buffer; for the same
    // reason plain must not point into out.
    const size_t start = out.size();
    out.resize(start + encryptedSize(length));
    try {
        encryptInto(plain, length, out.data() + start);
    } catch (...) {
        out.resize(start);
        throw;
    }
}

void BoxCipher::encryptInto(const char* plain, size_t length, char* out)
{
    begin(out);
    // With 20 bytes, update writes one block of 16 and finish the other 4 padded to 16. With the
    // IV that makes 48 bytes, as encryptedSize(20) says.
    const size_t n = update(plain, length, out + 16);
    if (n != length / 16 * 16)
        throw StorageError(QStringLiteral("Değer şifrelenemedi."));
    finish(out + 16 + n);
}

void BoxCipher::begin(char* iv)
{
    const QByteArray bytes = secureRandomBytes(16);
    memcpy(iv, bytes.constData(), 16);
    m_fed = 0;
    // Setting the IV also drops any partial block left by a value that was never finished.
    if (EVP_EncryptInit_ex(m_ctx->enc, nullptr, nullptr, nullptr, reinterpret_cast<const unsigned char*>(iv)) != 1)
        throw StorageError(QStringLiteral("Değer şifrelenemedi."));
}

size_t BoxCipher::update(const char* plain, size_t length, char* out)
{
    // One value is at most 2 GiB in all (the cipher counts in int).
    constexpr size_t kMaxValue = static_cast<size_t>(INT32_MAX - 32);
    int n = 0;
    // m_fed never exceeds kMaxValue, so the subtraction cannot wrap, whereas m_fed + length could.
    if (length > kMaxValue - m_fed
        || EVP_EncryptUpdate(m_ctx->enc, reinterpret_cast<unsigned char*>(out), &n,
                             reinterpret_cast<const unsigned char*>(plain), static_cast<int>(length))
               != 1)
        throw StorageError(QStringLiteral("Değer şifrelenemedi."));
    // Counted only after success. Feeding 10 bytes twice yields 0, then 16, with 4 held in the
    // context for the next call.
    m_fed += length;
    return static_cast<size_t>(n);
}

void BoxCipher::finish(char* out)
{
    int n = 0;
    // PKCS#7 padding adds 1 to 16 bytes, so a last block of 16 comes out even for an empty value.
    if (EVP_EncryptFinal_ex(m_ctx->enc, reinterpret_cast<unsigned char*>(out), &n) != 1 || n != 16)
        throw StorageError(QStringLiteral("Değer şifrelenemedi."));
}

long long BoxCipher::decrypt(const char* data, size_t length, char* out)
{
    // The shortest input is the IV and one block, 32 bytes; testing this first keeps length - 16
    // from wrapping.
    if (length < 32 || (length - 16) % 16 != 0 || length > static_cast<size_t>(INT32_MAX))
        return -1;
    const auto* src = reinterpret_cast<const unsigned char*>(data);
    auto* dst = reinterpret_cast<unsigned char*>(out);
    int n1 = 0;
    int n2 = 0;
    // The update holds back the last block until the final call has checked its padding: a 5-byte
    // value gives n1 = 0 and n2 = 5. When the final call fails, earlier blocks may already be in
    // out, so its contents count only if the result is not -1.
    if (EVP_DecryptInit_ex(m_ctx->dec, nullptr, nullptr, nullptr, src) != 1
        || EVP_DecryptUpdate(m_ctx->dec, dst, &n1, src + 16, static_cast<int>(length - 16)) != 1
        || EVP_DecryptFinal_ex(m_ctx->dec, dst + n1, &n2) != 1)
        return -1;
    return n1 + n2;
}

} // namespace rudo
