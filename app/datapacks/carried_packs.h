#pragma once
// The packs the program carries, by their records: what a restore compares a
// backup's reference records with when the backup does not say which pack
// they came from (reference/pack_state.h).
#include "reference/pack_state.h"

#include <memory>

namespace rudo {

// The built-in pack and the extras of the built-in manifest, read from the
// program's assets (kept while the manifest and the packs' places stay the
// same). Nothing when the manifest is missing or invalid; a pack that does
// not read counts as not carried. Safe on any thread.
std::shared_ptr<const CarriedPacks> readCarriedPacks();

// Restores compare with readCarriedPacks from now on.
void useCarriedPacksInRestores();

} // namespace rudo
