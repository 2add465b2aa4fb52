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
#include <QString>

namespace rudo {

// What an opening or a deletion says of a box whose lock another process holds.
QString boxHeldElsewhereText(const QString& name);

class BoxLock {
public:
    BoxLock() = default;
    ~BoxLock() { release(); }
    BoxLock(const BoxLock&) = delete;
    BoxLock& operator=(const BoxLock&) = delete;

    // Takes the lock file `path` of the box `name`. Throws StorageError when
    // another process holds it or the file cannot be opened or locked.
    void take(const QString& path, const QString& name);
    // Deletes the lock file while still holding it, so that no other process
    // can lock it between its release and its deletion, then lets it go.
    void release() noexcept;

    // What a lock file holds once its box is open.
    static QByteArray text();

private:
    QByteArray m_path;
    int m_fd = -1;
};

} // namespace rudo
