/*
 * Exercises the parts of the core that touch the system: key store, folders, assets and random
 * bytes. The folder tests work on real files below the test's own folders and read permission bits
 * back from the file system. AppPaths and the environment are state of the whole process, so the
 * order of steps matters: the temporary folder is chosen once and kept until its registry entry is
 * reset, and the last test puts the environment back when it is done.
 */
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/asset_store.h"
#include "core/secure_random.h"
#include "core/secure_store.h"
#include "core/service_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace rudo;

TEST(SecureStoreTest, RoundTripsAndDeletes)
{
    auto& store = SecureStore::instance();
    EXPECT_EQ(test::runTask(store.read(QStringLiteral("k"))), std::nullopt);
    test::runTask(store.write(QStringLiteral("k"), QStringLiteral("değer")));
    EXPECT_EQ(test::runTask(store.read(QStringLiteral("k"))), QStringLiteral("değer"));
    test::runTask(store.remove(QStringLiteral("k")));
    test::runTask(store.remove(QStringLiteral("k"))); // absent: not an error
    EXPECT_EQ(test::runTask(store.read(QStringLiteral("k"))), std::nullopt);
    // The flag is set last because it makes the calls of the test keychain fail, and the reads
    // above need a working one.
    test::keychain().failing = true;
    EXPECT_THROW(test::runTask(store.read(QStringLiteral("k"))), KeychainError);
}

TEST(AppPathsTest, EachTestGetsItsOwnEmptyDocumentsFolder)
{
    const QDir dir(AppPaths::documentsDir());
    EXPECT_TRUE(dir.exists());
    EXPECT_TRUE(dir.isEmpty());
    EXPECT_NE(AppPaths::documentsDir(), AppPaths::tempDir());
}

TEST(AppPathsTest, TheDocumentsFolderIsThisUsersAlone)
{
    // Made private, parents and all; an existing one that others may enter is narrowed.
    const QString base = test::tempDir();
    // Neither this folder nor its parent exists yet, so setDocumentsDir has to make both levels.
    const QString fresh = base + QStringLiteral("/yeni/veriler");
    const QString open = base + QStringLiteral("/acik");
    QDir().mkpath(open);
    // Mode 0755: others may list and enter the folder, which is what must be taken away.
    QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // A file in the existing folder shows at the end that narrowing keeps the contents and doesn't
    // make the folder anew.
    QFile inside(open + QStringLiteral("/kayit"));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.close();
    for (const QString& dir : {fresh, open}) {
        AppPaths::setDocumentsDir(dir);
        EXPECT_EQ(AppPaths::documentsDir(), dir);
        EXPECT_TRUE(isPrivateDir(dir)) << dir.toStdString();
    }
    EXPECT_TRUE(QFile::exists(open + QStringLiteral("/kayit")));
}

