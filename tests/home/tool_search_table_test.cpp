/*
 * Checks the tool search at two levels. ToolSearchTest asks the table and searchTools() directly
 * which rows exist, which queries find them and which rows the access switches hide from a
 * visitor. HomeSearchTest builds on it and drives a real MenuScreen: it stores data in the boxes,
 * starts the home screen, types into the search field, waits until the controller has answered,
 * then clicks result cards and looks at the screen now on top. The boxes are shared state, so data
 * and switches are written before the step that reads them. Most waits poll a condition, because
 * results, page changes and usage records may arrive after the triggering call returns.
 */
#include "menu_test_support.h"

#include "accounts/user_access.h"
#include "calculators/ui/hesaplamalar_screen.h"
#include "common/themed_look.h"
#include "drugs/drug_boxes.h"
#include "drugs/ui/paid_drug_detail_screen.h"
#include "drugs/ui/paid_drugs_screen.h"
#include "home/tool_search_table.h"
#include "notes/menu_search_controller.h"
#include "notes/search_warmup.h"
#include "notes/tool_search.h"
#include "notes/ui/global_search_results.h"
#include "reference/content_repository.h"
#include "reference/content_store.h"
#include "reference/document_store.h"
#include "reference/menu_repository.h"
#include "widgets/list_card.h"

#include <QLabel>
#include <QLineEdit>
#include <QThread>

#include <atomic>

using namespace rudo;
using rudo::test::MenuScreenFixture;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

class ToolSearchTest : public MenuScreenFixture {
protected:
    // Runs before each test body, so every test here and in the derived fixture finds the table
    // installed on top of the base fixture's setup.
    void SetUp() override
    {
        MenuScreenFixture::SetUp();
        installToolSearchTable();
    }
    // Writes the device switch straight into the access box under the feature's key, which lets a
    // test change what a visitor may see without logging in.
    static void setSwitch(AppFeature feature, bool on)
    {
        BoxStore::box(kAccessBox)->put(UserAccess::featureKey(feature), Record(on));
    }
    // Keeps the order of the results, so comparing with a QStringList checks the ranking as well
    // as the set of rows.
    static QStringList titles(const std::vector<ToolSearchEntry>& found)
    {
        QStringList out;
        for (const ToolSearchEntry& e : found)
            out << e.title;
        return out;
    }
    // Row numbers start at 1 while the table's index starts at 0: row(62) reads at(61), and row(0)
    // is not valid.
    static QString row(int number) { return toolSearchTable().at(number - 1).title; }
};

} // namespace

TEST_F(ToolSearchTest, TheTableHasItsRowsInOrderEachWithAPage)
{
    const auto& table = toolSearchTable();
    // Fatal on a mismatch, since the row() calls below, up to row(62), need that many entries.
    ASSERT_EQ(table.size(), 62u);
    EXPECT_EQ(row(1), QStringLiteral("Hesaplamalar"));
    EXPECT_EQ(row(32), QStringLiteral("Dodoz Odiroze / Hayatım"));
    EXPECT_EQ(row(33), QStringLiteral("Dodoz Odiroze"));
    EXPECT_EQ(row(34), QStringLiteral("Devav Ododida"));
    EXPECT_EQ(row(62), QStringLiteral("Hasta Takip Asistanı"));
    for (const ToolSearchEntry& e : table) {
        SCOPED_TRACE(e.title.toStdString());
        EXPECT_FALSE(e.icon.isEmpty());
        EXPECT_FALSE(e.keywords.isEmpty());
        // An empty builder would make opening the row impossible. The trace above names the row
        // that failed.
        ASSERT_TRUE(e.builder);
    }
}

TEST_F(ToolSearchTest, QueriesFindTheirRowsInTableOrder)
{
    logIn();
    const bool loggedIn = true;
    // The expected rows rise from 1 to 10, so matches come back in table order and not by how well
    // they fit.
    EXPECT_EQ(titles(searchTools(QStringLiteral("hesap"), loggedIn)),
              (QStringList{row(1), row(4), row(5), row(8), row(9), row(10)}));
    EXPECT_EQ(titles(searchTools(QStringLiteral("nerede en ucuz"), loggedIn)),
              (QStringList{QStringLiteral("Pazar"), QStringLiteral("Eczacı Pazaryeri"),
                           QStringLiteral("Net Maliyet Hesaplayıcı"), QStringLiteral("Alışlarımda En Ucuz")}));
    // Queries typed with plain ASCII letters must still reach titles with Turkish ones: "sifre"
    // finds "Şifrelerim" and "cek senet" finds "Çek/Senet Takibi".
    EXPECT_EQ(titles(searchTools(QStringLiteral("sifre"), loggedIn)), QStringList{QStringLiteral("Şifrelerim")});
    EXPECT_EQ(titles(searchTools(QStringLiteral("cek senet"), loggedIn)),
              QStringList{QStringLiteral("Çek/Senet Takibi")});
    EXPECT_TRUE(titles(searchTools(QStringLiteral("ilac"), loggedIn)).contains(QStringLiteral("Günlük İş Listesi")));
    // Single letters and blanks are no tokens.
    for (const char* q : {"h", "h e s", "", "   "})
        EXPECT_TRUE(searchTools(QString::fromUtf8(q), loggedIn).empty()) << q;
    // A very long token that matches nothing must give an empty result like any other miss.
    EXPECT_TRUE(searchTools(QString(500, QLatin1Char('x')), loggedIn).empty());
}

