/*
 * Hands out one process-wide repository, built on first use, whose loading and release do nothing.
 */
#include "data/paid_drug_repository.h"

namespace rudo {

PaidDrugRepository& PaidDrugRepository::instance()
{
    static PaidDrugRepository repository;
    return repository;
}

void PaidDrugRepository::ensureLoaded() {}

QCoro::Task<> PaidDrugRepository::releaseBox() { co_return; }

} // namespace rudo
