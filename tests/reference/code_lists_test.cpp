/*
 * Checks how titles such as "A10 - Diyabet" are split into a code and a text, how a menu path is
 * recognised as lying in a code tree, and how drugs and notes are gathered for a node.
 * buildCodeNodeInfo() yields nothing unless the node has a code in its title and a code tree above
 * it. Its search is passed in as a function, so the tests answer with fixed hits and can see what
 * was asked.
 */
#include "drugs/code_node_info.h"
#include "tree_test_support.h"

#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::item;
using rudo::test::node;

TEST(CodeTitlesTest, SplitsCodesOfEveryKnownForm)
{
    const struct {
        const char* title;
        const char* code; // nullptr: no code
        const char* text;
    } cases[] = {
        {"BÖLÜM IV — Dolaşım", "BÖLÜM IV", "Dolaşım"},
        {"bölüm ii - Deri", "bölüm ii", "Deri"},
        {"SGKA12 - Metformin", "SGKA12", "Metformin"},
        {"8699504090011 - Parol", "8699504090011", "Parol"},
        {"A10BA02 Metformin", "A10BA02", "Metformin"},
        {"A10BA02-Metformin", "A10BA02", "Metformin"},
        {"  E10-E14 Diyabet ", "E10-E14", "Diyabet"},
        {"12. Madde metni", "12", "Madde metni"},
        {"ABC - Metin", "ABC", "Metin"},
        {"A10", nullptr, nullptr},
        {"Düz başlık", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const auto r = splitCodeTitle(QString::fromUtf8(c.title));
        // A null code marks a title that must not split: a code without a text, or a text without
        // a code.
        if (!c.code) {
            EXPECT_EQ(r, std::nullopt) << c.title;
            continue;
        }
        ASSERT_TRUE(r) << c.title;
        EXPECT_EQ(r->code, QString::fromUtf8(c.code)) << c.title;
        EXPECT_EQ(r->text, QString::fromUtf8(c.text)) << c.title;
    }
}

TEST(CodeTitlesTest, ParsesCodeTitlesAndFindsTheCodeTree)
{
    // A single letter is no code here, while two letters or a single digit are.
    EXPECT_EQ(parseCodeTitle(QStringLiteral("A - Sindirim")), std::nullopt);
    EXPECT_EQ(parseCodeTitle(QStringLiteral("AB - Y")), (CodeAndText{"AB", "Y"}));
    EXPECT_EQ(parseCodeTitle(QStringLiteral("N02BE01 - Parasetamol")), (CodeAndText{"N02BE01", "Parasetamol"}));
    EXPECT_EQ(parseCodeTitle(QStringLiteral("1 - Bir")), (CodeAndText{"1", "Bir"}));
    EXPECT_EQ(codeTreeOfPath({"BİLİMSEL VERİLER", " atc ", "A"}), CodeTree::atc);
    // The first match along the path wins, so the ICD-11 after it does not count; lower case and a
    // left-out hyphen do no harm.
    EXPECT_EQ(codeTreeOfPath({"icd10", "ICD-11"}), CodeTree::icd10);
    EXPECT_EQ(codeTreeOfPath({"Icd-11"}), CodeTree::icd11);
    // A space in place of the hyphen is not accepted.
    EXPECT_EQ(codeTreeOfPath({"ICD 10", "NFC"}), std::nullopt);
}

namespace {
PaidDrug drug(const char* name, const char* atc)
{
    PaidDrug d;
    d.barcode = QStringLiteral("869");
    d.name = QString::fromUtf8(name);
    d.atc = atc ? std::optional<QString>(QString::fromUtf8(atc)) : std::nullopt;
    return d;
}
} // namespace

TEST(CodeNodeInfoTest, AtcNodeListsDrugsOfTheGroupAndNotesOutsideTheTree)
{
    const std::vector<MenuNode> menus = {node("root", "BİLİMSEL VERİLER"), node("atc", "ATC", "root"),
                                         node("a", "A - Sindirim", "atc"), node("a10", "A10 - Diyabet", "a"),
                                         node("other", "KLİNİK")};
    // The space in the code of Alfa must not keep it out of group A10; Yok has no code and Başka
    // belongs to another group.
    std::vector<PaidDrug> drugs = {drug("Zeta", "a10ba02"), drug("Alfa", "A10 BB01"), drug("Yok", nullptr),
                                   drug("Başka", "N02BE01")};
    for (int i = 0; i < 20; ++i)
        drugs.push_back(drug(qPrintable(QStringLiteral("X%1").arg(i, 2, 10, QLatin1Char('0'))), "A10AB01"));
    QStringList queries;
    // Gives the same hits to each query, so over the two queries n1 comes back four times.
    const SearchFunction search = [&queries](const ContentList&, const MenuList&, const QString& q) {
        queries << q;
        GlobalSearchResult r;
        r.contents = {item("inTree", "a"), item("n1", "other")};
        r.bodyHits = {NoteSearchHit{item("n1", "other"), 2}, NoteSearchHit{item("n2", "other"), 1}};
        return r;
    };
    const auto info = buildCodeNodeInfo({}, drugs, false, std::make_shared<const std::vector<MenuNode>>(menus),
                                        menus[3], search);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->tree, CodeTree::atc);
    EXPECT_EQ(info->code, QStringLiteral("A10"));
    EXPECT_EQ(info->title, QStringLiteral("Diyabet"));
    // The path runs from below the topmost menu to the node's parent, so neither BİLİMSEL VERİLER
    // nor the A10 node itself is in it.
    EXPECT_EQ(info->path, (QStringList{"ATC", "A - Sindirim"}));
    EXPECT_EQ(queries, (QStringList{"A10", "Diyabet"}));
    ASSERT_EQ(info->notes.size(), 2u); // the item inside the ATC tree is left out, n1 kept once
    EXPECT_EQ(info->notes[0].id, QStringLiteral("n1"));
    EXPECT_EQ(info->notes[1].id, QStringLiteral("n2"));
    // Alfa and the twenty X drugs alone make 21 matches, so the list is cut at 15.
    ASSERT_EQ(info->drugs.size(), 15u);
    EXPECT_EQ(info->drugs[0].name, QStringLiteral("Alfa"));
    EXPECT_EQ(info->drugs[1].name, QStringLiteral("X00"));
    EXPECT_TRUE(info->hasAnything());
}

