/*
 * Works on box files by path or by raw bytes, without opening a box. One group of functions builds
 * paths, frees a staging name, creates the staging file and checks that a name still leads to an
 * open descriptor. A second group walks bytes frame by frame, each frame's length giving the start
 * of the next, to tell plain content from encrypted and whole files from damaged ones. The rest
 * finds copies set aside from damaged files and opens a box with a fuller error message.
 */
#include "storage/box_files.h"

#include "storage/box_cipher.h"
#include "storage/box_codec.h"
#include "storage/box_io.h"
#include "storage/box_readable_end.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <optional>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rudo {

// The name is lowercased, so names that differ only in case share one file: "Songs" in "/a/b/"
// with ".hive" gives "/a/b/songs.hive".
QString boxFilePath(const QString& directory, const QString& name, QLatin1StringView extension)
{
    return QDir::cleanPath(directory) + QLatin1Char('/') + name.toLower() + extension;
}

// True means the name was free at that moment. A symbolic link is removed itself; its target
// stays.
bool clearStagingName(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::unlink(native.constData()) == 0 || errno == ENOENT)
        return true;
    struct stat st;
    // EPERM can also mean a file that may not be deleted, so lstat confirms a directory before
    // rmdir is tried.
    if ((errno != EISDIR && errno != EPERM) || ::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (::rmdir(native.constData()) == 0 || errno == ENOENT)
        return true;
    if (errno != ENOTEMPTY && errno != EEXIST)
        return false;
    // A folder with something in it is not this store's to delete.
    for (int n = 1; n <= 100; ++n) {
        // The first unused number wins. lstat also counts a dangling link as used, which rename
        // would otherwise replace.
        const QByteArray aside = native + ".aside-" + QByteArray::number(n);
        if (::lstat(aside.constData(), &st) == 0)
            continue;
        return ::rename(native.constData(), aside.constData()) == 0 || errno == ENOENT;
    }
    errno = EEXIST;
    return false;
}

// The caller owns the returned descriptor; -1 leaves the reason in errno.
int createStagingFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // Something may take the name between the clearing and the making: a few
    // tries, each clearing it again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (!clearStagingName(path))
            return -1;
        // O_EXCL refuses a name that exists, even as a link, so a returned descriptor is always a
        // newly made file.
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Inode numbers are unique only within one device, so both are compared. A link at the path does
// not count, even one leading to the same file, and a failed lookup gives false.
bool nameHoldsFile(const QString& path, int fd)
{
    struct stat ours;
    struct stat named;
    return ::fstat(fd, &ours) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0
           && ours.st_ino == named.st_ino && ours.st_dev == named.st_dev;
}

// Every byte must belong to a frame that checks out under seed 0; a torn tail gives false, an
// empty file true.
bool isWholePlainBoxFile(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    for (qsizetype at = 0; at < size;) {
        if (size - at < 10)
            return false;
        uint32_t length;
        memcpy(&length, data + at, 4);
        // The lower bound also keeps the walk moving: a zero length would never advance it.
        if (length < 10 || length > size - at || (data[at + 4] != 0 && data[at + 4] != 1))
            return false;
        uint32_t stored;
        memcpy(&stored, data + at + length - 4, 4);
        if (boxCrc32(0, data + at, length - 4) != stored)
            return false;
        at += length;
    }
    return true;
}

namespace {

// The length of a frame's value: what its key (of a known type, inside the
// frame) and checksum leave; nothing for a frame no box writes.
std::optional<quint32> frameValueLength(const char* frame, quint32 length)
{
    if (length < 10)
        return std::nullopt;
    const auto keyType = static_cast<unsigned char>(frame[4]);
    // The header is length (4), key type (1), then a 4-byte key or a size byte and that many key
    // bytes. A 50-byte frame with a 3-byte text key has a 9-byte header, leaving 50 - 9 - 4 = 37
    // for the value.
    const quint32 header = keyType == 0 ? 9 : 6 + static_cast<unsigned char>(frame[5]);
    if (keyType > 1 || header + 4 > length)
        return std::nullopt;
    return length - header - 4;
}

// A value an encrypted box writes: none (a delete), or 16 bytes of IV and
// whole 16-byte blocks.
bool isEncryptedValueLength(quint32 value) { return value == 0 || (value >= 32 && value % 16 == 0); }

} // namespace

