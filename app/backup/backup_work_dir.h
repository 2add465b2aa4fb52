#pragma once
// A private (0700) work folder of one backup or restore, in the cache folder's
// "backup-work" (it holds decrypted records, possibly gigabytes, so neither the
// small runtime scratch folder nor the shared temporary folder). Removed with
// everything in it when destroyed; errors of that removal are ignored. While
// it exists, its process holds a lock on the file ".kilit" inside it, so that
// the start-up of another process can tell it from the leftover of a run that
// was killed.
#include <QString>

#include <memory>

class QTemporaryDir;

namespace rudo {

class BackupWorkDir {
public:
    // A new folder whose name begins with prefix; throws StorageError when it
    // cannot be made.
    explicit BackupWorkDir(const QString& prefix);
    ~BackupWorkDir();
    BackupWorkDir(const BackupWorkDir&) = delete;
    BackupWorkDir& operator=(const BackupWorkDir&) = delete;

    QString path() const;
    // path() + "/" + name.
    QString file(const QString& name) const;

    // The parent of every work folder.
    static QString root();
    // Removes everything under root() but the work folders whose lock a
    // running process holds: what killed runs left behind. Errors are ignored.
    static void removeLeftovers();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_lockFd = -1;
};

} // namespace rudo
