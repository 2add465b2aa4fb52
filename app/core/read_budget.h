#pragma once
// The memory a reader of outside files gives to what it returns, counted as it
// grows: past its limit the file is refused, so that a few bytes standing for a
// huge grid (cells far apart, a flood of empty strings) cannot fill memory.
#include <QString>
#include <QtGlobal>

#include <vector>

namespace rudo {

class ReadBudget {
public:
    // Thrown once the limit is passed; each reader turns it into its own error.
    struct Exceeded {};

    explicit ReadBudget(qint64 limit, qint64 used = 0) : m_limit(limit), m_used(used) {}

    void spend(qint64 bytes)
    {
        m_used += bytes;
        if (m_used > m_limit)
            throw Exceeded{};
    }
    // A vector's growth from `capacityBefore` to its present capacity.
    template <typename T>
    void grown(const std::vector<T>& v, size_t capacityBefore)
    {
        if (v.capacity() > capacityBefore)
            spend(qint64(v.capacity() - capacityBefore) * qint64(sizeof(T)));
    }
    // A text of its own: its characters, terminator and header.
    void text(const QString& s)
    {
        if (!s.isEmpty())
            spend(2 * (qint64(s.size()) + 1) + 16);
    }
    qint64 used() const { return m_used; }

private:
    qint64 m_limit;
    qint64 m_used;
};

} // namespace rudo
