#pragma once
// The copy of a box file kept before a cut that may lose records (damage, or
// a torn tail whose cut drops frames that check out):
// "<file>.corrupt-<yyyyMMddHHmmss>[-n]" beside it. Only the newest copies stay.
#include <QString>

namespace rudo {

// Copies the whole open box file `fd` (at `path` in `directory`) to a new
// damaged copy beside it, forced to disk with its name (the copy, then the
// folder); yields the copy's path. Throws StorageError naming the box `name`
// (and leaves no copy) when the copy or its name cannot be forced to disk.
QString keepDamagedCopy(int fd, const QString& directory, const QString& path, const QString& name);

// Deletes the oldest damaged copies of the box file at `path` beyond the
// newest BoxStore::kKeptDamagedCopies, `made` always among those kept.
void dropOldDamagedCopies(const QString& directory, const QString& path, const QString& made);

} // namespace rudo
