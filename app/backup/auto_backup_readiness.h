#pragma once
// Whether the automatic backup can run, judged before it runs, for the screens
// that show its state. It cannot ask for a password: when one is needed, only
// a password set by the owner and kept by a keychain lets it run.
#include <QString>

#include <optional>

namespace rudo {

enum class AutoBackupPasswordNeed {
    none,            // a plain archive is allowed
    passwordSet,     // the owner set a backup password
    personalRecords, // no password is set, and the backup would carry records that may not go out plain
};

// What a backup built now would need, by the builder's rules: the password
// flag, then the open boxes that hold personal records (holdsPersonalRecords;
// the password vault only while it is encrypted, as the builder leaves it out
// otherwise). The automatic backup's readiness and the manual backup's
// question without a keychain both read it.
AutoBackupPasswordNeed backupPasswordNeed();

// Why the automatic backup cannot run now, as sentences that also say what to
// do; none when it can. A personal box that stands locked refuses every
// backup, whatever the need and the keychain (BackupLockedBoxException): that
// is said first, with the sections it locks; otherwise what the need asks of
// the keychain.
std::optional<QString> autoBackupBlock(AutoBackupPasswordNeed need, bool keychainUsable);

} // namespace rudo
