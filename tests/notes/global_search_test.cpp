/*
 * Checks the search over menu titles, note titles and note bodies, from the plain search through
 * merging, synonyms, brand names and spelling correction to the building of its indexes. Small
 * menu and note lists are built by helpers, searched, and compared by id, which also pins the
 * order of the hits. Indexes belong to the list objects they were built from, so whether a test
 * reuses a list or makes a new one decides whether an index is reused. The warm-up tests prepare
 * indexes ahead of a search, and the last test compares indexed results with a plain scan.
 */
#include "notes/global_search.h"
#include "notes/search_warmup.h"

#include "common/test_support.h"
#include "drugs/paid_drug.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using namespace rudo;

namespace {

// The id of the branch that the search hides: menus below it and notes in it or below it stay out
// of the results, while the menu itself can be found by its title.
const QString kHidden = QStringLiteral("b5a4e422-f6a1-4da3-9888-b295805d65b6");

// By default a published menu at the top level; tests pass a parent or the flag only where the
// tree matters.
MenuNode menu(const QString& id, const QString& title, const std::optional<QString>& parent = std::nullopt,
              bool published = true)
{
    MenuNode m;
    m.id = id;
    m.title = title;
    m.parentId = parent;
    m.isPublished = published;
    return m;
}

// An empty text leaves noteText unset, so such a note can be found by its title alone.
ContentItem note(const QString& id, const QString& menuId, const QString& title, const QString& text = {},
                 const std::optional<QString>& review = std::nullopt)
{
    ContentItem c;
    c.id = id;
    c.menuNodeId = menuId;
    c.title = title;
    c.type = ContentType::note;
    if (!text.isEmpty())
        c.noteText = text;
    c.reviewStatus = review;
    return c;
}

// Each call makes a new list object, even for equal menus, so indexes built for an earlier list do
// not apply to it.
MenuList menus(std::vector<MenuNode> list) { return std::make_shared<const std::vector<MenuNode>>(std::move(list)); }
ContentList contents(std::vector<ContentItem> list)
{
    return std::make_shared<const std::vector<ContentItem>>(std::move(list));
}

QStringList menuIds(const GlobalSearchResult& r)
{
    QStringList ids;
    for (const MenuNode& m : r.menus)
        ids << m.id;
    return ids;
}
QStringList contentIds(const GlobalSearchResult& r)
{
    QStringList ids;
    for (const ContentItem& c : r.contents)
        ids << c.id;
    return ids;
}
QStringList hitIds(const GlobalSearchResult& r)
{
    QStringList ids;
    for (const NoteSearchHit& h : r.bodyHits)
        ids << h.item.id;
    return ids;
}

PaidDrug drug(const QString& name, const std::optional<QString>& substance)
{
    PaidDrug d;
    d.name = name;
    d.activeSubstance = substance;
    return d;
}

} // namespace

TEST(GlobalSearchTest, ShortQueriesGiveNothingAndEveryTokenMustBeInATitle)
{
    const auto m = menus({menu("m1", "Kan tahlili"), menu("m2", "Kan sulandırıcılar"), menu("m3", "Ka")});
    const auto c = contents({note("c1", "m1", "Kan değerleri", "kan sulandırıcı ilaçlar")});
    // Single letters do not count as search words, so "k a n" gives nothing although it has three
    // letters. Even the menu map stays empty, which shows that the search stops before doing any
    // work.
    for (const char* q : {"k", " k ", "a b", "k a n"}) {
        const GlobalSearchResult r = searchAll(c, m, QString::fromUtf8(q));
        EXPECT_TRUE(r.isEmpty()) << q;
        EXPECT_TRUE(r.tokens.isEmpty()) << q;
        EXPECT_TRUE(r.menuById.isEmpty()) << q;
    }
    // All three titles match, and they come in title order: "Ka", "Kan sulandırıcılar", "Kan
    // tahlili".
    EXPECT_EQ(menuIds(searchAll(c, m, QStringLiteral("ka"))), (QStringList{"m3", "m2", "m1"}));

    const GlobalSearchResult r = searchAll(c, m, QStringLiteral("kan sulandırıcı"));
    // Tokens are in folded form, with ı turned into i. Only m2 has both words in its title. The
    // title of c1 has just the first, but its body has both, so c1 is a body hit.
    EXPECT_EQ(r.tokens, (QStringList{"kan", "sulandirici"}));
    EXPECT_EQ(menuIds(r), QStringList{"m2"});
    EXPECT_TRUE(r.contents.empty());
    EXPECT_EQ(hitIds(r), QStringList{"c1"});
    // The map holds every menu of the list and not just the hits, so breadcrumbs can be made for
    // any of them.
    EXPECT_EQ(r.menuById.size(), 3);
    EXPECT_FALSE(r.hint);
}

