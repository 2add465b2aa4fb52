/*
 * Binds a settings switch to the stored flag of the update service: a click writes the flag, and
 * the service's change signal reads it back into the switch.
 */
#include "home/data_pack_auto_update_tile.h"

#include "datapacks/data_pack_auto_update.h"
#include "widgets/save_error.h"

namespace rudo {

DataPackAutoUpdateTile::DataPackAutoUpdateTile(QWidget* parent)
    : SwitchTile(QStringLiteral("autorenew"), QStringLiteral("Veri paketini kendiliğinden güncelle"),
                 QStringLiteral("Wi-Fi'de sormadan indirir; mobil veride 2 MB'tan büyükse önce sorar"),
                 DataPackAutoUpdate::instance().enabled(), parent)
{
    setObjectName(QStringLiteral("data-pack-auto-update"));
    connect(&DataPackAutoUpdate::instance(), &DataPackAutoUpdate::changed, this, &DataPackAutoUpdateTile::refresh);
    // Listens to clicked, which setChecked does not emit, so refresh can move the switch without
    // starting another write.
    connect(toggle(), &QAbstractButton::clicked, this, &DataPackAutoUpdateTile::change);
}

void DataPackAutoUpdateTile::change(bool on)
{
    // By now the click has already moved the switch, hence the refresh on failure.
    const bool stored = guardedWriteSync(
        this, [on] { DataPackAutoUpdate::instance().setEnabled(on); }, QStringLiteral("Ayar kaydedilemedi"));
    // A failed write leaves the switch as it is stored.
    if (!stored)
        refresh();
}

void DataPackAutoUpdateTile::refresh() { toggle()->setChecked(DataPackAutoUpdate::instance().enabled()); }

} // namespace rudo
