/*
 * Checks the way from editorial notes to reported drug interactions, using menu trees and notes
 * built in memory. Notes below an interaction menu become rules with two normalised sides and a
 * severity, while drugs become identities made of substances, class keywords and an optional
 * group. An identity is matched against the sides of a rule, and a pair of drugs is reported when
 * each takes one side. The last test covers the index that keeps the built rules and renews them
 * when its source lists are replaced.
 */
#include "drugs/interaction_checker.h"
#include "drugs/interaction_index.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Without a parent the node is a root, which is where the walk up from a note's menu ends.
MenuNode checkerMenu(const QString& id, const QString& title, std::optional<QString> parent = std::nullopt)
{
    MenuNode m;
    m.id = id;
    m.title = title;
    m.parentId = std::move(parent);
    return m;
}

ContentItem checkerNote(const QString& id, const QString& menuId, const QString& title, const QString& text)
{
    ContentItem c;
    c.id = id;
    c.menuNodeId = menuId;
    c.title = title;
    c.noteText = text;
    return c;
}

// A note counts as an interaction only if its menu or one of the menus above it carries such a
// title, so the tests use this one as the root of their trees.
const QString kDrugDrug = QStringLiteral("İLAÇ - İLAÇ ETKİLEŞİMLERİ");

} // namespace

// The two sides are looked for in the "Kapsam" field first, then in the note's title, then in the
// title of its menu. Notes 1, 2 and 3 each take one of these ways; the other four give no rule.
TEST(InteractionRulesTest, SidesComeFromScopeFieldTitleOrMenuTitle)
{
    // "grape" is in scope only through its parent "food". The title of "near" lacks the last word
    // of the real heading, so nothing below it counts.
    const std::vector<MenuNode> menus{
        checkerMenu("food", QStringLiteral("İLAÇ - BESİN ETKİLEŞİMLERİ")),
        checkerMenu("grape", QStringLiteral("Greyfurt"), QStringLiteral("food")),
        checkerMenu("dd", kDrugDrug),
        checkerMenu("wn", QStringLiteral("Warfarin + NSAİİ"), QStringLiteral("dd")),
        checkerMenu("near", QStringLiteral("İLAÇ - İLAÇ")),
    };
    // Note 4 is in scope but names no pair anywhere, 5 sits under the near-miss heading, 6 has a
    // blank before the marker, which must open the text, and 7 points to a menu that is not in the
    // list.
    const std::vector<ContentItem> contents{
        checkerNote(
            "1", "grape", "G",
            QStringLiteral(
                "§§LAB§§\nKapsam | Greyfurt ↔ Simvastatin\nEtkileşimin Şiddeti ve Risk Kategorisi | Kategori X")),
        checkerNote("2", "dd", QStringLiteral("Warfarin + Aspirin"),
                    QStringLiteral("§§LAB§§\nEtkileşimin Şiddeti ve Toksikolojik Önemi | Orta")),
        checkerNote("3", "wn", QStringLiteral("Başlık"), QStringLiteral("§§LAB§§\nNot | x")),
        checkerNote("4", "dd", QStringLiteral("Tek başlık"), QStringLiteral("§§LAB§§\nNot | yan yok")),
        checkerNote("5", "near", QStringLiteral("A + B"), QStringLiteral("§§LAB§§\n")),
        checkerNote("6", "dd", QStringLiteral("A + B"), QStringLiteral(" §§LAB§§\n")),
        checkerNote("7", "missing", QStringLiteral("A + B"), QStringLiteral("§§LAB§§\n")),
    };
    const auto rules = buildInteractionRules(menus, contents);
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].noteId, "1");
    EXPECT_EQ(rules[0].sideA, "greyfurt");
    EXPECT_EQ(rules[0].sideB, "simvastatin");
    EXPECT_EQ(rules[0].severity, InteractionSeverity::x);
    EXPECT_EQ(rules[1].sideA, "warfarin");
    EXPECT_EQ(rules[1].sideB, "aspirin");
    // The severity field is found under both of its headings, the one ending in "Risk Kategorisi"
    // and the one ending in "Toksikolojik Önemi". The word "Orta" counts as category C.
    EXPECT_EQ(rules[1].severity, InteractionSeverity::c);
    // The sides fall back to the menu title "Warfarin + NSAİİ", but the rule keeps the title of
    // the note. Sides are lower-cased and their Turkish letters folded, hence "nsaii".
    EXPECT_EQ(rules[2].title, QStringLiteral("Başlık"));
    EXPECT_EQ(rules[2].sideA, "warfarin");
    EXPECT_EQ(rules[2].sideB, "nsaii");
    EXPECT_EQ(rules[2].severity, InteractionSeverity::unknown); // no severity field
}

