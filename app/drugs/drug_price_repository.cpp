#include "drugs/drug_price_repository.h"

namespace rudo {

QCoro::Task<int> seedDrugPricesFromAsset() { co_return 0; }

DrugPriceRepository& DrugPriceRepository::instance()
{
    static DrugPriceRepository repository;
    return repository;
}

QCoro::Task<> DrugPriceRepository::releaseBox() { co_return; }

} // namespace rudo
