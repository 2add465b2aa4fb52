#include "backup/backup_work_dir.h"

#include "backup/restore_journal.h"
#include "core/app_paths.h"
#include "core/storage_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace rudo {

namespace {

const QString kLockName = QStringLiteral(".kilit");

// The lock file of a work folder (made when `create`), open and locked; -1
// when it cannot be opened or another process holds its lock.
int lockFolder(const QString& folder, bool create)
{
    const int fd = ::open(QFile::encodeName(folder + QLatin1Char('/') + kLockName).constData(),
                          (create ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QString rootIn(const QString& cache) { return cache + QStringLiteral("/backup-work"); }

} // namespace

QString BackupWorkDir::root() { return rootIn(AppPaths::cacheDir()); }

BackupWorkDir::BackupWorkDir(const QString& prefix)
{
    const QString parent = root();
    if (!QDir().mkpath(parent)
        || !QFile::setPermissions(parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw StorageError(QStringLiteral("Yedek çalışma klasörü oluşturulamadı: ") + parent);
    // QTemporaryDir makes the folder with the mode 0700.
    m_dir = std::make_unique<QTemporaryDir>(parent + QStringLiteral("/") + prefix + QStringLiteral("XXXXXX"));
    if (!m_dir->isValid())
        throw StorageError(QStringLiteral("Yedek çalışma klasörü oluşturulamadı: ") + m_dir->errorString());
    m_lockFd = lockFolder(m_dir->path(), true);
    if (m_lockFd < 0)
        throw StorageError(QStringLiteral("Yedek çalışma klasörü kilitlenemedi: ") + m_dir->path());
}

BackupWorkDir::~BackupWorkDir()
{
    m_dir.reset();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString BackupWorkDir::path() const { return m_dir->path(); }

QString BackupWorkDir::file(const QString& name) const { return m_dir->path() + QStringLiteral("/") + name; }

void BackupWorkDir::removeLeftovers()
{
    // Looked for without making the cache folder: a first start has none.
    const QDir parent(rootIn(AppPaths::cacheDirPath()));
    if (!parent.exists())
        return;
    const QStringList names = parent.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString path = parent.filePath(name);
        const QFileInfo info(path);
        if (!info.isDir() || info.isSymLink()) {
            removeTree(path);
            continue;
        }
        // A folder without a lock file was left before its lock was taken;
        // one whose lock is free belongs to a process that is gone.
        const bool hasLock = QFileInfo::exists(path + QLatin1Char('/') + kLockName);
        const int fd = hasLock ? lockFolder(path, false) : -1;
        if (hasLock && fd < 0)
            continue; // a running backup or restore
        removeTree(path);
        if (fd >= 0)
            ::close(fd);
    }
}

} // namespace rudo
