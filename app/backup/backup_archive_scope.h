#pragma once
// The scope a backup archive states, read before a restore so that the
// question before it can say what the restore will replace.
#include "backup/backup_report.h"

#include <QString>

#include <optional>

namespace rudo {

// The scope as the restore takes it ("scope" of data.json: personal when it is
// the text "personal", else full), read from the head of data.json alone: the
// writer puts it right after "formatVersion". Nothing when it cannot be told:
// no readable zip, no data.json, an encrypted one without its password (an
// empty password is none), one that no password opens (a repacked AE-2
// one), or a head that does not reach "scope" through plain members. Never
// throws; touches no box, so it may run on a worker.
std::optional<BackupScope> readBackupArchiveScope(const QString& path, const std::optional<QString>& password);

// What a reading of the scope found: the scope, or why there is none.
struct BackupArchiveScopeReading {
    std::optional<BackupScope> scope;
    // data.json is encrypted and the password given (none, or a wrong one)
    // does not open it: the scope can be told only with the right password.
    bool passwordNeeded = false;
    // The restore's refusal of an archive that no password opens, told from
    // its zip directory (repackedArchiveRefusal); the scope is then not read.
    std::optional<QString> refusal;
};
// readBackupArchiveScope, telling an archive that needs its password apart
// from one that cannot be read at all.
BackupArchiveScopeReading readBackupArchiveScopeOf(const QString& path, const std::optional<QString>& password);

} // namespace rudo
