/*
 * Checks the grouped list of search results and the helper that marks search words in a text. The
 * builders at the top make menus, items, tools and drugs by hand; the tests pass them to the
 * list's constructor together with the total number of drugs, the empty text and the callbacks.
 * Cards are then found by object name, which joins a group prefix with an id, barcode or title,
 * and their texts are read or their tapped signal is emitted. Two pieces of state lie outside the
 * list: the loaded drug repository, which decides on the EK-4/A wording, and the text scale. Both
 * have to be set before a list is built.
 */
#include "notes/ui/global_search_results.h"
#include "notes/ui/search_highlight.h"

#include "common/test_support.h"
#include "drugs/paid_drug_repository.h"
#include "storage/box.h"
#include "widgets/app_theme.h"
#include "widgets/elided_label.h"
#include "widgets/list_card.h"
#include "widgets/section_header.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Without a parent the node is a root, whose card has no path as its subtitle.
MenuNode resultsMenu(const QString& id, const QString& title, std::optional<QString> parent = {})
{
    MenuNode n;
    n.id = id;
    n.title = title;
    n.parentId = std::move(parent);
    return n;
}

// A note of std::nullopt means that no text is stored, which is not the same as an empty string:
// "c1" below holds an empty one, "b2" none.
ContentItem item(const QString& id, const QString& menuId, const QString& title, std::optional<QString> note,
                 ContentType type = ContentType::note)
{
    ContentItem c;
    c.id = id;
    c.menuNodeId = menuId;
    c.title = title;
    c.type = type;
    c.noteText = std::move(note);
    return c;
}

// Loads a one-drug list that holds EK-4/A data or not: the results may call a
// drug "EK-4/A dışı" only in the first case.
void loadDrugList(bool withEk4a)
{
    // The boxes are closed and opened anew around one put(), and load() takes the record into the
    // repository, so the boxes can be closed again. The repository is a single shared instance:
    // what is loaded here stays in force until the next load.
    BoxStore::closeAll();
    BoxStore::init(test::documentsDir());
    Record m = Record::object();
    m["barcode"] = "1";
    m["name"] = "X";
    // The field that tells the two cases apart. With false, the one drug in the list is not in
    // EK-4/A, and so the list as a whole holds no such data.
    m["inEk4a"] = withEk4a;
    BoxStore::openBox(kPaidDrugsBox)->put(QStringLiteral("1"), m);
    PaidDrugRepository::instance().load();
    BoxStore::closeAll();
}

PaidDrug drug(int n, bool inEk4a = true)
{
    PaidDrug d;
    d.name = QStringLiteral("PAROL %1 TABLET").arg(n);
    // Pads the number to two digits, so drug 3 has the barcode 8699000000003, 13 digits in all.
    // Beyond 99 the code would grow longer.
    d.barcode = QStringLiteral("86990000000%1").arg(n, 2, 10, QLatin1Char('0'));
    // Drug 1 has no active substance, so its subtitle is the barcode alone.
    d.activeSubstance = n == 1 ? std::optional<QString>() : std::optional<QString>(QStringLiteral("PARASETAMOL"));
    d.inEk4a = inEk4a;
    return d;
}

