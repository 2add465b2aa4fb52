#include "common/test_support.h"
#include "notes/menu_search_controller.h"
#include "notes/search_warmup.h"
#include "reference/document_store.h"
#include "reference/tree_test_support.h"

#include <QThread>

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <atomic>

using namespace rudo;

TEST(MenuSearchControllerTest, ARunTakesTheTextOnlyAfterAQuarterSecondOfQuiet)
{
    MenuSearchController search;
    QSignalSpy changed(&search, &MenuSearchController::changed);
    EXPECT_FALSE(search.active());
    EXPECT_FALSE(search.prepare());

    search.setText(QStringLiteral("k"));
    test::processEventsFor(150);
    search.setText(QStringLiteral("ka"));
    test::processEventsFor(150);
    EXPECT_EQ(changed.size(), 0); // the first wait was restarted
    EXPECT_TRUE(search.query().isEmpty());
    ASSERT_TRUE(test::waitFor([&] { return changed.size() == 1; }, 1000));
    EXPECT_EQ(search.query(), QStringLiteral("ka"));
    EXPECT_TRUE(search.active());
    EXPECT_FALSE(search.preparing());
    EXPECT_TRUE(search.result().contents.empty());
}

TEST(MenuSearchControllerTest, TwoTrimmedCharactersMakeTheSearchActive)
{
    const struct {
        const char* text;
        bool active;
    } cases[] = {{"", false}, {"a", false}, {" a ", false}, {"ab", true}, {" ab ", true}, {"   ", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MenuSearchController search;
        QSignalSpy changed(&search, &MenuSearchController::changed);
        search.setText(QString::fromUtf8(c.text));
        ASSERT_TRUE(test::waitFor([&] { return changed.size() == 1; }, 1000));
        EXPECT_EQ(search.query(), QString::fromUtf8(c.text));
        EXPECT_EQ(search.active(), c.active);
    }
}

TEST(MenuSearchControllerTest, ADisposedControllerRunsNoMore)
{
    MenuSearchController search;
    QSignalSpy changed(&search, &MenuSearchController::changed);
    search.setText(QStringLiteral("ağrı"));
    search.dispose();
    test::processEventsFor(350);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_TRUE(search.query().isEmpty());
}

namespace {

class MenuSearchControllerStoreTest : public test::TreeTest {};

} // namespace

TEST_F(MenuSearchControllerStoreTest, AWaitedBuildIsAnnouncedThenTheSmartResultFollows)
{
    openReferenceBoxes();
    open(kContentFilesBox);
    putMenu(menu("m", "Toksikoloji"));
    ContentItem heavy = note("n", "m");
    heavy.noteText = QString(400000, u'a') + QStringLiteral(" parasetamol zehirlenmesi");
    putItem(heavy);
    releaseAll();
    std::atomic<bool> go = false;
    std::optional<Completer<>> build = prepareSearchIndexes(
        ContentRepository::allList(), DocumentStore::loadSearchTexts(), MenuRepository::allList(),
        [&go](const SearchIndexJob& job) {
            while (!go)
                QThread::msleep(2);
            return buildSearchIndexParts(job);
        });
    ASSERT_TRUE(build);

    MenuSearchController search;
    QList<bool> preparing;
    QObject::connect(&search, &MenuSearchController::changed, [&] { preparing << search.preparing(); });
    search.setText(QStringLiteral("parasetamol"));
    const bool announced = test::waitFor([&] { return !preparing.isEmpty(); }, 1000);
    go = true;
    ASSERT_TRUE(announced);
    ASSERT_TRUE(test::waitFor([&] { return preparing.size() == 2; }));
    EXPECT_EQ(preparing, (QList<bool>{true, false}));
    ASSERT_EQ(search.result().bodyHits.size(), 1u);
    EXPECT_EQ(search.result().bodyHits[0].item.id, QStringLiteral("n"));
}
