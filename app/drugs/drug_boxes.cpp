/*
 * Opens the drug boxes in pairs, the records before their meta, and skips a box that is already
 * open, so each function can be called again.
 */
#include "drugs/drug_boxes.h"

#include "storage/box_files.h"

namespace rudo {

namespace {
void openIfClosed(std::initializer_list<QString> names)
{
    for (const QString& name : names) {
        if (!BoxStore::isBoxOpen(name))
            openPlainBox(name);
    }
}
} // namespace

void openDrugBoxes()
{
    openPaidDrugBoxes();
    openDrugPriceBoxes();
}

void openPaidDrugBoxes() { openIfClosed({kPaidDrugsBox, kPaidDrugMetaBox}); }

void openDrugPriceBoxes() { openIfClosed({kDrugPricesBox, kDrugPriceMetaBox}); }

} // namespace rudo
