#pragma once
// Forcing files and folders to disk, so that what is reported as saved
// survives a power cut, not only a killed process: a file's bytes are durable
// once the file is synced; a name made, renamed or removed in a folder once
// that folder is synced (some file systems make it so only then).
#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace rudo::durable {

// fdatasync of an open file (a full sync on macOS); `path` names it for the
// test observer only. False with errno set on failure.
bool syncHandle(int fd, const QString& path);
// Opens the file, syncs its data and closes it.
bool syncFile(const QString& path);
// Syncs the folder's entries. A file system that cannot sync a folder (EINVAL)
// has nothing to force: that counts as done.
bool syncFolder(const QString& folder);
// The number of syncs of the folder begun so far in this process. A name made
// in the folder before the ticket was taken is durable once a sync begun after
// it has succeeded: folderSyncedSince then holds, and the name needs no sync
// of its own.
uint64_t folderSyncTicket(const QString& folder);
bool folderSyncedSince(const QString& folder, uint64_t ticket);
// Syncs the folder that holds the path.
bool syncParentOf(const QString& path);
// Makes the folder with any missing parents, each new one with `mode` and
// made durable in its parent. False when the folder is not there afterwards,
// with errno set to why the first folder that could not be made was not.
// The new folder itself is not synced: what is named in it later is made
// durable by its own writer.
bool makeFolder(const QString& folder, unsigned mode = 0700);
// The same for several folders (each with its mode) in one pass: a parent of
// several new folders is synced once. False (errno set) when one is not there
// afterwards.
bool makeFolders(const std::vector<std::pair<QString, unsigned>>& folders);

// Test seam: every sync above is reported after it was made, with its path.
enum class SyncKind { File, Folder };
using SyncObserver = std::function<void(SyncKind kind, const QString& path)>;
void setSyncObserverForTesting(SyncObserver observer);

} // namespace rudo::durable
