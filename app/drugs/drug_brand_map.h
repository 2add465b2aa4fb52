#pragma once
// The search's brand map over the loaded reimbursed-drug list.
#include "notes/search_expand.h"

namespace rudo {

// brandToSubstance of PaidDrugRepository's list; the cache holds the list's
// owner, so a reloaded list is never taken for the old one.
const BrandMap& paidDrugBrandMap();

} // namespace rudo