TEST(CodeNodeInfoTest, IcdEntryHasNoDrugsAndNothingOutsideCodeTrees)
{
    const std::vector<MenuNode> menus = {node("icd", "ICD-10"), node("c", "E10-E14 - Diyabet", "icd")};
    // A code-list entry passed as a node of its own, under its menu.
    const MenuNode entry = node("e1", "E11 - Tip 2 diyabet", "c");
    const SearchFunction search = [](const ContentList&, const MenuList&, const QString&) {
        GlobalSearchResult r;
        r.contents = {item("inside", "c")};
        return r;
    };
    // The drug's ATC code equals the node's code, E11, yet an ICD-10 node lists no drugs.
    const auto info = buildCodeNodeInfo({}, {drug("A", "E11")}, false,
                                        std::make_shared<const std::vector<MenuNode>>(menus), entry, search);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->tree, CodeTree::icd10);
    // ICD-10 is itself the topmost menu here and so stays out of the path.
    EXPECT_EQ(info->path, QStringList{"E10-E14 - Diyabet"});
    EXPECT_TRUE(info->drugs.empty());
    EXPECT_TRUE(info->notes.empty());
    EXPECT_FALSE(info->hasAnything());

    // A code in the title is not enough: KLİNİK is no code tree.
    EXPECT_EQ(buildCodeNodeInfo({}, {}, false,
                                std::make_shared<const std::vector<MenuNode>>(std::vector{node("x", "KLİNİK")}),
                                node("y", "A10 - Diyabet", "x")),
              std::nullopt);
    // The other way round: inside ICD-10, but with a title that holds no code.
    EXPECT_EQ(buildCodeNodeInfo({}, {}, false, std::make_shared<const std::vector<MenuNode>>(menus),
                                node("z", "Başlık", "icd")),
              std::nullopt);
}