TEST(GlobalSearchTest, HiddenAndUnpublishedBranchesStayOut)
{
    // "under" is published but lies below the unpublished "off", so it must stay out too. The
    // parent of "orphan" is not in the list, which does not hide it: it is treated like a
    // top-level menu.
    const auto m = menus({
        menu("root", "Kök aspirin"),
        menu("off", "Kapalı aspirin", QStringLiteral("root"), false),
        menu("under", "Alt aspirin", QStringLiteral("off")),
        menu("orphan", "Yetim aspirin", QStringLiteral("gone")),
        menu(kHidden, "SGK Etken Madde aspirin", QStringLiteral("root")),
        menu("h1", "Gizli aspirin", kHidden),
        menu("h2", "Daha gizli aspirin", QStringLiteral("h1")),
    });
    // Each note tests one rule. "c-unverified" starts with "Aa", so by title it would come first;
    // its review status puts it after the other title hits.
    const auto c = contents({
        note("c-under", "under", "aspirin altta", "aspirin"),
        note("c-orphan", "orphan", "aspirin yetim"),
        note("c-hidden", kHidden, "aspirin gizli dalda", "aspirin"),
        note("c-h2", "h2", "aspirin derinde", "aspirin"),
        note("c-b1", "root", "Ağrı kesiciler", "aspirin aspirin"),
        note("c-b2", "h2", "Gizli not", "aspirin"),
        note("c-unverified", "root", "Aa aspirin", {}, QStringLiteral("dogrulanmadi")),
        note("c-title", "root", "Zz aspirin", "aspirin"),
    });
    const GlobalSearchResult r = searchAll(c, m, QStringLiteral("aspirin"));
    // The hidden branch's own menu can be a hit; nothing below it can.
    EXPECT_EQ(menuIds(r), (QStringList{"root", kHidden, "orphan"}));
    EXPECT_EQ(contentIds(r), (QStringList{"c-title", "c-orphan", "c-unverified"})); // code-unit order: "Z" < "a"
    // Found by title, c-title is not repeated among the body hits.
    EXPECT_EQ(hitIds(r), QStringList{"c-b1"});
    // Breadcrumbs are built from the whole tree, so an unpublished menu still appears in the path
    // even though it is no search hit.
    EXPECT_EQ(r.breadcrumbFor(QStringLiteral("under")), QStringLiteral("Kök aspirin › Kapalı aspirin › Alt aspirin"));
    EXPECT_EQ(r.breadcrumbFor(QStringLiteral("orphan")), QStringLiteral("Yetim aspirin"));
    EXPECT_EQ(r.breadcrumbFor(std::nullopt), QString());
}

