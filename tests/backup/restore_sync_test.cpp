// How a restore forces its staged box files to disk: each once, after its
// last write and before it is renamed into place. This test program stands in
// for fdatasync, fsync and rename (handing every call on to the C library's
// own) so that it can note them while a restore runs.
#include "backup/backup_restore.h"
#include "backup/backup_writer.h"
#include "backup_test_support.h"
#include "storage/box_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace rudo;
using namespace rudo::test;

namespace {

// A sync of a regular file, or a rename of one from `path`.
struct FileCall {
    bool sync;
    std::string path; // resolved
    long long size;
};

struct FileCalls {
    std::atomic<bool> on{false};
    std::mutex mutex;
    std::vector<FileCall> calls;
};

FileCalls& fileCalls()
{
    static auto* calls = new FileCalls; // the stand-ins may run while the program ends
    return *calls;
}

void note(bool sync, std::string path, const struct stat& st)
{
    FileCalls& f = fileCalls();
    if (!S_ISREG(st.st_mode) || path.empty())
        return;
    const std::lock_guard lock(f.mutex);
    f.calls.push_back({sync, std::move(path), static_cast<long long>(st.st_size)});
}

void noteSync(int fd)
{
    if (!fileCalls().on.load())
        return;
    struct stat st;
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n > 0 && ::fstat(fd, &st) == 0)
        note(true, std::string(target, static_cast<size_t>(n)), st);
}

void noteRename(const char* from)
{
    if (!fileCalls().on.load())
        return;
    struct stat st;
    char* resolved = ::realpath(from, nullptr);
    if (resolved && ::lstat(from, &st) == 0)
        note(false, resolved, st);
    std::free(resolved);
}

template <typename F>
F libraryOwn(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// The calls noted while `run` runs.
template <typename Run>
std::vector<FileCall> noted(const Run& run)
{
    FileCalls& f = fileCalls();
    {
        const std::lock_guard lock(f.mutex);
        f.calls.clear();
    }
    f.on = true;
    run();
    f.on = false;
    const std::lock_guard lock(f.mutex);
    return std::move(f.calls);
}

const QString kSyncTestPassword = QStringLiteral("Parola123");

QString canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

} // namespace

extern "C" int fdatasync(int fd)
{
    noteSync(fd);
    static const auto own = libraryOwn<int (*)(int)>("fdatasync");
    return own(fd);
}

extern "C" int fsync(int fd)
{
    noteSync(fd);
    static const auto own = libraryOwn<int (*)(int)>("fsync");
    return own(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    noteRename(from);
    static const auto own = libraryOwn<int (*)(const char*, const char*)>("rename");
    return own(from, to);
}

TEST(RestoreSync, EachStagedBoxFileIsForcedToDiskOnceAfterItsLastWriteAndBeforeItIsPutInPlace)
{
    openBackupTestBoxes();
    fillDevice();
    const QString archive = runTask(
        buildBackupFile(tempDir() + QStringLiteral("/yedek.zip"), kSyncTestPassword, BackupScope::full));

    const std::vector<FileCall> calls = noted([&] { runTask(restoreFromBackupFile(archive, kSyncTestPassword)); });
    const std::string staged =
        (canonical(AppPaths::documentsDir()) + QStringLiteral("/rudo_restore_staging/boxes/")).toStdString();
    std::map<std::string, std::vector<long long>> syncedSizes; // before the file was put in place
    std::map<std::string, long long> placedSizes;
    for (const FileCall& call : calls) {
        if (call.path.rfind(staged, 0) != 0)
            continue;
        if (!call.sync)
            placedSizes[call.path] = call.size;
        else if (!placedSizes.contains(call.path))
            syncedSizes[call.path].push_back(call.size);
    }
    EXPECT_GE(placedSizes.size(), 10u);
    for (const auto& [path, size] : placedSizes) {
        const std::vector<long long>& syncs = syncedSizes[path];
        EXPECT_EQ(syncs.size(), 1u) << path;
        for (const long long synced : syncs)
            EXPECT_EQ(synced, size) << path; // nothing written after a sync
    }
    closeBackupTestBoxes();
}
