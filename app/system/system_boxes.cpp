/*
 * Opens service boxes by name through openPlainBox; an exception skips the boxes after it.
 */
#include "system/system_boxes.h"

#include "storage/box_files.h"

namespace rudo {

void openSettingsBox() { openPlainBox(kSettingsBox); }

void openUsageBoxes()
{
    for (const QString& name : {kUserActivityBox, kUsageStatsBox, kNetLogBox})
        openPlainBox(name);
}

} // namespace rudo
