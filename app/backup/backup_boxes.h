#pragma once
// The boxes of the backups.
#include <QString>

namespace rudo {

inline const QString kAutoBackupSettingsBox = QStringLiteral("be_auto_backup_settings");

// Start-up: opens the automatic backup settings box plain; throws on failure.
void openBackupBoxes();

} // namespace rudo
