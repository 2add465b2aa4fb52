#include "office/vehicle_type_repository.h"

#include "personal/named_type_seed.h"

namespace rudo {

QCoro::Task<> VehicleTypeRepository::seedDefaultsIfEmpty()
{
    seedNamedTypesIfEmpty(QStringLiteral("be_vehicle_types"),
                          {QStringLiteral("Kurye Aracı"), QStringLiteral("Şahsi Araç")});
    co_return;
}

} // namespace rudo
