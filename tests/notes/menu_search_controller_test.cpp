/*
 * These tests drive MenuSearchController the way a typing user would: setText starts a wait, the
 * event loop is pumped, and the changed signal marks when query, result, tools and drugs may be
 * read. One group needs no stored data and checks the wait, the trimming rule and dispose. Another
 * fills the tree store and holds an index build open from the test thread, so that the state
 * during the build can be observed. The last swaps in a fixed tool table and a recording drug
 * search, to check which source is asked, with what text and how often.
 */
#include "accounts/account_boxes.h"
#include "accounts/user_access.h"
#include "common/test_support.h"
#include "notes/menu_search_controller.h"
#include "notes/search_warmup.h"
#include "notes/tool_search.h"
#include "reference/document_store.h"
#include "reference/tree_test_support.h"

#include <QElapsedTimer>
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

    // The pauses stay below the quarter second, unless a loaded machine
    // stretched one: then only the outcome is checked.
    QElapsedTimer pause;
    pause.start();
    search.setText(QStringLiteral("k"));
    test::processEventsFor(150);
    // restart() returns the length of the first pause and begins timing the second, so both pauses
    // are checked separately. Together they last about 300 ms, longer than one wait, so a wait
    // that ran on from "k" would have fired by now.
    bool inTime = pause.restart() < MenuSearchController::kDebounceMs;
    search.setText(QStringLiteral("ka"));
    test::processEventsFor(150);
    inTime = inTime && pause.elapsed() < MenuSearchController::kDebounceMs;
    if (inTime) {
        EXPECT_EQ(changed.size(), 0); // the first wait was restarted
        EXPECT_TRUE(search.query().isEmpty());
    }
    ASSERT_TRUE(test::waitFor([&] { return search.query() == QStringLiteral("ka"); }));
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
    // Activity is decided on the trimmed text while query() keeps the text as typed: " a " is
    // three characters long but trims to one, so it stays inactive. Even the empty text gives one
    // changed signal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MenuSearchController search;
        QSignalSpy changed(&search, &MenuSearchController::changed);
        search.setText(QString::fromUtf8(c.text));
        ASSERT_TRUE(test::waitFor([&] { return changed.size() == 1; }));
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
    // 350 ms outlasts the quarter second wait, so a run that survived dispose() would show up
    // here. The text has four characters and would otherwise have made the search active.
    test::processEventsFor(350);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_TRUE(search.query().isEmpty());
}

namespace {

// Adds nothing to TreeTest; it only gives these tests a suite name of their own.
class MenuSearchControllerStoreTest : public test::TreeTest {};

} // namespace

TEST_F(MenuSearchControllerStoreTest, AWaitedBuildIsAnnouncedThenTheSmartResultFollows)
{
    openReferenceBoxes();
    open(kContentFilesBox);
    putMenu(menu("m", "Toksikoloji"));
    ContentItem heavy = note("n", "m");
    // The searched word stands after 400000 filler characters, so a hit shows that the note's body
    // was indexed to its end.
    heavy.noteText = QString(400000, u'a') + QStringLiteral(" parasetamol zehirlenmesi");
    putItem(heavy);
    releaseAll();
    // The build function spins on this flag while the test thread goes on pumping events, hence
    // the atomic. It is captured by reference, so it must outlive the build.
    std::atomic<bool> go = false;
    std::optional<Completer<>> build = prepareSearchIndexes(ContentRepository::allList(),
                                                            DocumentStore::loadSearchTexts(), MenuRepository::allList(),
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
    // The outcome is kept and asserted only after go is set. A failing ASSERT returns at once,
    // which would destroy the flag while the build still loops on it.
    const bool announced = test::waitFor([&] { return !preparing.isEmpty(); }, 1000);
    go = true;
    ASSERT_TRUE(announced);
    ASSERT_TRUE(test::waitFor([&] { return preparing.size() == 2; }));
    // The first signal comes while the build is held and reports preparing; the second comes after
    // its release and carries the result.
    EXPECT_EQ(preparing, (QList<bool>{true, false}));
    ASSERT_EQ(search.result().bodyHits.size(), 1u);
    EXPECT_EQ(search.result().bodyHits[0].item.id, QStringLiteral("n"));
}

namespace {

// A small tool table and a drug search that finds 23 "drugs" (numbers) for
// every query, counting its calls.
class MenuSearchToolsAndDrugsTest : public test::TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        openReferenceBoxes();
        open(kContentFilesBox);
        open(kAccessBox);
        table = {{QStringLiteral("Kredi Hesaplama"),
                  QStringLiteral("calculate"),
                  {QStringLiteral("kredi")},
                  AppFeature::calculators,
                  {}},
                 {QStringLiteral("Pazar"),
                  QStringLiteral("storefront"),
                  {QStringLiteral("kredi pazar")},
                  AppFeature::market,
                  {}}};
        // The explicit reference return type matters: without it the lambda would return a copy of
        // the table instead of the fixture's own.
        setToolTableSource([this]() -> const std::vector<ToolSearchEntry>& { return table; });
        MenuSearchController::setDrugSearchSource([this](const QString& query) {
            asked << query;
            // Eight matches are handed over with a total of 23, so a test can tell the shown list
            // from the full count.
            return MenuSearchController::DrugMatches{std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}, 23};
        });
    }
    // Types the text and waits for the run after it.
    void search(MenuSearchController& c, const char* text)
    {
        // A fresh spy for each call keeps signals of earlier searches from satisfying the wait.
        // The ASSERT below leaves only this helper, not the calling test.
        QSignalSpy changed(&c, &MenuSearchController::changed);
        c.setText(QString::fromUtf8(text));
        ASSERT_TRUE(test::waitFor([&] { return changed.size() >= 1; }, 1000)) << text;
        test::processEventsFor(5);
    }
    static int shownDrugs(const MenuSearchController& c)
    {
        // The pointer form of any_cast gives null instead of throwing when no drugs are held,
        // which counts as zero.
        const auto* drugs = std::any_cast<std::vector<int>>(&c.drugs());
        return drugs ? int(drugs->size()) : 0;
    }
    std::vector<ToolSearchEntry> table;
    QStringList asked;
};

} // namespace

