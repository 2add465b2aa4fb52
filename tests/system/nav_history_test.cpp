/*
 * Checks the lists of recently visited and favourite places that NavHistory keeps in a settings
 * box, both newest first and limited in length. The fixture opens the real box, and a test passes
 * it to NavHistory directly or inside a wrapper that counts writes or makes them fail. The
 * stored(...) helper then reads the same box behind the object's back, to see what was really
 * saved. The visit hook is static and thus shared by all NavHistory objects, so it has to be
 * cleared after each test.
 */
#include "common/failing_box.h"
#include "common/forwarding_box.h"
#include "common/test_support.h"
#include "storage/box.h"
#include "system/nav_history.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {
// Counts the writes that reach the settings box.
class CountingBox : public test::ForwardingBox {
public:
    using ForwardingBox::ForwardingBox;
    // Counts calls and not entries: a putAll with many pairs adds one. Each write is passed on, so
    // the real box changes as well.
    int writes = 0;

    void put(const BoxKey& key, const Record& value) override
    {
        ++writes;
        m_inner->put(key, value);
    }
    void putAll(const std::vector<std::pair<BoxKey, Record>>& entries) override
    {
        ++writes;
        m_inner->putAll(entries);
    }
    void remove(const BoxKey& key) override
    {
        ++writes;
        m_inner->remove(key);
    }
    void removeAll(const std::vector<BoxKey>& keys) override
    {
        ++writes;
        m_inner->removeAll(keys);
    }
};

class NavHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(test::documentsDir());
        settings = BoxStore::openBox(QStringLiteral("be_settings"));
    }
    void TearDown() override
    {
        // The hook set by a test holds a reference to a local list of that test. It must be gone
        // before another test records a visit.
        NavHistory::setVisitHook({});
        BoxStore::closeAll();
    }
    // A missing key gives a null record, so a comparison fails cleanly where reading an empty
    // optional would throw.
    Record stored(const char* key) const { return settings->get(QString::fromLatin1(key)).value_or(Record()); }

    std::shared_ptr<Box> settings;
};

// For example, refs("m:", 3) gives m:0, m:1 and m:2; the highest number is count - 1.
QStringList refs(const char* prefix, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString::fromLatin1(prefix) + QString::number(i);
    return out;
}
} // namespace

TEST(NavRefTest, BuildsAndReadsReferences)
{
    EXPECT_EQ(NavRef::menu(QStringLiteral("k1")), QStringLiteral("m:k1"));
    EXPECT_EQ(NavRef::item(QStringLiteral("n1")), QStringLiteral("i:n1"));
    EXPECT_TRUE(NavRef::isMenu(QStringLiteral("m:k1")));
    EXPECT_FALSE(NavRef::isMenu(QStringLiteral("i:k1")));
    // The prefix alone decides: a reference with an empty id still counts as an item.
    EXPECT_TRUE(NavRef::isItem(QStringLiteral("i:")));
    EXPECT_FALSE(NavRef::isItem(QStringLiteral("x:n1")));
    EXPECT_EQ(NavRef::idOf(QStringLiteral("i:n1")), QStringLiteral("n1"));
    EXPECT_EQ(NavRef::idOf(QStringLiteral("x:n1")), QStringLiteral("n1")); // prefix not checked
}

TEST_F(NavHistoryTest, RecordVisitMovesToFrontAndSkipsTheWriteWhenAlreadyFirst)
{
    auto counting = std::make_shared<CountingBox>(settings);
    NavHistory history(counting);
    QStringList heard;
    NavHistory::setVisitHook([&heard](const QString& ref) { heard << ref; });

    history.recordVisit(QStringLiteral("i:a"));
    history.recordVisit(QStringLiteral("i:b"));
    history.recordVisit(QStringLiteral("i:a"));
    EXPECT_EQ(history.recents(), (QStringList{"i:a", "i:b"}));
    // The third visit writes too, because it moves i:a from second place to the front.
    EXPECT_EQ(counting->writes, 3);

    history.recordVisit(QStringLiteral("i:a"));
    EXPECT_EQ(counting->writes, 3); // already first: nothing written
    // The hook hears the fourth visit although nothing was written for it.
    EXPECT_EQ(heard, (QStringList{"i:a", "i:b", "i:a", "i:a"}));
    EXPECT_EQ(stored("nav_recents"), Record::parse(R"(["i:a","i:b"])"));
}

