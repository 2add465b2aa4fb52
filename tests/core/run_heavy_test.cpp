/*
 * Checks that runHeavy gives the same outcome on both of its paths, with the last argument
 * choosing between them: false runs the job at once on the calling thread, true on another thread.
 * Results, errors and void jobs come back through the returned task, which test::runTask waits
 * for.
 */
#include "common/test_support.h"
#include "core/run_heavy.h"
#include "core/storage_error.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace rudo;

namespace {
// The extra field shows whether the error object itself arrives: one rebuilt from its text would
// carry 7, not the 9 set below.
struct JobFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
    int code = 7;
};

QByteArray repeatOn(const QByteArray& part) { return part.repeated(3); }
} // namespace

TEST(RunHeavyTest, LightJobRunsAtOnceOnTheCallingThread)
{
    QThread* ranOn = nullptr;
    // The task is kept and not awaited yet, so that ranOn can be read first.
    auto task = runHeavy(
        [&ranOn](int x) {
            ranOn = QThread::currentThread();
            return x * 2;
        },
        21, false);
    // Already done before anything awaits it.
    EXPECT_EQ(ranOn, QThread::currentThread());
    EXPECT_EQ(test::runTask(std::move(task)), 42);
}

TEST(RunHeavyTest, HeavyJobRunsOnAnotherThreadWithItsOwnCopy)
{
    const QThread* caller = QThread::currentThread();
    // A job on the wrong thread throws, and the error reaches the test through runTask. The job
    // also changes its argument, which would show in arg if it were shared.
    auto job = [caller](std::vector<int> v) {
        if (QThread::currentThread() == caller)
            throw std::logic_error("ran on the calling thread");
        v.push_back(4);
        return v;
    };
    std::vector<int> arg{1, 2, 3};
    const auto out = test::runTask(runHeavy(job, arg, true));
    EXPECT_EQ(out, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(arg, (std::vector<int>{1, 2, 3})); // the caller's value is untouched

    EXPECT_EQ(test::runTask(runHeavy(&repeatOn, QByteArray("ab"), true)), QByteArray("ababab"));
    EXPECT_EQ(test::runTask(runHeavy(&repeatOn, QByteArray("ab"), false)), QByteArray("ababab"));
}

TEST(RunHeavyTest, ErrorsKeepTheirTypeOnBothPaths)
{
    for (bool heavy : {false, true}) {
        auto failing = [](int code) -> int {
            JobFailed e("bozuk");
            e.code = code;
            throw e;
        };
        try {
            test::runTask(runHeavy(failing, 9, heavy));
            ADD_FAILURE() << "no error, heavy=" << heavy;
        } catch (const JobFailed& e) {
            EXPECT_EQ(e.code, 9);
            EXPECT_STREQ(e.what(), "bozuk");
        }
        EXPECT_THROW(
            test::runTask(runHeavy([](QString m) { throw StorageError(m); }, QStringLiteral("Yazılamadı"), heavy)),
            StorageError);
    }
}

TEST(RunHeavyTest, MoveOnlyResultsAndVoidJobs)
{
    // A unique_ptr can't be copied, so the result has to be moved all the way out.
    auto make = [](int n) { return std::make_unique<int>(n); };
    EXPECT_EQ(*test::runTask(runHeavy(make, 5, true)), 5);
    // Atomic because the first job adds from another thread; 3 and 4 make the 7 checked below.
    std::atomic<int> hits{0};
    test::runTask(runHeavy([&hits](int n) { hits += n; }, 3, true));
    test::runTask(runHeavy([&hits](int n) { hits += n; }, 4, false));
    EXPECT_EQ(hits.load(), 7);
    EXPECT_THROW(test::runTask(runHeavy([](int) { throw std::out_of_range("x"); }, 0, true)), std::out_of_range);
}