// Pins the limit of the upward walk. With depth 63 the note's menu m63 and its ancestors make 64
// nodes including the root, so the heading is just reached. With depth 64 the root would be the
// 65th node and the note drops out of scope.
TEST(InteractionRulesTest, ScopeWalkStopsAfter64Nodes)
{
    for (const int depth : {63, 64}) {
        std::vector<MenuNode> menus{checkerMenu("root", kDrugDrug)};
        QString parent = "root";
        for (int i = 1; i <= depth; ++i) {
            const QString id = QStringLiteral("m%1").arg(i);
            menus.push_back(checkerMenu(id, id, parent));
            parent = id;
        }
        const auto rules = buildInteractionRules(menus, {checkerNote("n", parent, "A + B", "§§LAB§§")});
        EXPECT_EQ(rules.size(), depth == 63 ? 1u : 0u) << depth;
    }
}

// A line without a separator continues the field named last; "kopuk satır" comes before any field
// and is dropped. The second "Kapsam" does not replace "Warfarin", but it makes that field current
// again, so " ↔ Aspirin" is added to it and not to "Diğer". Neither title offers two sides, so a
// rule can only come from the joined value.
TEST(InteractionRulesTest, RepeatedKeyKeepsFirstValueAndTakesLaterContinuations)
{
    const std::vector<MenuNode> menus{checkerMenu("dd", kDrugDrug)};
    const auto rules = buildInteractionRules(
        menus,
        {checkerNote(
            "n", "dd", "T",
            QStringLiteral("§§LAB§§\n\nkopuk satır\nKapsam | Warfarin\nDiğer | z\nKapsam | Başka ↔ Yok\n ↔ Aspirin"))});
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].sideA, "warfarin");
    EXPECT_EQ(rules[0].sideB, "aspirin");
}

