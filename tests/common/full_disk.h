#pragma once
// Stands in for the C library's write calls (handing every call on to the C
// library's own) so that a test can run on a disk with little or no free
// space below one folder, as a full disk behaves: a write that would make a
// regular file there longer, or a new folder (a block of its own), fails with
// ENOSPC once the bytes left are used up, while a write within a file's
// length, a new empty file, a rename and a deletion still succeed. What the C library writes for itself (stdio) is not
// seen. Include it in exactly one source file of a test program: it defines
// the C functions for the whole program.
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace rudo::test {

struct FullDiskState {
    std::mutex mutex;
    std::atomic<bool> on{false};
    std::string folder; // with a trailing slash
    long long left = 0; // bytes the files below the folder may still grow by
    int refused = 0;    // writes refused since the disk filled
};

inline FullDiskState& fullDiskState()
{
    static auto* s = new FullDiskState; // the stand-in may run while the program ends
    return *s;
}

// Whether a write of `length` bytes at `offset` (-1: where the file stands)
// into `fd` finds no space.
inline bool fullDiskRefuses(int fd, off_t offset, size_t length)
{
    FullDiskState& s = fullDiskState();
    if (!s.on.load() || length == 0)
        return false;
    char link[64];
    char target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    struct stat st;
    if (n <= 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const std::string path(target, static_cast<size_t>(n));
    off_t at = offset;
    if (at < 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        at = flags >= 0 && (flags & O_APPEND) ? st.st_size : ::lseek(fd, 0, SEEK_CUR);
    }
    const long long growth = static_cast<long long>(at) + static_cast<long long>(length) - st.st_size;
    const std::lock_guard lock(s.mutex);
    if (path.compare(0, s.folder.size(), s.folder) != 0 || growth <= 0)
        return false;
    if (growth <= s.left) {
        s.left -= growth;
        return false;
    }
    ++s.refused;
    return true;
}

// Whether a new folder at `path` finds no space: it takes a block.
inline bool fullDiskRefusesFolder(const char* path)
{
    FullDiskState& s = fullDiskState();
    if (!s.on.load())
        return false;
    std::string parent(path);
    const size_t slash = parent.find_last_of('/');
    parent = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : parent.substr(0, slash);
    char resolved[PATH_MAX];
    if (!::realpath(parent.c_str(), resolved))
        return false;
    const std::string in = std::string(resolved) + '/';
    constexpr long long kBlock = 4096;
    const std::lock_guard lock(s.mutex);
    if (in.compare(0, s.folder.size(), s.folder) != 0)
        return false;
    if (kBlock <= s.left) {
        s.left -= kBlock;
        return false;
    }
    ++s.refused;
    return true;
}

// The disk below `folder` (made when missing) has `bytesLeft` bytes free while
// this lives.
class FullDisk {
public:
    explicit FullDisk(const QString& folder, long long bytesLeft = 0)
    {
        QDir().mkpath(folder);
        FullDiskState& s = fullDiskState();
        const std::lock_guard lock(s.mutex);
        s.folder = QFileInfo(folder).canonicalFilePath().toStdString() + '/';
        s.left = bytesLeft;
        s.refused = 0;
        s.on = true;
    }
    ~FullDisk() { fullDiskState().on = false; }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // How many writes found no space.
    int refused() const
    {
        FullDiskState& s = fullDiskState();
        const std::lock_guard lock(s.mutex);
        return s.refused;
    }
};

// Whether the write finds no space; errno is then ENOSPC.
inline bool noSpaceFor(int fd, off_t offset, size_t length)
{
    if (!fullDiskRefuses(fd, offset, length))
        return false;
    errno = ENOSPC;
    return true;
}

template <typename F>
F fullDiskOwn(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

inline size_t fullDiskLength(const iovec* iov, int count)
{
    size_t total = 0;
    for (int i = 0; i < count; ++i)
        total += iov[i].iov_len;
    return total;
}

} // namespace rudo::test

extern "C" int mkdir(const char* path, mode_t mode) noexcept
{
    if (rudo::test::fullDiskRefusesFolder(path)) {
        errno = ENOSPC;
        return -1;
    }
    static const auto own = rudo::test::fullDiskOwn<int (*)(const char*, mode_t)>("mkdir");
    return own(path, mode);
}

extern "C" ssize_t write(int fd, const void* data, size_t length)
{
    if (rudo::test::noSpaceFor(fd, -1, length))
        return -1;
    static const auto own = rudo::test::fullDiskOwn<ssize_t (*)(int, const void*, size_t)>("write");
    return own(fd, data, length);
}

extern "C" ssize_t writev(int fd, const iovec* iov, int count)
{
    if (rudo::test::noSpaceFor(fd, -1, rudo::test::fullDiskLength(iov, count)))
        return -1;
    static const auto own = rudo::test::fullDiskOwn<ssize_t (*)(int, const iovec*, int)>("writev");
    return own(fd, iov, count);
}

extern "C" ssize_t pwrite(int fd, const void* data, size_t length, off_t offset)
{
    if (rudo::test::noSpaceFor(fd, offset, length))
        return -1;
    static const auto own = rudo::test::fullDiskOwn<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return own(fd, data, length, offset);
}

extern "C" ssize_t pwrite64(int fd, const void* data, size_t length, off64_t offset)
{
    if (rudo::test::noSpaceFor(fd, offset, length))
        return -1;
    static const auto own = rudo::test::fullDiskOwn<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return own(fd, data, length, offset);
}

extern "C" ssize_t pwritev(int fd, const iovec* iov, int count, off_t offset)
{
    if (rudo::test::noSpaceFor(fd, offset, rudo::test::fullDiskLength(iov, count)))
        return -1;
    static const auto own = rudo::test::fullDiskOwn<ssize_t (*)(int, const iovec*, int, off_t)>("pwritev");
    return own(fd, iov, count, offset);
}

extern "C" ssize_t pwritev64(int fd, const iovec* iov, int count, off64_t offset)
{
    if (rudo::test::noSpaceFor(fd, offset, rudo::test::fullDiskLength(iov, count)))
        return -1;
    static const auto own = rudo::test::fullDiskOwn<ssize_t (*)(int, const iovec*, int, off64_t)>("pwritev64");
    return own(fd, iov, count, offset);
}

extern "C" ssize_t sendfile(int out, int in, off_t* offset, size_t count) noexcept
{
    if (rudo::test::noSpaceFor(out, -1, count))
        return -1;
    static const auto own = rudo::test::fullDiskOwn<ssize_t (*)(int, int, off_t*, size_t)>("sendfile");
    return own(out, in, offset, count);
}

extern "C" ssize_t sendfile64(int out, int in, off64_t* offset, size_t count) noexcept
{
    if (rudo::test::noSpaceFor(out, -1, count))
        return -1;
    static const auto own = rudo::test::fullDiskOwn<ssize_t (*)(int, int, off64_t*, size_t)>("sendfile64");
    return own(out, in, offset, count);
}

extern "C" ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t length,
                                   unsigned int flags)
{
    if (rudo::test::noSpaceFor(out, outOffset ? *outOffset : -1, length))
        return -1;
    static const auto own = rudo::test::fullDiskOwn<ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned int)>(
        "copy_file_range");
    return own(in, inOffset, out, outOffset, length, flags);
}
