#pragma once
// The compaction rule of the two large reference boxes (menu nodes and content
// items), passed when they are opened; when a box tries again a compaction that
// failed.

#include "storage/box.h"

namespace rudo {

// True when the deleted entries are more than 50, the records more than 0 and
// deleted entries / records more than 0.1.
bool shouldCompactBox(int entries, int deletedEntries);

// The options the menu and content boxes are opened with: plain, this rule.
BoxOptions mainBoxOptions(bool lazy = false);

// A compaction that failed left the file as it was, most often on a disk too
// full for the copy. Tried again after every write, it would copy every live
// record each time while the disk stays full, so that an install of many
// batches would take longer with each batch. It is tried again once the file
// has grown by half of its size at the failure: the copies tried stay in
// proportion to what was written.
class CompactionRetry {
public:
    bool due(qint64 fileEnd) const { return m_failedAt < 0 || fileEnd - m_failedAt >= m_failedAt / 2; }
    void failed(qint64 fileEnd) { m_failedAt = fileEnd; }
    void done() { m_failedAt = -1; }

private:
    qint64 m_failedAt = -1;
};

} // namespace rudo