// Every group filled: a hint, both "more" flags, two tools, 8 of 23 drugs, a
// root and a nested menu, a content hit and three body hits.
GlobalSearchResult fullResult()
{
    GlobalSearchResult r;
    r.tokens = {QStringLiteral("parasetamol")};
    const MenuNode root = resultsMenu(QStringLiteral("m1"), QStringLiteral("Farmakoloji"));
    const MenuNode child = resultsMenu(QStringLiteral("m2"), QStringLiteral("Analjezikler"), QStringLiteral("m1"));
    // The title holds mark-up on purpose: it must appear letter for letter in the card's title and
    // in the path of "c1".
    const MenuNode leaf = resultsMenu(QStringLiteral("m3"), QStringLiteral("Parasetamol <b>x</b>"),
                                      QStringLiteral("m2"));
    // All three nodes go into the map although only the root and the leaf are hits. The path of a
    // card is built from parent to parent, and without "m2" the step "Analjezikler" would have no
    // title.
    for (const MenuNode& n : {root, child, leaf})
        r.menuById.insert(n.id, n);
    r.menus = {root, leaf};
    r.contents = {item(QStringLiteral("c1"), QStringLiteral("m3"), QStringLiteral("Parasetamol dozu"), QString())};
    // Three kinds of body hit: a short text with mark-up in it, a document without a text, and a
    // long one. The last repeats 49 characters 30 times, 1470 in all, so its excerpt has to be
    // cut.
    r.bodyHits = {
        {item(QStringLiteral("b1"), QStringLiteral("m2"), QStringLiteral("Ateş"),
              QStringLiteral("Çocukta ateşte ilk seçenek parasetamol olur; <b>x</b> doz aralığı 4-6 saattir.")),
         2.0},
        {item(QStringLiteral("b2"), QStringLiteral("m2"), QStringLiteral("Belge"), std::nullopt, ContentType::document),
         1.0},
        {item(QStringLiteral("b3"), QStringLiteral("m2"), QStringLiteral("Uzun not"),
              QString(QStringLiteral("Parasetamol ve alkol birlikte karaciğeri zorlar. ")).repeated(30)),
         0.5},
    };
    // The first flag brings the line about narrowing the search, the second adds "(en çok eşleşen
    // 60)" to the heading of the note group.
    r.moreTitles = true;
    r.moreBodies = true;
    r.hint = QStringLiteral("\"ateş düşürücü\" için eş anlamlılar da arandı.");
    return r;
}

std::vector<ToolSearchEntry> tools()
{
    return {{QStringLiteral("Kreatinin Klirensi"), QStringLiteral("calculate"), {}, AppFeature::calculators, {}},
            {QStringLiteral("İlaç Veritabanı"), QStringLiteral("medication"), {}, AppFeature::drugDb, {}}};
}

std::vector<PaidDrug> drugs(int count)
{
    // Numbered from 1, and only drug 2 is outside EK-4/A. The count says how many are shown; the
    // total is passed to the list separately, as in 8 of 23.
    std::vector<PaidDrug> list;
    for (int n = 1; n <= count; ++n)
        list.push_back(drug(n, n != 2));
    return list;
}

// findChildren() follows the object tree, so the order checked is that in which the widgets were
// added and not their place on the screen. No list has to be shown for it.
QStringList headings(const QWidget& list)
{
    QStringList titles;
    for (auto* h : list.findChildren<SectionHeader*>())
        titles << h->title();
    return titles;
}

QStringList cardKeys(const QWidget& list)
{
    QStringList keys;
    for (auto* c : list.findChildren<ListCard*>())
        keys << c->objectName();
    return keys;
}

} // namespace

TEST(SearchHighlightTest, MarksTheTokenRangesAndKeepsTheRestInTheBaseFormat)
{
    // Italic is a mark of the base format: a marked span must still have it, which shows that
    // highlighting adds to the base and does not replace it.
    QTextCharFormat base;
    base.setFontItalic(true);
    const auto plain = highlightSpans(QStringLiteral("hiç eşleşme yok"), {QStringLiteral("ateş")}, base);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].text, QStringLiteral("hiç eşleşme yok"));
    EXPECT_FALSE(plain[0].marked);
    // Without tokens the text still comes back, as one span; an empty result would lose it.
    EXPECT_EQ(highlightSpans(QStringLiteral("metin"), {}, base).size(), 1u);

    // Both spellings match the lower-case token, yet the pieces keep the letters as written.
    // Joined together the four pieces give the whole text again, spaces included.
    const auto spans = highlightSpans(QStringLiteral("Ateş ve ATEŞ düşürücü"), {QStringLiteral("ateş")}, base);
    QStringList pieces;
    for (const HighlightSpan& s : spans)
        pieces << (s.marked ? QStringLiteral("[%1]").arg(s.text) : s.text);
    EXPECT_EQ(pieces, (QStringList{"[Ateş]", " ve ", "[ATEŞ]", " düşürücü"}));
    EXPECT_EQ(spans[0].format.background().color().rgba(), kHighlightColor);
    EXPECT_EQ(spans[0].format.foreground().color(), QColor(Qt::black));
    EXPECT_EQ(spans[0].format.fontWeight(), QFont::Bold);
    EXPECT_TRUE(spans[0].format.fontItalic());
    EXPECT_FALSE(spans[1].format.background().style() != Qt::NoBrush);
}

