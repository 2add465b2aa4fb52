#include "storage/box_lock.h"

#include "core/service_registry.h"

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

[[noreturn]] void failHeld(const QString& name) { throw BoxHeldError(boxHeldElsewhereText(name)); }

LockFileOpener g_opener = nullptr;

int openLockFile(const char* path, int flags)
{
    return g_opener ? g_opener(path, flags, 0600) : ::open(path, flags, 0600);
}

// Whether an entry can be a box's lock file as it stands: a regular file that
// has no other name. Anything else is not the lock's to write into.
bool isOwnLockFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink == 1; }

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_ino == b.st_ino && a.st_dev == b.st_dev; }

// Opens the lock file at `path`, made when missing, never through a link and
// never blocking on a fifo: for writing, else (a file left read-only) for
// reading, which is enough to lock it. -1 with errno set when neither opens.
int openLockPath(const char* path, bool& writable)
{
    constexpr int kFlags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = openLockFile(path, O_RDWR | kFlags);
    writable = fd >= 0;
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        const int refused = errno;
        fd = openLockFile(path, O_RDONLY | kFlags);
        if (fd < 0)
            errno = refused;
    }
    return fd;
}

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

void setLockFileOpener(LockFileOpener opener)
{
    ServiceRegistry::add(QStringLiteral("BoxLock.opener"), [] { g_opener = nullptr; });
    g_opener = opener;
}

void BoxLock::take(const QString& path, const QString& name)
{
    release();
    const QByteArray native = QFile::encodeName(path);
    for (int attempt = 0; attempt < 8; ++attempt) {
        // A name that is not a lock file of its own goes, never what it leads
        // to: unlink drops a link or one name of a file, rmdir only an empty folder.
        struct stat named;
        if (::lstat(native.constData(), &named) == 0 && !isOwnLockFile(named)) {
            // A file of other names may be the lock file of a holder that
            // still runs, linked elsewhere (a copy made of links): it stays
            // held. It is locked while its name goes, so that no one takes it
            // meanwhile.
            int linked = -1;
            if (S_ISREG(named.st_mode)) {
                linked = openLockFile(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (linked >= 0 && ::flock(linked, LOCK_EX | LOCK_NB) != 0) {
                    const int err = errno;
                    ::close(linked);
                    if (err == EWOULDBLOCK)
                        failHeld(name);
                    linked = -1;
                }
            }
            const int removed = S_ISDIR(named.st_mode) ? ::rmdir(native.constData()) : ::unlink(native.constData());
            const int err = errno;
            if (linked >= 0)
                ::close(linked);
            if (removed != 0 && err != ENOENT)
                failLock(QStringLiteral("Kutu kilit dosyası açılamadı"), name, err);
        }
        bool writable = false;
        const int fd = openLockPath(native.constData(), writable);
        if (fd < 0) {
            // The name became a link or a folder since it was looked at: again.
            if (errno == ELOOP || errno == EISDIR)
                continue;
            failLock(QStringLiteral("Kutu kilit dosyası açılamadı"), name, errno);
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK)
                failHeld(name);
            failLock(QStringLiteral("Kutu kilitlenemedi"), name, err);
        }
        // The holder before us may have deleted the lock file between our
        // opening and our locking, or the name may have changed: the lock must
        // be on a file of its own that is at the path now.
        struct stat held;
        struct stat current;
        if (::fstat(fd, &held) == 0 && ::lstat(native.constData(), &current) == 0 && sameFile(held, current)
            && isOwnLockFile(held)) {
            if (writable && !holdsLockText(fd, held.st_size))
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
    // The name is deleted only while it still leads to this lock's file.
    struct stat held;
    struct stat named;
    if (::fstat(m_fd, &held) == 0 && ::lstat(m_path.constData(), &named) == 0 && sameFile(held, named))
        ::unlink(m_path.constData());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

} // namespace rudo
