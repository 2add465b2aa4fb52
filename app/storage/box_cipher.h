#pragma once
// AES-256-CBC encryption of box values and the CRC-32 of box frames.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace rudo {

// The CRC-32 (IEEE 802.3, zlib) of data, continued from crc: zlib's crc32,
// with long runs folded by carry-less multiplication where the processor has it.
uint32_t boxCrc32(uint32_t crc, const void* data, size_t length);
// The crc from which boxCrc32 over data yields `result`: there is one for
// any data and result, found by running the CRC backwards.
uint32_t boxCrc32Seed(const void* data, size_t length, uint32_t result);
// Whether boxCrc32 uses the carry-less multiplication path.
bool boxCrc32Accelerated();

// The cipher of a box: a 32-byte key, its key CRC (the frame checksum seed)
// and per-value AES-256-CBC with a fresh random IV and PKCS#7 padding.
class BoxCipher {
public:
    // Throws StorageError when the key is not 32 bytes long.
    explicit BoxCipher(const QByteArray& key);
    ~BoxCipher();
    BoxCipher(const BoxCipher&) = delete;
    BoxCipher& operator=(const BoxCipher&) = delete;

    // 32 bytes from the secure random source: a new box key.
    static QByteArray generateKey();

    // crc32(0, sha256(key)).
    uint32_t keyCrc() const { return m_keyCrc; }

    // The encrypted size of a plain value of the given size (IV + padded blocks).
    static size_t encryptedSize(size_t plainSize) { return 16 + (plainSize / 16 + 1) * 16; }

    // Appends IV + ciphertext of plain to out. Throws StorageError on failure.
    void encrypt(const char* plain, size_t length, std::string& out);
    // Writes IV + ciphertext (encryptedSize(length) bytes) to out.
    void encryptInto(const char* plain, size_t length, char* out);
    // The same bytes, written piece by piece: begin writes a fresh IV (16
    // bytes) to iv and starts the value, update encrypts the next plain bytes
    // and writes the whole blocks they complete (at most length + 15 bytes,
    // yielding the count), finish writes the padded last block (16 bytes).
    // Throws StorageError on failure (or a value of 2 GiB or more).
    void begin(char* iv);
    size_t update(const char* plain, size_t length, char* out);
    void finish(char* out);
    // Decrypts IV + ciphertext into out (which must have room for length bytes) and
    // yields the plain length, or -1 when the data or padding is malformed.
    long long decrypt(const char* data, size_t length, char* out);

private:
    QByteArray m_key;
    uint32_t m_keyCrc = 0;
    size_t m_fed = 0; // plain bytes since begin
    struct Ctx;
    std::unique_ptr<Ctx> m_ctx;
};

} // namespace rudo
