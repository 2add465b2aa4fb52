#pragma once
// Stands in for fdatasync and fsync (handing every call on to the C library's
// own) so that a test can fail the syncs of one file or folder with EIO.
// Include it in exactly one source file of a test program: it defines the two
// C functions for the whole program.
#include <QFileInfo>
#include <QString>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <unistd.h>

namespace rudo::test {

struct FailingSyncs {
    std::mutex mutex;
    std::atomic<bool> on{false};
    std::string path; // the file or folder whose syncs fail with EIO
};

inline FailingSyncs& failingSyncs()
{
    static auto* f = new FailingSyncs; // the stand-in may run while the program ends
    return *f;
}

inline bool syncFailsFor(int fd)
{
    FailingSyncs& f = failingSyncs();
    if (!f.on.load())
        return false;
    char link[64];
    char target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    const std::lock_guard lock(f.mutex);
    return n > 0 && std::string(target, static_cast<size_t>(n)) == f.path;
}

// Fails the syncs of the file or folder at `path` (which may not be there
// yet) while it lives.
class SyncsFail {
public:
    explicit SyncsFail(const QString& path)
    {
        FailingSyncs& f = failingSyncs();
        const std::lock_guard lock(f.mutex);
        const QFileInfo info(path);
        f.path =
            (QFileInfo(info.absolutePath()).canonicalFilePath() + QLatin1Char('/') + info.fileName()).toStdString();
        f.on = true;
    }
    ~SyncsFail() { failingSyncs().on = false; }
    SyncsFail(const SyncsFail&) = delete;
    SyncsFail& operator=(const SyncsFail&) = delete;
};

} // namespace rudo::test

extern "C" int fdatasync(int fd)
{
    if (rudo::test::syncFailsFor(fd)) {
        errno = EIO;
        return -1;
    }
    static const auto own = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fdatasync"));
    return own(fd);
}

extern "C" int fsync(int fd)
{
    if (rudo::test::syncFailsFor(fd)) {
        errno = EIO;
        return -1;
    }
    static const auto own = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    return own(fd);
}
