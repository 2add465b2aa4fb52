#include "core/forked_job.h"

#include "core/app_errors.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rudo {
namespace {

constexpr int kJobFailed = 111;

// Closes every descriptor from `from` up to `to`, both included.
void closeDescriptors(unsigned from, unsigned to)
{
    if (from > to)
        return;
    if (::close_range(from, to, 0) == 0)
        return;
    // Kernels before 5.9: one by one, up to the descriptor limit.
    rlimit files{};
    const rlim_t last = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                            ? std::min<rlim_t>(files.rlim_cur, 1 << 20)
                            : 1 << 16;
    for (unsigned fd = from; fd <= to && fd < last; ++fd)
        ::close(int(fd));
}

[[noreturn]] void runChild(const ForkedJob& job, int out, pid_t parent, std::chrono::milliseconds time)
{
    // Killed with the thread that waits for it, should that go first.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(kJobFailed);
    // The program's handlers (a stop signal asks its window to close) are not
    // the child's, and no signal stays blocked.
    for (int s = 1; s < NSIG; ++s)
        ::signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // No file of the program's stays open here: a copy of a pipe's write end
    // would keep its reader from the end, and a copy of a locked file its lock.
    if (out > 3)
        closeDescriptors(3, unsigned(out) - 1);
    closeDescriptors(unsigned(out) + 1, UINT_MAX);
    // Should the waiting thread miss the time, the CPU limit still ends it.
    const rlim_t seconds = rlim_t(time.count() / 1000 + 2);
    const rlimit cpu{seconds, seconds + 1};
    ::setrlimit(RLIMIT_CPU, &cpu);
    bool done = false;
    try {
        done = job(out);
    } catch (...) {
        done = false;
    }
    ::_exit(done ? 0 : kJobFailed);
}

} // namespace

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

std::optional<QByteArray> runForked(const ForkedJob& job, ForkedLimits limits)
{
    using Clock = std::chrono::steady_clock;
    // Close-on-exec: a program another thread starts meanwhile keeps no copy.
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        throw AppError(QStringLiteral("Arka plan işlemi başlatılamadı."));
    const Clock::time_point deadline = Clock::now() + limits.time;
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        throw AppError(QStringLiteral("Arka plan işlemi başlatılamadı."));
    }
    if (child == 0)
        runChild(job, pipe[1], parent, limits.time);
    ::close(pipe[1]);

    QByteArray output;
    bool ended = false; // the child closed the pipe (by exiting) in time
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd ready{pipe[0], POLLIN, 0};
        const int n = ::poll(&ready, 1, int(std::min<qint64>(left, INT_MAX)));
        if (n < 0 && errno != EINTR)
            break;
        if (n <= 0)
            continue;
        const ssize_t got = ::read(pipe[0], buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            break;
        }
        if (got == 0) {
            ended = true;
            break;
        }
        if (output.size() + got > limits.output)
            break;
        output.append(buffer.data(), got);
    }
    ::close(pipe[0]);
    if (!ended)
        ::kill(child, SIGKILL);
    int status = 0;
    pid_t reaped = -1;
    do {
        reaped = ::waitpid(child, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    // A child reaped elsewhere (SIGCHLD ignored) leaves its status unknown:
    // then the job's own output has to tell whether it is whole.
    const bool succeeded = reaped < 0 ? ended : WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ended || !succeeded)
        return std::nullopt;
    return output;
}

} // namespace rudo
