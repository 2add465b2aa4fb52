#include "storage/box.h"

#include "core/app_paths.h"
#include "core/service_registry.h"
#include "storage/box_file.h"
#include "storage/box_files.h"
#include "storage/box_lock.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace rudo {

uint64_t newBoxRevision()
{
    static std::atomic<uint64_t> last{0};
    return ++last;
}

bool defaultCompactionRule(int entries, int deletedEntries)
{
    return deletedEntries > 60 && static_cast<double>(deletedEntries) / entries > 0.15;
}

namespace {

struct Registry {
    std::recursive_mutex mutex;
    std::map<QString, std::shared_ptr<Box>> boxes; // by lower-case name
    QString directory;
    bool adaptersRegistered = false;
    BoxDamageHook damageHook;
};

Registry& registry()
{
    static Registry r;
    return r;
}

QString boxDirectory(const QString& directory) { return directory.isEmpty() ? BoxStore::directory() : directory; }

// A box file in the given directory, or in the store's when none is given.
QString fileIn(const QString& directory, const QString& name, QLatin1StringView extension)
{
    return boxFilePath(boxDirectory(directory), name, extension);
}

} // namespace

void BoxStore::init(const QString& directory)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.directory = directory;
    // The colour (200) and time-of-day (201) adapters: the value decoder reads
    // their type ids (232 and 233) once the engine is initialised.
    r.adaptersRegistered = true;
}

QString BoxStore::directory()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.directory.isEmpty() ? AppPaths::documentsDir() : r.directory;
}

std::shared_ptr<Box> BoxStore::openBox(const QString& name, const BoxOptions& options)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    const QString key = name.toLower();
    const auto it = r.boxes.find(key);
    if (it != r.boxes.end() && it->second->isOpen())
        return it->second;
    auto box = BoxFile::open(name, boxDirectory(options.directory), options);
    r.boxes[key] = box;
    return box;
}

bool BoxStore::isBoxOpen(const QString& name)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.boxes.find(name.toLower());
    return it != r.boxes.end() && it->second->isOpen();
}

std::shared_ptr<Box> BoxStore::box(const QString& name)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.boxes.find(name.toLower());
    if (it == r.boxes.end() || !it->second->isOpen())
        throw StorageError(QStringLiteral("Kutu açık değil: %1").arg(name));
    return it->second;
}

void BoxStore::registerBox(const QString& name, std::shared_ptr<Box> box)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.boxes[name.toLower()] = std::move(box);
}

void BoxStore::unregisterBox(const QString& name)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.boxes.erase(name.toLower());
}

void BoxStore::closeBox(const QString& name)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.boxes.find(name.toLower());
    if (it == r.boxes.end())
        return;
    const auto box = it->second;
    r.boxes.erase(it);
    box->close();
}

void BoxStore::closeAll()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto boxes = std::move(r.boxes);
    r.boxes.clear();
    // Every box gets its close even when an earlier one fails (a read-only
    // view refuses it); the first failure is passed on afterwards.
    std::exception_ptr first;
    for (auto& [name, box] : boxes) {
        try {
            box->close();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

void BoxStore::deleteBoxFromDisk(const QString& name, const QString& directory)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    const QString hive = fileIn(directory, name, kBoxFileExtension);
    const auto it = r.boxes.find(name.toLower());
    if (it != r.boxes.end() && it->second->isOpen()
        && (directory.isEmpty() || QDir::cleanPath(it->second->path()) == hive)) {
        const auto box = it->second;
        r.boxes.erase(it);
        box->deleteFromDisk();
        return;
    }
    // A box that is not open here may still be open in another process: its
    // files are deleted only while its lock can be taken.
    const QString lockPath = fileIn(directory, name, kLockFileExtension);
    const QByteArray lockNative = QFile::encodeName(lockPath);
    int lockFd = -1;
    if (QFile::exists(lockPath)) {
        // Read-only is enough to lock, and a holder may lock a read-only file;
        // a link is no box's lock (BoxLock never locks through one).
        lockFd = ::open(lockNative.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (lockFd >= 0 && ::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
            ::close(lockFd);
            throw StorageError(boxHeldElsewhereText(name));
        }
    }
    QString failed;
    for (const QString& path : {hive, lockPath}) {
        if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
            failed = path;
    }
    for (const QString& staged :
         {fileIn(directory, name, kCompactFileExtension), fileIn(directory, name, kStageFileExtension)}) {
        if (!clearStagingName(staged))
            failed = staged;
    }
    if (lockFd >= 0)
        ::close(lockFd);
    if (!failed.isEmpty())
        throw StorageError(QStringLiteral("Kutu dosyası silinemedi: %1").arg(failed));
}

void BoxStore::setDamageHook(BoxDamageHook hook)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    ServiceRegistry::add(QStringLiteral("BoxStore.damageHook"), [] {
        auto& reg = registry();
        std::lock_guard inner(reg.mutex);
        reg.damageHook = {};
    });
    r.damageHook = std::move(hook);
}

void reportBoxDamage(const BoxDamage& damage)
{
    BoxDamageHook hook;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        hook = r.damageHook;
    }
    // What it throws is the opening's: the file is not cut unrecorded.
    if (hook)
        hook(damage);
}

bool BoxStore::boxExists(const QString& name, const QString& directory)
{
    return QFile::exists(fileIn(directory, name, kBoxFileExtension))
           || QFile::exists(fileIn(directory, name, kCompactFileExtension));
}

} // namespace rudo