TEST_F(ToolSearchTest, AVisitorGetsOnlyTheRowsTheDeviceSwitchesAllow)
{
    const QString cheap = QStringLiteral("nerede en ucuz");
    // Both switches are set explicitly so the outcome doesn't rest on their defaults. The query
    // has four matches; with personal off "Alışlarımda En Ucuz" drops out and three remain, and
    // switching it on brings the fourth back.
    setSwitch(AppFeature::personal, false);
    setSwitch(AppFeature::market, true);
    EXPECT_EQ(titles(searchTools(cheap, false)),
              (QStringList{QStringLiteral("Pazar"), QStringLiteral("Eczacı Pazaryeri"),
                           QStringLiteral("Net Maliyet Hesaplayıcı")}));
    setSwitch(AppFeature::personal, true);
    EXPECT_EQ(searchTools(cheap, false).size(), 4u);

    setSwitch(AppFeature::market, false);
    // Several queries are tried because a market row can be reached through different words; none
    // of them may return one while the switch is off.
    for (const char* q : {"nerede en ucuz", "pazar", "net maliyet", "mal fazlası"})
        for (const ToolSearchEntry& e : searchTools(QString::fromUtf8(q), false))
            EXPECT_NE(e.feature, AppFeature::market) << q;
    EXPECT_EQ(searchTools(QStringLiteral("pazar"), true).size(), 2u); // a logged-in user has every row
}

TEST_F(ToolSearchTest, BuildersMakeTheExistingScreensOrTheSharedPlaceholder)
{
    // The builder returns a bare widget without a parent here, so the unique_ptr takes ownership
    // and deletes it at the end of the test.
    std::unique_ptr<QWidget> hub(toolSearchTable().at(0).builder());
    EXPECT_TRUE(qobject_cast<HesaplamalarScreen*>(hub.get()));
    std::unique_ptr<QWidget> drugs(toolSearchTable().at(16).builder());
    EXPECT_TRUE(qobject_cast<PaidDrugsScreen*>(drugs.get()));
    // Index 46 is row 47. Its page is the shared placeholder, recognised by labels that show the
    // row's own title and the "not ready yet" sentence.
    std::unique_ptr<QWidget> pending(toolSearchTable().at(46).builder()); // Şifrelerim
    QStringList texts;
    for (QLabel* l : pending->findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Şifrelerim")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Bu bölüm henüz hazır değil.")));
}

