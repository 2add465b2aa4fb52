#include "storage/box_lock.h"

#include "core/storage_error.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rudo {
namespace {

constexpr char kLockText[] = "{\"isolated\":false}";
constexpr size_t kLockTextLength = sizeof(kLockText) - 1;

[[noreturn]] void failLock(const QString& what, const QString& name, int err)
{
    throw StorageError(QStringLiteral("%1: %2 (%3)").arg(what, name, QString::fromLocal8Bit(strerror(err))));
}

[[noreturn]] void failHeld(const QString& name) { throw StorageError(boxHeldElsewhereText(name)); }

// Whether the open lock file holds the lock text and nothing else.
bool holdsLockText(int fd, off_t size)
{
    if (size != static_cast<off_t>(kLockTextLength))
        return false;
    char held[kLockTextLength];
    return ::pread(fd, held, kLockTextLength, 0) == static_cast<ssize_t>(kLockTextLength)
           && memcmp(held, kLockText, kLockTextLength) == 0;
}

// Writes the lock text into a locked file of `size` bytes that lacks it. A
// file the text cannot be written into (no free space) is left empty: a part
// of the text would be neither the text nor nothing. A new, empty file is not
// emptied first: ext4 forces the data of a file cut to nothing to the disk at
// its closing, which would make every opening wait for the disk.
void writeLockText(int fd, off_t size)
{
    if (size != 0 && ::ftruncate(fd, 0) != 0)
        return;
    size_t done = 0;
    while (done < kLockTextLength) {
        const ssize_t n = ::pwrite(fd, kLockText + done, kLockTextLength - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            [[maybe_unused]] const int emptied = ::ftruncate(fd, 0);
            return;
        }
        done += static_cast<size_t>(n);
    }
}

} // namespace

QString boxHeldElsewhereText(const QString& name)
{
    return QStringLiteral("Kutu kilitli: %1 başka bir işlem tarafından kullanılıyor.").arg(name);
}

QByteArray BoxLock::text() { return QByteArray(kLockText, kLockTextLength); }

void BoxLock::take(const QString& path, const QString& name)
{
    release();
    const QByteArray native = QFile::encodeName(path);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            failLock(QStringLiteral("Kutu kilit dosyası açılamadı"), name, errno);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK)
                failHeld(name);
            failLock(QStringLiteral("Kutu kilitlenemedi"), name, err);
        }
        // The holder before us may have deleted the lock file between our
        // opening and our locking: the lock must be on the file that is at the
        // path now.
        struct stat held;
        struct stat current;
        if (::fstat(fd, &held) == 0 && ::stat(native.constData(), &current) == 0 && held.st_ino == current.st_ino
            && held.st_dev == current.st_dev) {
            if (!holdsLockText(fd, held.st_size))
                writeLockText(fd, held.st_size);
            m_path = native;
            m_fd = fd;
            return;
        }
        ::close(fd);
    }
    failHeld(name);
}

void BoxLock::release() noexcept
{
    if (m_fd < 0)
        return;
    ::unlink(m_path.constData());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

} // namespace rudo