TEST_F(NavHistoryTest, ListsKeepTheirLimitsDroppingTheOldest)
{
    NavHistory history(settings);
    // 26 visits, m:0 to m:25, are one more than the list holds, so exactly the oldest falls out.
    for (const QString& ref : refs("m:", 26))
        history.recordVisit(ref);
    const QStringList recents = history.recents();
    ASSERT_EQ(recents.size(), NavHistory::kMaxRecents);
    EXPECT_EQ(recents.first(), QStringLiteral("m:25"));
    EXPECT_EQ(recents.last(), QStringLiteral("m:1")); // m:0 dropped

    // Adding returns true even for the 201st favourite, which pushes i:0 out without a sign to the
    // caller.
    for (const QString& ref : refs("i:", 201))
        EXPECT_TRUE(history.toggleFavorite(ref));
    const QStringList favorites = history.favorites();
    ASSERT_EQ(favorites.size(), NavHistory::kMaxFavorites);
    EXPECT_EQ(favorites.first(), QStringLiteral("i:200"));
    EXPECT_EQ(favorites.last(), QStringLiteral("i:1"));
    EXPECT_FALSE(history.isFavorite(QStringLiteral("i:0")));
}

TEST_F(NavHistoryTest, ToggleFavoriteAddsRemovesAndReAddsAtTheFront)
{
    NavHistory history(settings);
    EXPECT_TRUE(history.toggleFavorite(QStringLiteral("m:x")));
    EXPECT_TRUE(history.toggleFavorite(QStringLiteral("m:y")));
    EXPECT_TRUE(history.isFavorite(QStringLiteral("m:x")));
    // The result is the new state: false means the favourite was just removed.
    EXPECT_FALSE(history.toggleFavorite(QStringLiteral("m:x")));
    EXPECT_FALSE(history.isFavorite(QStringLiteral("m:x")));
    EXPECT_EQ(stored("nav_favorites"), Record::parse(R"(["m:y"])")); // a removal is stored too
    EXPECT_TRUE(history.toggleFavorite(QStringLiteral("m:x")));
    // m:x comes back at the front and not in its old place behind m:y.
    EXPECT_EQ(history.favorites(), (QStringList{"m:x", "m:y"}));
}

TEST_F(NavHistoryTest, StoredValuesThatAreNotListsReadAsEmptyAndAreReplacedByTheNextWrite)
{
    settings->put(QStringLiteral("nav_recents"), Record("m:a"));
    // The map has "m:a" as a key, which must not make it a favourite.
    settings->put(QStringLiteral("nav_favorites"), Record::parse(R"({"m:a": true})"));
    NavHistory history(settings);
    EXPECT_TRUE(history.recents().isEmpty());
    EXPECT_TRUE(history.favorites().isEmpty());
    EXPECT_FALSE(history.isFavorite(QStringLiteral("m:a")));

    history.recordVisit(QStringLiteral("m:a"));
    EXPECT_EQ(stored("nav_recents"), Record::parse(R"(["m:a"])"));
    EXPECT_TRUE(history.toggleFavorite(QStringLiteral("m:a")));
    EXPECT_EQ(stored("nav_favorites"), Record::parse(R"(["m:a"])"));
}

TEST_F(NavHistoryTest, ElementsReadAsTextAndClearRecentsDeletesTheKey)
{
    settings->put(QStringLiteral("nav_recents"), Record::parse(R"(["m:a", 5, null])"));
    NavHistory history(settings);
    // Elements that are not text are kept and shown in their JSON form, so null becomes the word
    // "null".
    EXPECT_EQ(history.recents(), (QStringList{"m:a", "5", "null"}));
    history.clearRecents();
    // Clearing removes the key itself and does not store an empty list.
    EXPECT_FALSE(settings->containsKey(QStringLiteral("nav_recents")));
    EXPECT_TRUE(history.recents().isEmpty());
}

TEST_F(NavHistoryTest, AppNavHistoryUsesTheOpenSettingsBox)
{
    appNavHistory().recordVisit(QStringLiteral("i:n"));
    // A second object over the fixture's box sees the visit, which proves that both use the same
    // box.
    EXPECT_EQ(NavHistory(settings).recents(), QStringList{"i:n"});
    BoxStore::closeBox(QStringLiteral("be_settings"));
    EXPECT_THROW(appNavHistory(), StorageError);
}

TEST_F(NavHistoryTest, AFailingWriteThrowsAndChangesNothing)
{
    // The first visit goes through the plain box, since the failing one would refuse it. Reads
    // still reach the real box, so the last checks find this entry.
    NavHistory(settings).recordVisit(QStringLiteral("m:a"));
    NavHistory history(std::make_shared<test::FailingBox>(settings));
    EXPECT_THROW(history.recordVisit(QStringLiteral("m:b")), StorageError);
    EXPECT_THROW(history.toggleFavorite(QStringLiteral("m:b")), StorageError);
    EXPECT_THROW(history.clearRecents(), StorageError);
    // The same object is asked again after its failed writes: it must not show m:b, which was
    // never saved.
    EXPECT_EQ(history.recents(), QStringList{"m:a"});
    EXPECT_TRUE(history.favorites().isEmpty());
}
