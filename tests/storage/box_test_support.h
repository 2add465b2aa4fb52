#pragma once
// Shared helpers of the box store tests: a fixture that points the store at the
// test's documents folder and closes every box afterwards, and file helpers.
#include "common/test_support.h"
#include "storage/box.h"
#include "storage/box_cipher.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace rudo::test {

inline uint32_t frameWord(const QByteArray& b, qsizetype at)
{
    uint32_t v;
    memcpy(&v, b.constData() + at, 4);
    return v;
}

// The bytes with [from, to) set to zeros.
inline QByteArray zeroed(QByteArray bytes, qsizetype from, qsizetype to)
{
    memset(bytes.data() + from, 0, static_cast<size_t>(to - from));
    return bytes;
}

// The bytes with [from, the end of its sector) set to zeros: a write's head
// that came back from the disk as zeros.
inline QByteArray zeroedToSectorEnd(QByteArray bytes, qsizetype from)
{
    return zeroed(std::move(bytes), from, (from / 512 + 1) * 512);
}

// The bytes with bit `bit` counted from the byte at `at` flipped.
inline QByteArray flipped(QByteArray bytes, qsizetype at, int bit)
{
    bytes[at + bit / 8] = static_cast<char>(bytes[at + bit / 8] ^ (1 << (bit % 8)));
    return bytes;
}

// A frame of `body` (what lies between its length field and its checksum),
// its length and checksum filled in as the store writes them.
inline QByteArray sealedFrame(const QByteArray& body, uint32_t seed = 0)
{
    QByteArray f(4, '\0');
    f += body;
    const uint32_t length = static_cast<uint32_t>(f.size() + 4);
    memcpy(f.data(), &length, 4);
    const uint32_t crc = boxCrc32(seed, f.constData(), static_cast<size_t>(f.size()));
    f.append(reinterpret_cast<const char*>(&crc), 4);
    return f;
}

// A batch marker declaring `declared` bytes of frames after it: a delete of
// the key "\x01batch:" followed by that length in decimal.
inline QByteArray batchMarker(qint64 declared, uint32_t seed = 0)
{
    const QByteArray key = QByteArray("\x01"
                                      "batch:")
                           + QByteArray::number(declared);
    return sealedFrame(QByteArray(1, '\1') + char(key.size()) + key, seed);
}

// The frame the store writes to fill a place where no write may begin: an
// empty batch marker. A cleared file holds only it; a write, a compaction or
// a cut that would end on a sector boundary ends with it.
inline QByteArray emptyBatchMarker(uint32_t seed = 0) { return batchMarker(0, seed); }

// What an opening leaves of `state` when it cuts it at `at`.
inline QByteArray cutAt(const QByteArray& state, qsizetype at, uint32_t seed)
{
    return state.left(at) + (at > 0 && at % 512 == 0 ? emptyBatchMarker(seed) : QByteArray());
}

// A kind of box the engine reads its own way: plain or encrypted, lazy or not.
struct BoxKind {
    const char* name;
    bool encrypted;
    bool lazy;
};

// The options of a box of that kind opened with crash recovery off, as the
// personal boxes are.
inline BoxOptions strictOptions(const BoxKind& kind)
{
    BoxOptions options;
    if (kind.encrypted)
        options.encryptionKey = QByteArray(32, 'k');
    options.lazy = kind.lazy;
    options.crashRecovery = false;
    return options;
}

// Every kind of box, for the tests that go through each with strictOptions.
inline constexpr BoxKind kStrictKinds[] = {
    {"duz", false, false}, {"duz_tembel", false, true}, {"sifreli", true, false}, {"sifreli_tembel", true, true}};

// The checksum seed of a box opened with `options`: an encrypted box's key CRC.
inline uint32_t seedOf(const BoxOptions& options)
{
    return options.encryptionKey.isEmpty() ? 0 : BoxCipher(options.encryptionKey).keyCrc();
}

// Delete frames of absent keys that take exactly `size` bytes (at least 10):
// records nothing, moves what follows them in the file.
inline QByteArray paddingFrames(qsizetype size, uint32_t seed)
{
    QByteArray out;
    while (size > 0) {
        const qsizetype take = size <= 265 ? size : (size - 200 >= 10 ? 200 : 150);
        QByteArray key(1, '\1');
        key += static_cast<char>(take - 10);
        out += sealedFrame(key + QByteArray(take - 10, 'p'), seed);
        size -= take;
    }
    return out;
}

// Padding that puts `offset` of the file after it on a sector boundary.
inline QByteArray alignedAt(qsizetype offset, uint32_t seed)
{
    qsizetype size = (512 - offset % 512) % 512;
    if (size < 10)
        size += 512;
    return paddingFrames(size, seed);
}

// The offsets of the whole frames of a box file, up to a length field that
// cannot start a frame.
inline std::vector<qsizetype> frameOffsets(const QByteArray& file)
{
    std::vector<qsizetype> out;
    for (qsizetype at = 0; at + 4 <= file.size() && frameWord(file, at) >= 8; at += frameWord(file, at))
        out.push_back(at);
    return out;
}

class BoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = documentsDir() + QStringLiteral("/boxes");
        BoxStore::init(m_dir);
    }
    void TearDown() override { BoxStore::closeAll(); }

    QString dir() const { return m_dir; }
    QString file(const QString& name) const { return m_dir + QLatin1Char('/') + name; }

    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private:
    QString m_dir;
};

} // namespace rudo::test
