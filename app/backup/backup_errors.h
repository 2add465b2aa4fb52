#pragma once
// The refusals and errors of the backups and restores. Each message is also
// the error's text form (what exceptionText gives and the screens show).
#include "core/app_errors.h"

#include <QString>
#include <QStringList>

namespace rudo {

struct PersonalBoxesReport;

// Why the given personal boxes, standing as placeholders, stop a backup (or,
// with `restoring`, a restore): one sentence per lock reason of the report, in
// the window notice's order, each naming the sections of its boxes. Damaged
// files and boxes held elsewhere point to the notice (a restore spells out the
// notice's steps for damaged files: it can run only after them); only the
// encrypted boxes waiting for their key speak of the keychain, which could not
// be reached or answered without the key (missingKeySteps).
QStringList lockedBoxesCause(const PersonalBoxesReport& report, const QStringList& boxes, bool restoring = false);

// The restore's refusal while personal boxes it would write into stand as
// placeholders: the restored records would be lost with them.
QString lockedBoxesRestoreRefusal(const PersonalBoxesReport& report, const QStringList& boxes);

// Why a backup is refused while the boxes stand locked, after "bu yüzden
// yedek alınmadı: " and the like: their sections' records would be missing
// from it, and it could take the place of earlier backups that hold them. The
// sections are named by the cause that follows (lockedBoxesCause).
QString lockedBoxesMissingFromBackup(const QStringList& boxes);

// Personal boxes failed to open at start-up (the report's locked ones): a
// backup would lack their records.
class BackupLockedBoxException : public AppError {
public:
    explicit BackupLockedBoxException(const PersonalBoxesReport& report);
    const QStringList& boxes() const { return m_boxes; }
    // Whether a stored failure text is this refusal, in this version's words
    // or an earlier one's.
    static bool isRefusal(const QString& text);
    // Whether a backup taken now is refused: a personal box of this run
    // stands locked. Throws the refusal when it is.
    static bool refusesNow();
    static void throwIfRefused();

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

// A refused archive; its text form is the reason as the restore screen shows it.
class BackupFormatError : public FormatError {
public:
    using FormatError::FormatError;
};

// The settings flag says a backup password is set, the keychain gives none.
class BackupPasswordUnavailable : public AppError {
public:
    BackupPasswordUnavailable();
};

} // namespace rudo
