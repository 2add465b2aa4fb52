#include "personal/special_tracking_type_repository.h"

#include "personal/named_type_seed.h"
#include "personal/personal_record_boxes.h"

namespace rudo {

QCoro::Task<> SpecialTrackingTypeRepository::seedDefaultsIfEmpty()
{
    seedNamedTypesIfEmpty(kSpecialTrackingTypesBox, {QStringLiteral("Genel"), QStringLiteral("İlaç")});
    co_return;
}

} // namespace rudo