namespace {

// Adds stored data and helpers for typing a query and finding the visible result list to the table
// fixture.
class HomeSearchTest : public ToolSearchTest {
protected:
    // 23 reimbursed drugs whose names hold "parasetamol", and a menu and a note
    // that mention it.
    void putData()
    {
        putMenu(menu("k", "Parasetamol Zehirlenmesi"));
        putItem(note("n", "k", 0, "Parasetamol dozu aşıldığında asetilsistein verilir."));
        auto drugs = BoxStore::openBox(kPaidDrugsBox);
        for (int i = 1; i <= 23; ++i) {
            Record drug = Record::object();
            // The number is padded to two digits, so i = 1 gives 8699000000001 and i = 23 gives
            // 8699000000023, all 13 digits long. The tests find a drug's card by this barcode.
            const std::string barcode = QStringLiteral("86990000000%1").arg(i, 2, 10, QLatin1Char('0')).toStdString();
            drug["barcode"] = barcode;
            drug["name"] = QStringLiteral("ÖRNEK PARASETAMOL %1 MG 20 TABLET").arg(100 + i).toStdString();
            drug["activeSubstance"] = "Parasetamol";
            drugs->put(QString::fromStdString(barcode), drug);
        }
    }
    GlobalSearchResultsList* typeAndWait(MenuScreen* screen, const QString& text)
    {
        // keyClicks adds to the text already there, so the field is emptied first. Waiting for the
        // controller's query to empty matters when the same word is typed twice: otherwise the old
        // query would already equal the text and the wait below could end on the earlier results.
        if (!screen->searchField()->text().isEmpty()) {
            screen->searchField()->clear();
            EXPECT_TRUE(waitFor([&] { return screen->searchController()->query().isEmpty(); }));
        }
        QTest::keyClicks(screen->searchField(), text);
        EXPECT_TRUE(waitFor(
            [&] {
                // A visible list alone is not enough: it could belong to a partly typed query or
                // to an index still being prepared.
                return shown(screen) && screen->searchController()->query() == text
                       && !screen->searchController()->preparing();
            },
            10000));
        // Null if the wait ran out, so callers assert on the pointer before using it.
        return shown(screen);
    }
    // The list on screen (a replaced one may still wait for its deletion).
    static GlobalSearchResultsList* shown(MenuScreen* screen)
    {
        // isVisible() is also false while another screen covers this one, so null can mean that
        // the menu screen is not on top.
        for (GlobalSearchResultsList* list : screen->findChildren<GlobalSearchResultsList*>())
            if (list->isVisible())
                return list;
        return nullptr;
    }
    // Joins the dumps of all usage records into one string, so a test can look for a tag without
    // knowing its key.
    static QString usageText()
    {
        QString all;
        for (const BoxKey& key : BoxStore::box(kUsageStatsBox)->keys())
            all += QString::fromStdString(BoxStore::box(kUsageStatsBox)->get(key)->dump());
        return all;
    }
};

} // namespace

TEST_F(HomeSearchTest, ATappedToolIsRecordedAndOpened)
{
    logIn();
    MenuScreen* home = startHome();
    GlobalSearchResultsList* results = typeAndWait(home, QStringLiteral("hesap"));
    ASSERT_TRUE(results);
    auto* card = results->findChild<ListCard*>(QStringLiteral("arac-sonuc-Hesaplamalar"));
    ASSERT_TRUE(card);
    QTest::mouseClick(card, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return qobject_cast<HesaplamalarScreen*>(top()) != nullptr; }));
    // Waited for separately, since the record may be written after the page is already open.
    ASSERT_TRUE(waitFor([&] { return usageText().contains(QStringLiteral("arac:arama/Hesaplamalar")); }));
}

TEST_F(HomeSearchTest, DrugsFollowTheDrugSwitchAndOpenTheCardOrTheList)
{
    putData();
    BoxStore::box(kAccessBox)->put(UserAccess::featureKey(AppFeature::drugDb), Record(false));
    MenuScreen* home = startHome();
    GlobalSearchResultsList* results = typeAndWait(home, QStringLiteral("parasetamol"));
    ASSERT_TRUE(results);
    // The drug group must be missing altogether, header and "show all" card included, while the
    // menu hit below proves that the search itself ran.
    EXPECT_FALSE(results->findChild<QWidget*>(QStringLiteral("searchDrugsHeader")));
    EXPECT_FALSE(results->findChild<ListCard*>(QStringLiteral("ilac-sonuc-tumu")));
    EXPECT_FALSE(results->result().menus.empty());

    logIn();
    processEventsFor(20);
    // The same query again after login; the returned pointer replaces the old one, whose list may
    // have been swapped out.
    results = typeAndWait(home, QStringLiteral("parasetamol"));
    ASSERT_TRUE(results);
    EXPECT_EQ(home->searchController()->drugTotal(), 23);
    int drugCards = 0;
    // The prefix includes the start of the barcodes, so the "ilac-sonuc-tumu" card is not counted.
    // The total stays 23 while the cards stop at kMaxDrugs.
    for (ListCard* c : results->findChildren<ListCard*>())
        drugCards += c->objectName().startsWith(QStringLiteral("ilac-sonuc-86990"));
    EXPECT_EQ(drugCards, MenuSearchController::kMaxDrugs);
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("home_search_all_groups_1000x720")));
    {
        test::ThemedLook large(1.3);
        window.resize(420, 760);
        processEventsFor(40);
        EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("home_search_narrow_large_text")));
    }
    window.resize(1000, 720);
    processEventsFor(20);

    auto* first = results->findChild<ListCard*>(QStringLiteral("ilac-sonuc-8699000000001"));
    ASSERT_TRUE(first);
    QTest::mouseClick(first, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return qobject_cast<PaidDrugDetailScreen*>(top()) != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return usageText().contains(QStringLiteral("arac:arama/ilac")); }));
    shell->pop();
    // After the pop the home list has to become visible again, and it is looked up anew in case it
    // was rebuilt.
    ASSERT_TRUE(waitFor([&] { return shown(home) != nullptr; }));
    results = shown(home);
    ASSERT_TRUE(results);
    auto* all = results->findChild<ListCard*>(QStringLiteral("ilac-sonuc-tumu"));
    ASSERT_TRUE(all);
    QTest::mouseClick(all, Qt::LeftButton);
    PaidDrugsScreen* list = nullptr;
    // The lambda assigns the screen to list while testing it, so the pointer is ready once the
    // wait succeeds.
    ASSERT_TRUE(waitFor([&] { return (list = qobject_cast<PaidDrugsScreen*>(top())) != nullptr; }));
    EXPECT_EQ(list->initialQuery(), QStringLiteral("parasetamol"));
}

