#pragma once
#include <QString>
#include <stdexcept>

namespace rudo {

// A failed storage operation (open, read, write, compact, delete) with its
// message. Screens show it through the save-error helpers, masked.
class StorageError : public std::runtime_error {
public:
    explicit StorageError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace rudo
