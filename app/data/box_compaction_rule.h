#pragma once
// The compaction rule of the two big reference boxes ("menu_nodes",
// "content_items"), used when they are opened in full and lazily.

namespace rudo {

// True when more than 50 entries are deleted, the box has records and the
// deleted entries are more than a tenth of the records.
bool shouldCompactBox(int entries, int deletedEntries);

} // namespace rudo
