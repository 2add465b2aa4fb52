#include "drugs/drug_boxes.h"

#include "storage/box_files.h"

namespace rudo {

void openDrugBoxes()
{
    for (const QString& name : {kPaidDrugsBox, kPaidDrugMetaBox, kDrugPricesBox, kDrugPriceMetaBox}) {
        if (!BoxStore::isBoxOpen(name))
            openPlainBox(name);
    }
}

} // namespace rudo
