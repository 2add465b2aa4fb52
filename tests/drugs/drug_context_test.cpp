/*
 * Checks what buildDrugContext gathers for one drug from content notes, the menu tree and
 * interaction rules. Small builders fill a Tree, its build() hands the data over, and titles() and
 * keys() flatten the result so that it can be compared as string lists. The tests cover the choice
 * of a section by menu path, the order and limit of hits, and the search terms and rule counts.
 */
#include "drugs/drug_context.h"
#include "drugs/prescription_check.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

MenuNode menu(const QString& id, const QString& title, const std::optional<QString>& parent = std::nullopt)
{
    MenuNode m;
    m.id = id;
    m.title = title;
    m.parentId = parent;
    return m;
}

// An empty text leaves noteText unset, so such a note can only be found by its title.
ContentItem note(const QString& id, const QString& menuId, const QString& title, const QString& text = {})
{
    ContentItem c;
    c.id = id;
    c.menuNodeId = menuId;
    c.title = title;
    c.type = ContentType::note;
    if (!text.isEmpty())
        c.noteText = text;
    return c;
}

PaidDrug levo()
{
    PaidDrug d;
    d.barcode = QStringLiteral("8699999000011");
    d.name = QStringLiteral("LEVOTİRON 100 MCG 50 TABLET");
    d.activeSubstance = QStringLiteral("levotiroksin sodyum");
    return d;
}

// Each build() copies the two vectors into new shared lists, so changing the tree afterwards does
// not touch a context built earlier.
struct Tree {
    std::vector<MenuNode> menus;
    std::vector<ContentItem> contents;
    DrugContext build(const PaidDrug& drug, const std::vector<InteractionRule>& rules = {}) const
    {
        return buildDrugContext(drug, std::make_shared<const std::vector<ContentItem>>(contents),
                                std::make_shared<const std::vector<MenuNode>>(menus), rules);
    }
};

QStringList titles(const DrugSection& s)
{
    QStringList out;
    for (const DrugHit& h : s.hits)
        out.append(h.item.title);
    return out;
}

QStringList keys(const DrugContext& c)
{
    QStringList out;
    for (const DrugSection& s : c.sections)
        out.append(s.def.key);
    return out;
}

} // namespace

TEST(DrugContext, SortsHitsIntoTheFirstMatchingSectionByPath)
{
    Tree t;
    // "gl" names both pregnancy and laboratory and must land in pregnancy only. "iag" is called
    // Gebelik too, but lies below the interactions menu, which keeps its notes out. "misc" matches
    // no section, so n4 is dropped although its title contains the substance.
    t.menus = {menu("tox", "TOKSİKOLOJİ"),           menu("dop", "Doping", "tox"),
               menu("gl", "Gebelik ve Laboratuvar"), menu("ia", "İLAÇ - İLAÇ ETKİLEŞİMLERİ"),
               menu("iag", "Gebelik", "ia"),         menu("misc", "Diğer")};
    t.contents = {note("n1", "dop", "Yasaklı maddeler", "levotiroksin listede"),
                  note("n2", "gl", "Tiroid testleri", "levotiroksin etkisi"),
                  note("n3", "iag", "Levotiroksin etkileşimleri"), note("n4", "misc", "Levotiroksin genel"),
                  // Found by the substance and by the barcode: listed once.
                  note("n5", "dop", "Barkodlu kayıt", "levotiroksin 8699999000011")};
    const DrugContext c = t.build(levo());
    // Only sections with hits are returned, which is why section("lab") is null below.
    EXPECT_EQ(keys(c), QStringList({"pregnancy", "tox"}));
    ASSERT_NE(c.section("tox"), nullptr);
    EXPECT_EQ(c.section("tox")->count, 2);
    EXPECT_EQ(titles(*c.section("tox")), QStringList({"Barkodlu kayıt", "Yasaklı maddeler"}));
    EXPECT_EQ(c.section("tox")->def.title, QStringLiteral("Toksikoloji ve doz aşımı"));
    EXPECT_EQ(c.section("tox")->hits.back().path, QStringLiteral("TOKSİKOLOJİ › Doping"));
    EXPECT_EQ(titles(*c.section("pregnancy")), QStringList({"Tiroid testleri"}));
    EXPECT_EQ(c.section("lab"), nullptr);
    for (const DrugSection& s : c.sections)
        for (const DrugHit& h : s.hits)
            EXPECT_NE(h.item.id, QStringLiteral("n3"));
}

TEST(DrugContext, KeepsFiveTitlesInCodeUnitOrderAndTheFullCount)
{
    Tree t;
    t.menus = {menu("lab", "Laboratuvar")};
    // In code units capitals sort before small letters and Ç (U+00C7) after z (U+007A). The full
    // order is Alfa, Beta, Delta, Gama, Zeta, zeta, Çinko, and the last two fall beyond the five
    // kept titles.
    for (const char* title : {"Çinko", "zeta", "Beta", "Alfa", "Zeta", "Delta", "Gama"})
        t.contents.push_back(note(QString::fromUtf8(title), "lab", QString::fromUtf8(title), "levotiroksin"));
    const DrugContext c = t.build(levo());
    ASSERT_NE(c.section("lab"), nullptr);
    EXPECT_EQ(c.section("lab")->count, 7);
    EXPECT_EQ(titles(*c.section("lab")), QStringList({"Alfa", "Beta", "Delta", "Gama", "Zeta"}));
}

TEST(DrugContext, TermsKeywordsAndInteractionCounts)
{
    // "sodyum" yields no term, and the substance is also searched with w in place of v.
    EXPECT_EQ(drugContextTerms(levo()), QStringList({"levotiroksin", "lewotiroksin", "8699999000011"}));
    // The substance may stand on either side of a rule: r1 and r2 give two D. r3 is severity b and
    // goes to otherCount; r4 names other substances, so xCount stays 0.
    const std::vector<InteractionRule> rules = {
        {"r1", "A", InteractionSeverity::d, "levotiroksin", "demir"},
        {"r2", "B", InteractionSeverity::d, "kalsiyum", "levotiroksin"},
        {"r3", "C", InteractionSeverity::b, "levotiroksin", "kahve"},
        {"r4", "D", InteractionSeverity::x, "warfarin", "aspirin"},
    };
    const DrugContext c = Tree{}.build(levo(), rules);
    EXPECT_TRUE(c.sections.empty());
    EXPECT_EQ(c.mainKeywords, QStringList({"levotiroksin"}));
    EXPECT_EQ(c.summary.xCount, 0);
    EXPECT_EQ(c.summary.dCount, 2);
    EXPECT_EQ(c.summary.cCount, 0);
    EXPECT_EQ(c.summary.otherCount, 1);

    PaidDrug bare = levo();
    // Without a substance only the barcode is left to search by, and it is no main keyword.
    bare.activeSubstance.reset();
    EXPECT_EQ(drugContextTerms(bare), QStringList({"8699999000011"}));
    EXPECT_TRUE(Tree{}.build(bare).mainKeywords.isEmpty());
}
