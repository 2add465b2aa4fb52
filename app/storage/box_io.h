#pragma once
// Small helpers of the box file engine for reading and writing a box file's bytes.
#include <QtGlobal>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

namespace rudo::boxio {

inline uint32_t rd32(const char* p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

// Reads exactly length bytes at offset (fewer only at the end of the file);
// yields the count read or -1 with errno set.
inline ssize_t preadAll(int fd, char* data, size_t length, qint64 offset)
{
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, data + done, length - done, offset + static_cast<qint64>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// Writes all of data at offset; false with errno set on failure.
inline bool pwriteAll(int fd, const char* data, size_t length, qint64 offset)
{
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pwrite(fd, data + done, length - done, offset + static_cast<qint64>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace rudo::boxio
