// Jobs run in a child process that can be stopped.
#include "core/forked_job.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

using namespace rudo;
using namespace std::chrono_literals;

namespace {

// True only if the whole text was written, so a job can return it directly as its success.
bool writeText(int out, const std::string& text) { return writeAll(out, text.data(), text.size()); }

} // namespace

TEST(ForkedJobTest, OnlyAJobThatSucceedsInItsLimitsGivesItsOutput)
{
    // A caller that waited for the child to end before reading would hang on this size, as the
    // child would block on the full pipe.
    const std::string large(1 << 20, 'x'); // more than a pipe holds
    struct Case {
        const char* name;
        ForkedJob job;
        std::optional<QByteArray> expected;
    };
    // Most failing jobs write something first, to show that partial output is dropped and not
    // returned. An empty success must stay distinct from a failure: empty bytes against no value.
    const Case cases[] = {
        {"empty", [](int) { return true; }, QByteArray()},
        {"large", [&large](int out) { return writeText(out, large); }, QByteArray::fromStdString(large)},
        {"failed", [](int out) { return writeText(out, "yarım") && false; }, std::nullopt},
        {"threw",
         [](int out) -> bool {
             writeText(out, "a");
             throw std::runtime_error("x");
         },
         std::nullopt},
        {"exited",
         [](int out) -> bool {
             writeText(out, "a");
             ::_exit(3);
         },
         std::nullopt},
        {"crashed", [](int) -> bool { std::abort(); }, std::nullopt},
        {"over the output", [&large](int out) { return writeText(out, large + 'y'); }, std::nullopt},
        {"out of time",
         [](int out) -> bool {
             writeText(out, "a");
             for (;;)
                 ::pause();
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        // The cap equals the size of the large text, so that case fits exactly and one byte more
        // is refused. The job that pauses forever is ended by the 500 ms limit.
        const auto output = runForked(c.job, ForkedLimits{500ms, qsizetype(large.size())});
        EXPECT_EQ(output, c.expected) << c.name;
    }
}

TEST(ForkedJobTest, TheChildHoldsNoFileOfTheCallerAndHasDefaultSignals)
{
    // Opened before the fork, so the child would inherit both ends unless they are closed for it.
    int held[2];
    ASSERT_EQ(::pipe(held), 0);
    struct sigaction handled {};
    // A handler that does nothing is enough, since only its presence in the child is examined.
    handled.sa_handler = [](int) {};
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGUSR1, &handled, &before), 0);
    const auto output = runForked(
        [&held](int out) {
            struct sigaction now {};
            ::sigaction(SIGUSR1, nullptr, &now);
            // Asking for the descriptor flags fails on a closed descriptor, which makes it a test
            // without side effects.
            const bool closed = ::fcntl(held[0], F_GETFD) < 0 && ::fcntl(held[1], F_GETFD) < 0;
            return writeText(out, std::string(closed ? "closed" : "open")
                                      + (now.sa_handler == SIG_DFL ? " default" : " handled"));
        },
        ForkedLimits{});
    ::sigaction(SIGUSR1, &before, nullptr);
    ::close(held[0]);
    ::close(held[1]);
    EXPECT_EQ(output, QByteArray("closed default"));
}
