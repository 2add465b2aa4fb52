#pragma once
// The backup destinations, the interval of the automatic backup and its last
// outcome, in the plain box be_auto_backup_settings. The box belongs to the
// device: no backup carries it, so a restore leaves it as it is.
//
// Keys (the one definition for the whole program):
//   "destinations"    list of destination maps, in the order of adding
//   "frequencyDays"   integer, calendar days between automatic backups (7)
//   "lastBackupAt"    local ISO-8601 time of the last backup of any kind that
//                     reached at least one destination or a chosen file
//   "lastAutoError", "lastAutoErrorAt"  the last failure of the automatic backup
//   "folderPath", "enabled"  the one folder of an older layout; read once by the
//                     migration, never written or removed here
//
// Stateless and cheap to make. Reads are synchronous; writes are plain box
// writes that throw StorageError (the box must be open). A stored value of the
// wrong type throws RecordTypeError; a time that does not parse reads as none.
#include "backup/backup_destination.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace rudo {

class AutoBackupSettingsRepository {
public:
    // The destinations in stored order. Without "destinations", a legacy
    // non-empty "folderPath" becomes one destination "Bilgisayar" that is
    // stored; should that write fail, the same destination (same id) is kept in
    // memory and returned until a write of "destinations" succeeds.
    QList<BackupDestination> destinations() const;
    void setDestinations(const QList<BackupDestination>& list) const;
    // Appends to the stored list.
    void addDestination(const BackupDestination& destination) const;
    // Replaces every element of that id, in place; an unknown id writes the
    // list back unchanged.
    void updateDestination(const BackupDestination& destination) const;
    // Drops every element of that id.
    void removeDestination(const QString& id) const;

    int frequencyDays() const;
    void setFrequencyDays(int days) const;

    std::optional<QDateTime> lastBackupAt() const;
    void setLastBackupAt(const QDateTime& time) const;

    std::optional<QString> lastAutoError() const;
    std::optional<QDateTime> lastAutoErrorAt() const;
    // Stores the text and then the current time; nothing deletes both keys.
    void setLastAutoError(const std::optional<QString>& text) const;
};

} // namespace rudo
