#include "storage/box_file.h"

#include "core/durable_file.h"
#include "storage/box_cipher.h"
#include "storage/box_codec.h"
#include "storage/box_damaged_copy.h"
#include "storage/box_files.h"
#include "storage/box_io.h"
#include "storage/box_lock.h"
#include "storage/box_memory.h"
#include "storage/box_readable_end.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>

namespace rudo {

using boxio::preadAll;
using boxio::rd32;

namespace {

constexpr size_t kMaxKeyBytes = 255;

std::atomic<qint64> g_failNextWrite{-1};

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

QString errnoText(int err) { return QString::fromLocal8Bit(strerror(err)); }

bool isAscii(const char* p, size_t n)
{
    unsigned char any = 0;
    for (size_t i = 0; i < n; ++i)
        any |= static_cast<unsigned char>(p[i]);
    return any < 0x80;
}

inline void wr32(char* p, uint32_t v) { memcpy(p, &v, 4); }

// Writes all of data at offset; false with errno set on failure.
bool pwriteAll(int fd, const char* data, size_t length, qint64 offset)
{
    qint64 limit = g_failNextWrite.exchange(-1);
    size_t toWrite = length;
    bool injectFailure = false;
    if (limit >= 0 && static_cast<size_t>(limit) < length) {
        toWrite = static_cast<size_t>(limit);
        injectFailure = true;
    }
    if (!boxio::pwriteAll(fd, data, toWrite, offset))
        return false;
    if (injectFailure) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

// Writes the segments one after another from offset (as many calls as the
// system's segment limit needs); false with errno set on failure. budget: the
// bytes the failure hook still lets through (-1: no limit).
bool pwritevAll(int fd, std::vector<iovec>& segments, qint64 offset, qint64& budget)
{
    size_t total = 0;
    for (const iovec& v : segments)
        total += v.iov_len;
    bool injectFailure = false;
    if (budget >= 0 && static_cast<size_t>(budget) < total) {
        size_t left = static_cast<size_t>(budget);
        size_t kept = 0;
        for (; kept < segments.size() && left > 0; ++kept) {
            segments[kept].iov_len = std::min(segments[kept].iov_len, left);
            left -= segments[kept].iov_len;
        }
        segments.resize(kept);
        injectFailure = true;
    } else if (budget >= 0) {
        budget -= static_cast<qint64>(total);
    }
    size_t i = 0;
    while (i < segments.size()) {
        const int count = static_cast<int>(std::min<size_t>(segments.size() - i, IOV_MAX));
        const ssize_t n = ::pwritev(fd, segments.data() + i, count, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        offset += n;
        size_t done = static_cast<size_t>(n);
        while (i < segments.size() && done >= segments[i].iov_len) {
            done -= segments[i].iov_len;
            ++i;
        }
        if (done > 0) {
            segments[i].iov_base = static_cast<char*>(segments[i].iov_base) + done;
            segments[i].iov_len -= done;
        }
    }
    if (injectFailure) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

// The bytes of one batch, written to the file from an offset on: small pieces
// are gathered in one buffer, large ones are referred to where they lie until
// the next flush, which writes everything gathered so far.
class FrameWriter {
public:
    FrameWriter(int fd, qint64 offset) : m_fd(fd), m_offset(offset), m_budget(g_failNextWrite.exchange(-1)) {}

    // Room for n bytes at the end of the buffer (valid until the next call).
    char* room(size_t n)
    {
        if (m_parts.empty() || !m_parts.back().inBuffer)
            m_parts.push_back({true, m_buffer.size(), nullptr, 0});
        m_parts.back().length += n;
        m_buffer.resize(m_buffer.size() + n);
        return m_buffer.data() + m_buffer.size() - n;
    }
    void copy(const void* p, size_t n) { memcpy(room(n), p, n); }
    void refer(const char* p, size_t n) { m_parts.push_back({false, 0, p, n}); }

    // False with errno set on failure.
    bool flush()
    {
        if (m_parts.empty())
            return true;
        std::vector<iovec> segments;
        segments.reserve(m_parts.size());
        size_t total = 0;
        for (const Part& part : m_parts) {
            const char* p = part.inBuffer ? m_buffer.data() + part.at : part.data;
            segments.push_back({const_cast<char*>(p), part.length});
            total += part.length;
        }
        if (!pwritevAll(m_fd, segments, m_offset, m_budget))
            return false;
        m_offset += static_cast<qint64>(total);
        m_parts.clear();
        m_buffer.clear();
        return true;
    }

private:
    struct Part {
        bool inBuffer;
        size_t at;        // in the buffer
        const char* data; // elsewhere
        size_t length;
    };
    int m_fd;
    qint64 m_offset;
    qint64 m_budget;
    std::string m_buffer;
    std::vector<Part> m_parts;
};

// A write of the file that failed, with its errno.
struct WriteFailed {
    int err;
};

bool isReservedKey(const QByteArray& utf8)
{
    return utf8.startsWith(QByteArrayView(kBatchMarkerKey, kBatchMarkerKeyLength));
}

// The thread's bulk write, when a DeferredBoxSync is in force on it.
struct Deferral {
    int depth = 0;
    std::vector<std::weak_ptr<BoxFile>> boxes;
};
thread_local Deferral t_deferral;

bool exists(const QString& path)
{
    struct stat st;
    return ::stat(nativePath(path).constData(), &st) == 0;
}

// The UTF-8 bytes of a text key; throws when they exceed one length byte.
QByteArray textKeyBytes(const BoxKey& key, const QString& boxName)
{
    QByteArray utf8 = key.text().toUtf8();
    if (static_cast<size_t>(utf8.size()) > kMaxKeyBytes)
        throw StorageError(QStringLiteral("Kutu anahtarı 255 bayttan uzun olamaz: %1").arg(boxName));
    if (isReservedKey(utf8))
        throw StorageError(QStringLiteral("Kutu anahtarı ayrılmış bir adla başlıyor: %1").arg(boxName));
    return utf8;
}

void appendKey(std::string& out, const BoxKey& key, const QByteArray& utf8)
{
    if (key.isInt()) {
        out.push_back('\0');
        const uint32_t v = key.intValue();
        out.append(reinterpret_cast<const char*>(&v), 4);
    } else {
        out.push_back('\1');
        out.push_back(static_cast<char>(static_cast<uint8_t>(utf8.size())));
        out.append(utf8.constData(), static_cast<size_t>(utf8.size()));
    }
}

} // namespace

// ---- value store ----

BoxFile::ValueStore& BoxFile::ValueStore::operator=(ValueStore&& other) noexcept
{
    if (this != &other) {
        reset();
        m_buf = std::exchange(other.m_buf, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

void BoxFile::ValueStore::reserve(size_t capacity)
{
    if (capacity <= m_capacity)
        return;
    // A large store grows by remapping its pages, not by copying its values.
    m_buf = static_cast<char*>(m_buf ? boxmemory::grow(m_buf, m_capacity, capacity, m_size)
                                     : boxmemory::allocate(capacity));
    m_capacity = capacity;
}

void BoxFile::ValueStore::ensureRoom(size_t n)
{
    if (m_size + n > m_capacity)
        reserve(std::max(m_size + n, m_capacity + m_capacity / 2 + 4096));
}

void BoxFile::ValueStore::append(const char* p, size_t n)
{
    ensureRoom(n);
    memcpy(m_buf + m_size, p, n);
    m_size += n;
}

void BoxFile::ValueStore::reset()
{
    boxmemory::release(m_buf, m_capacity);
    m_buf = nullptr;
    m_size = 0;
    m_capacity = 0;
}

// ---- opening ----

BoxFile::BoxFile(const QString& name, const QString& directory, const BoxOptions& options)
    : m_name(name), m_directory(QDir::cleanPath(directory)), m_lazy(options.lazy),
      m_crashRecovery(options.crashRecovery), m_cutTornTail(options.cutTornTail), m_durable(options.durableWrites),
      m_stageFirstWrite(!options.crashRecovery),
      m_rule(options.compactionRule ? options.compactionRule : CompactionRule(defaultCompactionRule)),
      m_defaultRule(!options.compactionRule)
{
    m_path = boxFilePath(m_directory, name);
    m_lockPath = boxFilePath(m_directory, name, kLockFileExtension);
    m_compactPath = boxFilePath(m_directory, name, kCompactFileExtension);
    m_stagePath = boxFilePath(m_directory, name, kStageFileExtension);
    if (!options.encryptionKey.isEmpty()) {
        m_key = options.encryptionKey;
        m_cipher = std::make_unique<BoxCipher>(options.encryptionKey);
        m_seed = m_cipher->keyCrc();
    }
    m_emptyBatch = batchMarker(0, m_seed);
}

std::shared_ptr<BoxFile> BoxFile::open(const QString& name, const QString& directory, const BoxOptions& options)
{
    std::shared_ptr<BoxFile> box(new BoxFile(name, directory, options));
    box->openFiles();
    return box;
}

BoxFile::~BoxFile() { releaseFiles(); }

void BoxFile::fail(const QString& what) const { throw StorageError(what); }

void BoxFile::failErrno(const QString& what, int err) const
{
    throw StorageError(QStringLiteral("%1: %2 (%3)").arg(what, m_name, errnoText(err)));
}

void BoxFile::openFiles()
{
    if (!durable::makeFolder(m_directory, 0777))
        fail(QStringLiteral("Kutu klasörü oluşturulamadı: %1 (%2)").arg(m_directory, errnoText(errno)));

    // The lock comes first, so that nothing below touches the files of a box
    // that another process holds (its compaction file included).
    m_lock.take(m_lockPath, m_name);

    try {
        // An interrupted compaction: a compaction file beside the box file did not
        // finish; one alone finished writing but was not renamed yet.
        const QByteArray hive = nativePath(m_path);
        const QByteArray hivec = nativePath(m_compactPath);
        // Only a regular file there is a compaction's; anything else under
        // that name (a folder, a link) is cleared without being followed.
        struct stat compact;
        if (::lstat(hivec.constData(), &compact) == 0 && !S_ISREG(compact.st_mode)) {
            if (!clearStagingName(m_compactPath))
                failErrno(QStringLiteral("Yarım kalan sıkıştırma dosyası silinemedi"), errno);
        } else if (exists(m_compactPath)) {
            if (exists(m_path)) {
                if (::unlink(hivec.constData()) != 0)
                    failErrno(QStringLiteral("Yarım kalan sıkıştırma dosyası silinemedi"), errno);
            } else {
                if (::rename(hivec.constData(), hive.constData()) != 0)
                    failErrno(QStringLiteral("Sıkıştırma dosyası kutu dosyası yapılamadı"), errno);
                durable::syncFolder(m_directory);
            }
        }
        // A staging file left behind holds a first write that never took the
        // box file's name: it was never confirmed, and goes (so does anything
        // else under that name, never followed).
        if (!clearStagingName(m_stagePath))
            failErrno(QStringLiteral("Yarım kalan kutu dosyası silinemedi"), errno);
        m_fd = ::open(hive.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            failErrno(QStringLiteral("Kutu dosyası açılamadı"), errno);
        readFile();
        // An empty file holds nothing a power cut can lose: its name (new, or
        // left by an opening that never wrote to it) is made durable with the
        // first data forced to disk, not here.
        m_namePending = m_end == 0;
        m_nameTicket = durable::folderSyncTicket(m_directory);
        m_open = true;
    } catch (...) {
        releaseFiles();
        throw;
    }
}

void BoxFile::readFile()
{
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        failErrno(QStringLiteral("Kutu dosyası okunamadı"), errno);
    const qint64 fileSize = static_cast<qint64>(st.st_size);
    const auto read = [&](qint64 limit, bool again) {
        if (m_lazy)
            return readStreamed(kChunkSize, limit);
        if (m_cipher)
            return readStreamed(1u << 20, limit);
        return readAll(limit, again);
    };
    const BoxReadableEnd::End end = read(fileSize, false);
    if (end.bad >= 0) {
        if (end.applied) {
            // A batch cut short: its first frames were applied before its end
            // was found missing; the file is read again up to its marker.
            resetRead();
            read(end.bad, true);
        }
        recoverAt(end, fileSize);
    }
    // What was read is as durable as the file is.
    m_syncedEnd = m_end;
}

void BoxFile::forgetRecords()
{
    m_index.clear();
    m_values.reset();
    m_deleted = 0;
    m_liveBytes = 0;
    m_end = 0;
}

void BoxFile::resetRead()
{
    m_index.clear();
    if (m_cipher || m_lazy)
        m_values.resize(0);
    m_deleted = 0;
    m_liveBytes = 0;
    m_end = 0;
}

std::shared_ptr<BoxFile> BoxFile::openSibling(const QString& directory, bool withRecords, bool lazy) const
{
    std::lock_guard lock(m_mutex);
    ensureOpen();
    if (QDir::cleanPath(directory) == m_directory)
        fail(QStringLiteral("Kutunun kopyası kendi klasörüne açılamaz: %1").arg(m_name));
    if (!QDir().mkpath(directory))
        fail(QStringLiteral("Kutu klasörü oluşturulamadı: %1").arg(directory));
    const QString target = boxFilePath(directory, m_name);
    for (const QString& path : {target, boxFilePath(directory, m_name, kCompactFileExtension)}) {
        if (::unlink(nativePath(path).constData()) != 0 && errno != ENOENT)
            failErrno(QStringLiteral("Kutu dosyası silinemedi"), errno);
    }
    // The file is made here, so that the opening does not force the folder to
    // disk for it: the caller does that once for all its siblings.
    const int out = ::open(nativePath(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        failErrno(QStringLiteral("Kutu kopyası açılamadı"), errno);
    if (!withRecords) {
        ::close(out);
    } else {
        bool ok = true;
        auto chunk = std::make_unique_for_overwrite<char[]>(1 << 20);
        for (qint64 at = 0; ok && at < m_end;) {
            const size_t want = static_cast<size_t>(std::min<qint64>(1 << 20, m_end - at));
            const ssize_t n = preadAll(m_fd, chunk.get(), want, at);
            ok = n == static_cast<ssize_t>(want) && pwriteAll(out, chunk.get(), want, at);
            at += static_cast<qint64>(want);
        }
        const int err = errno;
        ::close(out);
        if (!ok) {
            ::unlink(nativePath(target).constData());
            failErrno(QStringLiteral("Kutu kopyası yazılamadı"), err ? err : EIO);
        }
    }
    BoxOptions options;
    options.encryptionKey = m_key;
    if (!m_defaultRule)
        options.compactionRule = m_rule;
    options.crashRecovery = m_crashRecovery;
    options.cutTornTail = m_cutTornTail;
    options.durableWrites = false;
    options.directory = directory;
    options.lazy = m_lazy || lazy;
    std::shared_ptr<BoxFile> sibling = open(m_name, directory, options);
    // The file made here (and any bytes copied into it) is forced to disk by
    // a flush or close, once, even when nothing is written to it; its name is
    // the caller's (one sync of the folder for all siblings).
    sibling->m_unsynced = true;
    sibling->m_namePending = false;
    sibling->m_stageFirstWrite = false;
    return sibling;
}

void BoxFile::reload()
{
    std::lock_guard lock(m_mutex);
    ensureOpen();
    ::close(m_fd);
    m_fd = -1;
    // A staging file's records are replaced with the rest.
    dropStaged();
    forgetRecords();
    // The file renamed over this one was put in place, name and all, by its mover.
    m_namePending = false;
    touch();
    try {
        m_fd = ::open(nativePath(m_path).constData(), O_RDWR | O_CLOEXEC);
        if (m_fd < 0)
            failErrno(QStringLiteral("Kutu dosyası yeniden açılamadı"), errno);
        readFile();
    } catch (...) {
        releaseFiles();
        throw;
    }
    touch();
}

bool BoxFile::applyFrame(const char* frame, uint32_t length, qint64 offset, const char* valueBase, uint32_t keyHash)
{
    const uint32_t stored = rd32(frame + length - 4);
    if (boxCrc32(m_seed, frame, length - 4) != stored)
        return false;
    const auto cut = [this]() { fail(QStringLiteral("Kutu dosyası bozuk (eksik değer): %1").arg(m_name)); };
    const uint8_t keyType = static_cast<uint8_t>(frame[4]);
    uint32_t headerLength = 0;
    BoxIndex::KeyRef key;
    QByteArray normalized;
    if (keyType == 0) {
        headerLength = 9;
        if (length < headerLength + 4)
            cut();
        key.isInt = true;
        key.intValue = rd32(frame + 5);
        key.hash = keyHash;
    } else if (keyType == 1) {
        if (length < 6 + 4)
            cut();
        const uint8_t n = static_cast<uint8_t>(frame[5]);
        headerLength = 6 + n;
        if (length < headerLength + 4)
            cut();
        key.text = frame + 6;
        key.length = n;
        key.hash = keyHash;
        // Keys are compared as UTF-8 bytes: a key that is not valid UTF-8 is
        // taken the way it reads as text (with replacement characters).
        if (!isAscii(key.text, n)) {
            normalized = QString::fromUtf8(key.text, n).toUtf8();
            if (normalized.size() <= 255 && normalized != QByteArray::fromRawData(key.text, n)) {
                key.text = normalized.constData();
                key.length = static_cast<uint32_t>(normalized.size());
                key.hash = 0;
            }
        }
    } else {
        fail(QStringLiteral("Kutu dosyası bozuk (bilinmeyen anahtar türü %1): %2").arg(keyType).arg(m_name));
    }
    const uint32_t valueLength = length - headerLength - 4;
    Entry previous;
    if (valueLength == 0) {
        if (m_index.erase(key, &previous)) {
            ++m_deleted;
            m_liveBytes -= previous.frameLength;
        }
        return true;
    }
    Entry entry;
    entry.frameOffset = offset;
    entry.frameLength = length;
    entry.headerLength = headerLength;
    if (!m_lazy) {
        const char* value = frame + headerLength;
        if (m_cipher) {
            // Values are decrypted into the value store, which was sized to the
            // file: a plain value is always shorter than its encrypted frame.
            const long long n = m_cipher->decrypt(value, valueLength, m_values.data() + m_values.size());
            if (n < 0)
                cut();
            entry.dataOffset = static_cast<qint64>(m_values.size());
            entry.dataLength = static_cast<uint32_t>(n);
            m_values.resize(m_values.size() + static_cast<size_t>(n));
        } else {
            entry.dataOffset = value - valueBase;
            entry.dataLength = valueLength;
        }
        switch (boxcodec::validate(m_values.data() + entry.dataOffset, entry.dataLength)) {
        case boxcodec::DecodeFault::None:
            break;
        case boxcodec::DecodeFault::UnknownType:
            fail(QStringLiteral("Kutu dosyası bozuk (bilinmeyen değer türü): %1").arg(m_name));
        case boxcodec::DecodeFault::Cut:
            cut();
        }
    }
    if (m_index.put(key, entry, &previous)) {
        ++m_deleted;
        m_liveBytes -= previous.frameLength;
    }
    m_liveBytes += length;
    return true;
}

BoxReadableEnd::End BoxFile::readAll(qint64 limit, bool reuse)
{
    // A plain box: the whole file is read in one go into the value store, and
    // the values stay where they are in it.
    if (!reuse) {
        const size_t size = static_cast<size_t>(limit);
        // Room for later values too: the store is not copied at the first put
        // (untouched room of a large store costs no memory).
        m_values.reserve(size + size / 2 + 4096);
        const ssize_t got = preadAll(m_fd, m_values.data(), size, 0);
        if (got < 0)
            failErrno(QStringLiteral("Kutu dosyası okunamadı"), errno);
        m_values.resize(static_cast<size_t>(got));
    }
    const size_t fileSize = std::min(m_values.size(), static_cast<size_t>(limit));
    const char* file = m_values.data();
    // Room for the most records the file can hold (frames of ~40 bytes and
    // more); what is not used is never touched.
    m_index.reserve(fileSize / 40 + 16, fileSize);
    BoxReadableEnd ends({m_fd, file, static_cast<qint64>(fileSize), m_seed, m_cipher != nullptr});
    size_t pos = 0;
    uint32_t nextHash = 0;
    while (pos < fileSize) {
        if (fileSize - pos < 4) {
            ends.stop(static_cast<qint64>(pos), 0);
            break;
        }
        const uint32_t length = rd32(file + pos);
        const uint32_t hash = nextHash;
        nextHash = 0;
        if (length >= 8 && length <= fileSize - pos) {
            // The next frame's table slot loads while this frame is checked.
            const size_t next = pos + length;
            if (fileSize - next >= 10) {
                BoxIndex::KeyRef key;
                if (file[next + 4] == 0) {
                    key.isInt = true;
                    key.intValue = rd32(file + next + 5);
                    m_index.prefetch(key);
                    nextHash = key.hash;
                } else if (static_cast<size_t>(static_cast<uint8_t>(file[next + 5])) + 6 <= fileSize - next) {
                    key.text = file + next + 6;
                    key.length = static_cast<uint8_t>(file[next + 5]);
                    m_index.prefetch(key);
                    nextHash = key.hash;
                }
            }
        }
        if (length < 8 || length > fileSize - pos
            || !applyFrame(file + pos, length, static_cast<qint64>(pos), file, hash)) {
            ends.stop(static_cast<qint64>(pos), length);
            break;
        }
        if (!ends.follow(file + pos, length, static_cast<qint64>(pos)))
            break;
        pos += length;
    }
    m_end = static_cast<qint64>(pos);
    return ends.end();
}

BoxReadableEnd::End BoxFile::readStreamed(size_t bufferSize, qint64 limit)
{
    const qint64 fileSize = limit;
    // Values of an encrypted box that is not lazy are decrypted into the value
    // store; a plain value is always shorter than its encrypted frame.
    if (!m_lazy)
        m_values.reserve(static_cast<size_t>(fileSize) + static_cast<size_t>(fileSize) / 2 + 4096);
    m_index.reserve(static_cast<size_t>(fileSize) / 40 + 16, static_cast<size_t>(fileSize));
    // The file is read through one buffer; a frame larger than the buffer is
    // read on its own.
    const size_t kChunkSize = bufferSize;
    std::unique_ptr<char[]> buf = std::make_unique_for_overwrite<char[]>(kChunkSize);
    std::unique_ptr<char[]> big;
    qint64 bufStart = 0; // file offset of buf[0]
    size_t bufLength = 0;
    qint64 pos = 0;
    BoxReadableEnd ends({m_fd, nullptr, fileSize, m_seed, m_cipher != nullptr});
    // Makes at least n bytes from pos available in the buffer (n <= kChunkSize);
    // false at the end of the file (or of the part read).
    const auto fill = [&](size_t n) -> bool {
        const qint64 start = pos - bufStart;
        if (start >= 0 && static_cast<size_t>(start) + n <= bufLength)
            return true;
        // Keeps the unread rest of the buffer (none after a frame read on its own).
        const size_t keep = start >= 0 && static_cast<size_t>(start) < bufLength
                                ? bufLength - static_cast<size_t>(start)
                                : 0;
        if (keep > 0)
            memmove(buf.get(), buf.get() + start, keep);
        bufStart = pos;
        bufLength = keep;
        const qint64 room = std::min<qint64>(static_cast<qint64>(kChunkSize - keep),
                                             fileSize - pos - static_cast<qint64>(keep));
        const ssize_t got = room > 0 ? preadAll(m_fd, buf.get() + keep, static_cast<size_t>(room),
                                                pos + static_cast<qint64>(keep))
                                     : 0;
        if (got < 0)
            failErrno(QStringLiteral("Kutu dosyası okunamadı"), errno);
        bufLength += static_cast<size_t>(got);
        return n <= bufLength;
    };
    while (pos < fileSize) {
        if (!fill(4)) {
            ends.stop(pos, 0);
            break;
        }
        const uint32_t length = rd32(buf.get() + (pos - bufStart));
        if (length < 8 || length > fileSize - pos) {
            ends.stop(pos, length);
            break;
        }
        const char* frame = nullptr;
        if (length <= kChunkSize) {
            if (!fill(length)) {
                ends.stop(pos, length, true);
                break;
            }
            frame = buf.get() + (pos - bufStart);
        } else {
            big = std::make_unique_for_overwrite<char[]>(length);
            const ssize_t got = preadAll(m_fd, big.get(), length, pos);
            if (got < 0)
                failErrno(QStringLiteral("Kutu dosyası okunamadı"), errno);
            if (static_cast<size_t>(got) < length) {
                ends.stop(pos, length, true);
                break;
            }
            frame = big.get();
        }
        if (!applyFrame(frame, length, pos, nullptr)) {
            ends.stop(pos, length);
            break;
        }
        if (!ends.follow(frame, length, pos))
            break;
        big.reset();
        pos += length;
    }
    m_end = pos;
    return ends.end();
}

void BoxFile::recoverAt(const BoxReadableEnd::End& end, qint64 fileSize)
{
    const qint64 offset = end.bad;
    const bool tornTail = end.tornTail;
    // Crash recovery off still cuts a last frame that the file ends inside: it
    // was never confirmed to its writer, so nothing committed goes with it.
    if (!m_crashRecovery && !(tornTail && m_cutTornTail))
        fail(QStringLiteral("Kutu dosyası bozuk (sağlama toplamı hatası): %1").arg(m_name));
    // Damage: the whole file is kept aside first. A torn tail holds nothing
    // the cut file lacks but writes taken as never confirmed: no copy, unless
    // frames that check out go with it (a lying disk may have confirmed them).
    const QString aside = tornTail && !end.dropsIntact ? QString() : keepDamagedCopy(m_fd, m_directory, m_path, m_name);
    // Reported before the cut, and the cut waits for the report: a process
    // killed between the two, or a report that could not be recorded, leaves
    // the file whole, and the next opening tries again.
    std::optional<QString> unrecorded;
    try {
        reportBoxDamage(BoxDamage{m_name, m_path, aside, offset, fileSize, tornTail});
    } catch (const std::exception& e) {
        unrecorded = QString::fromUtf8(e.what());
    } catch (...) {
        unrecorded = QStringLiteral("bilinmeyen hata");
    }
    if (unrecorded) {
        if (!aside.isEmpty())
            ::unlink(nativePath(aside).constData()); // the file stays whole: no copy is needed
        const QString& reason = *unrecorded;
        fail(tornTail ? QStringLiteral("Kutu dosyasının yarım kalan son yazması kaydedilemediği için kesilmedi; dosya "
                                       "olduğu gibi bırakıldı, sonraki açılışta yeniden denenecek: %1 (%2)")
                            .arg(m_name, reason)
                      : QStringLiteral("Kutu dosyası bozuk; hasar kaydedilemediği için dosya kesilmedi, olduğu gibi "
                                       "bırakıldı, sonraki açılışta yeniden denenecek: %1 (%2)")
                            .arg(m_name, reason));
    }
    if (!aside.isEmpty())
        dropOldDamagedCopies(m_directory, m_path, aside);
    if (tornTail && aside.isEmpty())
        qWarning("%s kutusunun son yazması diske tam ulaşmamış; %lld. bayttan sonrası (onaylanmamış yazma) kesildi.",
                 qPrintable(m_name), static_cast<long long>(offset));
    else if (tornTail)
        qWarning("%s kutusunun son yazması diske tam ulaşmamış; %lld. bayttan sonrası kesildi. Atılan kısımda sağlam "
                 "kayıtlar da olduğu için eski dosya %s olarak saklandı.",
                 qPrintable(m_name), static_cast<long long>(offset), qPrintable(QFileInfo(aside).fileName()));
    else
        qWarning("Kutu dosyası bozuk, %lld. bayttan sonrası kesildi; eski dosya %s olarak saklandı.",
                 static_cast<long long>(offset), qPrintable(QFileInfo(aside).fileName()));
    if (::ftruncate(m_fd, offset) != 0)
        failErrno(QStringLiteral("Kutu dosyası onarılamadı"), errno);
    m_end = offset;
    // A cut on a sector boundary gets an empty batch marker after it, as a
    // write ending there would: the next write begins inside a sector. Not a
    // cut at 0: the file is then empty, as a new box's is, and its next write
    // is a first write (staged when the box refuses damage).
    const qint64 padding = offset > 0 ? endMarkerAfter(offset) : 0;
    if (padding > 0) {
        if (pwriteAll(m_fd, m_emptyBatch.constData(), static_cast<size_t>(padding), offset))
            m_end += padding;
        else if (::ftruncate(m_fd, offset) != 0)
            failErrno(QStringLiteral("Kutu dosyası onarılamadı"), errno);
    }
    durable::syncHandle(m_fd, m_path);
}

void BoxFile::releaseFiles() noexcept
{
    if (m_fd >= 0) {
        // What was written and not yet forced to disk is forced now, and
        // then the name of a file that was new. A staging file takes the box
        // file's name once forced; one that holds nothing, or could not be
        // forced, goes.
        const bool synced = !m_unsynced || durable::syncHandle(m_fd, filePath());
        if (m_staged && synced && m_end > 0) {
            try {
                publishStaged();
            } catch (const std::exception& e) {
                qWarning("%s", e.what());
            }
        }
        dropStaged();
        if (synced && m_namePending && m_end > 0 && !durable::folderSyncedSince(m_directory, m_nameTicket))
            durable::syncFolder(m_directory);
        m_unsynced = false;
        m_namePending = false;
        ::close(m_fd);
        m_fd = -1;
    }
    m_lock.release();
    m_open = false;
    m_index.clear();
    m_values.reset();
    touch();
    m_liveBytes = 0;
}

// ---- reading ----

bool BoxFile::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

void BoxFile::ensureOpen() const
{
    if (!m_open)
        fail(QStringLiteral("Kutu kapalı: %1").arg(m_name));
}

Record BoxFile::readValue(const Entry& entry) const
{
    if (!m_lazy)
        return boxcodec::decode(m_values.data() + entry.dataOffset, entry.dataLength);
    const size_t length = entry.frameLength - entry.headerLength - 4;
    auto buf = std::make_unique_for_overwrite<char[]>(length);
    const ssize_t got = preadAll(m_fd, buf.get(), length, entry.frameOffset + entry.headerLength);
    if (got != static_cast<ssize_t>(length))
        fail(QStringLiteral("Kutu değeri okunamadı: %1").arg(m_name));
    if (!m_cipher)
        return boxcodec::decode(buf.get(), length);
    auto plain = std::make_unique_for_overwrite<char[]>(length);
    const long long n = m_cipher->decrypt(buf.get(), length, plain.get());
    if (n < 0)
        fail(QStringLiteral("Kutu dosyası bozuk (eksik değer): %1").arg(m_name));
    return boxcodec::decode(plain.get(), static_cast<size_t>(n));
}

std::optional<Record> BoxFile::get(const BoxKey& key) const
{
    std::lock_guard lock(m_mutex);
    ensureOpen();
    QByteArray utf8;
    const Entry* entry = m_index.find(BoxIndex::keyOf(key, utf8));
    if (!entry)
        return std::nullopt;
    return readValue(*entry);
}

bool BoxFile::containsKey(const BoxKey& key) const
{
    std::lock_guard lock(m_mutex);
    ensureOpen();
    QByteArray utf8;
    return m_index.find(BoxIndex::keyOf(key, utf8)) != nullptr;
}

std::vector<BoxKey> BoxFile::keys() const
{
    std::lock_guard lock(m_mutex);
    ensureOpen();
    std::vector<BoxKey> out;
    out.reserve(m_index.size());
    m_index.forEachInOrder([&](const BoxIndex::Node& node, const Entry&) { out.push_back(m_index.keyOf(node)); });
    return out;
}

std::vector<Record> BoxFile::values() const
{
    std::lock_guard lock(m_mutex);
    ensureOpen();
    std::vector<Record> out;
    out.reserve(m_index.size());
    m_index.forEachInOrder([&](const BoxIndex::Node&, const Entry& entry) { out.push_back(readValue(entry)); });
    return out;
}

void BoxFile::forEachValue(const std::function<void(Record&&)>& take) const
{
    std::lock_guard lock(m_mutex);
    ensureOpen();
    m_index.forEachInOrder([&](const BoxIndex::Node&, const Entry& entry) { take(readValue(entry)); });
}

int BoxFile::length() const
{
    std::lock_guard lock(m_mutex);
    ensureOpen();
    return static_cast<int>(m_index.size());
}

int BoxFile::deletedEntries() const
{
    std::lock_guard lock(m_mutex);
    ensureOpen();
    return m_deleted;
}

qint64 BoxFile::fileSize() const
{
    std::lock_guard lock(m_mutex);
    return m_end;
}

// ---- writing ----

void BoxFile::failNextWriteForTesting(qint64 bytes) { g_failNextWrite.store(bytes); }

void BoxFile::put(const BoxKey& key, const Record& value) { writeBatch({Op{&key, &value}}); }

void BoxFile::putAll(const std::vector<std::pair<BoxKey, Record>>& entries) { putEntries(entries, true); }

void BoxFile::putAllUnsynced(const std::vector<std::pair<BoxKey, Record>>& entries) { putEntries(entries, false); }

void BoxFile::putEntries(const std::vector<std::pair<BoxKey, Record>>& entries, bool sync)
{
    std::vector<Op> ops;
    ops.reserve(entries.size());
    for (const auto& [key, value] : entries)
        ops.push_back(Op{&key, &value});
    writeBatch(ops, sync);
}

void BoxFile::remove(const BoxKey& key) { writeBatch({Op{&key, nullptr}}); }

void BoxFile::removeAll(const std::vector<BoxKey>& keys)
{
    std::vector<Op> ops;
    ops.reserve(keys.size());
    for (const auto& key : keys)
        ops.push_back(Op{&key, nullptr});
    writeBatch(ops);
}

void BoxFile::truncateToEnd() noexcept
{
    // Partial bytes of a failed batch are cut off again, so that a later,
    // shorter batch cannot leave a damaged tail behind it.
    if (::ftruncate(m_fd, m_end) != 0)
        qWarning("Kutu dosyası eski boyuna döndürülemedi");
}

void BoxFile::writeBatch(const std::vector<Op>& ops, bool sync)
{
    std::lock_guard lock(m_mutex);
    ensureOpen();

    struct Pending {
        const BoxKey* key;
        const Record* value;   // null: delete
        size_t headerOffset;   // in `headers`
        uint32_t headerLength; // length field, key type and key
        size_t plainOffset;    // in the batch's encoded values
        uint32_t plainLength;
        uint32_t frameLength;
    };
    std::vector<Pending> pending;
    pending.reserve(ops.size());
    std::string headers;
    size_t plainTotal = 0;
    // Whether keys are present after the earlier ops of this batch; needed only
    // when the batch deletes, since a delete writes nothing for an absent key.
    const bool hasRemove = std::any_of(ops.begin(), ops.end(), [](const Op& op) { return !op.value; });
    std::map<BoxKey, bool> present;

    // Everything that can refuse the batch (a key or a value that cannot be
    // stored) does so here, before anything is written or changed.
    for (const Op& op : ops) {
        const BoxKey& key = *op.key;
        const QByteArray utf8 = key.isInt() ? QByteArray() : textKeyBytes(key, m_name);
        if (!op.value) {
            const auto p = present.find(key);
            QByteArray bytes;
            const bool isPresent = p != present.end() ? p->second
                                                      : m_index.find(BoxIndex::keyOf(key, bytes)) != nullptr;
            if (!isPresent)
                continue;
            present[key] = false;
        } else if (hasRemove) {
            present[key] = true;
        }
        Pending item{&key, op.value, headers.size(), 0, plainTotal, 0, 0};
        headers.append(4, '\0');
        appendKey(headers, key, utf8);
        item.headerLength = static_cast<uint32_t>(headers.size() - item.headerOffset);
        size_t stored = 0;
        if (op.value) {
            const size_t size = boxcodec::encodedSize(*op.value);
            if (size > 0xFFFFFFFFu)
                fail(QStringLiteral("Değer kaydedilemiyor: değer çok büyük."));
            item.plainLength = static_cast<uint32_t>(size);
            plainTotal += size;
            stored = m_cipher ? BoxCipher::encryptedSize(size) : size;
        }
        const size_t frameLength = item.headerLength + stored + 4;
        if (frameLength > 0xFFFFFFFFu)
            fail(QStringLiteral("Değer kaydedilemiyor: değer çok büyük."));
        item.frameLength = static_cast<uint32_t>(frameLength);
        wr32(headers.data() + item.headerOffset, item.frameLength);
        pending.push_back(item);
    }
    if (pending.empty()) {
        confirmUnchanged(sync);
        return;
    }

    // Each value is encoded once. A box that is not lazy keeps it in its value
    // store: room first (once the frames are in the file, applying them must
    // not fail), then small values are encoded there and written from there.
    // A large value is written from where its long texts and byte lists lie in
    // the value, chunk by chunk: each chunk is copied into the value store (a
    // box that is not lazy), then checksummed, or encrypted into one reused
    // buffer, checksummed and written while it is in the cache. No other copy
    // of the whole value is made.
    const auto isLarge = [](const Pending& item) { return item.plainLength >= kChunkSize; };
    char* plain = nullptr;
    if (!m_lazy) {
        m_values.ensureRoom(plainTotal);
        plain = m_values.data() + m_values.size();
        for (const Pending& item : pending) {
            if (item.value && !isLarge(item))
                boxcodec::encodeInto(*item.value, plain + item.plainOffset);
        }
    }

    // The first data of an empty box goes into a staging file that takes the
    // box file's name once it is on the disk (see publishStaged).
    if (m_end == 0 && m_stageFirstWrite && !m_staged)
        beginStaging();
    FrameWriter out(m_fd, m_end);
    const auto flush = [&out]() {
        if (!out.flush())
            throw WriteFailed{errno};
    };
    // A batch of several frames starts with a marker that gives their length:
    // the next opening cuts the batch whole when it did not reach the disk whole.
    qint64 frames = 0;
    for (const Pending& item : pending)
        frames += item.frameLength;
    qint64 markerLength = 0;
    if (pending.size() > 1) {
        const QByteArray marker = batchMarker(frames, m_seed);
        markerLength = marker.size();
        out.copy(marker.constData(), static_cast<size_t>(markerLength));
    }
    // A write that would end on a sector boundary ends with an empty batch
    // marker, so that the next one begins inside a sector (see m_emptyBatch).
    const qint64 padding = endMarkerAfter(m_end + markerLength + frames);
    boxcodec::Pieces pieces;
    std::unique_ptr<char[]> chunk;
    try {
        for (const Pending& item : pending) {
            const char* header = headers.data() + item.headerOffset;
            uint32_t crc = boxCrc32(m_seed, header, item.headerLength);
            out.copy(header, item.headerLength);
            if (!item.value) {
                // a delete: the key alone
            } else if (isLarge(item)) {
                pieces.clear();
                boxcodec::encodePieces(*item.value, pieces);
                if (pieces.size() != item.plainLength)
                    fail(QStringLiteral("Değer kaydedilemiyor: değer yazılırken değişti."));
                char* store = m_lazy ? nullptr : plain + item.plainOffset;
                if (m_cipher) {
                    char iv[16];
                    m_cipher->begin(iv);
                    crc = boxCrc32(crc, iv, 16);
                    out.copy(iv, 16);
                    if (!chunk)
                        chunk = std::make_unique_for_overwrite<char[]>(kSealChunk + 16);
                }
                pieces.forEach([&](const char* p, size_t n) {
                    while (n > 0) {
                        const size_t take = std::min(n, kSealChunk);
                        const char* from = p;
                        if (store) {
                            memcpy(store, p, take);
                            from = store;
                            store += take;
                        }
                        p += take;
                        n -= take;
                        if (!m_cipher) {
                            crc = boxCrc32(crc, from, take);
                            out.refer(from, take);
                            continue;
                        }
                        const size_t sealed = m_cipher->update(from, take, chunk.get());
                        if (sealed > 0) {
                            crc = boxCrc32(crc, chunk.get(), sealed);
                            out.refer(chunk.get(), sealed);
                            flush();
                        }
                    }
                });
                if (m_cipher) {
                    char last[16];
                    m_cipher->finish(last);
                    crc = boxCrc32(crc, last, 16);
                    out.copy(last, 16);
                } else if (m_lazy) {
                    // The pieces are used again for the next value: what
                    // refers to them is written now.
                    flush();
                }
            } else {
                // A small value: from the value store, or encoded for a lazy box.
                const auto forEachRange = [&](const auto& each) {
                    if (m_lazy) {
                        pieces.clear();
                        boxcodec::encodePieces(*item.value, pieces);
                        pieces.forEach(each);
                    } else {
                        each(plain + item.plainOffset, item.plainLength);
                    }
                };
                if (!m_cipher) {
                    forEachRange([&](const char* p, size_t n) {
                        crc = boxCrc32(crc, p, n);
                        out.copy(p, n);
                    });
                } else {
                    const size_t sealedLength = BoxCipher::encryptedSize(item.plainLength);
                    char* target = out.room(sealedLength);
                    m_cipher->begin(target);
                    size_t at = 16;
                    forEachRange([&](const char* p, size_t n) { at += m_cipher->update(p, n, target + at); });
                    m_cipher->finish(target + at);
                    crc = boxCrc32(crc, target, sealedLength);
                }
            }
            out.copy(&crc, 4);
        }
        if (padding > 0)
            out.copy(m_emptyBatch.constData(), static_cast<size_t>(padding));
        flush();
    } catch (const WriteFailed& failed) {
        truncateToEnd();
        failErrno(QStringLiteral("Kutuya yazılamadı"), failed.err);
    } catch (...) {
        truncateToEnd();
        throw;
    }
    syncWritten(sync);

    const size_t dataBase = m_values.size();
    if (!m_lazy)
        m_values.resize(dataBase + plainTotal);
    qint64 at = m_end + markerLength;
    for (const Pending& item : pending) {
        QByteArray utf8;
        const BoxIndex::KeyRef key = BoxIndex::keyOf(*item.key, utf8);
        Entry previous;
        if (!item.value) {
            if (m_index.erase(key, &previous)) {
                ++m_deleted;
                m_liveBytes -= previous.frameLength;
            }
        } else {
            Entry entry;
            entry.frameOffset = at;
            entry.frameLength = item.frameLength;
            entry.headerLength = item.headerLength;
            entry.dataOffset = static_cast<qint64>(dataBase + item.plainOffset);
            entry.dataLength = item.plainLength;
            if (m_index.put(key, entry, &previous)) {
                ++m_deleted;
                m_liveBytes -= previous.frameLength;
            }
            m_liveBytes += item.frameLength;
        }
        at += item.frameLength;
    }
    m_end = at + padding;
    if (!m_unsynced)
        m_syncedEnd = m_end;
    touch();
    askCompaction();
}

bool BoxFile::deferToScope()
{
    Deferral& deferral = t_deferral;
    if (deferral.depth == 0)
        return false;
    const bool noted = std::any_of(deferral.boxes.begin(), deferral.boxes.end(),
                                   [this](const std::weak_ptr<BoxFile>& b) { return b.lock().get() == this; });
    if (!noted)
        deferral.boxes.push_back(weak_from_this());
    return true;
}

void BoxFile::syncWritten(bool sync)
{
    m_unsynced = true;
    if (!m_durable || !sync || deferToScope())
        return;
    if (!durable::syncHandle(m_fd, filePath())) {
        // The batch may not be on the disk, nor any written since the last
        // sync (after a failed sync the system may have dropped their pages,
        // and a later sync would not report it): they are all taken back,
        // not reported as stored.
        const int err = errno;
        truncateToEnd();
        takeBack(m_syncedEnd);
        failErrno(QStringLiteral("Kutu diske yazılamadı"), err);
    }
    m_unsynced = false;
    try {
        if (m_staged)
            publishStaged();
        if (m_namePending)
            syncName();
    } catch (...) {
        // Nor is a batch whose file may have no name after a power cut.
        truncateToEnd();
        m_unsynced = true;
        throw;
    }
}

bool BoxFile::syncData()
{
    std::lock_guard lock(m_mutex);
    if (!m_open)
        return false;
    if (m_unsynced) {
        if (!durable::syncHandle(m_fd, filePath()))
            failErrno(QStringLiteral("Kutu diske yazılamadı"), errno);
        m_unsynced = false;
        m_syncedEnd = m_end;
    }
    if (m_staged && m_end > 0)
        publishStaged();
    return m_namePending && m_end > 0;
}

void BoxFile::syncName()
{
    std::lock_guard lock(m_mutex);
    if (!durable::folderSyncedSince(m_directory, m_nameTicket) && !durable::syncFolder(m_directory))
        failErrno(QStringLiteral("Kutu dosyasının adı diske yazılamadı"), errno);
    m_namePending = false;
}

void BoxFile::beginStaging()
{
    // The staging file is made anew, never opened through whatever took its
    // name since the opening (a link is not followed, a folder set aside).
    const int fd = createStagingFile(m_stagePath);
    if (fd < 0)
        failErrno(QStringLiteral("Kutu dosyası açılamadı"), errno);
    // The empty box file stays under its name until the staging file replaces it.
    ::close(m_fd);
    m_fd = fd;
    m_staged = true;
}

void BoxFile::publishStaged()
{
    // The staging file's data is on the disk: it takes the box file's name,
    // which is durable once the folder is synced after this. Only while the
    // staging name still holds this file: whatever replaced it is not moved
    // to the box file's name, and the staged data is given up.
    const QByteArray staged = nativePath(m_stagePath);
    if (!nameHoldsFile(m_stagePath, m_fd)) {
        const int fd = ::open(nativePath(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(m_fd);
            m_fd = fd;
            m_staged = false;
        }
        fail(
            QStringLiteral("Kutu dosyası adlandırılamadı: %1 (yazmayı tutan geçici dosyanın yerinde başka bir şey var)")
                .arg(m_name));
    }
    if (::rename(staged.constData(), nativePath(m_path).constData()) != 0)
        failErrno(QStringLiteral("Kutu dosyası adlandırılamadı"), errno);
    m_staged = false;
    m_namePending = true;
    m_nameTicket = durable::folderSyncTicket(m_directory);
}

void BoxFile::dropStaged() noexcept
{
    if (!m_staged)
        return;
    ::unlink(nativePath(m_stagePath).constData());
    m_staged = false;
}

DeferredBoxSync::DeferredBoxSync() : m_outer(t_deferral.depth++ == 0), m_uncaught(std::uncaught_exceptions()) {}

DeferredBoxSync::~DeferredBoxSync() noexcept(false)
{
    struct Leave {
        bool outer;
        ~Leave()
        {
            // Not always empty here: a write during commit() (a damage hook run
            // when a take-back reads a file again, say) may note a box anew.
            if (outer)
                t_deferral.boxes.clear();
            --t_deferral.depth;
        }
    } leave{m_outer};
    if (!m_outer || t_deferral.boxes.empty())
        return;
    if (std::uncaught_exceptions() == m_uncaught) {
        // Left without a commit: the end of the scope commits, and its failure
        // is thrown like commit()'s.
        commit();
        return;
    }
    // Left by an exception, which reports the failure of the writes: what
    // they wrote is forced to disk or taken back all the same.
    try {
        commit();
    } catch (const std::exception& e) {
        qWarning("Kutular diske yazılamadı: %s", e.what());
    }
}

void DeferredBoxSync::commit()
{
    if (!m_outer)
        return;
    std::exception_ptr first;
    const auto keep = [&first]() {
        if (!first)
            first = std::current_exception();
    };
    // The data of every box first, then each folder that holds new names once.
    // A box whose data or name cannot be forced to disk has the batches
    // written since its last sync taken back, as a synced write does.
    struct Named {
        std::shared_ptr<BoxFile> box;
        qint64 durableEnd;
    };
    std::map<QString, std::vector<Named>> named;
    const auto boxes = std::exchange(t_deferral.boxes, {});
    for (const std::weak_ptr<BoxFile>& weak : boxes) {
        const std::shared_ptr<BoxFile> box = weak.lock();
        if (!box)
            continue;
        const qint64 durableEnd = box->durableEnd();
        try {
            if (box->syncData())
                named[box->m_directory].push_back({box, durableEnd});
        } catch (...) {
            keep();
            box->takeBack(durableEnd);
        }
    }
    for (const auto& [folder, inFolder] : named) {
        for (const Named& n : inFolder) {
            try {
                n.box->syncName();
            } catch (...) {
                keep();
                n.box->takeBack(n.durableEnd);
            }
        }
    }
    if (first)
        std::rethrow_exception(first);
}

void BoxFile::askCompaction()
{
    if (m_compacting)
        return;
    // A few records written whole again and again (a log kept as one list, a
    // cached feed) stay far below the rule's count of deleted entries while
    // their old copies pile up in memory and in the file: by default their
    // bytes count too.
    const qint64 stale = m_end - m_liveBytes;
    const bool staleHeavy = m_defaultRule && stale > kMaxStaleBytes && stale > m_liveBytes;
    if ((!staleHeavy && !m_rule(static_cast<int>(m_index.size()), m_deleted)) || !m_compactionRetry.due(m_end))
        return;
    try {
        // A new name that could not be forced is tried again by the next
        // sync of the box, before that reports anything as durable.
        if (compactLocked() != 0)
            qWarning("Kutu sıkıştırmasının adı diske yazılamadı: %s", qPrintable(m_name));
        m_compactionRetry.done();
    } catch (const StorageError& e) {
        // The batch itself is stored; a compaction that failed leaves the old
        // file in place and is tried again once the file has grown.
        m_compactionRetry.failed(m_end);
        qWarning("Kutu sıkıştırılamadı: %s", e.what());
    }
}

int BoxFile::clear()
{
    std::lock_guard lock(m_mutex);
    ensureOpen();
    // An empty file takes the box file's name, as a compaction's does: a power
    // cut leaves the old file or the empty one, never a file cut in part.
    const int nameError = compactLocked(true);
    const int count = static_cast<int>(m_index.size());
    m_index.clear();
    m_liveBytes = 0;
    touch();
    // The file is empty now, but a power cut may still bring back the old one:
    // the clear is not reported as done (the next sync of the box tries the
    // name again).
    if (nameError != 0)
        failErrno(QStringLiteral("Kutu boşaltması diske yazılamadı"), nameError);
    return count;
}

void BoxFile::flush()
{
    std::lock_guard lock(m_mutex);
    ensureOpen();
    syncPending();
}

void BoxFile::syncPending()
{
    // Nothing written since the last sync: nothing to force. What cannot be
    // forced is taken back, as a synced write's batch is.
    const qint64 durable = m_syncedEnd;
    try {
        if (syncData())
            syncName();
    } catch (...) {
        takeBack(durable);
        throw;
    }
}

void BoxFile::confirmUnchanged(bool sync)
{
    // What the call leaves may rest on what is not durable yet: a name that
    // a clear or compaction could not force (a power cut brings the old file
    // back), or bytes that a failed sync cut off again (the cut itself was
    // never forced). Both are forced now, or under the thread's deferred sync.
    if (!m_durable || !sync || (!m_unsynced && !(m_namePending && m_end > 0)) || deferToScope())
        return;
    syncPending();
}

qint64 BoxFile::durableEnd() const
{
    std::lock_guard lock(m_mutex);
    return m_syncedEnd;
}

void BoxFile::takeBack(qint64 durableEnd) noexcept
{
    std::lock_guard lock(m_mutex);
    if (!m_open || m_end <= durableEnd)
        return;
    // The file is cut back and read again: the records are those it held
    // when it was last forced to disk.
    if (::ftruncate(m_fd, durableEnd) != 0)
        qWarning("Kutu dosyası eski boyuna döndürülemedi");
    forgetRecords();
    m_unsynced = true;
    touch();
    try {
        readFile();
    } catch (const std::exception& e) {
        qWarning("Kutu yeniden okunamadı: %s", e.what());
        releaseFiles();
    }
}

// ---- compaction ----

void BoxFile::compact()
{
    std::lock_guard lock(m_mutex);
    ensureOpen();
    // What was written before is forced first, as a flush forces it (and
    // taken back when it cannot be): a power cut that loses the new file's
    // name then brings back an old file with the same records.
    syncPending();
    // The records are the same under either name, but the compaction is not
    // durable: the caller is told, and the next sync of the box tries the
    // name again.
    const int nameError = compactLocked();
    if (nameError != 0)
        failErrno(QStringLiteral("Kutu sıkıştırması diske yazılamadı"), nameError);
}

int BoxFile::compactLocked(bool dropAll)
{
    if ((m_deleted == 0 && !dropAll) || m_compacting)
        return 0;
    m_compacting = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_compacting};

    std::vector<Entry*> live = dropAll ? std::vector<Entry*>{} : m_index.entries();
    std::sort(live.begin(), live.end(), [](const Entry* a, const Entry* b) { return a->frameOffset < b->frameOffset; });

    const QByteArray compactPath = nativePath(m_compactPath);
    // Made anew, never through a link or a file someone else put there.
    const int out = createStagingFile(m_compactPath);
    if (out < 0)
        failErrno(QStringLiteral("Sıkıştırma dosyası açılamadı"), errno);
    const auto abandon = [&](const QString& what, int err) {
        ::close(out);
        ::unlink(compactPath.constData());
        failErrno(what, err);
    };

    // Frames are copied unchanged: the source is read in chunks of kChunkSize
    // bytes and the output is written in chunks of the same size.
    auto in = std::make_unique_for_overwrite<char[]>(kChunkSize);
    auto buffer = std::make_unique_for_overwrite<char[]>(kChunkSize);
    qint64 inStart = 0;
    size_t inLength = 0;
    size_t outLength = 0;
    qint64 written = 0;
    for (const Entry* entry : live) {
        qint64 at = entry->frameOffset;
        size_t left = entry->frameLength;
        while (left > 0) {
            if (at < inStart || at >= inStart + static_cast<qint64>(inLength)) {
                const ssize_t got = preadAll(m_fd, in.get(), kChunkSize, at);
                if (got <= 0)
                    abandon(QStringLiteral("Kutu dosyası okunamadı"), got < 0 ? errno : EIO);
                inStart = at;
                inLength = static_cast<size_t>(got);
            }
            const size_t available = static_cast<size_t>(inStart + static_cast<qint64>(inLength) - at);
            const size_t n = std::min({left, available, kChunkSize - outLength});
            memcpy(buffer.get() + outLength, in.get() + (at - inStart), n);
            outLength += n;
            at += static_cast<qint64>(n);
            left -= n;
            if (outLength == kChunkSize) {
                if (!pwriteAll(out, buffer.get(), outLength, written))
                    abandon(QStringLiteral("Sıkıştırma dosyası yazılamadı"), errno);
                written += static_cast<qint64>(outLength);
                outLength = 0;
            }
        }
    }
    if (outLength > 0) {
        if (!pwriteAll(out, buffer.get(), outLength, written))
            abandon(QStringLiteral("Sıkıştırma dosyası yazılamadı"), errno);
        written += static_cast<qint64>(outLength);
    }
    // A file that would end on a sector boundary ends with an empty batch
    // marker: the next write begins inside a sector. An empty one too (unlike
    // a cut at 0): a cleared file holds the marker, and the write after a
    // clear begins inside a sector without being staged.
    const qint64 padding = endMarkerAfter(written);
    if (padding > 0 && !pwriteAll(out, m_emptyBatch.constData(), static_cast<size_t>(padding), written))
        abandon(QStringLiteral("Sıkıştırma dosyası yazılamadı"), errno);
    if (!durable::syncHandle(out, m_compactPath))
        abandon(QStringLiteral("Sıkıştırma dosyası diske yazılamadı"), errno);
    // Only this file takes the box file's name, never what replaced it since.
    if (!nameHoldsFile(m_compactPath, out)) {
        ::close(out);
        fail(QStringLiteral("Kutu sıkıştırılamadı: %1 (sıkıştırma dosyasının yerinde başka bir şey var)").arg(m_name));
    }
    ::close(out);

    // The new file takes the box file's name (and replaces a staging file's
    // data: it holds the same records); the box goes on with it.
    const QByteArray boxPath = nativePath(m_path);
    ::close(m_fd);
    m_fd = -1;
    if (::rename(compactPath.constData(), boxPath.constData()) != 0) {
        const int err = errno;
        ::unlink(compactPath.constData());
        m_fd = ::open(nativePath(filePath()).constData(), O_RDWR | O_CLOEXEC);
        if (m_fd < 0)
            releaseFiles();
        failErrno(QStringLiteral("Kutu sıkıştırılamadı"), err);
    }
    dropStaged();
    // A name that may not be on the disk yet: the next sync of the box tries
    // again, and the caller is told.
    const uint64_t ticket = durable::folderSyncTicket(m_directory);
    int nameError = 0;
    if (durable::syncFolder(m_directory)) {
        m_namePending = false;
    } else {
        nameError = errno != 0 ? errno : EIO;
        m_namePending = true;
        m_nameTicket = ticket;
    }
    m_fd = ::open(boxPath.constData(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0) {
        const int err = errno;
        releaseFiles();
        failErrno(QStringLiteral("Kutu dosyası yeniden açılamadı"), err);
    }

    qint64 offset = 0;
    for (Entry* entry : live) {
        entry->frameOffset = offset;
        offset += entry->frameLength;
    }
    m_end = offset + padding;
    m_deleted = 0;
    m_unsynced = false; // the new file was forced to disk before it took the name
    m_syncedEnd = m_end;

    if (!m_lazy) {
        // The value store drops the values of replaced and deleted records.
        ValueStore packed;
        size_t total = 0;
        for (const Entry* entry : live)
            total += entry->dataLength;
        packed.reserve(total + total / 2 + 4096);
        for (Entry* entry : live) {
            const qint64 from = entry->dataOffset;
            entry->dataOffset = static_cast<qint64>(packed.size());
            packed.append(m_values.data() + from, entry->dataLength);
        }
        m_values = std::move(packed);
    }
    return nameError;
}

// ---- closing ----

void BoxFile::close()
{
    std::lock_guard lock(m_mutex);
    releaseFiles();
}

void BoxFile::deleteFromDisk()
{
    std::lock_guard lock(m_mutex);
    dropStaged();
    releaseFiles();
    for (const QString& path : {m_path, m_compactPath}) {
        if (::unlink(nativePath(path).constData()) != 0 && errno != ENOENT)
            failErrno(QStringLiteral("Kutu dosyası silinemedi"), errno);
    }
}

} // namespace rudo
