#pragma once
// The boxes of the backups: the device's backup settings, the boxes a backup
// carries and the file-name prefixes of the automatic and the manual backups.
#include <QString>
#include <QStringList>

namespace rudo {

inline const QString kAutoBackupSettingsBox = QStringLiteral("be_auto_backup_settings");

// Every automatic backup's file name begins with it (the start-up run and
// "Şimdi Al" write such files; the restore screen lists them).
inline const QString kAutoBackupPrefix = QStringLiteral("rudo_otomatik_yedek_");
// Every backup taken by hand ("Veritabanını Yedekle") is named with it, in the
// destinations and (as proposed) in a chosen file; the restore screen lists
// those in the destinations.
inline const QString kManualBackupPrefix = QStringLiteral("rudo_yedek_");

// Start-up: opens the automatic backup settings box plain; throws on failure.
void openBackupBoxes();

// The personal boxes a backup carries, in their order (be_settings among them).
const QStringList& backupPersonalBoxNames();
// The password-vault pair and the patient boxes.
const QStringList& backupVaultBoxNames();
const QStringList& backupPatientBoxNames();
// Every box a backup may carry and a restore writes back: the personal list,
// the vault pair, the patient boxes, content_versions and user_activity.
const QStringList& backupAllowedBoxNames();
// The boxes whose records make a backup password necessary.
bool isSensitiveBackupBox(const QString& name);
// Whether the box of that name is open and its records make a backup password
// necessary: a box of the sensitive set that holds a record, except the
// password vault while it holds only the rows the program seeds, untouched
// (SavedPasswordRepository::holdsUserEntries). The one test of the backup
// builder, the automatic backup's readiness and the manual backup's question.
bool holdsPersonalRecords(const QString& name);

} // namespace rudo
