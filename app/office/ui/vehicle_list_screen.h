#pragma once
// "Araç Muayene ve Sigorta Takibi": the vehicles, each a card with its plate
// and type and one deadline box per obligation (inspection, traffic
// insurance, and kasko when the vehicle has it). Edited through the row menu.
#include "office/vehicle.h"
#include "personal/ui/entity_list_scaffold.h"

#include <optional>

namespace rudo {

class VehicleListScreen : public EntityListScaffold {
    Q_OBJECT
public:
    explicit VehicleListScreen(QWidget* parent = nullptr);

    // The card of a vehicle (now from TrClock).
    static RecordRow vehicleRow(const Vehicle& vehicle);

private:
    QCoro::Task<> openForm(std::optional<Vehicle> existing);
};

} // namespace rudo