// A range such as C-D takes the graver letter, whichever dash or slash stands between. A category
// letter must not run on into a word: "B12" is B, but "Xanax" and "Dİkkat" give nothing, the
// latter because the dotted İ counts as a letter too. Severity words are case-sensitive, so "orta"
// is unknown while "  Orta" is C after trimming.
TEST(InteractionRulesTest, SeverityTexts)
{
    const std::pair<std::optional<QString>, InteractionSeverity> cases[] = {
        {QStringLiteral("Kategori X"), InteractionSeverity::x},
        {QStringLiteral("D"), InteractionSeverity::d},
        {QStringLiteral("C-D"), InteractionSeverity::d},
        {QStringLiteral("C / D"), InteractionSeverity::d},
        {QStringLiteral("Kategori C–D"), InteractionSeverity::d},
        {QStringLiteral("B12 vitamini ile"), InteractionSeverity::b},
        {QStringLiteral("Bilinmiyor"), InteractionSeverity::unknown},
        {QStringLiteral("X Kontrendike"), InteractionSeverity::x},
        {QStringLiteral("Şiddetli; Risk Faktörü C (izle)"), InteractionSeverity::c},
        {QStringLiteral("Majör etkileşim"), InteractionSeverity::d},
        {QStringLiteral("  Orta"), InteractionSeverity::c},
        {QStringLiteral("orta"), InteractionSeverity::unknown},
        {QStringLiteral("Xanax"), InteractionSeverity::unknown},
        {QStringLiteral("Dİkkat"), InteractionSeverity::unknown},
        {std::nullopt, InteractionSeverity::unknown},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(severityOf(text), expected) << text.value_or("<none>").toStdString();
    EXPECT_EQ(severityLabel(InteractionSeverity::x), QStringLiteral("Kaçının (kontrendike)"));
    EXPECT_EQ(severityColor(InteractionSeverity::unknown), 0x616161u);
}

// Salt names are dropped and "asit" alone is too general to name a substance, so the result is
// absent instead of a keyword that would match many drugs.
TEST(DrugIdentityTest, SubstancesAliasesAndClassKeywords)
{
    EXPECT_EQ(substanceKeyword(QStringLiteral("Lityum karbonat")), QStringLiteral("lityum"));
    EXPECT_EQ(substanceKeyword(QStringLiteral("Metformin hidroklorür")), QStringLiteral("metformin"));
    EXPECT_EQ(substanceKeyword(QStringLiteral("Demir")), QStringLiteral("demir"));
    EXPECT_EQ(substanceKeyword(QStringLiteral("Asit")), std::nullopt);

    // The other spelling of a known substance is placed directly behind the one given, in either
    // direction. A blank group counts as none, so such drugs are not taken as members of one
    // group.
    const auto lw = identityOf(QStringLiteral("lewotiroksin sodyum"), std::nullopt, QStringLiteral("  "), "L");
    EXPECT_EQ(lw.substances, (QStringList{"lewotiroksin", "levotiroksin"}));
    EXPECT_FALSE(lw.group);
    // Both "+" and "," separate substances. Each brings its alias along before the next one
    // starts, which gives five entries for three substances.
    const auto lv = identityOf(QStringLiteral("Levotiroksin + warfarin, lityum karbonat"), std::nullopt,
                               QStringLiteral(" G1 "), "L");
    EXPECT_EQ(lv.substances, (QStringList{"levotiroksin", "lewotiroksin", "warfarin", "varfarin", "lityum"}));
    EXPECT_EQ(lv.group, QStringLiteral("G1"));

    // One ATC code can give several class keywords, from the wider class to the narrower one. The
    // code is trimmed and read without regard to case, as " c10aa05 " shows.
    EXPECT_EQ(identityOf(std::nullopt, QStringLiteral("C08DA01"), std::nullopt, "x").keywords,
              (QStringList{"kalsiyum kanal", "non dihidropiridin"}));
    EXPECT_EQ(identityOf(std::nullopt, QStringLiteral("A10BB01"), std::nullopt, "x").keywords,
              (QStringList{"oral antidiyabetik", "oral hipoglisemik", "hipoglisemik", "sulfonilure"}));
    EXPECT_EQ(identityOf(std::nullopt, QStringLiteral(" c10aa05 "), std::nullopt, "x").keywords, QStringList{"statin"});

    const auto free = DrugIdentity::free(QStringLiteral("  NSAİİ "));
    EXPECT_EQ(free.label, QStringLiteral("NSAİİ"));
    EXPECT_EQ(free.keywords, QStringList{"nsaii"});
    EXPECT_EQ(DrugIdentity::alcohol().substances, (QStringList{"alkol", "etanol"}));
}

// Matching works on the beginnings of words and in both directions: a side may carry a Turkish
// suffix, as in "parasetamolun", or be a shortened name. Eight letters of klaritromisin are enough
// for that, five are not.
TEST(DrugIdentityTest, MatchingAgainstSides)
{
    const auto subst = [](const char* s) { return identityOf(QString::fromUtf8(s), std::nullopt, std::nullopt, "x"); };
    EXPECT_TRUE(identityMatchesSide(subst("warfarin"), "warfarin sodyum"));
    EXPECT_TRUE(identityMatchesSide(subst("parasetamol"), "parasetamolun etkisi"));
    EXPECT_TRUE(identityMatchesSide(subst("klaritromisin"), "klaritro"));
    EXPECT_FALSE(identityMatchesSide(subst("klaritromisin"), "klari"));
    // The same side "asit" matches when the user typed that word, but not through the second word
    // of a substance name.
    EXPECT_TRUE(identityMatchesSide(DrugIdentity::free("asit"), "asit"));
    EXPECT_FALSE(identityMatchesSide(subst("asetilsalisilik asit"), "asit"));
    const auto ace = identityOf(std::nullopt, QStringLiteral("C09AA05"), std::nullopt, "x");
    EXPECT_TRUE(identityMatchesSide(ace, "ace inhibitorleri"));
    // The class keyword has to start a word; "ace" inside "grace" does not count.
    EXPECT_FALSE(identityMatchesSide(ace, "grace inhibitor"));
}

// The "n1" note appears twice with its sides swapped, yet gives one hit for the aspirin and
// warfarin pair. Hits are sorted by severity and then by title, so n3 with X comes first and
// "Alfa" precedes "Zeta" among the two C hits. Within a hit the drugs keep their order in the
// list, whichever side they matched.
TEST(CheckInteractionsTest, PairsReportedOnceInListOrderSortedBySeverity)
{
    const std::vector<InteractionRule> rules{
        {"n1", "Zeta", InteractionSeverity::c, "warfarin", "aspirin"},
        {"n2", "Alfa", InteractionSeverity::c, "warfarin", "aspirin"},
        {"n3", "Beta", InteractionSeverity::x, "warfarin", "statin"},
        {"n1", "Zeta", InteractionSeverity::c, "aspirin", "warfarin"},
    };
    const std::vector<DrugIdentity> items{DrugIdentity::free("aspirin"), DrugIdentity::free("parasetamol"),
                                          DrugIdentity::free("warfarin"), DrugIdentity::free("statin")};
    const auto hits = checkInteractions(items, rules);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].rule.noteId, "n3");
    EXPECT_EQ(hits[0].first.label, "warfarin");
    EXPECT_EQ(hits[0].second.label, "statin");
    EXPECT_EQ(hits[1].rule.title, "Alfa");
    EXPECT_EQ(hits[2].rule.title, "Zeta");
    EXPECT_EQ(hits[2].first.label, "aspirin"); // item 0 first although it matches side B
    EXPECT_EQ(hits[2].second.label, "warfarin");
    EXPECT_TRUE(checkInteractions({items[0]}, rules).empty());

    const auto forWarfarin = rulesForDrug(items[2], rules);
    // The list for a single drug does not merge repeats: both n1 rules are returned, so all four
    // rules that name warfarin are there.
    ASSERT_EQ(forWarfarin.size(), 4u);
    EXPECT_EQ(forWarfarin[0].title, "Beta");
    EXPECT_EQ(forWarfarin[1].title, "Alfa");
}

