#pragma once
// Errors with a Turkish message that callers show as they stand: a refused
// argument (an empty or too large file, an unusable id) and an operation that
// cannot run in the current state (a document missing from its store).
#include <QString>
#include <stdexcept>

namespace rudo {

class ArgumentError : public std::invalid_argument {
public:
    explicit ArgumentError(const QString& message)
        : std::invalid_argument(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class StateError : public std::logic_error {
public:
    explicit StateError(const QString& message)
        : std::logic_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace rudo
