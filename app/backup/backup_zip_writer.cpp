#include "backup/backup_zip_writer.h"

#include "core/storage_error.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

namespace rudo {

namespace {

constexpr qint64 kChunk = 1 << 20;
constexpr int kSaltBytes = 16; // strength 3
constexpr int kKeyBytes = 32;  // AES-256
constexpr int kAuthBytes = 10;
constexpr uint16_t kMethodDeflate = 8;
constexpr uint16_t kMethodAes = 99;
constexpr uint32_t kMax32 = std::numeric_limits<uint32_t>::max();

[[noreturn]] void fail(const QString& message) { throw StorageError(message); }

void put16(QByteArray& out, uint16_t v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

void put32(QByteArray& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

struct DosTime {
    uint16_t time = 0;
    uint16_t date = (1 << 5) | 1; // 1 January 1980
};

DosTime dosTime(const QDateTime& local)
{
    DosTime t;
    const QDate d = local.date();
    const QTime tm = local.time();
    if (!local.isValid() || d.year() < 1980)
        return t;
    const int year = std::min(d.year(), 2107);
    t.date = static_cast<uint16_t>(((year - 1980) << 9) | (d.month() << 5) | d.day());
    t.time = static_cast<uint16_t>((tm.hour() << 11) | (tm.minute() << 5) | (tm.second() / 2));
    return t;
}

// AES-256 in counter mode with WinZip's counter: 16 bytes, little-endian,
// incremented before each block (the first block uses 1).
class WinZipAesCtr {
public:
    explicit WinZipAesCtr(const unsigned char* key) : m_ctx(EVP_CIPHER_CTX_new())
    {
        if (!m_ctx || EVP_EncryptInit_ex(m_ctx.get(), EVP_aes_256_ecb(), nullptr, key, nullptr) != 1)
            fail(QStringLiteral("Yedek şifrelenemedi (AES)."));
        EVP_CIPHER_CTX_set_padding(m_ctx.get(), 0);
    }
    ~WinZipAesCtr() { OPENSSL_cleanse(m_stream.data(), m_stream.size()); }

    void apply(unsigned char* data, size_t size)
    {
        size_t i = 0;
        while (i < size) {
            if (m_pos == m_stream.size())
                refill();
            const size_t take = std::min(size - i, m_stream.size() - m_pos);
            const unsigned char* ks = m_stream.data() + m_pos;
            for (size_t k = 0; k < take; ++k)
                data[i + k] ^= ks[k];
            i += take;
            m_pos += take;
        }
    }

private:
    void refill()
    {
        for (size_t block = 0; block < kBlocks; ++block) {
            for (auto& byte : m_counter)
                if (++byte != 0)
                    break;
            std::memcpy(m_counters.data() + block * 16, m_counter.data(), 16);
        }
        int written = 0;
        if (EVP_EncryptUpdate(m_ctx.get(), m_stream.data(), &written, m_counters.data(),
                              static_cast<int>(m_counters.size()))
                != 1
            || written != static_cast<int>(m_stream.size()))
            fail(QStringLiteral("Yedek şifrelenemedi (AES)."));
        m_pos = 0;
    }

    static constexpr size_t kBlocks = 4096;
    struct CtxFree {
        void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
    };
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> m_ctx;
    std::array<unsigned char, 16> m_counter{};
    std::array<unsigned char, kBlocks * 16> m_counters{};
    std::array<unsigned char, kBlocks * 16> m_stream{};
    size_t m_pos = kBlocks * 16;
};

class HmacSha1 {
public:
    explicit HmacSha1(const unsigned char* key)
    {
        m_mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        m_ctx = m_mac ? EVP_MAC_CTX_new(m_mac) : nullptr;
        char digest[] = "SHA1";
        const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                     OSSL_PARAM_construct_end()};
        if (!m_ctx || EVP_MAC_init(m_ctx, key, kKeyBytes, params) != 1)
            fail(QStringLiteral("Yedek şifrelenemedi (HMAC)."));
    }
    ~HmacSha1()
    {
        EVP_MAC_CTX_free(m_ctx);
        EVP_MAC_free(m_mac);
    }
    void update(const unsigned char* data, size_t size)
    {
        if (size && EVP_MAC_update(m_ctx, data, size) != 1)
            fail(QStringLiteral("Yedek şifrelenemedi (HMAC)."));
    }
    QByteArray code()
    {
        unsigned char out[EVP_MAX_MD_SIZE];
        size_t length = 0;
        if (EVP_MAC_final(m_ctx, out, &length, sizeof out) != 1 || length < kAuthBytes)
            fail(QStringLiteral("Yedek şifrelenemedi (HMAC)."));
        return QByteArray(reinterpret_cast<const char*>(out), kAuthBytes);
    }

private:
    EVP_MAC* m_mac = nullptr;
    EVP_MAC_CTX* m_ctx = nullptr;
};

struct CentralRecord {
    QByteArray name;
    bool utf8 = false;
    DosTime time;
    uint32_t crc = 0;
    uint32_t compressed = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
    uint32_t mode = 0;
};

class ZipOut {
public:
    explicit ZipOut(const QString& path) : m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail(QStringLiteral("Yedek dosyası yazılamadı: ") + m_file.errorString());
    }
    void write(const char* data, qint64 size)
    {
        if (size > 0 && m_file.write(data, size) != size)
            fail(QStringLiteral("Yedek dosyası yazılamadı: ") + m_file.errorString());
    }
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }
    qint64 pos() const { return m_file.pos(); }
    void patch(qint64 at, const QByteArray& bytes)
    {
        const qint64 end = m_file.pos();
        if (!m_file.seek(at) || m_file.write(bytes) != bytes.size() || !m_file.seek(end))
            fail(QStringLiteral("Yedek dosyası yazılamadı: ") + m_file.errorString());
    }
    void close()
    {
        if (!m_file.flush())
            fail(QStringLiteral("Yedek dosyası yazılamadı: ") + m_file.errorString());
        m_file.close();
    }

private:
    QFile m_file;
};

QByteArray aesExtra()
{
    QByteArray extra;
    put16(extra, 0x9901);
    put16(extra, 7);
    put16(extra, 1); // AE-1
    extra.append("AE", 2);
    extra.append(static_cast<char>(3)); // 256-bit
    put16(extra, kMethodDeflate);
    return extra;
}

uint32_t checked32(qint64 value)
{
    if (value < 0 || value > static_cast<qint64>(kMax32))
        fail(QStringLiteral("Yedek 4 GB zip sınırını aşıyor."));
    return static_cast<uint32_t>(value);
}

void writeEntry(ZipOut& out, const QString& name, const QString& source, const QByteArray& password, int level,
                std::vector<CentralRecord>& central)
{
    const bool encrypted = !password.isEmpty();
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Yedeğe eklenecek dosya okunamadı (") + name + QStringLiteral("): ") + in.errorString());

    CentralRecord rec;
    rec.name = name.toUtf8();
    for (const char c : rec.name)
        if (static_cast<unsigned char>(c) >= 0x80)
            rec.utf8 = true;
    rec.time = dosTime(QFileInfo(source).lastModified().toLocalTime());
    struct stat st {};
    rec.mode = ::stat(QFile::encodeName(source).constData(), &st) == 0 ? (st.st_mode & 0xFFFF) : 0100644;
    rec.offset = checked32(out.pos());

    const uint16_t flags = static_cast<uint16_t>((encrypted ? 1 : 0) | (rec.utf8 ? 0x800 : 0));
    const QByteArray extra = encrypted ? aesExtra() : QByteArray();
    QByteArray header;
    put32(header, 0x04034b50);
    put16(header, encrypted ? 51 : 20);
    put16(header, flags);
    put16(header, encrypted ? kMethodAes : kMethodDeflate);
    put16(header, rec.time.time);
    put16(header, rec.time.date);
    put32(header, 0); // CRC-32, compressed and uncompressed sizes: patched below
    put32(header, 0);
    put32(header, 0);
    put16(header, static_cast<uint16_t>(rec.name.size()));
    put16(header, static_cast<uint16_t>(extra.size()));
    header += rec.name;
    header += extra;
    out.write(header);

    std::unique_ptr<WinZipAesCtr> aes;
    std::unique_ptr<HmacSha1> hmac;
    qint64 compressed = 0;
    if (encrypted) {
        unsigned char salt[kSaltBytes];
        if (RAND_bytes(salt, kSaltBytes) != 1)
            fail(QStringLiteral("Yedek şifrelenemedi (rastgele tuz)."));
        unsigned char derived[2 * kKeyBytes + 2];
        if (PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()), salt, kSaltBytes, 1000,
                              EVP_sha1(), sizeof derived, derived)
            != 1)
            fail(QStringLiteral("Yedek şifrelenemedi (anahtar)."));
        aes = std::make_unique<WinZipAesCtr>(derived);
        hmac = std::make_unique<HmacSha1>(derived + kKeyBytes);
        out.write(reinterpret_cast<const char*>(salt), kSaltBytes);
        out.write(reinterpret_cast<const char*>(derived + 2 * kKeyBytes), 2);
        OPENSSL_cleanse(derived, sizeof derived);
        compressed += kSaltBytes + 2;
    }

    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        fail(QStringLiteral("Yedek sıkıştırılamadı."));
    struct ZEnd {
        z_stream* z;
        ~ZEnd() { deflateEnd(z); }
    } zEnd{&z};

    QByteArray inBuf(kChunk, Qt::Uninitialized);
    QByteArray outBuf(kChunk + 1024, Qt::Uninitialized);
    uLong crc = crc32(0L, Z_NULL, 0);
    qint64 size = 0;
    bool done = false;
    while (!done) {
        const qint64 got = in.read(inBuf.data(), kChunk);
        if (got < 0)
            fail(QStringLiteral("Yedeğe eklenecek dosya okunamadı (") + name + QStringLiteral("): ")
                 + in.errorString());
        size += got;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(inBuf.constData()), static_cast<uInt>(got));
        const bool last = got == 0 || in.atEnd();
        z.next_in = reinterpret_cast<Bytef*>(inBuf.data());
        z.avail_in = static_cast<uInt>(got);
        int status = Z_OK;
        do {
            z.next_out = reinterpret_cast<Bytef*>(outBuf.data());
            z.avail_out = static_cast<uInt>(outBuf.size());
            status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            if (status == Z_STREAM_ERROR)
                fail(QStringLiteral("Yedek sıkıştırılamadı."));
            const size_t have = static_cast<size_t>(outBuf.size()) - z.avail_out;
            auto* bytes = reinterpret_cast<unsigned char*>(outBuf.data());
            if (aes) {
                aes->apply(bytes, have);
                hmac->update(bytes, have);
            }
            out.write(outBuf.constData(), static_cast<qint64>(have));
            compressed += static_cast<qint64>(have);
        } while (z.avail_out == 0 || (last && status != Z_STREAM_END));
        done = last;
    }
    if (hmac) {
        out.write(hmac->code());
        compressed += kAuthBytes;
    }
    rec.crc = static_cast<uint32_t>(crc);
    rec.compressed = checked32(compressed);
    rec.size = checked32(size);
    QByteArray sizes;
    put32(sizes, rec.crc);
    put32(sizes, rec.compressed);
    put32(sizes, rec.size);
    out.patch(rec.offset + 14, sizes);
    central.push_back(rec);
}

} // namespace

