/*
 * Decides when a box is compacted and hands out options carrying that rule.
 */
#include "storage/box_compaction_rule.h"

namespace rudo {

bool shouldCompactBox(int entries, int deletedEntries)
{
    // The cast keeps the fraction: 51 / 500 gives 0.102, not 0.
    return deletedEntries > 50 && entries > 0 && static_cast<double>(deletedEntries) / entries > 0.1;
}

BoxOptions mainBoxOptions(bool lazy)
{
    BoxOptions o;
    o.compactionRule = shouldCompactBox;
    o.lazy = lazy;
    return o;
}

} // namespace rudo
