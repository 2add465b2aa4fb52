/*
 * Binds the named-type repository to the vehicle type box and provides its two default types.
 */
#include "office/vehicle_type_repository.h"

#include "office/office_boxes.h"
#include "personal/named_type_seed.h"

namespace rudo {

VehicleTypeRepository::VehicleTypeRepository() : NamedTypeRepository(kVehicleTypesBox) {}

void VehicleTypeRepository::writeDefaultsIfEmpty()
{
    seedNamedTypesIfEmpty(kVehicleTypesBox, {QStringLiteral("Kurye Aracı"), QStringLiteral("Şahsi Araç")});
}

// Nothing is awaited here: the write is finished before the task completes.
QCoro::Task<> VehicleTypeRepository::seedDefaultsIfEmpty()
{
    writeDefaultsIfEmpty();
    co_return;
}

} // namespace rudo
