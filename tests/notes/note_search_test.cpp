/*
 * Checks text search over notes and documents, from stored markup to ranked hits, snippets and
 * highlight ranges. A search takes the content list, folded tokens, the known document texts and a
 * caller's filter, and brings the index up to date first if it no longer fits. The same work can
 * be split: plan collects the source texts, buildNoteIndexData works on them on another thread,
 * and install puts the result in place. Snippets and highlights work from a text alone and need no
 * index.
 */
#include "notes/note_search.h"

#include "common/test_support.h"
#include "common/utf8_text.h"
#include "core/run_heavy.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rudo;

namespace {

ContentItem searchNote(const QString& id, const QString& title, const QString& text)
{
    ContentItem item;
    item.id = id;
    item.title = title;
    item.type = ContentType::note;
    item.noteText = text;
    return item;
}

ContentItem document(const QString& id, const QString& title, const QString& fileId)
{
    ContentItem item;
    item.id = id;
    item.title = title;
    item.type = ContentType::document;
    item.fileId = fileId;
    return item;
}

ContentItem link(const QString& id, const QString& title, const QString& text)
{
    ContentItem item = searchNote(id, title, text);
    item.type = ContentType::link;
    item.linkUrl = QStringLiteral("https://example.org");
    return item;
}

// Each call makes a new list object. Readiness depends on that object's identity, so a test keeps
// one ContentList for all searches that should share an index.
ContentList listOf(std::vector<ContentItem> items)
{
    return std::make_shared<const std::vector<ContentItem>>(std::move(items));
}

// Keeps the order of the hits, so comparing ids also checks the ranking.
QStringList idsOf(const std::vector<NoteSearchHit>& hits)
{
    QStringList ids;
    for (const NoteSearchHit& hit : hits)
        ids << hit.item.id;
    return ids;
}

const auto acceptAll = [](const ContentItem&) { return true; };
} // namespace

TEST(NoteSearch, PlainTextTable)
{
    // Marker lines and blank lines vanish, and trailing blanks are cut while leading ones stay
    // outside field notes. A picture without caption leaves nothing, hence the two blanks in "Önce
    // sonra". The caption starts after the first "::", so "c.png::Alt::yazı" gives "Alt::yazı". A
    // "recete=" line is dropped only below the ILACDB marker.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Başlık\n§§LAB§§\nKreatinin 1.2\n\n  \n§§ILACDB§§\nSon satır", "Başlık\nKreatinin 1.2\nSon satır"},
        {"§§LAB§§\nHemoglobin | 12-16 g/dL\n Not |\nserbest satır   ", "Hemoglobin: 12-16 g/dL\nNot:\nserbest satır"},
        {"Tablo a | b", "Tablo a | b"}, // "|" splits only in a field note
        {"[[resim:a.png::Şekil 1]]", "Şekil 1"},
        {"Önce [[resim:klasör/b.jpg]] sonra [[resim:c.png::Alt::yazı]]!", "Önce  sonra Alt::yazı!"},
        {"[[resim:]] kalır", "[[resim:]] kalır"}, // a file name needs one character
        {"Bkz. [[bkz:  Diğer not ::i:abc-1]] ve [[bkz:Menü::m:m_2]]", "Bkz. Diğer not ve Menü"},
        {"§§ILACDB§§\nad=Parol\n  recete=Beyaz reçete\nNot satırı", "ad=Parol\nNot satırı"},
        {"recete=normal notta kalır", "recete=normal notta kalır"},
        {"  girintili\t \r\nikinci\u3000", "  girintili\nikinci"},
        {"§§LAB§§\n\n \t\n§§ILACDB§§\n\u00A0\n", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plainNoteText(q(c.in)), q(c.out)) << c.in;
}