QByteArray backupPasswordBytes(const QString& password)
{
    QByteArray bytes;
    bytes.reserve(password.size());
    for (const QChar c : password)
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
    return bytes;
}

void writeBackupZip(const BackupZipJob& job)
{
    if (job.entries.size() > 0xFFFF)
        fail(QStringLiteral("Yedekte çok fazla dosya var (en fazla 65535)."));
    ZipOut out(job.zipPath);
    std::vector<CentralRecord> central;
    central.reserve(job.entries.size());
    for (const auto& [name, source] : job.entries)
        writeEntry(out, name, source, job.password, job.level, central);

    const bool encrypted = !job.password.isEmpty();
    const QByteArray extra = encrypted ? aesExtra() : QByteArray();
    const uint32_t dirStart = checked32(out.pos());
    QByteArray dir;
    for (const CentralRecord& rec : central) {
        put32(dir, 0x02014b50);
        put16(dir, (3 << 8) | 63); // made by Unix, zip 6.3
        put16(dir, encrypted ? 51 : 20);
        put16(dir, static_cast<uint16_t>((encrypted ? 1 : 0) | (rec.utf8 ? 0x800 : 0)));
        put16(dir, encrypted ? kMethodAes : kMethodDeflate);
        put16(dir, rec.time.time);
        put16(dir, rec.time.date);
        put32(dir, rec.crc);
        put32(dir, rec.compressed);
        put32(dir, rec.size);
        put16(dir, static_cast<uint16_t>(rec.name.size()));
        put16(dir, static_cast<uint16_t>(extra.size()));
        put16(dir, 0); // comment
        put16(dir, 0); // disk
        put16(dir, 0); // internal attributes
        put32(dir, rec.mode << 16);
        put32(dir, rec.offset);
        dir += rec.name;
        dir += extra;
        if (dir.size() >= kChunk) {
            out.write(dir);
            dir.clear();
        }
    }
    out.write(dir);
    const uint32_t dirSize = checked32(out.pos() - dirStart);
    QByteArray end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, static_cast<uint16_t>(central.size()));
    put16(end, static_cast<uint16_t>(central.size()));
    put32(end, dirSize);
    put32(end, dirStart);
    put16(end, 0);
    out.write(end);
    out.close();
}

} // namespace rudo
