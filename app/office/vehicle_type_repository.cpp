#include "office/vehicle_type_repository.h"

#include "personal/named_type_seed.h"
#include "office/office_boxes.h"

namespace rudo {

QCoro::Task<> VehicleTypeRepository::seedDefaultsIfEmpty()
{
    seedNamedTypesIfEmpty(kVehicleTypesBox, {QStringLiteral("Kurye Aracı"), QStringLiteral("Şahsi Araç")});
    co_return;
}

} // namespace rudo
