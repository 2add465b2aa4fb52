#pragma once
// The compaction rule of the two large reference boxes (menu nodes and content
// items), passed when they are opened.

#include "storage/box.h"

namespace rudo {

// True when the deleted entries are more than 50, the records more than 0 and
// deleted entries / records more than 0.1.
bool shouldCompactBox(int entries, int deletedEntries);

// The options the menu and content boxes are opened with: plain, this rule.
BoxOptions mainBoxOptions(bool lazy = false);

} // namespace rudo