// The index asks its source function on each use and compares the lists themselves, not their
// sizes, so replacing one severity in a list of the same length is noticed.
TEST(InteractionIndexTest, RebuildsOnNewListsAndKeepsRulesOnFailure)
{
    auto menus = std::make_shared<const std::vector<MenuNode>>(std::vector<MenuNode>{checkerMenu("dd", kDrugDrug)});
    const auto contentsWith = [](const char* severity) {
        return std::make_shared<const std::vector<ContentItem>>(std::vector<ContentItem>{checkerNote(
            "n", "dd", "Warfarin + Aspirin",
            QStringLiteral("§§LAB§§\nEtkileşimin Şiddeti ve Risk Kategorisi | ") + QString::fromUtf8(severity))});
    };
    InteractionIndex::ContentList contents = contentsWith("C");
    bool fail = false;
    // The lambda captures by reference, so assigning to the lists or to the flag below changes
    // what the next call of the index sees.
    InteractionIndex index([&] {
        if (fail)
            throw std::runtime_error("boom");
        return InteractionIndex::Sources{menus, contents};
    });
    ASSERT_EQ(index.rules().size(), 1u);
    EXPECT_EQ(index.rules()[0].severity, InteractionSeverity::c);

    contents = contentsWith("X"); // same counts, new list
    EXPECT_EQ(index.rules()[0].severity, InteractionSeverity::x);

    // An error from the source does not reach the caller; the rules of the last good read, here
    // severity X, stay in use.
    fail = true;
    ASSERT_EQ(index.rules().size(), 1u);
    EXPECT_EQ(index.rules()[0].severity, InteractionSeverity::x);
    fail = false;

    // Taken as a copy because a rebuild replaces the rules held by the index, and this one is
    // still needed after the contents have been emptied.
    const InteractionRule rule = index.rules()[0];
    ASSERT_TRUE(index.noteFor(rule));
    EXPECT_EQ(index.noteFor(rule)->title, "Warfarin + Aspirin");
    contents = std::make_shared<const std::vector<ContentItem>>();
    EXPECT_TRUE(index.rules().empty());
    // The note is looked up in the current contents, so a rule kept from earlier can outlive its
    // note. Callers have to expect an absent note.
    EXPECT_FALSE(index.noteFor(rule));
}
