#include "backup/restore_journal.h"

#include "backup/backup_work_dir.h"
#include "core/app_paths.h"
#include "core/record.h"
#include "core/service_registry.h"
#include "core/storage_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rudo {

namespace {

constexpr const char* kForward = "ileri";
constexpr const char* kBackward = "geri";

struct StepHook {
    std::function<void(int)> hook;
    int count = 0;
};

StepHook& stepHook()
{
    static StepHook h;
    return h;
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }

[[noreturn]] void failed(const QString& what, const QString& path)
{
    throw StorageError(what + QStringLiteral(": ") + path);
}

int openForSync(const QString& path, int flags, const QString& failure)
{
    const int fd = ::open(native(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        failed(failure, path);
    return fd;
}

void syncFolder(const QString& folder)
{
    const QString failure = QStringLiteral("Klasör diske yazılamadı");
    const int fd = openForSync(folder, O_RDONLY | O_DIRECTORY, failure);
    // A file system that cannot force a folder (EINVAL) has nothing to force.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    if (!ok)
        failed(failure, folder);
}

void renameOver(const QString& from, const QString& to)
{
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        failed(QStringLiteral("Geri yüklenen dosya yerine konamadı"), to);
    restoreStep();
}

// The folders whose entries the swaps change.
QSet<QString> foldersOf(const std::vector<RestoreSwap>& swaps)
{
    QSet<QString> folders;
    for (const RestoreSwap& s : swaps)
        for (const QString& path : {s.live, s.staged, s.old})
            folders.insert(QFileInfo(path).path());
    return folders;
}

void syncFolders(const std::vector<RestoreSwap>& swaps)
{
    for (const QString& folder : foldersOf(swaps))
        if (pathExists(folder))
            syncFolder(folder);
}

void forward(const std::vector<RestoreSwap>& swaps)
{
    for (const RestoreSwap& s : swaps) {
        if (!pathExists(s.staged))
            continue; // already in place
        if (pathExists(s.live) && !pathExists(s.old))
            renameOver(s.live, s.old);
        renameOver(s.staged, s.live);
    }
}

void backward(const std::vector<RestoreSwap>& swaps)
{
    for (auto it = swaps.rbegin(); it != swaps.rend(); ++it) {
        const RestoreSwap& s = *it;
        if (s.hadLive && !pathExists(s.old))
            continue; // the one in use was never moved, or is back
        if (pathExists(s.live)) {
            // The new one goes back to the staging folder (removed with it).
            if (pathExists(s.staged))
                failed(QStringLiteral("Geri yükleme geri alınamadı"), s.live);
            renameOver(s.live, s.staged);
        }
        if (s.hadLive)
            renameOver(s.old, s.live);
    }
}

QString documentsDir() { return QDir::cleanPath(AppPaths::documentsDir()); }

Record journalRecord(const char* state, const std::vector<RestoreSwap>& swaps)
{
    Record list = Record::array();
    for (const RestoreSwap& s : swaps)
        list.push_back(Record{{"live", s.live.toStdString()},
                              {"new", s.staged.toStdString()},
                              {"old", s.old.toStdString()},
                              {"hadLive", s.hadLive}});
    return Record{{"state", state}, {"staging", restoreStagingDir().toStdString()}, {"swaps", std::move(list)}};
}

// Written beside the journal, forced to disk and renamed over it; the folder
// is forced to disk last, so the journal is either the old or the new one.
void writeJournal(const Record& journal)
{
    const QString path = restoreJournalPath();
    const QString temp = path + QStringLiteral(".yeni");
    const std::string text = journal.dump();
    const int fd = ::open(native(temp).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        failed(QStringLiteral("Geri yükleme kaydı yazılamadı"), temp);
    bool ok = true;
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? static_cast<size_t>(n) : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(native(temp).constData());
        failed(QStringLiteral("Geri yükleme kaydı yazılamadı"), temp);
    }
    if (::rename(native(temp).constData(), native(path).constData()) != 0) {
        ::unlink(native(temp).constData());
        failed(QStringLiteral("Geri yükleme kaydı yazılamadı"), path);
    }
    syncFolder(documentsDir());
    restoreStep();
}

void removeJournal()
{
    if (::unlink(native(restoreJournalPath()).constData()) != 0 && errno != ENOENT)
        failed(QStringLiteral("Geri yükleme kaydı silinemedi"), restoreJournalPath());
    syncFolder(documentsDir());
    restoreStep();
}

// A path of the journal must be a clean absolute path inside the documents
// folder: anything else means the file is damaged.
QString journalPath(const Record& value)
{
    const QString documents = documentsDir();
    if (!value.is_string())
        return {};
    const QString path = QString::fromStdString(value.get<std::string>());
    if (QDir::cleanPath(path) != path || !path.startsWith(documents + QLatin1Char('/')))
        return {};
    return path;
}

struct Journal {
    QString state;
    std::vector<RestoreSwap> swaps;
};

Journal readJournal()
{
    const QString path = restoreJournalPath();
    const auto damaged = [&path]() -> Journal {
        throw StorageError(QStringLiteral("Yarım kalan geri yükleme tamamlanamadı: kayıt dosyası bozuk (") + path
                           + QStringLiteral(")."));
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        failed(QStringLiteral("Yarım kalan geri yükleme kaydı okunamadı"), path);
    const QByteArray bytes = file.readAll();
    const Record journal = Record::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!journal.is_object() || !journal.contains("state") || !journal.contains("swaps")
        || !journal["swaps"].is_array())
        return damaged();
    Journal out;
    out.state = journal["state"].is_string() ? QString::fromStdString(journal["state"].get<std::string>()) : QString();
    if (out.state != QLatin1String(kForward) && out.state != QLatin1String(kBackward))
        return damaged();
    for (const Record& s : journal["swaps"]) {
        if (!s.is_object() || !s.contains("hadLive") || !s["hadLive"].is_boolean())
            return damaged();
        RestoreSwap swap{journalPath(s.value("live", Record())), journalPath(s.value("new", Record())),
                         journalPath(s.value("old", Record())), s["hadLive"].get<bool>()};
        if (swap.live.isEmpty() || swap.staged.isEmpty() || swap.old.isEmpty())
            return damaged();
        out.swaps.push_back(std::move(swap));
    }
    return out;
}

// The removals of discarded staging folders still running.
struct Cleanup {
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;
};

Cleanup& cleanup()
{
    // Never destroyed: a removal may still run while the program ends.
    static auto* c = new Cleanup;
    return *c;
}

QString restoreTrashDir() { return documentsDir() + QStringLiteral("/rudo_restore_trash"); }

// Moves the folder into the trash folder under a new name; empty when it cannot.
QString moveToTrash(const QString& folder)
{
    const QString trash = restoreTrashDir();
    if (!QDir().mkpath(trash))
        return {};
    for (int n = 1; n <= 1000; ++n) {
        const QString target = trash + QLatin1Char('/') + QString::number(n);
        if (::rename(native(folder).constData(), native(target).constData()) == 0)
            return target;
        if (errno != EEXIST && errno != ENOTEMPTY)
            break;
    }
    return {};
}

std::function<void()>& cleanupHook()
{
    static std::function<void()> hook;
    return hook;
}

// Removes the folder on a thread of its own (here when no thread can be had);
// waitForRestoreCleanup waits for it. The trash folder goes too once it is
// empty.
void removeInBackground(const QString& folder)
{
    Cleanup& c = cleanup();
    {
        const std::lock_guard lock(c.mutex);
        ++c.running;
    }
    const auto remove = [folder, trash = restoreTrashDir(), hook = cleanupHook(), &c] {
        if (hook)
            hook();
        removeTree(folder);
        ::rmdir(native(trash).constData()); // once the last one is gone
        const std::lock_guard lock(c.mutex);
        --c.running;
        c.done.notify_all();
    };
    try {
        std::thread(remove).detach();
    } catch (...) {
        remove();
    }
}

// The staging folder of an interrupted run and the picked-files staging
// folder of earlier versions are moved into the trash folder (removed there
// when they cannot be moved), and the trash folder is emptied in the
// background: a start does not wait for the removal of a restore's replaced
// files. Only called once no journal is left, so nothing in them is needed.
void removeStagingFolders()
{
    ::unlink(native(restoreJournalPath() + QStringLiteral(".yeni")).constData());
    for (const QString& folder : {restoreStagingDir(), documentsDir() + QStringLiteral("/rudo_files_restore_staging")})
        if (pathExists(folder) && moveToTrash(folder).isEmpty())
            removeTree(folder);
    if (pathExists(restoreTrashDir()))
        removeInBackground(restoreTrashDir());
}

} // namespace

void forceToDisk(const std::vector<QString>& files, const QSet<QString>& folders, const QString& failure)
{
#ifdef __linux__
    for (const QString& path : files) {
        const int fd = openForSync(path, O_RDONLY, failure);
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        ::close(fd);
    }
#endif
    for (const QString& path : files) {
        const int fd = openForSync(path, O_RDONLY, failure);
        const bool ok = ::fdatasync(fd) == 0;
        ::close(fd);
        if (!ok)
            failed(failure, path);
    }
    for (const QString& folder : folders)
        syncFolder(folder);
}

bool pathExists(const QString& path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0;
}

void removeTree(const QString& path)
{
    std::error_code ec;
    std::filesystem::remove_all(native(path).toStdString(), ec);
}

RestoreLock::RestoreLock()
{
    const QString folder = documentsDir();
    QDir().mkpath(folder);
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

RestoreLock::~RestoreLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString restoreStagingDir() { return documentsDir() + QStringLiteral("/rudo_restore_staging"); }

QString restoreJournalPath() { return documentsDir() + QStringLiteral("/rudo_restore_journal.json"); }

void carryOutRestore(const std::vector<RestoreSwap>& swaps)
{
    try {
        writeJournal(journalRecord(kForward, swaps));
        forward(swaps);
        syncFolders(swaps);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        try {
            writeJournal(journalRecord(kBackward, swaps));
            backward(swaps);
            syncFolders(swaps);
            removeJournal();
        } catch (...) {
            // The journal stays: the next start finishes what it says.
        }
        std::rethrow_exception(error);
    }
    try {
        removeJournal();
    } catch (...) {
        // Every swap is on disk: the next start finds nothing left to do.
    }
}

void recoverInterruptedRestore()
{
    const RestoreLock lock;
    if (!lock.held())
        return;
    if (pathExists(restoreJournalPath())) {
        const Journal journal = readJournal();
        if (journal.state == QLatin1String(kForward))
            forward(journal.swaps);
        else
            backward(journal.swaps);
        syncFolders(journal.swaps);
        removeJournal();
    }
    removeStagingFolders();
    BackupWorkDir::removeLeftovers();
}

void discardRestoreStaging()
{
    const QString root = restoreStagingDir();
    if (!pathExists(root))
        return;
    const QString moved = moveToTrash(root);
    if (moved.isEmpty()) {
        removeTree(root);
        return;
    }
    removeInBackground(moved);
}

void waitForRestoreCleanup()
{
    Cleanup& c = cleanup();
    std::unique_lock lock(c.mutex);
    c.done.wait(lock, [&c] { return c.running == 0; });
}

void setRestoreCleanupHook(std::function<void()> hook)
{
    ServiceRegistry::add(QStringLiteral("RestoreCleanupHook"), [] { cleanupHook() = nullptr; });
    cleanupHook() = std::move(hook);
}

void setRestoreStepHook(std::function<void(int)> hook)
{
    ServiceRegistry::add(QStringLiteral("RestoreStepHook"), [] { stepHook() = StepHook(); });
    stepHook() = StepHook{std::move(hook), 0};
}

void restoreStep()
{
    StepHook& h = stepHook();
    if (h.hook)
        h.hook(++h.count);
}

} // namespace rudo
