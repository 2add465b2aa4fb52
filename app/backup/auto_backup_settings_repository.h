#pragma once
// The automatic-backup settings as the data-health page reads them, from the box
// be_auto_backup_settings: the destinations, the period, the last backup and the
// last automatic failure. Reads only; a stored value of the wrong type throws
// RecordTypeError, a time that does not parse reads as none.
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace rudo {

enum class BackupDestinationKind { cloud, computer, external };

struct BackupDestination {
    QString id;
    QString label;
    BackupDestinationKind kind = BackupDestinationKind::computer;
    QString path;
    bool manualEnabled = true;
    bool autoEnabled = false;
};

class AutoBackupSettingsRepository {
public:
    // The stored destinations in order. Without "destinations", a legacy
    // non-empty "folderPath" counts as one destination labelled "Bilgisayar"
    // (nothing is written here).
    QList<BackupDestination> destinations() const;
    // "frequencyDays", 7 when absent.
    int frequencyDays() const;
    std::optional<QDateTime> lastBackupAt() const;
    std::optional<QString> lastAutoError() const;
    std::optional<QDateTime> lastAutoErrorAt() const;
};

} // namespace rudo
