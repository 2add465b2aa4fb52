/*
 * Flushes files and folders to disk and creates folders whose new entries are flushed in their
 * parents. Each folder sync draws a rising number, which lets a caller learn whether a later sync
 * by someone else already covers its change. Failures are reported through the return value and
 * errno, so errno is saved around calls that could overwrite it. Successful syncs are also
 * reported to an optional test observer.
 */
#include "core/durable_file.h"

#include "core/service_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rudo::durable {

namespace {

struct Observer {
    std::mutex mutex;
    // Lets report() return without taking the mutex while no observer is installed.
    std::atomic<bool> set{false};
    SyncObserver observer;
};

Observer& observer()
{
    static Observer o;
    return o;
}

void report(SyncKind kind, const QString& path)
{
    Observer& o = observer();
    if (!o.set.load(std::memory_order_acquire))
        return;
    // The lock is held while the observer runs, so an observer must not sync or replace itself
    // from inside its call: the mutex is not recursive.
    std::lock_guard lock(o.mutex);
    if (o.observer)
        o.observer(kind, path);
}

bool isDir(const QByteArray& path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Per folder: the number of syncs begun, and the highest such number of a
// sync that succeeded.
struct FolderSyncs {
    uint64_t begun = 0;
    uint64_t synced = 0;
};
struct Tickets {
    std::mutex mutex;
    std::map<QString, FolderSyncs> folders;
};
Tickets& tickets()
{
    static Tickets t;
    return t;
}

} // namespace

bool syncHandle(int fd, const QString& path)
{
#if defined(__APPLE__)
    // On macOS fsync alone may leave data in the drive's cache; F_FULLFSYNC flushes that too, and
    // fsync is the fallback where it fails.
    const bool ok = ::fcntl(fd, F_FULLFSYNC) == 0 || ::fsync(fd) == 0;
#else
    const bool ok = ::fdatasync(fd) == 0;
#endif
    if (ok)
        report(SyncKind::File, path);
    return ok;
}

bool syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = syncHandle(fd, path);
    // close() may change errno, and the caller needs the error of the sync.
    const int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

// Take the ticket after making the change; a sync that begins later is then certain to cover it.
uint64_t folderSyncTicket(const QString& folder)
{
    std::lock_guard lock(tickets().mutex);
    return tickets().folders[QDir::cleanPath(folder)].begun;
}

bool folderSyncedSince(const QString& folder, uint64_t ticket)
{
    std::lock_guard lock(tickets().mutex);
    // Strictly greater: with ticket 4, sync 4 had already begun and may have missed the change,
    // while a successful sync 5 proves it covered.
    return tickets().folders[QDir::cleanPath(folder)].synced > ticket;
}

bool syncFolder(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    uint64_t ticket = 0;
    {
        std::lock_guard lock(tickets().mutex);
        // Drawn before the folder is flushed, so the number never vouches for changes made after
        // the flush. The lock is released at once, so a slow disk does not hold up other callers.
        ticket = ++tickets().folders[clean].begun;
    }
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // EINVAL is how a file system says that it cannot sync this kind of handle, so it is not
    // treated as a failure.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    const int err = errno;
    ::close(fd);
    errno = err;
    if (ok) {
        {
            std::lock_guard lock(tickets().mutex);
            uint64_t& synced = tickets().folders[clean].synced;
            // Syncs of one folder can overlap: if number 6 finishes before number 5, the record
            // must stay at 6.
            synced = std::max(synced, ticket);
        }
        report(SyncKind::Folder, clean);
    }
    return ok;
}

// A file's name is stored in its parent folder. Cleaning first drops a trailing slash, so "/a/b/"
// leads to "/a" and not to "/a/b".
bool syncParentOf(const QString& path) { return syncFolder(QFileInfo(QDir::cleanPath(path)).path()); }

bool makeFolder(const QString& folder, unsigned mode) { return makeFolders({{folder, mode}}); }

bool makeFolders(const std::vector<std::pair<QString, unsigned>>& folders)
{
    // The parents whose entries changed; each is synced once, after every
    // folder was made. A new folder holds nothing yet: whatever is later
    // named in it is made durable by whoever names it.
    QStringList parents;
    bool ok = true;
    int failure = 0; // the error of the first folder that could not be made
    for (const auto& [folder, mode] : folders) {
        const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
        // The missing folders, outermost last.
        std::vector<QString> missing;
        // Climbs until an existing folder is met. With only /d present, /d/a/b collects /d/a/b and
        // /d/a, and the reversed loop below then makes /d/a first. The root is its own parent,
        // which ends the climb.
        for (QString at = clean; !at.isEmpty() && !isDir(QFile::encodeName(at));) {
            missing.push_back(at);
            const QString up = QFileInfo(at).path();
            if (up == at)
                break;
            at = up;
        }
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            const QByteArray path = QFile::encodeName(*it);
            // Another process may have made the folder since the check, so EEXIST is accepted if a
            // folder is really there.
            if (::mkdir(path.constData(), static_cast<mode_t>(mode)) != 0 && !(errno == EEXIST && isDir(path))) {
                if (failure == 0)
                    failure = errno;
                // Folders below the failed one cannot be made either; the next requested folder is
                // still tried.
                break;
            }
            const QString parent = QFileInfo(*it).path();
            if (!parents.contains(parent))
                parents << parent;
        }
        ok = isDir(QFile::encodeName(clean)) && ok;
    }
    for (const QString& parent : parents)
        syncFolder(parent);
    // Set last, because the checks and syncs above may have overwritten errno.
    if (!ok)
        errno = failure != 0 ? failure : ENOTDIR;
    return ok;
}

void setSyncObserverForTesting(SyncObserver next)
{
    Observer& o = observer();
    std::lock_guard lock(o.mutex);
    // The callback locks the same mutex that is held here, so it must not run before this call
    // returns.
    ServiceRegistry::add(QStringLiteral("durable.syncObserver"), [] {
        Observer& reset = observer();
        std::lock_guard inner(reset.mutex);
        reset.observer = {};
        reset.set.store(false, std::memory_order_release);
    });
    o.observer = std::move(next);
    // Stored after the observer itself; the release pairs with the acquire in report(). An empty
    // observer switches reporting off.
    o.set.store(static_cast<bool>(o.observer), std::memory_order_release);
}

} // namespace rudo::durable
