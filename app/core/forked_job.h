#pragma once
// Runs a job in a child process, a fork of this one, so that it can be stopped:
// a job that overruns its time is killed, and whatever it allocates or breaks
// goes with the child. Linux only.
#include <QByteArray>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

namespace rudo {

struct ForkedLimits {
    std::chrono::milliseconds time{3000}; // wall time, from the fork to the child's exit
    qsizetype output = 32 * 1024 * 1024;  // bytes the child may write
};

// The job gets the write end of a pipe, writes its result there and returns
// whether it succeeded; it must not close the pipe. It runs in a copy of the
// calling thread alone, where a lock another thread held at the fork stays held
// for ever: it may allocate (glibc's malloc is ready for that) and compute, but
// must take no other lock (no Qt, no stdio, no static local initialised there).
// Its signals are at their defaults and it holds no file of the caller's.
using ForkedJob = std::function<bool(int out)>;

// What the job wrote, when it returned true within the time; nothing when it
// failed, crashed, ran out of time or wrote more than the limit (it is killed
// then). Blocks the calling thread until then: keep it off the window thread.
// Throws AppError when no child can be started.
std::optional<QByteArray> runForked(const ForkedJob& job, ForkedLimits limits);

// Writes the whole of `data` to `fd` (for the job: a system call, no lock).
bool writeAll(int fd, const char* data, std::size_t size);

} // namespace rudo