TEST_F(HomeSearchTest, EveryGroupAndTheWaitForALargeIndexAreShownUnclipped)
{
    logIn();
    putMenu(menu("k", "Kalsiyum Dengesi"));
    ContentItem item = note("c", "k", 0, "Kalsiyum takviyesi yemekle birlikte alınır.");
    item.title = QStringLiteral("Kalsiyum takviyesi");
    putItem(item);
    putItem(note("b", "k", 1, "Hiperkalsemide kalsiyum düzeyi izlenir."));
    Record drug = Record::object();
    drug["barcode"] = "8699000000099";
    drug["name"] = "ÖRNEK KALSİYUM 600 MG 30 TABLET";
    drug["activeSubstance"] = "Kalsiyum karbonat";
    BoxStore::openBox(kPaidDrugsBox)->put(QStringLiteral("8699000000099"), drug);

    MenuScreen* home = startHome();
    GlobalSearchResultsList* results = typeAndWait(home, QStringLiteral("kalsiyum"));
    ASSERT_TRUE(results);
    for (const char* header : {"searchToolsHeader", "searchDrugsHeader", "searchMenusHeader", "searchContentsHeader"})
        EXPECT_TRUE(results->findChild<QWidget*>(QString::fromUtf8(header))) << header;
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("home_search_groups_1000x720")));
    home->searchField()->clear();
    ASSERT_TRUE(waitFor([&] { return home->body() == MenuScreen::Body::home; }));

    // A large reference still being indexed: the menu screen says so, then shows the results.
    ContentItem heavy = note("h", "k", 2);
    // "glukonat" appears in no other record this test stores, so a later hit must come from this
    // note.
    heavy.noteText = QString(400000, u'a') + QStringLiteral(" kalsiyum glukonat");
    test::runTask(ContentStore::write(heavy.id, heavy.toMap()));
    std::atomic<bool> go = false;
    // The note has to be stored before this call, because the lists to index are read as its
    // arguments.
    std::optional<Completer<>> build = prepareSearchIndexes(ContentRepository::allList(),
                                                            DocumentStore::loadSearchTexts(), MenuRepository::allList(),
                                                            [&go](const SearchIndexJob& job) {
                                                                // Holds the build until the test sets go, which
                                                                // keeps the preparing state on screen long enough to
                                                                // check. The flag is atomic because the loop must
                                                                // run on another thread than the test; on the same
                                                                // one it would never end.
                                                                while (!go)
                                                                    QThread::msleep(2);
                                                                return buildSearchIndexParts(job);
                                                            });
    ASSERT_TRUE(build);
    auto* screen = new MenuScreen(QStringLiteral("k"), QStringLiteral("Kalsiyum Dengesi"));
    shell->push(screen);
    processEventsFor(10);
    QTest::keyClicks(screen->searchField(), QStringLiteral("glukonat"));
    // Kept in a variable instead of asserted at once: a failed assertion returns from the test,
    // and go must be set first or the build would wait forever.
    const bool waiting = waitFor([&] { return screen->findChild<QWidget*>(QStringLiteral("searchPreparing")); }, 2000);
    if (waiting) {
        EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("menu_search_preparing_1000x720")));
        test::ThemedLook large(1.3);
        window.resize(420, 760);
        processEventsFor(40);
        EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("menu_search_preparing_narrow_large_text")));
    }
    go = true;
    ASSERT_TRUE(waiting);
    window.resize(1000, 720);
    // Body hits can appear only after the released build has finished and the screen has replaced
    // its waiting notice with results.
    ASSERT_TRUE(waitFor(
        [&] {
            GlobalSearchResultsList* list = shown(screen);
            return list && !list->result().bodyHits.empty();
        },
        5000));
}
