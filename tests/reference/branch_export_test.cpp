/*
 * Checks the two stages that turn a menu branch into a document: flattenBranch() walks menus and
 * contents into a flat list of entries, and buildBranchRtf() writes such a list as RTF. An entry
 * holds its depth, title, optional text and optional source; one without a text is a menu heading.
 * The RTF test takes entries written by hand, so it stays independent of the flattening, and the
 * escaping that titles and texts go through has a test of its own.
 */
#include "reference/branch_export.h"
#include "reference/content_item.h"
#include "reference/menu_node.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

MenuNode menu(const char* id, const char* title, const char* parent = nullptr, int sort = 0, bool published = true)
{
    MenuNode n;
    n.id = QString::fromUtf8(id);
    n.title = QString::fromUtf8(title);
    if (parent)
        n.parentId = QString::fromUtf8(parent);
    n.sortOrder = sort;
    n.isPublished = published;
    return n;
}

// The id doubles as the title, so an expected entry tells which item it came from.
ContentItem item(const char* id, const char* menuId, int sort, ContentType type, std::optional<QString> text = {})
{
    ContentItem c;
    c.id = QString::fromUtf8(id);
    c.menuNodeId = QString::fromUtf8(menuId);
    c.title = QString::fromUtf8(id);
    c.type = type;
    c.sortOrder = sort;
    c.noteText = std::move(text);
    return c;
}

using E = BranchExportEntry;
const std::optional<QString> none;
std::optional<QString> s(const char* text) { return QString::fromUtf8(text); }

} // namespace

TEST(BranchExportTest, ABranchFlattensContentsBeforeSubMenusInSortOrder)
{
    // k2 is listed before k1 but sorts after it, so keeping the list's order would fail; x is a
    // second root that must stay out.
    std::vector<MenuNode> menus{menu("k", "Kardiyoloji"),      menu("k2", "İkinci", "k", 2),
                                menu("k1", "Birinci", "k", 1), menu("k3", "Taslak", "k", 3, false),
                                menu("k11", "Alt", "k1"),      menu("x", "Başka kök")};
    ContentItem link = item("bağlantı", "k", 3, ContentType::link);
    ContentItem linkWithUrl = item("adres", "k1", 0, ContentType::link);
    linkWithUrl.linkUrl = QStringLiteral("https://titck.gov.tr");
    ContentItem doc = item("belge", "k", 4, ContentType::document);
    // A blank text counts as none, and the file name takes its place.
    ContentItem namedDoc = item("adlı belge", "k11", 0, ContentType::document, QStringLiteral("  "));
    namedDoc.fileName = QStringLiteral("kub.pdf");
    ContentItem sourced = item("kaynaklı", "k", 1, ContentType::note, QStringLiteral("  metin \n"));
    sourced.source = QStringLiteral("  TİTCK  ");
    ContentItem blankSource = item("boş", "k", 2, ContentType::note, QStringLiteral("   "));
    blankSource.source = QStringLiteral("  ");
    std::vector<ContentItem> items{link,
                                   doc,
                                   sourced,
                                   blankSource,
                                   linkWithUrl,
                                   namedDoc,
                                   item("gizli", "k3", 0, ContentType::note, QStringLiteral("x")),
                                   item("öteki", "x", 0, ContentType::note, QStringLiteral("y"))};

    // Depth first: the contents of k at depth 1, then Birinci with all below it (Alt at 2, its
    // document at 3), and only then İkinci.
    const std::vector<E> got = flattenBranch(items, false, menus, QStringLiteral("k"));
    const std::vector<E> expected{
        {0, "Kardiyoloji", none, none},
        {1, "kaynaklı", s("metin"), s("TİTCK")},
        {1, "boş", s("(boş not)"), none},
        {1, "bağlantı", s("(bağlantı)"), none},
        {1, "belge", s("(belge: dosya)"), none},
        {1, "Birinci", none, none},
        {2, "adres", s("https://titck.gov.tr"), none},
        {2, "Alt", none, none},
        {3, "adlı belge", s("(belge: kub.pdf)"), none},
        {1, "İkinci", none, none},
    };
    EXPECT_EQ(got, expected);
    // Ten entries less the four menu headings.
    EXPECT_EQ(exportContentCount(got), 6);

    // With unpublished menus the draft comes last with its note.
    const std::vector<E> all = flattenBranch(items, true, menus, QStringLiteral("k"));
    // Two more: the heading Taslak and the note beneath it.
    ASSERT_EQ(all.size(), expected.size() + 2);
    EXPECT_EQ(all.back(), (E{2, "gizli", s("x"), none}));

    // An unknown or unpublished root and a loop in the stored parents.
    EXPECT_TRUE(flattenBranch(items, false, menus, QStringLiteral("yok")).empty());
    menus.push_back(menu("u", "Yayında değil", nullptr, 0, false));
    EXPECT_TRUE(flattenBranch(items, false, menus, QStringLiteral("u")).empty());
    // a and b are each other's parent; the walk from a reaches b and must not enter a again, or it
    // would never end.
    std::vector<MenuNode> loop{menu("a", "A", "b"), menu("b", "B", "a")};
    EXPECT_EQ(flattenBranch({}, false, loop, QStringLiteral("a")),
              (std::vector<E>{{0, "A", none, none}, {1, "B", none, none}}));
    EXPECT_EQ(exportContentCount(flattenBranch({}, false, loop, QStringLiteral("a"))), 0);
}

