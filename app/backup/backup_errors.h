#pragma once
// The refusals and errors of the backups and restores. Each message is also
// the error's text form (what exceptionText gives and the screens show).
#include "core/app_errors.h"

#include <QString>
#include <QStringList>

namespace rudo {

// Personal boxes failed to open at start-up: an empty backup would take the
// place of sound ones.
class BackupLockedBoxException : public AppError {
public:
    explicit BackupLockedBoxException(QStringList boxes);
    const QStringList& boxes() const { return m_boxes; }

private:
    QStringList m_boxes;
};

// Sensitive records would go out without a backup password.
class BackupPasswordRequiredException : public AppError {
public:
    BackupPasswordRequiredException();
};

// A backup that cannot ask for its password (the automatic one) needs one
// (personal records go in, or the owner set a password) and no keychain can
// keep it.
class BackupKeyringRequiredException : public AppError {
public:
    BackupKeyringRequiredException();
};

// The archive cannot be opened or its data file not extracted: a missing or
// wrong password. The only error the password prompt catches.
class BackupPasswordException : public AppError {
public:
    using AppError::AppError;
};

// A refused archive. Its text form is "FormatException: " + the message;
// reason() is the message alone.
class BackupFormatError : public FormatError {
public:
    explicit BackupFormatError(const QString& reason)
        : FormatError(QStringLiteral("FormatException: ") + reason), m_reason(reason)
    {}
    const QString& reason() const { return m_reason; }

private:
    QString m_reason;
};

// The settings flag says a backup password is set, the keychain gives none.
class BackupPasswordUnavailable : public AppError {
public:
    BackupPasswordUnavailable();
};

} // namespace rudo
