// A box's lock file touches only itself: a name at its path that is a link, a
// file with other names or no regular file is replaced by a new lock file and
// what it led to stays as it was, byte for byte; a lock file left read-only is
// locked through a read-only handle; and the closing deletes only the lock's
// own file. Each time the box opens and its lock keeps every other opener out.
#include "box_test_support.h"
#include "storage/box_file.h"
#include "storage/box_lock.h"

#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace rudo;
using test::BoxTest;

namespace {

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

// What a file is on the disk: its bytes, mode and modification time; nullopt
// when nothing is there.
struct FileState {
    QByteArray bytes;
    mode_t mode = 0;
    struct timespec modified {};

    bool operator==(const FileState& o) const
    {
        return bytes == o.bytes && mode == o.mode && modified.tv_sec == o.modified.tv_sec
               && modified.tv_nsec == o.modified.tv_nsec;
    }
};

void PrintTo(const FileState& s, std::ostream* os)
{
    *os << "mode " << std::oct << s.mode << std::dec << ", mtime " << s.modified.tv_sec << "." << s.modified.tv_nsec
        << ", bytes \"" << s.bytes.toStdString() << '"';
}

std::optional<FileState> stateOf(const QString& path)
{
    struct stat st {};
    if (::lstat(nativePath(path).constData(), &st) != 0)
        return std::nullopt;
    FileState state;
    state.mode = st.st_mode;
    state.modified = st.st_mtim;
    QFile f(path);
    if (S_ISREG(st.st_mode) && f.open(QIODevice::ReadOnly))
        state.bytes = f.readAll();
    return state;
}

// Whether another open of `path` (a lock of its own, as another process's
// would be) is refused while the box holds its lock.
bool lockedElsewhere(const QString& path)
{
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool refused = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return refused;
}

// Refuses to open for writing a file its owner may not write, as open(2)
// does for a user other than root.
int openAsOwner(const char* path, int flags, unsigned mode)
{
    struct stat st {};
    if ((flags & O_ACCMODE) != O_RDONLY && ::stat(path, &st) == 0 && (st.st_mode & S_IWUSR) == 0) {
        errno = EACCES;
        return -1;
    }
    return ::open(path, flags, static_cast<mode_t>(mode));
}

void setOldTimes(const QString& path)
{
    const struct timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, nativePath(path).constData(), old, AT_SYMLINK_NOFOLLOW), 0);
}

} // namespace

