#pragma once
// Runs a job either at once on the calling thread or, when it is heavy, on a
// background thread of the global pool, and hands back its result or its error.
#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace rudo {
namespace detail {
template <typename R>
struct HeavyOutcome {
    std::optional<R> value;
    std::exception_ptr error;
};
template <>
struct HeavyOutcome<void> {
    std::exception_ptr error;
};

// Runs the job in the coroutine body, so that an exception it throws becomes
// the task's failure.
template <typename R, typename Fn, typename Arg>
QCoro::Task<R> runNow(Fn job, Arg arg)
{
    if constexpr (std::is_void_v<R>) {
        std::invoke(job, std::move(arg));
        co_return;
    } else {
        co_return std::invoke(job, std::move(arg));
    }
}

template <typename R>
QCoro::Task<R> awaitOutcome(QFuture<std::shared_ptr<HeavyOutcome<R>>> future)
{
    std::shared_ptr<HeavyOutcome<R>> outcome = co_await future;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<R>)
        co_return std::move(*outcome->value);
}
} // namespace detail

// `job(arg)` runs at once when `heavy` is false (an exception it throws becomes
// the failure of the returned task); otherwise it runs on a background thread
// with its own copies of the job and the argument, shares nothing with the
// caller, and its result or exception (of the same type) comes back by move.
// (Not itself a coroutine: the worker lambda captures plain parameters.)
template <typename Fn, typename Arg>
QCoro::Task<std::invoke_result_t<Fn&, Arg>> runHeavy(Fn job, Arg arg, bool heavy)
{
    using R = std::invoke_result_t<Fn&, Arg>;
    using Outcome = detail::HeavyOutcome<R>;

    if (!heavy)
        return detail::runNow<R>(std::move(job), std::move(arg));

    // The exception is caught on the worker and rethrown on the caller's side,
    // so it keeps its own type rather than coming back wrapped by the pool.
    return detail::awaitOutcome<R>(
        QtConcurrent::run([job = std::move(job), arg = std::move(arg)]() mutable -> std::shared_ptr<Outcome> {
            auto out = std::make_shared<Outcome>();
            try {
                if constexpr (std::is_void_v<R>)
                    std::invoke(job, std::move(arg));
                else
                    out->value.emplace(std::invoke(job, std::move(arg)));
            } catch (...) {
                out->error = std::current_exception();
            }
            return out;
        }));
}

} // namespace rudo
