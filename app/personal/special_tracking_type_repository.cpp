#include "personal/special_tracking_type_repository.h"

#include "personal/personal_record_boxes.h"

namespace rudo {

SpecialTrackingTypeRepository::SpecialTrackingTypeRepository() : NamedTypeRepository(kSpecialTrackingTypesBox) {}

QCoro::Task<> SpecialTrackingTypeRepository::seedDefaultsIfEmpty()
{
    SpecialTrackingTypeRepository().seedIfEmpty({QStringLiteral("Genel"), QStringLiteral("İlaç")});
    co_return;
}

} // namespace rudo
