// A batch whose sync fails is taken back, in memory and in the file, whether
// it was forced to disk by its own write, by the end of a deferred sync or by
// a flush. This test program stands in for fdatasync (handing every call on
// to the C library's own) so that it can fail the syncs of one file.
#include "box_test_support.h"
#include "storage/box_file.h"

#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <unistd.h>

using namespace rudo;
using test::BoxTest;

namespace {

struct FailingSyncs {
    std::mutex mutex;
    std::atomic<bool> on{false};
    std::string path; // the file whose syncs fail with EIO
};

FailingSyncs& failing()
{
    static auto* f = new FailingSyncs; // the stand-in may run while the program ends
    return *f;
}

bool failsFor(int fd)
{
    FailingSyncs& f = failing();
    if (!f.on.load())
        return false;
    char link[64];
    char target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    const std::lock_guard lock(f.mutex);
    return n > 0 && std::string(target, static_cast<size_t>(n)) == f.path;
}

// Fails the syncs of the file at `path` while it lives.
class SyncsFail {
public:
    explicit SyncsFail(const QString& path)
    {
        FailingSyncs& f = failing();
        const std::lock_guard lock(f.mutex);
        f.path = QFileInfo(path).canonicalFilePath().toStdString();
        f.on = true;
    }
    ~SyncsFail() { failing().on = false; }
    SyncsFail(const SyncsFail&) = delete;
    SyncsFail& operator=(const SyncsFail&) = delete;
};

} // namespace

extern "C" int fdatasync(int fd)
{
    if (failsFor(fd)) {
        errno = EIO;
        return -1;
    }
    static const auto own = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fdatasync"));
    return own(fd);
}

TEST_F(BoxTest, BatchesWhoseSyncFailsAreTakenBackHoweverTheyWereToBeSynced)
{
    const QString name = QStringLiteral("esitleme");
    auto box = BoxStore::openBox(name);
    auto other = BoxStore::openBox(QStringLiteral("diger"));
    box->put(QStringLiteral("a"), 1);
    const QString path = box->path();
    const std::vector<BoxKey> before{QStringLiteral("a")};

    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"a synced write",
         [&] {
             box->putAll({{QStringLiteral("b"), 2}, {QStringLiteral("c"), 3}});
         }},
        {"a deferred sync",
         [&] {
             DeferredBoxSync bulk;
             box->put(QStringLiteral("b"), 2);
             box->remove(QStringLiteral("a"));
             other->put(QStringLiteral("x"), 1);
             box->put(QStringLiteral("c"), 3);
             bulk.commit();
         }},
        {"a flush", [&] {
             box->putAllUnsynced({{QStringLiteral("b"), 2}, {QStringLiteral("c"), 3}});
             box->flush();
         }}};
    for (const auto& [what, write] : ways) {
        SCOPED_TRACE(what);
        const qint64 size = QFileInfo(path).size();
        {
            SyncsFail fail(path);
            EXPECT_THROW(write(), StorageError);
        }
        EXPECT_EQ(box->keys(), before);
        EXPECT_EQ(box->get(QStringLiteral("a")), Record(1));
        EXPECT_EQ(QFileInfo(path).size(), size);
        box->close();
        box = BoxStore::openBox(name);
        EXPECT_EQ(box->keys(), before);
        // Writing goes on after it.
        box->put(QStringLiteral("d"), 4);
        box->remove(QStringLiteral("d"));
    }
    // The other box of the deferred sync was forced to disk.
    other->close();
    other = BoxStore::openBox(QStringLiteral("diger"));
    EXPECT_EQ(other->get(QStringLiteral("x")), Record(1));
}