TEST(GlobalSearchTest, CapsMoreFlagsAndParentWalksEndAt64)
{
    std::vector<MenuNode> list;
    // One menu more than the 40 that are returned. The numbers are padded to two digits so that
    // title order is also number order and m0 comes first.
    for (int i = 0; i < 41; ++i)
        list.push_back(menu(QStringLiteral("m%1").arg(i), QStringLiteral("Menü %1").arg(i, 2, 10, QLatin1Char('0'))));
    // A chain 70 deep whose top is unpublished: beyond 64 steps it is not seen.
    for (int i = 0; i < 70; ++i)
        list.push_back(menu(QStringLiteral("d%1").arg(i), QStringLiteral("Derin %1").arg(i),
                            i ? std::optional<QString>(QStringLiteral("d%1").arg(i - 1)) : std::nullopt, i != 0));
    // A stored parent cycle.
    list.push_back(menu("x", "Döngü x", QStringLiteral("y")));
    list.push_back(menu("y", "Döngü y", QStringLiteral("x")));
    std::vector<ContentItem> items;
    // One note more than the 60 body hits that are returned; the words are in the body only, so
    // the cap on titles is not involved.
    for (int i = 0; i < 61; ++i)
        items.push_back(
            note(QStringLiteral("n%1").arg(i), "m0", QStringLiteral("Not %1").arg(i), QStringLiteral("ortak sözcük")));
    // Holds only one of the two words searched for below, so it does not add to those 61 matches.
    // It serves the cycle check at the end.
    items.push_back(note("cyc", "x", "Döngü notu", QStringLiteral("ortak")));
    const auto m = menus(list);
    const auto c = contents(items);

    GlobalSearchResult r = searchAll(c, m, QStringLiteral("menü"));
    EXPECT_EQ(r.menus.size(), 40u);
    EXPECT_TRUE(r.moreTitles);
    EXPECT_EQ(r.menus.front().id, QStringLiteral("m0"));

    r = searchAll(c, m, QStringLiteral("ortak sözcük"));
    EXPECT_EQ(r.bodyHits.size(), 60u);
    EXPECT_TRUE(r.moreBodies);
    EXPECT_FALSE(r.moreTitles);

    // The path holds at most 64 menus counted upwards from the one asked for, so from d69 it
    // reaches d6 and the upper part is cut off.
    const QStringList crumbs = r.breadcrumbFor(QStringLiteral("d69")).split(QStringLiteral(" › "));
    ASSERT_EQ(crumbs.size(), 64);
    EXPECT_EQ(crumbs.front(), QStringLiteral("Derin 6"));
    EXPECT_EQ(crumbs.back(), QStringLiteral("Derin 69"));

    // The walk from d63 covers d63 to d0, exactly 64 menus, and meets the unpublished top, so d63
    // is hidden. From d64 it ends at d1 and sees nothing unpublished, which leaves d64 to d69 as
    // hits.
    r = searchAll(c, m, QStringLiteral("derin"));
    EXPECT_EQ(r.menus.size(), 6u); // d64 … d69 lie more than 64 menus below the unpublished top
    r = searchAll(c, m, QStringLiteral("döngü"));
    EXPECT_EQ(menuIds(r), (QStringList{"x", "y"}));
    EXPECT_EQ(contentIds(r), QStringList{"cyc"});
    // x and y are each other's parent, so the path alternates between them until the limit of 64
    // stops it. Without that limit the walk would not end.
    EXPECT_EQ(r.breadcrumbFor(QStringLiteral("x")).split(QStringLiteral(" › ")).size(), 64);
}

TEST(GlobalSearchTest, TitleIndexesFollowTheListObjects)
{
    auto m = menus({menu("m1", "Birinci")});
    const auto c = contents({});
    EXPECT_EQ(menuIds(searchAll(c, m, QStringLiteral("birinci"))), QStringList{"m1"});
    std::optional<SearchIndexPlan> current = planSearchIndexes(c, {}, m);
    ASSERT_TRUE(current); // only the vocabulary, which a plain search never builds
    // The search above has already built both title indexes for these two lists, and with no notes
    // there is no body index to plan.
    EXPECT_FALSE(current->job.rebuildMenus || current->job.rebuildContents || current->notePlan);
    EXPECT_TRUE(current->job.rebuildVocabulary);
    m = menus({menu("m2", "İkinci")});
    EXPECT_EQ(menuIds(searchAll(c, m, QStringLiteral("ikinci"))), QStringList{"m2"});
    // Another new menu list but the same content list, so only the menu index is out of date.
    const auto plan = planSearchIndexes(c, {}, menus({}));
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->job.rebuildMenus);
    EXPECT_FALSE(plan->job.rebuildContents);
    EXPECT_FALSE(plan->job.noteSource);
}