TEST_F(MenuSearchToolsAndDrugsTest, ToolsFromTwoCharactersDrugsFromThree)
{
    releaseAll();
    MenuSearchController c;
    search(c, "k");
    EXPECT_FALSE(c.active());
    EXPECT_TRUE(c.tools().empty());
    search(c, "kr");
    EXPECT_TRUE(c.active());
    // "Pazar" has no "kr" in its title; it is found through its search phrase "kredi pazar".
    EXPECT_EQ(c.tools().size(), 2u);
    EXPECT_EQ(shownDrugs(c), 0);
    EXPECT_TRUE(asked.isEmpty());
    search(c, " kre ");
    EXPECT_EQ(c.drugTotal(), 23);
    EXPECT_EQ(shownDrugs(c), 8);
    EXPECT_EQ(asked, QStringList{QStringLiteral("kre")}); // the trimmed query
    search(c, "");
    EXPECT_FALSE(c.active());
    EXPECT_EQ(c.drugTotal(), 0);
    EXPECT_TRUE(c.tools().empty());
    // Neither text can match a tool: the first is long but in no entry, the second trims to
    // nothing.
    for (const QString& odd : {QString(500, u'ğ'), QStringLiteral("      ")}) {
        // The temporary byte array lives until the end of the full call, so the pointer stays
        // valid while search() waits.
        search(c, odd.toUtf8().constData());
        EXPECT_TRUE(c.tools().empty());
    }
}

