// The process's temporary folder on a disk with no space left: the error
// carries the system's text, so it is told as a full disk, and names the
// folder whose disk is full.
#include "common/full_disk.h"
#include "common/test_support.h"
#include "core/app_errors.h"
#include "core/app_paths.h"
#include "core/disk_full.h"
#include "core/mask_home_dir.h"
#include "core/service_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace rudo;

TEST(AppPathsTest, ATemporaryFolderThatFindsNoSpaceIsToldAsAFullDiskOfItsFolder)
{
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // The runtime folder and the system's temporary folder, both on the full disk.
    const QString disk = QFileInfo(test::documentsDir()).path() + QStringLiteral("/disk");
    const QString runtime = disk + QStringLiteral("/runtime");
    const QString tmp = disk + QStringLiteral("/tmp");
    QDir().mkpath(runtime);
    QDir().mkpath(tmp);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("TMPDIR", QFile::encodeName(tmp));
    AppPaths::setTempDir({});

    auto full = std::make_unique<test::FullDisk>(disk);
    QString error;
    try {
        AppPaths::tempDir();
        ADD_FAILURE() << "expected no temporary folder";
    } catch (const StateError& e) {
        error = e.message();
    }
    EXPECT_TRUE(isDiskFullText(error)) << error.toStdString();
    // The system's folder is the last one tried: space there lets a start go on.
    EXPECT_EQ(tempFolderOfFailure(error), QDir::tempPath()) << error.toStdString();
    EXPECT_TRUE(diskFullFreeSpaceAdvice(error).startsWith(
        QStringLiteral("RUDO'nun geçici dosyalarının bulunduğu diskte yer açın (geçici klasör: ")
        + maskHomeDir(QDir::tempPath()) + QStringLiteral("): ")))
        << diskFullFreeSpaceAdvice(error).toStdString();
    // Any other text names the data folder.
    EXPECT_TRUE(diskFullFreeSpaceAdvice(QStringLiteral("Kutuya yazılamadı: No space left on device"))
                    .startsWith(QStringLiteral("RUDO'nun verilerinin bulunduğu diskte yer açın (veri klasörü: ")));

    // With space again the folder is made.
    full.reset();
    EXPECT_TRUE(AppPaths::tempDir().startsWith(runtime + QStringLiteral("/rudo-")));

    ServiceRegistry::reset(QStringLiteral("AppPaths.tempDir"));
    for (const auto& [name, old] : {std::pair{"XDG_RUNTIME_DIR", oldRuntime}, std::pair{"TMPDIR", oldTmp}}) {
        if (old.isNull())
            qunsetenv(name);
        else
            qputenv(name, old);
    }
}