TEST(GlobalSearchTest, CodeTitles)
{
    // A code starts with one capital from A to Z and two digits; anything may follow. The rejected
    // titles are too short, start with a small letter, a digit or a letter outside A to Z, or lack
    // the two digits.
    for (const char* t : {"A10", "A10BA02 - Metformin", "Z99x"})
        EXPECT_TRUE(isCodeTitle(QString::fromUtf8(t))) << t;
    for (const char* t : {"A1", "a10", "AB1", "Ç10", "1A0", "A1B"})
        EXPECT_FALSE(isCodeTitle(QString::fromUtf8(t))) << t;
}

TEST(GlobalSearchTest, MergeAddsOnlyWhatIsNewAndKeepsA)
{
    GlobalSearchResult a;
    a.tokens = {"a"};
    a.contents = {note("c1", "m", "C1")};
    a.menuById.insert("m", menu("m", "M"));
    GlobalSearchResult b;
    b.tokens = {"b", "a"};
    // The body hit is a note that "a" already has as a title hit, so "b" brings nothing new. The
    // merge then returns "a" as it was, without the extra token or the flag.
    b.bodyHits = {NoteSearchHit{note("c1", "m", "C1"), 1}};
    b.moreBodies = true;
    const GlobalSearchResult same = mergeSearchResults(a, b);
    EXPECT_EQ(same.tokens, QStringList{"a"});
    EXPECT_FALSE(same.moreBodies);

    for (int i = 0; i < 45; ++i)
        b.menus.push_back(menu(QStringLiteral("m%1").arg(i), "M"));
    // Now "b" brings 45 new menus: 40 are kept and the title flag reports the rest. Only the token
    // "b" is added since "a" is there already, and the hint given to "a" is not carried over.
    const GlobalSearchResult merged = mergeSearchResults(withHint(a, "x"), b);
    EXPECT_EQ(merged.tokens, (QStringList{"a", "b"}));
    EXPECT_EQ(merged.menus.size(), 40u);
    EXPECT_TRUE(merged.moreTitles);
    EXPECT_TRUE(merged.moreBodies);
    EXPECT_TRUE(merged.bodyHits.empty());
    EXPECT_EQ(merged.menuById.size(), 1);
    EXPECT_FALSE(merged.hint);
}

TEST(GlobalSearchTest, BrandMapSkipsCombinationsShortAndDigitBrands)
{
    // The list itself stays modifiable, so that the end of the test can make it grow without
    // creating a new object.
    auto drugs = std::make_shared<std::vector<PaidDrug>>(std::vector<PaidDrug>{
        drug("PAROL 500 MG TABLET", QStringLiteral("PARASETAMOL")),
        drug("PAROL PLUS", QStringLiteral("IBUPROFEN")),
        drug("Coraspin 100", QStringLiteral(" Asetilsalisilik asit ")),
        drug("Kombi tablet", QStringLiteral("Parasetamol + Kafein")),
        drug("Nurofen tablet", QStringLiteral("ibuprofen, psödoefedrin")),
        drug("Ass 100", QStringLiteral("Asetilsalisilik asit")),
        drug("B12vit", QStringLiteral("Siyanokobalamin")),
        drug("Aspirin 500", QStringLiteral("Aspirin")),
        drug("Kalsiyum", QStringLiteral("Kalsiyum karbonat")),
        drug("Noname", std::nullopt),
    });
    const BrandMap& map = brandToSubstance(drugs);
    // The first row of a brand wins, so PAROL PLUS does not change "parol". Rows with "+" or a
    // comma are combinations. "Ass" is too short, "B12vit" contains digits, Aspirin and Kalsiyum
    // only repeat their substance's name, and Noname has no substance.
    EXPECT_TRUE(map == (BrandMap{{"parol", "parasetamol"}, {"coraspin", "asetilsalisilik asit"}}))
        << map.keys().join(',').toStdString();
    // The same list object of the same size is answered from the cache.
    EXPECT_EQ(&brandToSubstance(drugs), &map);
    // The size is part of the cache check: the same object with one more drug must be read again.
    drugs->push_back(drug("Dolorex", QStringLiteral("Diklofenak")));
    EXPECT_TRUE(brandToSubstance(drugs).contains("dolorex"));
}