// The first frame that gives plain content away decides; one that could be encrypted is passed
// over, and a frame that cannot be walked ends the search with false.
bool showsPlainBoxFrames(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    for (qsizetype at = 0; size - at >= 10;) {
        quint32 length = 0;
        memcpy(&length, data + at, 4);
        if (length > size - at)
            return false;
        const std::optional<quint32> valueLength = frameValueLength(data + at, length);
        if (!valueLength)
            return false;
        quint32 stored = 0;
        memcpy(&stored, data + at + length - 4, 4);
        if (boxCrc32(0, data + at, length - 4) == stored)
            return true;
        const quint32 value = *valueLength;
        // A length of 37 is no multiple of 16, so the frame is plain; 48 leaves it open.
        if (!isEncryptedValueLength(value))
            return true;
        // A record or a text: a length field of its own must meet the
        // frame's end, which random bytes do about once in 2^27.
        const char* valueBytes = data + at + (length - 4 - value);
        const auto type = static_cast<unsigned char>(valueBytes[0]);
        if (value > 0 && (type == boxcodec::Map || type == boxcodec::Text) && boxcodec::isWholeValue(valueBytes, value))
            return true;
        at += length;
    }
    return false;
}

// The seed is worked back from the first frame's own checksum, so that frame matches by
// construction. Only a second match under the same seed is evidence.
KeylessReading readWithoutKey(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    quint32 seed = 0;
    if (size >= 10) {
        const quint32 length = boxio::rd32(data);
        if (length >= 10 && length <= size)
            seed = boxCrc32Seed(data, length - 4, boxio::rd32(data + length - 4));
    }
    // The frames are checked as the box's reading checks them (box_file.cpp).
    BoxReadableEnd ends({-1, data, size, seed, true});
    int checked = 0;
    for (qsizetype at = 0; at < size; ++checked) {
        if (size - at < 4) {
            ends.stop(at, 0);
            break;
        }
        const quint32 length = boxio::rd32(data + at);
        // Eight bytes are the length field and the checksum; less would make length - 4 reach
        // outside the frame. Lengths 8 and 9 that match are turned down by frameValueLength below.
        if (length < 8 || length > size - at
            || boxCrc32(seed, data + at, length - 4) != boxio::rd32(data + at + length - 4)) {
            ends.stop(at, length);
            break;
        }
        // Checked out, yet no encrypted box holds it: its reading fails there.
        const std::optional<quint32> value = frameValueLength(data + at, length);
        if (!value || !isEncryptedValueLength(*value))
            return KeylessReading::damaged;
        if (!ends.follow(data + at, length, at))
            break;
        at += length;
    }
    // A torn tail alone is not damage; the frames before it still decide.
    if (ends.end().bad >= 0 && !ends.end().tornTail)
        return KeylessReading::damaged;
    // Leaving the loop by break skips the count, so one good frame and a torn tail give oneFrame,
    // as does an empty file.
    return checked >= 2 ? KeylessReading::frames : KeylessReading::oneFrame;
}

std::vector<DamagedCopy> damagedCopies(const QString& directory, const QString& fileName)
{
    static const QRegularExpression suffix(QStringLiteral("^(\\d{14})(?:-(\\d+))?$"));
    const QString prefix = fileName + QStringLiteral(".corrupt-");
    std::vector<DamagedCopy> out;
    const QStringList names = QDir(directory).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        if (!name.startsWith(prefix))
            continue;
        const auto match = suffix.match(QStringView(name).mid(prefix.size()));
        if (!match.hasMatch())
            continue;
        // A copy without a number is the first of its time stamp: "-2" after the 14 digits gives
        // 2, nothing gives 1.
        const int sequence = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
        out.push_back({match.captured(1), sequence, directory + QLatin1Char('/') + name});
    }
    return out;
}

bool hasDamagedCopy(const QString& directory, const QString& name)
{
    // The file name is taken from the built path, so the lowercased form is what the copies are
    // matched against.
    const QFileInfo file(boxFilePath(directory, name));
    return !damagedCopies(file.absolutePath(), file.fileName()).empty();
}

std::shared_ptr<Box> openPlainBox(const QString& name, const BoxOptions& options)
{
    try {
        return BoxStore::openBox(name, options);
    } catch (const StorageError& e) {
        // Needed only for the message, which names the full path; openBox received the options
        // unchanged.
        const QString directory = options.directory.isEmpty() ? BoxStore::directory() : options.directory;
        throw StorageError(
            QStringLiteral("%1 kutusu açılamadı (%2): %3").arg(name, boxFilePath(directory, name), e.message()));
    }
}

} // namespace rudo
