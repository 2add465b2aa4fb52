#include "datapacks/ui/data_pack_auto_update_tile.h"

namespace rudo {

DataPackAutoUpdateTile::DataPackAutoUpdateTile(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dataPackAutoUpdateTile"));
    // Zero size and hidden, so that a box layout gives it neither room nor spacing.
    setFixedSize(0, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hide();
}

} // namespace rudo