TEST(GlobalSearchResultsTest, EmptyResultShowsOnlyTheEmptyText)
{
    int taps = 0;
    GlobalSearchResultsList::Callbacks callbacks;
    callbacks.onItem = [&](const ContentItem&, const QStringList&) { ++taps; };
    // No result, no tool and no drug: only then does the empty text appear. A single group with
    // something in it is enough to leave it out.
    GlobalSearchResultsList list({}, {}, {}, 0, QStringLiteral("Arama sonucu bulunamadı."), callbacks);
    ASSERT_NE(list.emptyLabel(), nullptr);
    EXPECT_EQ(list.emptyLabel()->text(), QStringLiteral("Arama sonucu bulunamadı."));
    EXPECT_TRUE(list.findChildren<ListCard*>().isEmpty());
    EXPECT_TRUE(list.findChildren<SectionHeader*>().isEmpty());

    // Drugs alone are results: no empty text.
    GlobalSearchResultsList drugsOnly({}, {}, drugs(1), 1, QStringLiteral("Yok"), {});
    EXPECT_EQ(drugsOnly.emptyLabel(), nullptr);
    // One drug shown out of one, so the heading carries no number.
    EXPECT_EQ(headings(drugsOnly), QStringList{"İlaç Veritabanı"});
}

TEST(GlobalSearchResultsTest, GroupsInOrderWithHeadingsKeysAndSubtitles)
{
    // Has to come before the list is built and its subtitles are made, or drug 2 would not get its
    // "EK-4/A dışı".
    loadDrugList(true);
    // 8 drugs are shown of 23, hence the number in the heading. The callbacks are empty, and so
    // there is no card leading to all drugs.
    GlobalSearchResultsList list(fullResult(), tools(), drugs(8), 23, QStringLiteral("Yok"), {});
    EXPECT_EQ(list.emptyLabel(), nullptr);
    EXPECT_EQ(headings(list), (QStringList{"Araçlar", "İlaç Veritabanı (23 ilaç)", "Menüler", "İçerikler",
                                           "Not içeriğinde (en çok eşleşen 60)"}));
    ASSERT_NE(list.findChild<QLabel*>(QStringLiteral("searchHint")), nullptr);
    EXPECT_EQ(list.findChild<QLabel*>(QStringLiteral("searchMoreTitles"))->text(),
              QStringLiteral("Çok sayıda sonuç var, ilk eşleşmeler gösteriliyor. Aramanızı daraltmayı deneyin."));

    const QStringList keys = cardKeys(list);
    QStringList expected{"arac-sonuc-Kreatinin Klirensi", "arac-sonuc-İlaç Veritabanı"};
    for (const PaidDrug& d : drugs(8))
        expected << QStringLiteral("ilac-sonuc-") + d.barcode;
    expected << "menu-sonuc-m1"
             << "menu-sonuc-m3"
             << "icerik-sonuc-c1"
             << "not-sonuc-b1"
             << "not-sonuc-b2"
             << "not-sonuc-b3";
    // No onAllDrugs: no all-drugs card.
    EXPECT_EQ(keys, expected);

    // Gives an empty string both for a missing card and for one without a subtitle, so it cannot
    // prove that a subtitle is absent. That is why "m1" is checked directly further down.
    const auto subtitle = [&](const char* key) {
        auto* card = list.findChild<ListCard*>(QString::fromUtf8(key));
        return card && card->subtitleLabel() ? card->subtitleLabel()->text() : QString();
    };
    EXPECT_EQ(subtitle("arac-sonuc-Kreatinin Klirensi"), QStringLiteral("Araç"));
    EXPECT_EQ(subtitle("ilac-sonuc-8699000000001"), QStringLiteral("8699000000001"));
    EXPECT_EQ(subtitle("ilac-sonuc-8699000000002"), QStringLiteral("PARASETAMOL · 8699000000002 · EK-4/A dışı"));
    EXPECT_EQ(subtitle("ilac-sonuc-8699000000003"), QStringLiteral("PARASETAMOL · 8699000000003"));
    {
        // A list without EK-4/A data (the e-prescription list alone) makes no such claim.
        loadDrugList(false);
        // Drug 2 is the same as above and still flagged as outside EK-4/A, yet the suffix is gone:
        // it needs the flag of the drug and EK-4/A data in the loaded list.
        GlobalSearchResultsList unknown({}, {}, drugs(2), 2, QStringLiteral("Yok"), {});
        auto* card = unknown.findChild<ListCard*>(QStringLiteral("ilac-sonuc-8699000000002"));
        ASSERT_TRUE(card && card->subtitleLabel());
        EXPECT_EQ(card->subtitleLabel()->text(), QStringLiteral("PARASETAMOL · 8699000000002"));
    }
    EXPECT_EQ(list.findChild<ListCard*>(QStringLiteral("menu-sonuc-m1"))->subtitleLabel(), nullptr);
    // A menu's path names its ancestors but not itself, while the path of a content item includes
    // the menu it lies in. So "m3" gets two steps and "c1", which lies in "m3", three.
    EXPECT_EQ(subtitle("menu-sonuc-m3"), QStringLiteral("Farmakoloji › Analjezikler"));
    EXPECT_EQ(subtitle("icerik-sonuc-c1"), QStringLiteral("Farmakoloji › Analjezikler › Parasetamol <b>x</b>"));
    // Titles are shown as written, never as mark-up.
    EXPECT_EQ(list.findChild<ListCard*>(QStringLiteral("menu-sonuc-m3"))->titleText(),
              QStringLiteral("Parasetamol <b>x</b>"));

    GlobalSearchResult all = fullResult();
    all.moreBodies = false;
    // The all-drugs callback is set, but 8 of 8 drugs are on show, so its card is still missing:
    // it takes the callback and a total above the number shown. Without tools their heading goes
    // too.
    GlobalSearchResultsList exact(all, {}, drugs(8), 8, QStringLiteral("Yok"), {{}, {}, {}, {}, [] {}});
    EXPECT_EQ(headings(exact), (QStringList{"İlaç Veritabanı", "Menüler", "İçerikler", "Not içeriğinde"}));
    EXPECT_EQ(exact.findChild<ListCard*>(QStringLiteral("ilac-sonuc-tumu")), nullptr);
}

