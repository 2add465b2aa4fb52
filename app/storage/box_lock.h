#pragma once
// The lock of an open box: its ".lock" file beside the box file, locked for
// exclusive use while the box is open and deleted when it is let go.
//
// Taking it asks no free space of the disk: a lock file already there is
// locked as it stands, never emptied and written again, and a new one is made
// empty (a name in the folder, no data). The text the file holds is written
// only into a file that lacks it, and a failure to write it (a full disk) is
// no reason to refuse the lock: the lock is the file's being locked, not what
// it holds.
//
// The lock never follows a link and never writes into a file that is not its
// own: a name at the lock's path that is a symbolic link, a file with other
// names too (a hard link, perhaps to another box's file), or no regular file
// at all is replaced by a new lock file, and what it led to stays as it was.
// A lock file that cannot be opened for writing (left read-only) is locked
// through a read-only handle, without its text.
#include "core/storage_error.h"

#include <QString>

namespace rudo {

// What an opening or a deletion says of a box whose lock another process holds.
QString boxHeldElsewhereText(const QString& name);

// The failure of a box whose lock another process holds (its message is
// boxHeldElsewhereText).
class BoxHeldError : public StorageError {
public:
    using StorageError::StorageError;
};

// How a lock file is opened: open(2), unless a test puts another in place
// (a process running as root opens any file for writing). Nullptr restores
// open(2); a reset of the ServiceRegistry does too.
using LockFileOpener = int (*)(const char* path, int flags, unsigned mode);
void setLockFileOpener(LockFileOpener opener);

class BoxLock {
public:
    BoxLock() = default;
    ~BoxLock() { release(); }
    BoxLock(const BoxLock&) = delete;
    BoxLock& operator=(const BoxLock&) = delete;

    // Takes the lock file `path` of the box `name`. Throws BoxHeldError when
    // another process holds it, StorageError when the file cannot be opened or
    // locked.
    void take(const QString& path, const QString& name);
    // Deletes the lock file while still holding it, so that no other process
    // can lock it between its release and its deletion, then lets it go. A
    // name that no longer leads to this lock's file is left alone.
    void release() noexcept;

    // What a lock file holds once its box is open.
    static QByteArray text();

private:
    QByteArray m_path;
    int m_fd = -1;
};

} // namespace rudo
