#pragma once
#include <QCoro/QCoroTask>

namespace rudo {

// The vehicle types of the office register (box be_vehicle_types).
class VehicleTypeRepository {
public:
    // Into an empty box: "Kurye Aracı" and "Şahsi Araç".
    static QCoro::Task<> seedDefaultsIfEmpty();
};

} // namespace rudo
