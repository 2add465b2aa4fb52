#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/asset_store.h"
#include "core/secure_random.h"
#include "core/secure_store.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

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

TEST(AssetStoreTest, ReadsAssetsAndRefusesEscapes)
{
    QDir().mkpath(test::tempDir() + QStringLiteral("/assets/data"));
    QFile f(test::tempDir() + QStringLiteral("/assets/data/x.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    AssetStore::setRootOverride(test::tempDir() + QStringLiteral("/assets"));
    EXPECT_EQ(AssetStore::read(QStringLiteral("assets/data/x.txt")), QByteArray("abc"));
    EXPECT_EQ(AssetStore::read(QStringLiteral("data/x.txt")), QByteArray("abc"));
    EXPECT_EQ(AssetStore::read(QStringLiteral("assets/data/missing.txt")), std::nullopt);
    EXPECT_EQ(AssetStore::read(QStringLiteral("assets/../assets/data/x.txt")), std::nullopt);
}

TEST(SecureRandomTest, DrawsDistinctBytesAndBoundedIntegers)
{
    EXPECT_EQ(secureRandomBytes(32).size(), 32);
    EXPECT_NE(secureRandomBytes(32), secureRandomBytes(32));
    for (int i = 0; i < 1000; ++i)
        EXPECT_LT(secureRandomBelow(7), 7u);
}
