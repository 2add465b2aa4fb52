#include "shell/page_registry.h"
#include "widgets/page_builders.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace rudo {
namespace {

// The keys that the tool search and the hubs ask for build their screens.
TEST(PageRegistry, RegisteredKeysBuildTheScreensOfTheirNames)
{
    registerAppPages();
    for (const QString& key : {QStringLiteral("PazaryeriScreen"), QStringLiteral("NetMaliyetScreen")}) {
        SCOPED_TRACE(key.toStdString());
        const PageBuilder build = pageBuilder(key);
        ASSERT_TRUE(build);
        std::unique_ptr<QWidget> page(build());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(QString::fromLatin1(page->metaObject()->className()), QStringLiteral("rudo::") + key);
    }
}

} // namespace
} // namespace rudo