TEST(GlobalSearchTest, SmartSearchWidensWithSynonymsAndBrands)
{
    const auto m = menus({menu("m", "Ağrı")});
    const auto c = contents({
        note("c1", "m", "Paracetamol dozu", "Yetişkin dozu"),
        note("c2", "m", "Genel", "asetaminofen ve karaciğer"),
        note("c3", "m", "Parasetamol uyarısı", "parasetamol"),
    });
    const BrandMap brands{{"parol", "parasetamol"}, {"minoset", "parasetamol"}};

    GlobalSearchResult r = searchAllSmart(brands, c, {}, m, QStringLiteral("parasetamol"));
    // Hits for the word as typed come first and those of its synonyms are appended: c3 matches
    // directly, c1 through "paracetamol", and the body of c2 through "asetaminofen".
    EXPECT_EQ(contentIds(r), (QStringList{"c3", "c1"}));
    EXPECT_EQ(hitIds(r), QStringList{"c2"});
    EXPECT_EQ(r.tokens, (QStringList{"parasetamol", "paracetamol", "asetaminofen"}));
    EXPECT_EQ(r.hint, QStringLiteral("Eş anlamlılar da arandı: paracetamol, asetaminofen"));

    r = searchAllSmart(brands, c, {}, m, QStringLiteral("Parol"));
    // A brand leads to its substance and no further: c1, titled "Paracetamol", is not found, so
    // the substance's own synonyms are not added on top.
    EXPECT_EQ(contentIds(r), QStringList{"c3"});
    EXPECT_EQ(r.hint, QStringLiteral("Eş anlamlılar da arandı: parasetamol"));

    // Hits as typed: never corrected, and a variant adding nothing is not named.
    r = searchAllSmart(brands, c, {}, m, QStringLiteral("uyarısı"));
    EXPECT_EQ(contentIds(r), QStringList{"c3"});
    EXPECT_FALSE(r.hint);
}

TEST(GlobalSearchTest, SmartSearchCorrectsSpellingOnlyWithoutHits)
{
    const auto m = menus({menu("m", "Şeker hastalığı"), menu("m2", "Amoksisilin"), menu("m3", "Amoksisilin klavulanat"),
                          menu("m4", "Kan"), menu("m5", "Ateş")});
    const auto c = contents({note("c1", "m", "Metformin", "şeker")});
    const BrandMap none;

    // Folding does not turn ş into s, so "seker" really has no hits and needs a correction of one
    // letter.
    GlobalSearchResult r = searchAllSmart(none, c, {}, m, QStringLiteral("seker"));
    EXPECT_EQ(menuIds(r), QStringList{"m"});
    EXPECT_EQ(r.hint, QStringLiteral("\"seker\" için sonuç yok; \"şeker\" arandı."));

    // Two edits away: a missing i is inserted, and the final "ni" is swapped to "in", which counts
    // as one edit. The hint quotes the query without its outer spaces, and the corrected word
    // finds both menus that contain it.
    r = searchAllSmart(none, c, {}, m, QStringLiteral(" amoksislni "));
    EXPECT_EQ(menuIds(r), (QStringList{"m2", "m3"}));
    EXPECT_EQ(r.hint, QStringLiteral("\"amoksislni\" için sonuç yok; \"amoksisilin\" arandı."));

    EXPECT_TRUE(searchAllSmart(none, c, {}, m, QStringLiteral("matfarmun")).isEmpty()); // 3 edits
    EXPECT_EQ(menuIds(searchAllSmart(none, c, {}, m, QStringLiteral("atez"))), QStringList{"m5"});
    EXPECT_TRUE(searchAllSmart(none, c, {}, m, QStringLiteral("atxz")).isEmpty()); // 2 edits, short word
    EXPECT_TRUE(searchAllSmart(none, c, {}, m, QStringLiteral("kq")).isEmpty());   // two letters
    EXPECT_FALSE(searchAllSmart(none, c, {}, m, QStringLiteral("metformin")).hint);
}

