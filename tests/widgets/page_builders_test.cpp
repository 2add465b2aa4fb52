/*
 * Makes one builder from a key and a fallback, and calls it before and after a page is registered
 * under that key, then clears the registry and checks that the page is gone.
 */
#include "widgets/page_builders.h"

#include "core/service_registry.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

namespace rudo {
namespace {

TEST(PageBuildersTest, KeyedBuilderUsesTheRegisteredPageElseTheFallbackAndResetForgetsIt)
{
    const QString key = QStringLiteral("SomeScreen");
    const PageBuilder fallback = [] {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("fallback"));
        return page;
    };
    const PageBuilder build = pageByKey(key, fallback);

    // Looked up when called, not when made: a page registered later is found.
    std::unique_ptr<QWidget> before(build());
    EXPECT_EQ(before->objectName(), QStringLiteral("fallback"));
    EXPECT_FALSE(pageBuilder(key));

    setPageBuilder(key, [] {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("real"));
        return page;
    });
    std::unique_ptr<QWidget> after(build());
    EXPECT_EQ(after->objectName(), QStringLiteral("real"));

    ServiceRegistry::resetForTests();
    EXPECT_FALSE(pageBuilder(key));
    // An empty fallback still yields a callable builder; it returns null, so a caller has to check
    // the page.
    EXPECT_EQ(pageByKey(key, {})(), nullptr);
}

} // namespace
} // namespace rudo
