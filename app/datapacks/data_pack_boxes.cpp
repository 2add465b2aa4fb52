/*
 * Passes the metadata box's name to the storage layer's plain opener.
 */
#include "datapacks/data_pack_boxes.h"

#include "storage/box_files.h"

namespace rudo {

void openDataPackBoxes() { openPlainBox(kDataPackMetaBox); }

} // namespace rudo
