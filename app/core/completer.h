#pragma once
// A one-shot result that coroutines can wait for: the first complete() (or
// fail()) wins and every waiter resumes on the next turn of the event loop, so a
// completion from inside an event handler never runs the waiter re-entrantly.
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QMetaObject>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace rudo {

template <typename T = void>
class Completer {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State {
        std::optional<Stored> value;
        std::exception_ptr error;
        bool done = false;
        std::vector<std::coroutine_handle<>> waiters;

        void finish()
        {
            done = true;
            auto waiting = std::move(waiters);
            waiters.clear();
            for (auto handle : waiting) {
                if (auto* app = QCoreApplication::instance())
                    QMetaObject::invokeMethod(
                        app, [handle] { handle.resume(); }, Qt::QueuedConnection);
                else
                    handle.resume();
            }
        }
    };

    // Holds a plain pointer: the waiting coroutine keeps the state alive, and
    // GCC 12 may destroy a temporary awaiter of a co_await expression twice,
    // which must not touch a reference count.
    struct Awaiter {
        State* state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
        Stored await_resume() const
        {
            if (state->error)
                std::rethrow_exception(state->error);
            return *state->value;
        }
    };

    static QCoro::Task<T> wait(std::shared_ptr<State> state)
    {
        if constexpr (std::is_void_v<T>) {
            co_await Awaiter{state.get()};
        } else {
            co_return co_await Awaiter{state.get()};
        }
    }

public:
    bool isCompleted() const { return m_state->done; }

    // Yields false (and changes nothing) when the completer is already completed.
    template <typename... A>
    bool complete(A&&... value)
    {
        if (m_state->done)
            return false;
        m_state->value.emplace(std::forward<A>(value)...);
        m_state->finish();
        return true;
    }

    bool fail(std::exception_ptr error)
    {
        if (m_state->done)
            return false;
        m_state->error = std::move(error);
        m_state->finish();
        return true;
    }

    // A task that completes with the result; any number of tasks may wait.
    QCoro::Task<T> future() const { return wait(m_state); }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace rudo