TEST_F(MenuSearchToolsAndDrugsTest, AVisitorGetsNeitherSwitchedOffToolsNorSwitchedOffDrugs)
{
    BoxStore::box(kAccessBox)->put(UserAccess::featureKey(AppFeature::drugDb), Record(false));
    BoxStore::box(kAccessBox)->put(UserAccess::featureKey(AppFeature::market), Record(false));
    releaseAll();
    MenuSearchController c;
    search(c, "kredi");
    // "kredi" matches both entries of the table and is long enough for drugs, so whatever is
    // missing here is missing because of the two switches.
    ASSERT_EQ(c.tools().size(), 1u);
    EXPECT_EQ(c.tools()[0].title, QStringLiteral("Kredi Hesaplama"));
    EXPECT_EQ(c.drugTotal(), 0);
    EXPECT_FALSE(c.drugs().has_value());
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(MenuSearchToolsAndDrugsTest, FastTypingSearchesOnceWithTheLastText)
{
    releaseAll();
    MenuSearchController c;
    QSignalSpy changed(&c, &MenuSearchController::changed);
    // Each pause stays below the quarter second, unless a loaded machine
    // stretched one: then only the last text is checked.
    bool inTime = true;
    QElapsedTimer pause;
    // Five pauses of 60 ms add up to 300 ms, more than one wait. A single run therefore proves
    // that each keystroke restarts the wait.
    for (const char* t : {"k", "kr", "kre", "kred", "kredi"}) {
        pause.start();
        c.setText(QString::fromUtf8(t));
        test::processEventsFor(60);
        inTime = inTime && pause.elapsed() < MenuSearchController::kDebounceMs;
    }
    // The wait looks for the last text rather than the first signal, because a slow machine may
    // have run a shorter text before it. The empty check comes first since last() needs an
    // element.
    ASSERT_TRUE(test::waitFor([&] { return !asked.isEmpty() && asked.last() == QStringLiteral("kredi"); }));
    // Leaves time for a surplus second run to appear before the counts are checked.
    test::processEventsFor(300);
    EXPECT_EQ(asked.last(), QStringLiteral("kredi"));
    if (inTime) {
        EXPECT_EQ(changed.size(), 1);
        EXPECT_EQ(asked, QStringList{QStringLiteral("kredi")});
    }
}

TEST_F(MenuSearchToolsAndDrugsTest, DocumentTextsArrivingAfterTheFirstAnswerRepeatTheSearch)
{
    putMenu(menu("m", "Belgeler"));
    ContentItem doc = test::item("d", "m");
    doc.type = ContentType::document;
    doc.title = QStringLiteral("Genelge");
    doc.fileId = QStringLiteral("f1");
    putItem(doc);
    Record stored = Record::object();
    stored["text"] = std::string("eşdeğer ilaç uygulaması zorunluluk");
    // The text is stored under the item's fileId, which ties it to the document. The title
    // "Genelge" lacks the searched word, so only this text can give the hit.
    BoxStore::box(kContentFilesBox)->put(QStringLiteral("f1"), stored);
    // The record was put straight into the box, so texts loaded earlier have to be dropped for it
    // to be seen.
    DocumentStore::invalidateSearchTexts();
    releaseAll();

    MenuSearchController c;
    QList<int> hits;
    QObject::connect(&c, &MenuSearchController::changed, [&] {
        // Signals sent while preparing carry no final answer and would add a misleading count.
        if (!c.preparing())
            hits << int(c.result().bodyHits.size());
    });
    c.setText(QStringLiteral("zorunluluk"));
    ASSERT_TRUE(test::waitFor([&] { return hits.size() >= 2; }, 3000));
    // The first answer comes without the document's text and finds nothing; the repeated search
    // finds one hit with no further setText.
    EXPECT_EQ(hits.first(), 0);
    EXPECT_EQ(hits.last(), 1);
    ASSERT_EQ(c.result().bodyHits.size(), 1u);
    EXPECT_EQ(c.result().bodyHits[0].item.id, QStringLiteral("d"));

    // A controller disposed before the texts arrive does nothing more.
    MenuSearchController gone;
    QSignalSpy changed(&gone, &MenuSearchController::changed);
    gone.setText(QStringLiteral("zorunluluk"));
    ASSERT_TRUE(test::waitFor([&] { return changed.size() >= 1; }));
    gone.dispose();
    // Counted after dispose(), so it does not matter how many signals came before; only a later
    // one fails the test.
    const int seen = int(changed.size());
    test::processEventsFor(50);
    EXPECT_EQ(changed.size(), seen);
}

TEST_F(MenuSearchControllerStoreTest, AControllerDisposedDuringTheBuildDoesNothingMore)
{
    openReferenceBoxes();
    open(kContentFilesBox);
    putMenu(menu("m", "Toksikoloji"));
    ContentItem heavy = note("n", "m");
    heavy.noteText = QString(400000, u'a') + QStringLiteral(" parasetamol");
    putItem(heavy);
    releaseAll();
    std::atomic<bool> go = false;
    std::optional<Completer<>> build = prepareSearchIndexes(ContentRepository::allList(),
                                                            DocumentStore::loadSearchTexts(), MenuRepository::allList(),
                                                            [&go](const SearchIndexJob& job) {
                                                                while (!go)
                                                                    QThread::msleep(2);
                                                                return buildSearchIndexParts(job);
                                                            });
    ASSERT_TRUE(build);
    MenuSearchController search;
    QSignalSpy changed(&search, &MenuSearchController::changed);
    search.setText(QStringLiteral("parasetamol"));
    const bool announced = test::waitFor([&] { return changed.size() == 1; }, 1000);
    // Disposing comes before the release, so the build is certain to finish with the controller
    // already disposed.
    search.dispose();
    go = true;
    ASSERT_TRUE(announced);
    // dispose() leaves the last announced state standing, and no later run clears it.
    EXPECT_TRUE(search.preparing());
    // Running the build's future to its end makes sure the completion really happened; the extra
    // 100 ms then lets queued follow-ups run.
    test::runTask(build->future());
    test::processEventsFor(100);
    EXPECT_EQ(changed.size(), 1);
}