TEST(BranchExportTest, RtfTextIsEscapedToSevenBits)
{
    EXPECT_EQ(escapeRtf(QStringLiteral("a{b}c\\d")), QStringLiteral("a\\{b\\}c\\\\d"));
    EXPECT_EQ(escapeRtf(QStringLiteral("ğ€") + QChar(0xFFFD)), QStringLiteral("\\u287?\\u8364?\\u-3?"));
    // A CR LF pair makes one \par, not two.
    EXPECT_EQ(escapeRtf(QStringLiteral("bir\r\niki\nüç")), QStringLiteral("bir\\par iki\\par \\u252?\\u231?"));
    // A character beyond the basic plane: one escape per surrogate.
    EXPECT_EQ(escapeRtf(QString::fromUcs4(U"😀")), QStringLiteral("\\u-10179?\\u-8704?"));
}

TEST(BranchExportTest, TheRtfDocumentHasHeadingsContentsAndSources)
{
    const std::vector<E> entries{
        {0, "Kök", none, none},         {1, "Not {1}", s("Satır\r\nİki"), s("Kaynak\\A")},
        {1, "Diğer", s("metin"), none}, {1, "D1", none, none},
        {2, "D2", none, none},          {3, "D3", none, none},
        {4, "D4", none, none},          {5, "D5", none, none},
    };
    // Heading sizes, in half points, fall with the depth: 32, 28, 26, 24, then 22 for depths 4 and
    // 5. Contents have 22 for the title, 20 for the text and 16 for the source. The root shows
    // twice, as the document's title and as the heading at depth 0.
    const QString rtf = buildBranchRtf(entries, QStringLiteral("Kök"));
    EXPECT_EQ(rtf,
              QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Calibri;}}\\fs28\\b K\\u246?k\\b0\\fs20\\par\\par "
                             "\\par\\fs32\\b K\\u246?k\\b0\\fs20\\par "
                             "\\fs22\\b Not \\{1\\}\\b0\\fs20\\par Sat\\u305?r\\par \\u304?ki\\par "
                             "\\i\\fs16 Kaynak: Kaynak\\\\A\\i0\\fs20\\par \\par "
                             "\\fs22\\b Di\\u287?er\\b0\\fs20\\par metin\\par \\par "
                             "\\par\\fs28\\b D1\\b0\\fs20\\par \\par\\fs26\\b D2\\b0\\fs20\\par "
                             "\\par\\fs24\\b D3\\b0\\fs20\\par \\par\\fs22\\b D4\\b0\\fs20\\par "
                             "\\par\\fs22\\b D5\\b0\\fs20\\par }"));
    for (const QChar c : rtf)
        ASSERT_LT(c.unicode(), 0x80);
    EXPECT_FALSE(rtf.contains(QLatin1Char('\r')));
}
