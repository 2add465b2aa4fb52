// The shared main of every test executable: an offscreen QApplication, and for
// each test fresh temporary folders and an empty in-memory keychain; after each
// test every registered service and piece of global state is reset.
#include "common/test_support.h"

#include "core/app_paths.h"
#include "core/asset_store.h"
#include "core/service_registry.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace rudo::test {
void resetKeychain();
}

namespace {
class FreshFolders : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_dir = std::make_unique<QTemporaryDir>();
        const QString root = m_dir->path();
        rudo::AppPaths::setDocumentsDir(root + QStringLiteral("/documents"));
        rudo::AppPaths::setSupportDir(root + QStringLiteral("/support"));
        rudo::AppPaths::setTempDir(root + QStringLiteral("/tmp"));
        rudo::AppPaths::setCacheDir(root + QStringLiteral("/cache"));
        rudo::AssetStore::setRootOverride({});
        rudo::test::resetKeychain();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // Coroutines completed by a window the test closed, or by the end of a
        // wait that never answers, resume on the next turn of the event loop:
        // let them finish while the services still exist.
        rudo::test::endNeverAnsweredWaits();
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Before the folders go: resetting closes what the services still hold in them.
        rudo::ServiceRegistry::resetForTests();
        rudo::AppPaths::resetOverrides();
        m_dir.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("RUDO-test"));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshFolders);
    return RUN_ALL_TESTS();
}