TEST(GlobalSearchResultsTest, ExcerptsMarkTheTokensAndShowMarkUpLiterally)
{
    GlobalSearchResultsList list(fullResult(), {}, {}, 0, QStringLiteral("Yok"), {});
    auto* first = list.findChild<ListCard*>(QStringLiteral("not-sonuc-b1"))->findChild<HighlightedText*>();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->text().contains(QStringLiteral("<b>x</b>")));
    QStringList marked;
    // Just the search word is marked; the literal tags in the same excerpt stay ordinary text.
    for (const HighlightSpan& s : first->spans())
        if (s.marked)
            marked << s.text;
    EXPECT_EQ(marked, QStringList{"parasetamol"});

    // A document without a stored text has no excerpt; its card is still there.
    EXPECT_EQ(list.findChild<ListCard*>(QStringLiteral("not-sonuc-b2"))->findChild<HighlightedText*>(), nullptr);
    EXPECT_EQ(GlobalSearchResultsList::excerptFor(item("x", "m", "t", std::nullopt), {"a"}), std::nullopt);
}

TEST(GlobalSearchResultsTest, TapsReachTheirCallbacksAndAbsentOnesDoNothing)
{
    QStringList log;
    GlobalSearchResultsList::Callbacks callbacks;
    callbacks.onMenu = [&](const MenuNode& n) { log << "menu:" + n.id; };
    // The tokens are logged with the item: a title hit passes none and gives "item:c1/", a body
    // hit passes them so that the words can be found again in the opened note.
    callbacks.onItem = [&](const ContentItem& c, const QStringList& tokens) {
        log << "item:" + c.id + "/" + tokens.join(',');
    };
    callbacks.onTool = [&](const ToolSearchEntry& t) { log << "tool:" + t.title; };
    callbacks.onDrug = [&](const PaidDrug& d) { log << "drug:" + d.barcode; };
    callbacks.onAllDrugs = [&] { log << "all"; };
    GlobalSearchResultsList list(fullResult(), tools(), drugs(8), 23, QStringLiteral("Yok"), callbacks);
    ASSERT_NE(list.findChild<ListCard*>(QStringLiteral("ilac-sonuc-tumu")), nullptr);
    EXPECT_EQ(list.findChild<ListCard*>(QStringLiteral("ilac-sonuc-tumu"))->title(),
              QStringLiteral("Tümünü İlaç Veritabanı'nda gör (23)"));
    // The signal is emitted directly, since the list is never shown and has no place to click on.
    // "not-sonuc-b2" is among the keys to show that a card without an excerpt can be opened all
    // the same.
    for (const char* key : {"arac-sonuc-Kreatinin Klirensi", "ilac-sonuc-8699000000003", "ilac-sonuc-tumu",
                            "menu-sonuc-m3", "icerik-sonuc-c1", "not-sonuc-b1", "not-sonuc-b2"})
        emit list.findChild<ListCard*>(QString::fromUtf8(key))->tapped();
    EXPECT_EQ(log, (QStringList{"tool:Kreatinin Klirensi", "drug:8699000000003", "all", "menu:m3", "item:c1/",
                                "item:b1/parasetamol", "item:b2/parasetamol"}));

    // Only the menu callback is set. Tapping every card must then log twice, for "m1" and "m3",
    // and do nothing for the tools, drugs and items.
    GlobalSearchResultsList bare(fullResult(), tools(), drugs(8), 23, QStringLiteral("Yok"),
                                 {[&](const MenuNode&) { log << "menu"; }, {}, {}, {}, {}});
    // Both lists write to the same log, so the entries of the first are cleared before the taps on
    // the second.
    log.clear();
    for (auto* card : bare.findChildren<ListCard*>())
        emit card->tapped();
    EXPECT_EQ(log, (QStringList{"menu", "menu"}));
}

