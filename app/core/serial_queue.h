#pragma once
// A first-in, first-out turn-taker for coroutines: each store runs its disk jobs
// one after another in the order they were queued, whatever the outcome of the
// job before. A job takes its turn with `auto turn = co_await queue.acquire();`
// and gives it back when `turn` goes out of scope (also when the job throws).
#include <coroutine>
#include <cstdint>
#include <deque>
#include <utility>

namespace rudo {

class SerialQueue {
public:
    class Turn {
    public:
        Turn() = default;
        Turn(SerialQueue* queue, uint64_t generation) : m_queue(queue), m_generation(generation) {}
        Turn(Turn&& other) noexcept : m_queue(std::exchange(other.m_queue, nullptr)), m_generation(other.m_generation)
        {}
        Turn& operator=(Turn&& other) noexcept
        {
            if (this != &other) {
                release();
                m_queue = std::exchange(other.m_queue, nullptr);
                m_generation = other.m_generation;
            }
            return *this;
        }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        ~Turn() { release(); }
        // Gives the turn to the next waiting job now.
        void release();

    private:
        SerialQueue* m_queue = nullptr;
        uint64_t m_generation = 0;
    };

    class Acquire {
    public:
        explicit Acquire(SerialQueue* queue) : m_queue(queue) {}
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> handle);
        Turn await_resume() noexcept { return Turn(m_queue, m_queue->m_generation); }

    private:
        SerialQueue* m_queue;
    };

    // Waits until every job queued before this one has finished.
    Acquire acquire() { return Acquire(this); }
    // Whether a job holds the turn.
    bool busy() const { return m_busy; }
    // Forgets every holder and waiter (tests; waiters are never resumed).
    void reset();

private:
    void handOn(uint64_t generation);

    bool m_busy = false;
    uint64_t m_generation = 1;
    std::deque<std::coroutine_handle<>> m_waiters;
};

} // namespace rudo