TEST(SearchWarmupTest, LightPlansBuildInPlaceAndHeavyOnesOnAWorker)
{
    const auto m = menus({menu("m", "Menü")});
    // The padding, " özel" with its 5 characters and 64 counted for the note add up to 399999, the
    // heaviest plan still built in place. One character more, as in the heavy list below, sends
    // the work to a worker.
    const auto light = contents({note("c", "m", "Not", QString(399999 - 64 - 5, u'a') + QStringLiteral(" özel"))});
    ASSERT_EQ(planSearchIndexes(light, {}, m)->weight(), 399999);
    // No completer comes back for a light plan, so there is nothing to wait for.
    EXPECT_FALSE(prepareSearchIndexes(light, {}, m));
    EXPECT_EQ(hitIds(searchAll(light, m, QStringLiteral("özel"))), QStringList{"c"});
    EXPECT_FALSE(planSearchIndexes(light, {}, m)->notePlan); // built in place

    const auto heavy = contents({note("c", "m", "Not", QString(400000 - 64 - 5, u'a') + QStringLiteral(" özel"))});
    // Atomic because the builder runs on a worker thread while the test reads the count on its
    // own.
    std::atomic<int> builds = 0;
    const SearchIndexBuilder counting = [&builds](const SearchIndexJob& job) {
        ++builds;
        return buildSearchIndexParts(job);
    };
    std::optional<Completer<>> first = prepareSearchIndexes(heavy, {}, m, counting);
    ASSERT_TRUE(first);
    // A second request for the same lists joins the running build instead of starting another: one
    // build completes both, although only the second is waited for.
    std::optional<Completer<>> second = prepareSearchIndexes(heavy, {}, m, counting);
    ASSERT_TRUE(second);
    test::runTask(second->future());
    EXPECT_TRUE(first->isCompleted());
    EXPECT_EQ(builds.load(), 1);
    EXPECT_FALSE(planSearchIndexes(heavy, {}, m)); // everything installed
    EXPECT_EQ(hitIds(searchAll(heavy, m, QStringLiteral("özel"))), QStringList{"c"});
}

TEST(SearchWarmupTest, AFailedBuildLeavesTheNextSearchWorking)
{
    const auto m = menus({menu("m", "Menü")});
    const auto heavy = contents({note("c", "m", "Not", QString(400000, u'a') + QStringLiteral(" özel"))});
    const SearchIndexBuilder failing = [](const SearchIndexJob&) -> SearchIndexParts {
        throw std::runtime_error("disk");
    };
    std::optional<Completer<>> build = prepareSearchIndexes(heavy, {}, m, failing);
    ASSERT_TRUE(build);
    // The future completes even though the builder throws, so code waiting for the warm-up is not
    // stuck or handed the error.
    test::runTask(build->future());
    EXPECT_TRUE(planSearchIndexes(heavy, {}, m)); // nothing installed
    // With no index installed, the search builds what it needs itself and still finds the word at
    // the end of the long text.
    EXPECT_EQ(hitIds(searchAll(heavy, m, QStringLiteral("özel"))), QStringList{"c"});
    EXPECT_EQ(menuIds(searchAll(heavy, m, QStringLiteral("menü"))), QStringList{"m"});
}