TEST(GlobalSearchResultsTest, LooksRightWideAndWithLargeTextInANarrowWindow)
{
    {
        GlobalSearchResultsList list(fullResult(), tools(), drugs(3), 23, QStringLiteral("Yok"),
                                     {{}, {}, {}, {}, [] {}});
        list.resize(1000, 720);
        list.show();
        EXPECT_TRUE(test::saveScreenshot(&list, QStringLiteral("search_results_wide")));
        auto* bar = list.findChild<QScrollArea*>()->verticalScrollBar();
        // The maximum is read after show(), when the content has been laid out, to get the lower
        // end of the list into the second picture.
        bar->setValue(bar->maximum());
        EXPECT_TRUE(test::saveScreenshot(&list, QStringLiteral("search_results_wide_end")));
    }
    // Set between the two blocks: the wide list is already destroyed, and the narrow one is built
    // with the large font from the start.
    TextScale::apply(1.3);
    {
        GlobalSearchResultsList list(fullResult(), tools(), drugs(3), 23, QStringLiteral("Yok"),
                                     {{}, {}, {}, {}, [] {}});
        list.resize(380, 720);
        list.show();
        EXPECT_TRUE(test::saveScreenshot(&list, QStringLiteral("search_results_narrow")));
        auto* bar = list.findChild<QScrollArea*>()->verticalScrollBar();
        bar->setValue(bar->maximum());
        EXPECT_TRUE(test::saveScreenshot(&list, QStringLiteral("search_results_narrow_end")));
        auto* excerpt = list.findChild<ListCard*>(QStringLiteral("not-sonuc-b3"))->findChild<HighlightedText*>();
        ASSERT_NE(excerpt, nullptr);
        EXPECT_TRUE(excerpt->isCut());
        // A cut excerpt has at most three lines; the 2 px allow for rounding in the font's
        // measures.
        EXPECT_LE(excerpt->height(), 3 * QFontMetrics(excerpt->font()).lineSpacing() + 2);
        for (auto* view : list.findChildren<HighlightedText*>())
            EXPECT_GE(view->height(), view->heightForWidth(view->width())); // no line clipped
    }
    TextScale::apply(1.0);
}
