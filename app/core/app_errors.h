#pragma once
// The base of every error this application throws, and the errors with a
// Turkish message that callers show as they stand: a refused argument (an empty
// or too large file, an unusable id), an operation that cannot run in the
// current state (a document missing from its store), a value outside the range
// a table covers (an age beyond the growth tables) and data that breaks its
// format (a data-pack manifest or pack file, a stored value of the wrong type).
#include <QString>
#include <stdexcept>

namespace rudo {

// An error with its message as text; what() gives the same message in UTF-8.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class ArgumentError : public AppError {
public:
    using AppError::AppError;
};

class StateError : public AppError {
public:
    using AppError::AppError;
};

class RangeError : public AppError {
public:
    using AppError::AppError;
};

class FormatError : public AppError {
public:
    using AppError::AppError;
};

} // namespace rudo