TEST(NoteSearch, TokensNeedOnePieceOfTwoCharacters)
{
    // One piece of two characters is enough to keep the single letters beside it: "d vitamini"
    // keeps "d", but "a b c" gives no tokens. Folding turns I, İ and ı into i and leaves ş and ç,
    // so "Işık" becomes "işik". U+FEFF separates pieces like a blank.
    const struct {
        const char* query;
        QStringList tokens;
    } cases[] = {
        {"a b c", {}},
        {"   ", {}},
        {"d vitamini", {q("d"), q("vitamini")}},
        {" İLAÇ\u3000Işık\u00A0x ", {q("ilaç"), q("işik"), q("x")}},
        {"ab\uFEFFc", {q("ab"), q("c")}},
        {"ab", {q("ab")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(searchTokens(q(c.query)), c.tokens) << c.query;
}

TEST(NoteSearch, HitsHoldEveryTokenAndScoreByCountAndLength)
{
    QString forty;
    for (int i = 0; i < 40; ++i)
        forty += QStringLiteral("ağrı%1 ").arg(i);
    // 6 + 2994 characters make exactly the 3000 at which the length term of the score halves it.
    const QString longText = QStringLiteral("parol ") + QString(2994, QLatin1Char('y'));
    ASSERT_EQ(longText.size(), 3000);
    ContentList contents = listOf({
        searchNote("both", "Her ikisi", q("Amoksisilin tablet")),
        searchNote("one", "Biri", q("amoksisilin şurup")),
        searchNote("forty", "Kırk", forty),
        searchNote("two", "İki", q("baş ağrısı, diş ağrısı")),
        searchNote("long", "Uzun", longText),
        searchNote("short", "Kısa", q("parol")),
    });
    NoteSearchIndex index;

    // Tokens match inside words, so "amoks" finds "Amoksisilin". The note "one" holds that token
    // too but lacks "tablet".
    EXPECT_EQ(idsOf(index.search(contents, searchTokens(q("AMOKS tablet")), {}, acceptAll)), QStringList{"both"});

    const auto pain = index.search(contents, searchTokens(q("ağrı")), {}, acceptAll);
    ASSERT_EQ(idsOf(pain), (QStringList{"forty", "two"}));
    // The sum is the number of occurrences, counted up to 10 for a token: "forty" holds the word
    // 40 times and still enters with 10.
    auto expected = [](int sum, double length) { return sum / (1.0 + std::log2(1.0 + length / 3000.0)); };
    EXPECT_DOUBLE_EQ(pain[0].score, expected(10, forty.size() - 1)); // the trailing blank is not plain text
    EXPECT_DOUBLE_EQ(pain[1].score, expected(2, 22));

    const auto parol = index.search(contents, {q("parol")}, {}, acceptAll);
    ASSERT_EQ(idsOf(parol), (QStringList{"short", "long"}));
    // One occurrence in 3000 characters: 1 / (1 + log2(1 + 1)) = 0.5. The five characters of
    // "short" give about 0.998.
    EXPECT_DOUBLE_EQ(parol[1].score, 0.5);
    EXPECT_GT(parol[0].score, 0.99);

    // The caller's test decides last.
    EXPECT_EQ(idsOf(index.search(contents, {q("parol")}, {},
                                 [](const ContentItem& item) { return item.id != QStringLiteral("short"); })),
              QStringList{"long"});
}

TEST(NoteSearch, EqualScoresComeInTitleOrder)
{
    // Equal texts give equal counts and lengths, so the scores tie. The list order b, c, a differs
    // from the expected one, which shows that titles decide.
    ContentList contents = listOf({searchNote("b", "Beta", q("ortak metin")), searchNote("c", "Çeta", q("ortak metin")),
                                   searchNote("a", "Alfa", q("ortak metin"))});
    NoteSearchIndex index;
    EXPECT_EQ(idsOf(index.search(contents, {q("ortak")}, {}, acceptAll)), (QStringList{"a", "b", "c"}));
}

TEST(NoteSearch, LinksNeverAndDocumentsOnlyWithKnownTexts)
{
    ContentList contents = listOf({searchNote("n", "Not", q("metformin dozu")), link("l", "Bağlantı", q("metformin")),
                                   document("d", "Belge", q("f1")), document("x", "Metinsiz", q("f2"))});
    NoteSearchIndex index;
    const QStringList tokens{q("metformin")};

    EXPECT_EQ(idsOf(index.search(contents, tokens, {}, acceptAll)), QStringList{"n"});

    // "f2" is known but has no text, so its document gives no entry. The note comes before "d"
    // because its text is shorter and the count is the same.
    const DocumentTexts texts{{q("f1"), q("Metformin kullanım kılavuzu")}, {q("f2"), QString()}};
    EXPECT_FALSE(index.isReady(contents, texts)); // the map's size changed
    EXPECT_EQ(idsOf(index.search(contents, tokens, texts, acceptAll)), (QStringList{"n", "d"}));

    // Without the map, an index built with document texts gives note hits only
    // and is not rebuilt.
    const char16_t* pool = index.data().index.pool.data();
    EXPECT_TRUE(index.isReady(contents, {}));
    EXPECT_EQ(idsOf(index.search(contents, tokens, {}, acceptAll)), QStringList{"n"});
    // The unchanged address of the pool shows that the search kept the stored index.
    EXPECT_EQ(index.data().index.pool.data(), pool);
    EXPECT_EQ(index.items().size(), 2u);
}

TEST(NoteSearch, ReadinessComesFromListIdentityAndNoteLengths)
{
    // The test keeps a mutable pointer to the vector that the index sees as const, so it can
    // change items while the list's identity stays the same.
    auto items = std::make_shared<std::vector<ContentItem>>(
        std::vector<ContentItem>{searchNote("a", "A", q("birinci not")), searchNote("b", "B", q("ikinci not"))});
    const ContentList contents = items;
    NoteSearchIndex index;
    EXPECT_FALSE(index.isReady(contents, {}));
    EXPECT_TRUE(index.search(contents, {}, {}, acceptAll).empty()); // no tokens: the index is not touched
    EXPECT_FALSE(index.isReady(contents, {}));

    index.ensure(contents, {});
    EXPECT_TRUE(index.isReady(contents, {}));
    EXPECT_FALSE(index.plan(contents, {}).has_value());

    (*items)[0].noteText = q("BİRİNCİ NOT"); // same length
    // Only lengths are compared, so a change from 11 to 11 characters goes unnoticed, while 13
    // characters make the index stale.
    EXPECT_TRUE(index.isReady(contents, {}));
    (*items)[0].noteText = q("birinci notun"); // one note's length
    EXPECT_FALSE(index.isReady(contents, {}));
    index.ensure(contents, {});
    items->push_back(link("c", "C", QString())); // one more item
    EXPECT_FALSE(index.isReady(contents, {}));
    index.ensure(contents, {});
    EXPECT_TRUE(index.isReady(contents, {}));
    // The items are equal, but the copy is another object, and that alone makes the index not
    // ready.
    EXPECT_FALSE(index.isReady(std::make_shared<const std::vector<ContentItem>>(*items), {})); // a new list object
}

TEST(NoteSearch, BuildRunsOnAWorkerAndIsInstalledWhole)
{
    ContentList contents = listOf({searchNote("a", "A", q("§§LAB§§\nHemoglobin | 12-16 g/dL")),
                                   document("d", "D", q("f1")), searchNote("e", "E", QString())});
    const DocumentTexts texts{{q("f1"), q("Kılavuz İLAÇ")}};
    NoteSearchIndex index;
    std::optional<NoteIndexPlan> plan = index.plan(contents, texts);
    ASSERT_TRUE(plan.has_value());
    // Three items give two entries: the note with empty text is left out of the plan.
    EXPECT_EQ(plan->source.kinds, (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(plan->source.totalLength, plan->source.texts[0].size() + plan->source.texts[1].size());

    // The build needs just the plan's source. The plan itself must live on until install, which
    // takes it together with the finished data.
    NoteIndexData data = test::runTask(runHeavy(buildNoteIndexData, plan->source, true));
    EXPECT_EQ(data.lengths, (std::vector<int32_t>{22, 12})); // "hemoglobin: 12-16 g/dl", "kılavuz ilaç"
    index.install(std::move(*plan), std::move(data));
    EXPECT_TRUE(index.isReady(contents, texts));
    // The colon exists only in the plain form, as the stored line has "|" there. A hit shows that
    // the plain text was indexed.
    EXPECT_EQ(idsOf(index.search(contents, {q("globin:")}, texts, acceptAll)), QStringList{"a"});
    EXPECT_EQ(idsOf(index.search(contents, searchTokens(q("KILAVUZ")), texts, acceptAll)), QStringList{"d"});
}

TEST(NoteSearch, MarkerOnlyNoteIsIndexedEmptyAndNeverMatches)
{
    ContentList contents = listOf({searchNote("m", "Marker", q("§§LAB§§\n\n  \n§§ILACDB§§"))});
    NoteSearchIndex index;
    // The stored text does contain this token, so a hit would mean that raw text was indexed. The
    // note still gets an entry, with length 0.
    EXPECT_TRUE(index.search(contents, {q("§§lab§§")}, {}, acceptAll).empty());
    EXPECT_EQ(index.data().lengths, std::vector<int32_t>{0});
}

TEST(NoteSearch, SnippetCutsAroundTheEarliestToken)
{
    const QString head = q("Giriş yazı"); // 10 characters
    QString tail;
    // The tail must be longer than the 70 characters kept after the token, or nothing would be cut
    // at the end.
    while (tail.size() < 300)
        tail += q(" devam eden uzun açıklama");
    const QString text = head + q("amoksisilin kapsül\n  \nikinci satır") + tail;
    const auto near = NoteSearchIndex::snippet(text, {q("kapsül"), q("amoks")});
    ASSERT_TRUE(near.has_value());
    const QString plain = head + q("amoksisilin kapsül\nikinci satır") + tail; // blank line dropped
    // The snippet is built around "amoks" at 10, although "kapsül" is listed first: 10 characters
    // before it, 5 of the token and 70 after it. The start of the text is within reach, so no
    // leading ellipsis appears.
    QString expected = plain.left(10 + 5 + 70);
    expected.replace(q("\n"), q("  ·  "));
    EXPECT_EQ(*near, expected + q(" …"));
    EXPECT_FALSE(near->startsWith(q("… ")));

    const auto far = NoteSearchIndex::snippet(text + q(" SONDAKİ"), {q("sondaki")});
    ASSERT_TRUE(far.has_value());
    EXPECT_TRUE(far->startsWith(q("… ")));
    EXPECT_TRUE(far->endsWith(q("SONDAKİ")));

    EXPECT_FALSE(NoteSearchIndex::snippet(text, {}).has_value());
    EXPECT_FALSE(NoteSearchIndex::snippet(text, {q("yok")}).has_value());
    // The plain form is cut: a field line reads "name: value".
    EXPECT_EQ(NoteSearchIndex::snippet(q("§§LAB§§\nHb | 12\nNot | x"), {q("12")}).value_or(QString()),
              q("Hb: 12  ·  Not: x"));
}

TEST(NoteSearch, HighlightRangesMerge)
{
    using Ranges = std::vector<std::pair<int, int>>;
    // Ranges are start and end, the end not included. "sisil" covers 4 to 9 and "silin" 6 to 11,
    // which overlap and become 4 to 11.
    EXPECT_EQ(highlightRanges(q("amoksisilin"), {q("sisil"), q("silin")}), (Ranges{{4, 11}}));
    EXPECT_EQ(highlightRanges(q("AMOKSİSİLİN tablet"), {q("amoks"), q("tab")}), (Ranges{{0, 5}, {12, 15}}));
    // The touching pairs 0 to 2 and 2 to 4 become one range, and the empty token is ignored.
    EXPECT_EQ(highlightRanges(q("aaaa ab"), {q("aa"), q(""), q("b")}), (Ranges{{0, 4}, {6, 7}}));
    EXPECT_TRUE(highlightRanges(q("metin"), {}).empty());
    EXPECT_TRUE(highlightRanges(QString(), {q("a")}).empty());
}

TEST(NoteSearch, OddStoredTextsNeverFail)
{
    // Lone surrogates inside markup, a word of 1048576 characters, a text of nothing but blanks
    // and line breaks, and a null string.
    const QString odd[] = {
        q("ab") + QChar(0xD800) + q(" [[resim:") + QChar(0xDC00) + q("::x]] [[bkz:a") + QChar(0xD800) + q("::i:1]]"),
        QString(1 << 20, QLatin1Char('w')),
        q(" \t\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF\n\r\u000B\u000C"),
        QString(),
    };
    std::vector<ContentItem> items;
    int n = 0;
    for (const QString& text : odd) {
        items.push_back(searchNote(QString::number(n), QString(), text));
        // The odd text also becomes a title, cut to 100 characters. The single hits for "ww" and
        // "x" below show that titles are not searched.
        items.push_back(searchNote(QStringLiteral("t%1").arg(n++), text.left(100), q("metin")));
    }
    ContentList contents = listOf(items);
    NoteSearchIndex index;
    EXPECT_EQ(index.search(contents, {q("ww")}, {}, acceptAll).size(), 1u);
    EXPECT_EQ(index.search(contents, {q("metin")}, {}, acceptAll).size(), 4u);
    EXPECT_EQ(index.search(contents, {q("x")}, {}, acceptAll).size(), 1u);
    // The results do not matter here; the calls just have to return.
    for (const QString& text : odd) {
        NoteSearchIndex::snippet(text, {q("w"), q("x")});
        highlightRanges(text, {q("w"), q("ab")});
    }
}
