#include "backup/backup_work_dir.h"

#include "core/app_paths.h"
#include "core/storage_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace rudo {

QString BackupWorkDir::root() { return AppPaths::cacheDir() + QStringLiteral("/backup-work"); }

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
}

BackupWorkDir::~BackupWorkDir() = default;

QString BackupWorkDir::path() const { return m_dir->path(); }

QString BackupWorkDir::file(const QString& name) const { return m_dir->path() + QStringLiteral("/") + name; }

} // namespace rudo
