#include "personal/special_tracking_type_repository.h"

#include "personal/named_type_seed.h"

namespace rudo {

QCoro::Task<> SpecialTrackingTypeRepository::seedDefaultsIfEmpty()
{
    seedNamedTypesIfEmpty(QStringLiteral("be_special_tracking_types"),
                          {QStringLiteral("Genel"), QStringLiteral("İlaç")});
    co_return;
}

} // namespace rudo
