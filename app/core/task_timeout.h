#pragma once
// A time limit on a task that cannot be cancelled: past the limit the waiter
// goes on with the timeout error, and the late result of the task is dropped.
#include "core/completer.h"

#include <QCoro/QCoroTask>
#include <QTimer>

#include <chrono>
#include <exception>
#include <functional>

namespace rudo {

namespace detail {
template <typename T>
QCoro::Task<> forwardInto(QCoro::Task<T> task, Completer<T> completer)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            completer.complete();
        } else {
            completer.complete(co_await std::move(task));
        }
    } catch (...) {
        completer.fail(std::current_exception());
    }
}
} // namespace detail

// Yields the task's result, or throws the error made by onTimeout when the task
// has not finished within the limit.
template <typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit,
                           std::function<std::exception_ptr()> onTimeout)
{
    Completer<T> completer;
    detail::forwardInto<T>(std::move(task), completer);
    if (!completer.isCompleted()) {
        QTimer::singleShot(limit, QCoreApplication::instance(),
                           [completer, onTimeout]() mutable { completer.fail(onTimeout()); });
    }
    if constexpr (std::is_void_v<T>) {
        co_await completer.future();
    } else {
        co_return co_await completer.future();
    }
}

} // namespace rudo