namespace {

// The permission bits of the path itself (a link's own when it is one).
int modeOf(const QString& path)
{
    struct stat st;
    // lstat doesn't follow a link, and the mask 07777 keeps the setuid, setgid and sticky bits
    // too, so a leftover special bit shows as a difference. A path that can't be read gives -1,
    // which equals no expected mode.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Returns void because the ASSERT macros leave a function with a plain return. A failed one ends
// this helper but not the test that called it.
void makeWithMode(const QString& path, int mode, bool folder)
{
    if (folder) {
        QDir().mkpath(path);
    } else {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    }
    // The mode is set by chmod after creation, since the umask would cut bits from a mode given
    // while creating.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0) << path.toStdString();
}

} // namespace

TEST(AppPathsTest, NarrowingTakesOthersPermissionsFromEverythingBeneath)
{
    const QString data = test::tempDir() + QStringLiteral("/veriler");
    const QString outside = test::tempDir() + QStringLiteral("/disarida");
    struct Entry {
        QString path;
        int mode;
        bool folder;
        int narrowed;
    };
    // Parents stand before their contents because the files are created in this order. The
    // expected mode inside the folder is the old one masked with 0700: 04755 becomes 0700, 0664
    // becomes 0600, and 0444 becomes 0400, so no owner right is added either.
    const Entry entries[] = {
        {data, 0755, true, 0700},
        {data + QStringLiteral("/be_notes.hive"), 0644, false, 0600},
        {data + QStringLiteral("/kayit.json"), 0664, false, 0600},
        {data + QStringLiteral("/calistirilir"), 04755, false, 0700},
        {data + QStringLiteral("/ozel"), 0600, false, 0600},
        {data + QStringLiteral("/yalniz_okunur"), 0444, false, 0400},
        {data + QStringLiteral("/rudo_belgeler"), 0755, true, 0700},
        {data + QStringLiteral("/rudo_belgeler/ab"), 02775, true, 0700},
        {data + QStringLiteral("/rudo_belgeler/ab/belge.pdf"), 0644, false, 0600},
        {data + QStringLiteral("/rudo_files"), 0711, true, 0700},
        {data + QStringLiteral("/rudo_files/resim.png"), 0640, false, 0600},
        // What links lead to outside the folder keeps its mode.
        {outside, 0755, true, 0755},
        {outside + QStringLiteral("/dosya"), 0644, false, 0644},
    };
    for (const Entry& e : entries)
        makeWithMode(e.path, e.mode, e.folder);
    // One link to a folder and one to a file, both leading out of the tree. If narrowing followed
    // them, the two outside entries would lose their 0755 and 0644.
    ASSERT_TRUE(QFile::link(outside, data + QStringLiteral("/klasor_baglantisi")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/dosya"), data + QStringLiteral("/rudo_files/dosya_baglantisi")));

    narrowToOwner(data);
    for (const Entry& e : entries)
        EXPECT_EQ(modeOf(e.path), e.narrowed) << e.path.toStdString();
    narrowToOwner(data); // nothing left to change
    for (const Entry& e : entries)
        EXPECT_EQ(modeOf(e.path), e.narrowed) << e.path.toStdString();
}

TEST(AssetStoreTest, ReadsAssetsAndRefusesEscapes)
{
    QDir().mkpath(test::tempDir() + QStringLiteral("/assets/data"));
    QFile f(test::tempDir() + QStringLiteral("/assets/data/x.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    // The root is the assets folder itself, so a path must be found both with the leading
    // "assets/" and without it.
    AssetStore::setRootOverride(test::tempDir() + QStringLiteral("/assets"));
    EXPECT_EQ(AssetStore::read(QStringLiteral("assets/data/x.txt")), QByteArray("abc"));
    EXPECT_EQ(AssetStore::read(QStringLiteral("data/x.txt")), QByteArray("abc"));
    EXPECT_EQ(AssetStore::read(QStringLiteral("assets/data/missing.txt")), std::nullopt);
    // Resolved, this path would name the existing x.txt, so the empty result comes from refusing
    // ".." and not from a missing file.
    EXPECT_EQ(AssetStore::read(QStringLiteral("assets/../assets/data/x.txt")), std::nullopt);
}

TEST(SecureRandomTest, DrawsDistinctBytesAndBoundedIntegers)
{
    EXPECT_EQ(secureRandomBytes(32).size(), 32);
    // Two equal draws of 32 random bytes are too unlikely to make this check fail by chance.
    EXPECT_NE(secureRandomBytes(32), secureRandomBytes(32));
    for (int i = 0; i < 1000; ++i)
        EXPECT_LT(secureRandomBelow(7), 7u);
}

TEST(AppPathsTest, TheTemporaryFolderIsPrivateAndNotStoppedByTheOldFixedName)
{
    // A null value here means the variable was not set, which differs from set but empty; the end
    // of the test unsets or restores it accordingly.
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    // The fixed name of earlier versions taken by a file (and, when this runs
    // as root, a runtime folder that belongs to another user).
    const QString fixedName = QDir::tempPath() + QStringLiteral("/rudo-")
                              + qEnvironmentVariable("USER", QStringLiteral("user"));
    // Remembered so that the end removes the file only if this test made it; something already
    // there under that name is left alone.
    const bool madeFixed = !QFileInfo::exists(fixedName);
    if (madeFixed) {
        QFile f(fixedName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString foreignRuntime = test::documentsDir() + QStringLiteral("/runtime");
    QDir().mkpath(foreignRuntime);
    QFile::setPermissions(foreignRuntime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Only root can give the folder away. For other users foreign stays false, the folder remains
    // their own private one, and the check that it was avoided is skipped.
    const bool foreign = ::geteuid() == 0 && ::chown(QFile::encodeName(foreignRuntime).constData(), 65534, 65534) == 0;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(foreignRuntime));

    // Clearing the set folder makes tempDir choose by itself. The environment must be ready before
    // that call, because the choice is then kept.
    AppPaths::setTempDir({});
    const QString temp = AppPaths::tempDir();
    EXPECT_TRUE(isPrivateDir(temp)) << temp.toStdString();
    EXPECT_NE(temp, fixedName);
    if (foreign) {
        EXPECT_FALSE(temp.startsWith(foreignRuntime)) << temp.toStdString();
    }
    EXPECT_EQ(AppPaths::tempDir(), temp); // one folder per process
    QFile inside(temp + QStringLiteral("/x"));
    EXPECT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.close();

    // A private runtime folder of this user is used when the session has one.
    const QString runtime = test::documentsDir() + QStringLiteral("/own-runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    // The reset also drops the remembered choice, so the next tempDir call looks at the new
    // XDG_RUNTIME_DIR.
    ServiceRegistry::reset(QStringLiteral("AppPaths.tempDir")); // as at exit: the folder goes
    EXPECT_FALSE(QFileInfo::exists(temp));
    const QString again = AppPaths::tempDir();
    EXPECT_TRUE(again.startsWith(runtime + QStringLiteral("/rudo-"))) << again.toStdString();
    EXPECT_TRUE(isPrivateDir(again));

    // Reset once more so that the folder is removed and no later test keeps a path chosen under
    // this test's runtime folder.
    ServiceRegistry::reset(QStringLiteral("AppPaths.tempDir"));
    if (oldRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
    if (madeFixed)
        QFile::remove(fixedName);
}
