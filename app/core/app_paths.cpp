#include "core/app_paths.h"

#include "core/app_errors.h"
#include "core/durable_file.h"
#include "core/service_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rudo {
namespace {
QString g_documents, g_support, g_temp, g_cache;
// This process's private temporary folder, once made.
QString g_private;

// The folder, made when missing; a new one is made durable in its parent, so
// that what is saved in it does not lose its folder to a power cut.
QString ensured(const QString& dir)
{
    durable::makeFolder(dir, 0777);
    return dir;
}

// The folder made when missing and kept to this user alone (0700): the user's
// records live in it. A folder of this user's that others may enter (made so
// by an earlier version) is tightened; one of another owner is left as it is.
QString ensuredPrivate(const QString& dir)
{
    ensured(dir);
    const QByteArray path = QFile::encodeName(dir);
    struct stat st;
    if (::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & 0077) != 0)
        ::chmod(path.constData(), 0700);
    return dir;
}

// Record folders are shallow; a deeper tree is not walked further.
constexpr int kMaxNarrowedDepth = 32;

// Takes the group's and others' bits (and set-id and sticky bits) from an open
// file or folder of this user's.
void narrowOpened(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07077) != 0)
        ::fchmod(fd, st.st_mode & 0700);
}

// Narrows the open folder and what lies beneath it; closes the folder. Every
// entry is opened without following a link, and changed through what was
// opened, so an entry replaced meanwhile is never mistaken for another.
void narrowFolder(int folder, int depth)
{
    narrowOpened(folder);
    DIR* entries = depth < kMaxNarrowedDepth ? ::fdopendir(folder) : nullptr;
    if (!entries) {
        ::close(folder);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st;
        if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != ::geteuid())
            continue;
        if (S_ISDIR(st.st_mode)) {
            const int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner >= 0)
                narrowFolder(inner, depth + 1);
        } else if (S_ISREG(st.st_mode) && (st.st_mode & 07077) != 0) {
            const int file = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (file >= 0) {
                narrowOpened(file);
                ::close(file);
            }
        }
    }
    ::closedir(entries);
}

QString appFolderIn(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location) + QLatin1Char('/') + QCoreApplication::applicationName();
}

void removePrivateTemp()
{
    if (!g_private.isEmpty())
        QDir(g_private).removeRecursively();
    g_private.clear();
}

// A fresh folder "rudo-XXXXXX" in base, made with the mode 0700 under a name
// nobody could take before; empty when it cannot be made or is not private,
// with why in `failure`.
QString freshPrivateDir(const QString& base, QString& failure)
{
    if (base.isEmpty())
        return {};
    QTemporaryDir dir(QDir::cleanPath(base) + QStringLiteral("/rudo-XXXXXX"));
    if (!dir.isValid()) {
        failure = tempFolderFailure(base, dir.errorString());
        return {};
    }
    dir.setAutoRemove(false);
    if (!isPrivateDir(dir.path())) {
        QDir(dir.path()).removeRecursively();
        failure = tempFolderFailure(base, QStringLiteral("klasör yalnız bu kullanıcıya ait değil"));
        return {};
    }
    return dir.path();
}

QString privateTempDir()
{
    if (!g_private.isEmpty() && isPrivateDir(g_private))
        return g_private;
    ServiceRegistry::add(QStringLiteral("AppPaths.tempDir"), removePrivateTemp, removePrivateTemp);
    // The runtime folder only when the session provides one: without it Qt
    // would fall back to a fixed name in the temporary folder.
    QString made;
    QString failure;
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!runtime.isEmpty() && isPrivateDir(runtime))
            made = freshPrivateDir(runtime, failure);
    }
    // The system's temporary folder is the last one tried: its failure is
    // the one told (space there lets the next start go on).
    if (made.isEmpty())
        made = freshPrivateDir(QDir::tempPath(), failure);
    if (made.isEmpty())
        throw StateError(failure);
    g_private = made;
    return g_private;
}
} // namespace

QString tempFolderFailure(const QString& folder, const QString& reason)
{
    return QStringLiteral("Geçici klasör oluşturulamadı (%1): %2").arg(folder, reason);
}

std::optional<QString> tempFolderOfFailure(const QString& text)
{
    const QString opening = QStringLiteral("Geçici klasör oluşturulamadı (");
    const qsizetype start = text.indexOf(opening);
    if (start < 0)
        return std::nullopt;
    const qsizetype from = start + opening.size();
    const qsizetype end = text.indexOf(QStringLiteral("): "), from);
    if (end <= from)
        return std::nullopt;
    return text.mid(from, end - from);
}

bool isPrivateDir(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700;
}

void narrowToOwner(const QString& folder)
{
    const int opened = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened >= 0)
        narrowFolder(opened, 0);
}

QString AppPaths::documentsDir() { return ensuredPrivate(documentsDirPath()); }

QString AppPaths::documentsDirPath()
{
    return g_documents.isEmpty() ? appFolderIn(QStandardPaths::GenericDataLocation) : g_documents;
}

QString AppPaths::supportDir()
{
    if (!g_support.isEmpty())
        return ensured(g_support);
    return ensured(appFolderIn(QStandardPaths::GenericConfigLocation));
}

QString AppPaths::tempDir()
{
    if (!g_temp.isEmpty())
        return ensured(g_temp);
    return privateTempDir();
}

QString AppPaths::cacheDir() { return ensured(cacheDirPath()); }

QString AppPaths::cacheDirPath()
{
    return g_cache.isEmpty() ? appFolderIn(QStandardPaths::GenericCacheLocation) : g_cache;
}

void AppPaths::setDocumentsDir(const QString& dir) { g_documents = dir; }
void AppPaths::setSupportDir(const QString& dir) { g_support = dir; }
void AppPaths::setTempDir(const QString& dir) { g_temp = dir; }
void AppPaths::setCacheDir(const QString& dir) { g_cache = dir; }
void AppPaths::resetOverrides()
{
    g_documents.clear();
    g_support.clear();
    g_temp.clear();
    g_cache.clear();
}

} // namespace rudo