// The results of a table of queries are pinned, and the same search with
// every index reading its whole word pool (the plain scan) must give the same
// hits in the same order. The fixture holds what the fast paths skip or look
// up by position: an unpublished branch, the hidden branch, a menu missing
// from the list and two items with one id.
TEST(GlobalSearchTest, FastPathsGiveThePlainScansResults)
{
    // Functions and not ready lists, because each run needs new list objects that no index has
    // been built for yet.
    const auto buildMenus = [] {
        return menus({menu("m1", "İlaç Rehberi"), menu("m2", "Şurup Dozları", QStringLiteral("m1")),
                      menu("m3", "Gizli Dal", QStringLiteral("m1"), false),
                      menu("m4", "Ağrı Kesiciler", QStringLiteral("m1")), menu(kHidden, "SGK Listesi"),
                      menu("m5", "Karaciğer Kodları", kHidden)});
    };
    const auto buildContents = [] {
        return contents({
            note("c1", "m2", "Parasetamol şurup",
                 "Çocuklarda parasetamol şurubu günde 3 kez. Karaciğer hastalığında dikkat."),
            note("c2", "m4", "İbuprofen",
                 "İbuprofen ağrı kesici; böbrek yetmezliğinde kullanılmaz. Parasetamol ile birlikte verilebilir."),
            note("c3", "m3", "Gizli not", "parasetamol gizli"),
            note("c4", "m5", "Kod notu", "parasetamol sgk"),
            note("c5", "m1", "Karaciğer ve ilaç", "Karaciğer yetmezliğinde doz ayarı. IĞDIR ılık şişe"),
            note("c1", "m1", "Ek", "parasetamol ek bilgi"), // the same id as the first item
            note("c7", "kayip", "Kayıp menü", "parasetamol kayıp"),
        });
    };
    struct Case {
        const char* query;
        QStringList menus;
        QStringList contents;
        QStringList hits;
        const char* hint;
    };
    // For "parasetamol", c3 is left out by its unpublished menu and c4 by the hidden branch, while
    // c7 stays although its menu is missing. The second item with id c1 matches in its body but is
    // dropped, because that id is already a title hit. "ciğer" shows that a match may start in the
    // middle of a word.
    const Case cases[] = {
        {"parasetamol", {}, {"c1"}, {"c7", "c2"}, nullptr},
        {"şur", {"m2"}, {"c1"}, {}, nullptr},
        {"ağ", {"m4"}, {}, {"c2"}, nullptr},
        {"İLAÇ", {"m1"}, {"c5"}, {}, nullptr},
        {"IĞDIR ılık", {}, {}, {"c5"}, nullptr},
        {"parasetamol böbrek", {}, {}, {"c2"}, nullptr},
        {"ciğer", {}, {"c5"}, {"c1"}, nullptr},
        {"parasetamool", {}, {"c1"}, {"c7", "c2"}, "\"parasetamool\" için sonuç yok; \"parasetamol\" arandı."},
        {"yok", {}, {}, {}, nullptr},
    };
    const BrandMap none;
    const auto check = [&](const GlobalSearchResult& r, const Case& c, const char* path) {
        EXPECT_EQ(menuIds(r), c.menus) << path << " " << c.query;
        EXPECT_EQ(contentIds(r), c.contents) << path << " " << c.query;
        EXPECT_EQ(hitIds(r), c.hits) << path << " " << c.query;
        EXPECT_EQ(r.hint, c.hint ? std::optional<QString>(QString::fromUtf8(c.hint)) : std::nullopt)
            << path << " " << c.query;
    };
    for (const Case& c : cases) {
        // New list objects each time: every index is built again, its query cache empty.
        const MenuList m = buildMenus();
        const ContentList items = buildContents();
        const GlobalSearchResult fast = searchAllSmart(none, items, {}, m, QString::fromUtf8(c.query));
        check(fast, c, "fast");

        // The switch is shared by all indexes. It is set before the second pair of lists is made,
        // so their indexes are built and queried in scan mode, and it is cleared right after the
        // search so that later searches use the fast paths again.
        SubstringIndex::setScanOnly(true);
        const MenuList m2 = buildMenus();
        const ContentList items2 = buildContents();
        const GlobalSearchResult scan = searchAllSmart(none, items2, {}, m2, QString::fromUtf8(c.query));
        SubstringIndex::setScanOnly(false);
        check(scan, c, "scan");
        // Stops here if the sizes differ, because the loop uses one index for both lists. The
        // scores must be equal too, since equal ids alone would hide a difference in ranking.
        ASSERT_EQ(fast.bodyHits.size(), scan.bodyHits.size());
        for (std::size_t k = 0; k < fast.bodyHits.size(); ++k)
            EXPECT_EQ(fast.bodyHits[k].score, scan.bodyHits[k].score) << c.query;
        EXPECT_EQ(fast.tokens, scan.tokens);
    }
}
