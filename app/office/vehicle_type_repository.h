#pragma once
// The vehicle types of the office register (box be_vehicle_types): named
// types, listed by their lower-cased name.
#include "office/vehicle.h"

#include <QCoro/QCoroTask>

namespace rudo {

class VehicleTypeRepository : public NamedTypeRepository {
public:
    VehicleTypeRepository();

    // Into an empty box: "Kurye Aracı" and "Şahsi Araç", in one write;
    // nothing into a box that holds any type or into a locked one.
    static void writeDefaultsIfEmpty();
    // The same, as a task.
    static QCoro::Task<> seedDefaultsIfEmpty();
};

} // namespace rudo
