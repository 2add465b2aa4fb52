#include "backup/backup_boxes.h"

#include "storage/box_files.h"

namespace rudo {

void openBackupBoxes() { openPlainBox(kAutoBackupSettingsBox); }

} // namespace rudo
