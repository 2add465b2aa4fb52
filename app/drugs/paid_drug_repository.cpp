#include "drugs/paid_drug_repository.h"

#include "core/service_registry.h"

namespace rudo {

PaidDrugRepository& PaidDrugRepository::instance()
{
    static RegisteredService<PaidDrugRepository> repository(QStringLiteral("PaidDrugRepository"));
    return repository.get([] { return new PaidDrugRepository; });
}

void PaidDrugRepository::ensureLoaded() {}

QCoro::Task<> PaidDrugRepository::releaseBox() { co_return; }

} // namespace rudo
