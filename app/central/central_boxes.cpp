/*
 * Opens the two unencrypted boxes of this area at start-up.
 */
#include "central/central_boxes.h"

#include "storage/box_files.h"

namespace rudo {

void openCentralBoxes()
{
    openPlainBox(kFeedbackBox);
    openPlainBox(kCannedRepliesBox);
}

} // namespace rudo
