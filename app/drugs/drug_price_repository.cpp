#include "drugs/drug_price_repository.h"

#include "core/service_registry.h"

namespace rudo {

QCoro::Task<int> seedDrugPricesFromAsset() { co_return 0; }

DrugPriceRepository& DrugPriceRepository::instance()
{
    static RegisteredService<DrugPriceRepository> repository(QStringLiteral("DrugPriceRepository"));
    return repository.get([] { return new DrugPriceRepository; });
}

QCoro::Task<> DrugPriceRepository::releaseBox() { co_return; }

} // namespace rudo
