#include "drugs/drug_brand_map.h"

#include "drugs/paid_drug_repository.h"
#include "notes/global_search.h"

namespace rudo {

const BrandMap& paidDrugBrandMap()
{
    const std::shared_ptr<const PaidDrugIndex> index = PaidDrugRepository::instance().index();
    // Shares the index's ownership while pointing at its drug list.
    const std::shared_ptr<const std::vector<PaidDrug>> drugs(index, &index->drugs());
    return brandToSubstance(drugs);
}

} // namespace rudo