TEST_F(BoxTest, ALockNameThatIsNotALockFileOfItsOwnIsReplacedAndWhatItLedToKept)
{
    // Root opens any file for writing: the read-only file then meets what
    // every other user meets.
    if (::geteuid() == 0)
        setLockFileOpener(openAsOwner);
    const QString outside = test::tempDir() + QStringLiteral("/disari");
    QDir().mkpath(outside);
    const QString outsideFile = outside + QStringLiteral("/notlar.txt");
    const QString absent = outside + QStringLiteral("/yok.txt");
    enum class Name { symlink, hardLink, folder, fifo, readOnlyFile };
    const struct {
        const char* what;
        Name name;
        QString target; // what the name leads to; empty: the name itself
    } cases[] = {
        {"a symbolic link to another box's file", Name::symlink, file(QStringLiteral("diger.hive"))},
        {"a symbolic link to a file outside the data folder", Name::symlink, outsideFile},
        {"a dangling symbolic link out of the data folder", Name::symlink, absent},
        {"a hard link to another box's file", Name::hardLink, file(QStringLiteral("diger.hive"))},
        {"a fifo", Name::fifo, {}},
        {"a lock file left read-only", Name::readOnlyFile, file(QStringLiteral("r.lock"))},
        {"an empty folder", Name::folder, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BoxStore::openBox(QStringLiteral("diger"))->put(QStringLiteral("k"), Record("diğer kutunun kaydı"));
        BoxStore::closeAll();
        writeFile(outsideFile, "Dışarıdaki dosya\n");
        setOldTimes(file(QStringLiteral("diger.hive")));
        setOldTimes(outsideFile);
        const QString lock = file(QStringLiteral("r.lock"));
        const QByteArray lockNative = nativePath(lock);
        switch (c.name) {
        case Name::symlink:
            ASSERT_EQ(::symlink(nativePath(c.target).constData(), lockNative.constData()), 0);
            break;
        case Name::hardLink:
            ASSERT_EQ(::link(nativePath(c.target).constData(), lockNative.constData()), 0);
            break;
        case Name::folder:
            ASSERT_EQ(::mkdir(lockNative.constData(), 0700), 0);
            break;
        case Name::fifo:
            ASSERT_EQ(::mkfifo(lockNative.constData(), 0600), 0);
            break;
        case Name::readOnlyFile:
            writeFile(lock, BoxLock::text());
            ASSERT_EQ(::chmod(lockNative.constData(), 0400), 0);
            setOldTimes(lock);
            break;
        }
        const std::optional<FileState> before = c.target.isEmpty() ? std::nullopt : stateOf(c.target);

        const auto box = BoxStore::openBox(QStringLiteral("r"));
        box->put(QStringLiteral("a"), Record(1));
        EXPECT_TRUE(lockedElsewhere(lock));
        EXPECT_THROW(BoxFile::open(QStringLiteral("r"), dir(), {}), BoxHeldError);
        if (!c.target.isEmpty()) {
            EXPECT_EQ(stateOf(c.target), before);
        }
        if (c.name != Name::readOnlyFile) {
            struct stat st {};
            ASSERT_EQ(::lstat(lockNative.constData(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_nlink, 1u);
            if (S_ISREG(st.st_mode)) { // a fifo's reading would wait for ever
                EXPECT_EQ(readFile(lock), BoxLock::text());
            }
        }
        BoxStore::closeAll();

        if (!c.target.isEmpty() && c.name != Name::readOnlyFile) {
            EXPECT_EQ(stateOf(c.target), before);
        }
        EXPECT_FALSE(QFileInfo::exists(absent));
        EXPECT_FALSE(stateOf(lock).has_value());
        EXPECT_EQ(BoxStore::openBox(QStringLiteral("diger"))->get(QStringLiteral("k")), Record("diğer kutunun kaydı"));
        EXPECT_EQ(BoxStore::openBox(QStringLiteral("r"))->get(QStringLiteral("a")), Record(1));
        BoxStore::closeAll();
        BoxStore::deleteBoxFromDisk(QStringLiteral("r"));
    }
    setLockFileOpener(nullptr);
}

TEST_F(BoxTest, ALockFileWithAnotherNameStaysHeldWhileItsHolderRuns)
{
    // The holder's lock file got a second name while the box was open (a
    // copy of the folder made of links).
    QDir().mkpath(dir());
    const QString lock = file(QStringLiteral("r.lock"));
    writeFile(lock, BoxLock::text());
    const int held = ::open(nativePath(lock).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const QString copy = test::tempDir() + QStringLiteral("/kopya.lock");
    ASSERT_EQ(::link(nativePath(lock).constData(), nativePath(copy).constData()), 0);

    EXPECT_THROW(BoxStore::openBox(QStringLiteral("r")), BoxHeldError);
    struct stat named {};
    struct stat holderFile {};
    ASSERT_EQ(::lstat(nativePath(lock).constData(), &named), 0);
    ASSERT_EQ(::fstat(held, &holderFile), 0);
    EXPECT_EQ(named.st_ino, holderFile.st_ino);
    ::close(held);
}

TEST_F(BoxTest, AReadOnlyLockFileHeldByAnotherProcessKeepsTheBoxFromBeingDeleted)
{
    BoxStore::openBox(QStringLiteral("r"))->put(QStringLiteral("a"), Record(1));
    BoxStore::closeAll();
    const QString lock = file(QStringLiteral("r.lock"));
    writeFile(lock, {});
    ASSERT_EQ(::chmod(nativePath(lock).constData(), 0400), 0);
    // Another process's hold, through a read-only handle of its own.
    const int held = ::open(nativePath(lock).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    try {
        BoxStore::deleteBoxFromDisk(QStringLiteral("r"));
        ADD_FAILURE() << "deleted while held";
    } catch (const StorageError& e) {
        EXPECT_EQ(e.message(), boxHeldElsewhereText(QStringLiteral("r")));
    }
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("r.hive"))));
    ::close(held);
}

TEST_F(BoxTest, TheClosingDeletesTheLockNameOnlyWhileItLeadsToTheLocksOwnFile)
{
    const auto box = BoxStore::openBox(QStringLiteral("r"));
    const QString lock = file(QStringLiteral("r.lock"));
    // Something put another file in the lock's place while the box was open.
    const QString other = file(QStringLiteral("baska"));
    writeFile(other, "başka bir dosya");
    ASSERT_EQ(::rename(nativePath(other).constData(), nativePath(lock).constData()), 0);
    BoxStore::closeAll();
    EXPECT_EQ(readFile(lock), QByteArray("başka bir dosya"));
}
