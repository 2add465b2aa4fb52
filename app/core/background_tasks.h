#pragma once
// Started-and-not-awaited work. Every task that nobody waits for goes through
// startDetached, which catches its failure and hands it to the handler of
// uncaught errors, so a failing background job is recorded and never ends the
// program.
#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>

namespace rudo {

// The handler of errors that no code caught: (message, stack). The stack text
// names where the failing work was started; it may be empty.
using UncaughtErrorHandler = std::function<void(const QString& message, const QString& stack)>;

// Installs the handler and yields the one installed before (possibly empty).
UncaughtErrorHandler setUncaughtErrorHandler(UncaughtErrorHandler handler);
// Hands an uncaught error to the handler (when there is one), then prints it to
// the console (masked), as the platform's own reporting. Never throws.
void reportUncaughtError(const QString& message, const QString& stack);

// The text of an exception as a screen shows it, always Turkish: the message
// of this application's errors (AppError); for a standard exception a Turkish
// sentence that names no type ("Bellek yetersiz." for std::bad_alloc, the
// system's own text of a failed system call, ...).
QString exceptionText(const std::exception_ptr& error);
// The text of an exception for the logs: the message of this application's
// errors, what() of any other standard exception as its library words it.
QString exceptionLogText(const std::exception_ptr& error);

namespace detail {
template <typename T>
QCoro::Task<> guardDetached(QCoro::Task<T> task, QString label)
{
    try {
        co_await std::move(task);
    } catch (...) {
        reportUncaughtError(exceptionLogText(std::current_exception()), label);
    }
}
} // namespace detail

// Lets the task run on without waiting for it; its failure is reported as an
// uncaught error with the label as its stack text.
template <typename T>
void startDetached(QCoro::Task<T> task, const QString& label = {})
{
    detail::guardDetached<T>(std::move(task), label);
}

} // namespace rudo
