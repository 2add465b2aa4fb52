/*
 * Checks a result that is settled once and can be awaited by several waiters, and a time limit
 * placed on a task. The helper coroutines wait on such a result themselves, so a test decides
 * whether a task ends by a timer, on request or too late. test::runTask then hands back the task's
 * value or throws its error.
 */
#include "common/test_support.h"
#include "core/completer.h"
#include "core/task_timeout.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace rudo;
using namespace std::chrono_literals;

namespace {
// Suspends for one short timer before it returns or throws, so the outcome arrives through the
// event loop and not during the call.
QCoro::Task<int> afterTurn(int value, bool fail)
{
    Completer<> turn;
    // The lambda's copy of turn shares its state, so completing the copy resumes the wait below.
    QTimer::singleShot(5, [turn]() mutable { turn.complete(); });
    co_await turn.future();
    if (fail)
        throw std::runtime_error("başarısız");
    co_return value;
}

// A task that finishes only when `release` completes.
QCoro::Task<int> heldUntil(Completer<> release)
{
    co_await release.future();
    co_return 0;
}

std::exception_ptr timeoutError() { return std::make_exception_ptr(std::runtime_error("süre doldu")); }
} // namespace

TEST(CompleterTest, FirstCompletionWinsAndEveryWaiterGetsIt)
{
    Completer<QString> c;
    auto a = c.future();
    auto b = c.future();
    EXPECT_TRUE(c.complete(QStringLiteral("ilk")));
    EXPECT_FALSE(c.complete(QStringLiteral("ikinci")));
    EXPECT_FALSE(c.fail(std::make_exception_ptr(std::runtime_error("x"))));
    EXPECT_EQ(test::runTask(std::move(a)), QStringLiteral("ilk"));
    EXPECT_EQ(test::runTask(std::move(b)), QStringLiteral("ilk"));
    EXPECT_EQ(test::runTask(c.future()), QStringLiteral("ilk")); // late waiter

    Completer<> failing;
    failing.fail(std::make_exception_ptr(std::runtime_error("hata")));
    EXPECT_THROW(test::runTask(failing.future()), std::runtime_error);
}

TEST(TaskTimeoutTest, YieldsTheResultOrTheFailureOfATimelyTask)
{
    EXPECT_EQ(test::runTask(withTimeout(afterTurn(7, false), 500ms, timeoutError)), 7);
    EXPECT_THROW(test::runTask(withTimeout(afterTurn(7, true), 500ms, timeoutError)), std::runtime_error);
    // The limit passing after the task has finished changes nothing.
    test::processEventsFor(600);
}

TEST(TaskTimeoutTest, GivesUpOnATaskThatNeverFinishes)
{
    Completer<> release;
    try {
        test::runTask(withTimeout(heldUntil(release), 30ms, timeoutError));
        FAIL() << "expected the time limit";
    } catch (const std::runtime_error& e) {
        // The text is compared because the type alone would not tell the limit's error from
        // another std::runtime_error.
        EXPECT_STREQ(e.what(), "süre doldu");
    }
    // The task finishing late changes nothing; once it has, no task is left waiting.
    release.complete();
    test::processEventsFor(50);
}
