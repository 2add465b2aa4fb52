#include "core/serial_queue.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace rudo {

void SerialQueue::Turn::release()
{
    if (m_queue)
        std::exchange(m_queue, nullptr)->handOn(m_generation);
}

bool SerialQueue::Acquire::await_ready() noexcept
{
    if (m_queue->m_busy)
        return false;
    m_queue->m_busy = true;
    return true;
}

void SerialQueue::Acquire::await_suspend(std::coroutine_handle<> handle) { m_queue->m_waiters.push_back(handle); }

void SerialQueue::handOn(uint64_t generation)
{
    if (generation != m_generation)
        return;
    if (m_waiters.empty()) {
        m_busy = false;
        return;
    }
    // The turn passes straight to the next waiter (the queue stays busy), which
    // resumes from the event loop so that a long queue never nests stacks.
    const std::coroutine_handle<> next = m_waiters.front();
    m_waiters.pop_front();
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
    else
        next.resume();
}

void SerialQueue::reset()
{
    m_busy = false;
    m_waiters.clear();
    ++m_generation;
}

} // namespace rudo
