/*
 * Binds the shared named-type storage to the special tracking types box and seeds it; the task
 * form writes before its first suspension, then completes.
 */
#include "personal/special_tracking_type_repository.h"

#include "personal/personal_record_boxes.h"

namespace rudo {

SpecialTrackingTypeRepository::SpecialTrackingTypeRepository() : NamedTypeRepository(kSpecialTrackingTypesBox) {}

void SpecialTrackingTypeRepository::writeDefaultsIfEmpty()
{
    SpecialTrackingTypeRepository().seedIfEmpty({QStringLiteral("Genel"), QStringLiteral("İlaç")});
}

QCoro::Task<> SpecialTrackingTypeRepository::seedDefaultsIfEmpty()
{
    writeDefaultsIfEmpty();
    co_return;
}

} // namespace rudo
