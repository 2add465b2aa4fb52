/*
 * Checks an index that tells, for a query, how often it occurs inside the words of each document,
 * as one byte per document. Building splits the texts at white space and stores each distinct word
 * once, in a pool, with postings that say which documents hold it and how often. counts() finds
 * the words that contain the query, multiplies the matches in each by its posted count and adds
 * the products up per document. The answers are returned by reference from a small cache, so some
 * tests compare addresses as well as contents.
 */
#include "core/substring_index.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>

using namespace rudo;

namespace {
// Document k is docs[k]. The lambda holds docs by reference, so with a braced argument it is valid
// only until the end of the calling statement.
SubstringIndex indexOf(const QStringList& docs)
{
    return SubstringIndex::build(int(docs.size()), [&](int k) { return docs[k]; });
}

// Takes ints so that expected counts can be written without casts. Values must lie in 0 to 255,
// since a larger one would wrap silently: 256 would become 0.
std::vector<uint8_t> bytes(std::initializer_list<int> values)
{
    return std::vector<uint8_t>(values.begin(), values.end());
}
} // namespace

TEST(SubstringIndex, NoDocumentsAnswersEmpty)
{
    SubstringIndex index = indexOf({});
    EXPECT_TRUE(index.counts(u"a").empty());
    EXPECT_TRUE(index.counts(u"").empty());
    const SubstringIndex& shared = SubstringIndex::empty();
    EXPECT_EQ(shared.docCount, 0);
    // The start tables have one entry more than the items they delimit, namely the end of the last
    // item, so an index without words still holds a single 0.
    EXPECT_EQ(shared.wordStarts, std::vector<int32_t>{0});
    EXPECT_EQ(shared.postingStarts, std::vector<int32_t>{0});
    EXPECT_TRUE(shared.pool.empty() && shared.postings.empty());
}

TEST(SubstringIndex, LayoutFollowsFirstAppearance)
{
    SubstringIndex index = indexOf({QStringLiteral("b a b"), QStringLiteral("c a")});
    const std::u16string pool(index.pool.begin(), index.pool.end());
    EXPECT_EQ(pool, u"b\na\nc\n");
    // Words are numbered as they first appear: b is 0, a is 1, c is 2. Each takes its characters
    // plus a closing newline in the pool, so one-letter words start two apart and the last entry
    // is the pool's length.
    EXPECT_EQ(index.wordStarts, (std::vector<int32_t>{0, 2, 4, 6}));
    // The postings of word w run from postingStarts[w] up to, not including, postingStarts[w + 1]:
    // for a, entries 1 and 2, one per document. A posting is the document number times 16 plus the
    // count, which leaves the count at most 15.
    EXPECT_EQ(index.postingStarts, (std::vector<int32_t>{0, 1, 3, 4}));
    // b: doc 0 twice; a: doc 0 once, doc 1 once; c: doc 1 once.
    EXPECT_EQ(index.postings, (std::vector<uint32_t>{0 * 16 + 2, 0 * 16 + 1, 1 * 16 + 1, 1 * 16 + 1}));
}

TEST(SubstringIndex, CountsWeighMatchesByOccurrences)
{
    QString repeated;
    for (int i = 0; i < 20; ++i)
        repeated += QStringLiteral("amoksisilin ");
    // The number makes 15 different words, each posted with a count of 1, so the cap on a single
    // posting plays no part here.
    QString many;
    for (int i = 0; i < 15; ++i)
        many += QStringLiteral("xaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa%1 ").arg(i); // 20 "aa" each
    SubstringIndex index = indexOf({QStringLiteral("aaaa"), QStringLiteral("aaa"), repeated,
                                    QStringLiteral("(amoksisilin, tablet"), many, QStringLiteral("x")});
    // Matches do not overlap: "aaaa" holds two and "aaa" one. The fifth document would reach 15 ×
    // 20 = 300 and stops at 255, the most a byte can hold.
    EXPECT_EQ(index.counts(u"aa"), bytes({2, 1, 0, 0, 255, 0}));
    // The word stands 20 times in the third document, but its posting holds 15 at most, so one
    // match per word gives 15.
    EXPECT_EQ(index.counts(u"sisilin"), bytes({0, 0, 15, 1, 0, 0}));
    EXPECT_EQ(index.counts(u"amoks"), bytes({0, 0, 15, 1, 0, 0}));
    EXPECT_EQ(index.counts(u"i"), bytes({0, 0, 45, 3, 0, 0})); // three matches × 15
    // Punctuation stays part of a word, so the comma can be searched for and tells "(amoksisilin,"
    // from the plain word.
    EXPECT_EQ(index.counts(u"in,"), bytes({0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(index.counts(u"tablet"), bytes({0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(index.counts(u"yok"), bytes({0, 0, 0, 0, 0, 0}));
    // An empty query matches nothing, yet the answer still has one entry per document.
    EXPECT_EQ(index.counts(u""), bytes({0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(index.counts(u"x"), bytes({0, 0, 0, 0, 15, 1}));
}

TEST(SubstringIndex, EveryWhitespaceKindSplitsAlike)
{
    // The last kind is a run of three separators, which must count as one break and leave no empty
    // word.
    const QString kinds[] = {QStringLiteral("\t"),     QStringLiteral("\u00A0"), QStringLiteral("\u3000"),
                             QStringLiteral("\u2028"), QStringLiteral("\uFEFF"), QStringLiteral(" \r\n")};
    QStringList docs;
    for (const QString& space : kinds)
        docs << QStringLiteral("kan") + space + QStringLiteral("basıncı") + space + QStringLiteral("kan");
    SubstringIndex index = indexOf(docs);
    // One entry per word and one for the end. A kind that failed to split would add a third word,
    // such as the whole text of its document.
    EXPECT_EQ(index.wordStarts.size(), 3u); // two distinct words
    EXPECT_EQ(index.counts(u"kan"), bytes({2, 2, 2, 2, 2, 2}));
    // "nba" would appear only if "kan" and "basıncı" were joined across the separator.
    EXPECT_EQ(index.counts(u"nba"), bytes({0, 0, 0, 0, 0, 0}));
}

TEST(SubstringIndex, QueryCacheKeepsTheSixteenMostRecent)
{
    SubstringIndex index = indexOf({QStringLiteral("abcdefghijklmnopqrstuvwxyz")});
    // The address is kept, not the contents: a cached answer is the same list at the same place.
    const std::vector<uint8_t>* first = &index.counts(u"a");
    for (char16_t c = u'b'; c <= u'p'; ++c) // 15 more: the cache is full
        index.counts(QStringView(&c, 1));
    // This use also renews "a". Without it "a" would be the oldest entry, and the query for "q"
    // would drop it instead of "b".
    EXPECT_EQ(&index.counts(u"a"), first); // cached: the same list, now the most recent
    index.counts(u"q");                    // evicts "b", the least recently used
    EXPECT_EQ(&index.counts(u"a"), first);
    // Asking for "c" takes it off the oldest place, so "d" is the next to go.
    const std::vector<uint8_t>* c = &index.counts(u"c");
    EXPECT_EQ(&index.counts(u"c"), c);
    // Only the contents are compared, because a list computed again may lie at any address.
    const std::vector<uint8_t>& b = index.counts(u"b"); // computed again
    EXPECT_EQ(b, bytes({1}));
    EXPECT_EQ(&index.counts(u"a"), first); // "d" went for "b", "a" stays
}

TEST(SubstringIndex, TablesGrowAndKeepEarlyWords)
{
    // 5,000 distinct words over 50 documents: every per-word table, the pool,
    // the postings and the hash table are replaced several times.
    QStringList docs;
    for (int d = 0; d < 50; ++d) {
        QString text;
        // Word n stands only in document n / 100. The closing q ends the number, so that
        // "kelime1q" is not found inside "kelime10q".
        for (int w = 0; w < 100; ++w)
            text += QStringLiteral("kelime%1q ").arg(d * 100 + w);
        docs << text;
    }
    SubstringIndex index = indexOf(docs);
    EXPECT_EQ(index.wordStarts.size(), 5001u);
    for (int word : {0, 1, 1023, 1024, 2047, 4999}) {
        const std::vector<uint8_t>& c = index.counts(QStringLiteral("kelime%1q").arg(word));
        for (int d = 0; d < 50; ++d)
            EXPECT_EQ(c[d], d == word / 100 ? 1 : 0) << word << " " << d;
    }
    // Document 7 holds 100 different words with this piece, each once.
    EXPECT_EQ(index.counts(u"elime").at(7), 100);
}

TEST(SubstringIndex, OddTextsBuildAndAnswer)
{
    // A lone high surrogate inside the first word and a lone low surrogate as a word by itself:
    // neither splits a word or stops the build.
    const QString loneSurrogate = QStringLiteral("ab") + QChar(0xD800) + QStringLiteral("cd ") + QChar(0xDC00);
    const QString hugeWord(1 << 20, QLatin1Char('a'));
    const QString onlySpaces = QStringLiteral(" \t\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF\n");
    SubstringIndex index = indexOf({loneSurrogate, hugeWord, onlySpaces, QString()});
    EXPECT_EQ(index.counts(u"cd"), bytes({1, 0, 0, 0}));
    EXPECT_EQ(index.counts(u"aa"), bytes({0, 255, 0, 0}));
    EXPECT_EQ(index.counts(QString(QChar(0xDC00))), bytes({1, 0, 0, 0}));
    // Three words and the end entry: two from the first text and the huge one. The text of white
    // space and the null text add none.
    EXPECT_EQ(index.wordStarts.size(), 4u);
}

// Queries of three or more characters are answered from the piece lists; the
// same index with its piece lists removed answers every query by reading the
// pool. Both must agree with a plain per-document count over a corpus of
// Turkish words, where 256 buckets for a few hundred words make shared
// buckets (collisions) certain.
TEST(SubstringIndex, PieceListsAnswerLikeAPlainScan)
{
    const QStringList stems = {QStringLiteral("amoksisilin"), QStringLiteral("parasetamol"), QStringLiteral("böbrek"),
                               QStringLiteral("karaciğer"),   QStringLiteral("şurup"),       QStringLiteral("ilaç"),
                               QStringLiteral("kılavuz"),     QStringLiteral("etkileşim"),   QStringLiteral("aaa"),
                               QStringLiteral("mg"),          QStringLiteral("(doz),"),      QStringLiteral("ığüşöç")};
    const QStringList suffixes = {QString(),
                                  QStringLiteral("lar"),
                                  QStringLiteral("ları"),
                                  QStringLiteral("ın"),
                                  QStringLiteral("ğı"),
                                  QStringLiteral("aaa"),
                                  QStringLiteral("nın")};
    QStringList docs;
    for (int d = 0; d < 60; ++d) {
        QString text;
        for (int w = 0; w < 12; ++w) {
            // Picks one of 12 × 7 = 84 pairs of stem and suffix. For d = 1, w = 2 the sum is 7 +
            // 26 + 4 = 37, so stem 37 % 12 = 1 and suffix 37 / 12 = 3 with digit 0 give
            // "parasetamolın0".
            const int k = (d * 7 + w * 13 + w * w) % (int(stems.size()) * int(suffixes.size()));
            text += stems[k % stems.size()] + suffixes[k / stems.size()] + QStringLiteral("%1 ").arg((d + w) % 3);
        }
        docs << text;
    }
    docs << QString() << QStringLiteral("aaaaaaa ab");

    // Σ over the document's words holding q of their non-overlapping matches.
    const auto plain = [&](const QString& q) {
        std::vector<uint8_t> out;
        for (const QString& doc : docs) {
            int sum = 0;
            for (const QString& word : doc.split(u' ', Qt::SkipEmptyParts)) {
                // The search goes on behind each match, so matches do not overlap. q must not be
                // empty, or the position would never advance.
                for (qsizetype at = word.indexOf(q); at >= 0; at = word.indexOf(q, at + q.size()))
                    ++sum;
            }
            // Only the limit of 255 is applied here. The limit of 15 per posting needs no
            // counterpart, as these documents hold at most 12 words each.
            out.push_back(uint8_t(std::min(sum, 255)));
        }
        return out;
    };

    SubstringIndex fast = indexOf(docs);
    // At most 84 × 3 = 252 words come from the loop and two from the last document, which stays
    // within 256 words plus the end entry.
    ASSERT_LE(fast.wordStarts.size(), 257u);
    ASSERT_EQ(fast.gramStarts.size(), 257u); // 256 buckets
    SubstringIndex scan = indexOf(docs);
    scan.gramStarts.clear();
    scan.gramWords.clear();
    // "n1", "ğı" and "a" are too short for the piece lists, so both indexes read the pool for
    // them. "kilavuz" must find nothing, as the index does not equate i with ı, and neither must
    // "rek\nkar", since no word contains the newline that ends words in the pool.
    const QStringList queries = {
        QStringLiteral("amoks"), QStringLiteral("sisilin"),  QStringLiteral("lar"),
        QStringLiteral("ları"),  QStringLiteral("ğer"),      QStringLiteral("şur"),
        QStringLiteral("ilaç"),  QStringLiteral("ığü"),      QStringLiteral("aaa"),
        QStringLiteral("aaaa"),  QStringLiteral("(doz),"),   QStringLiteral("doz)"),
        QStringLiteral("mg2"),   QStringLiteral("n1"),       QStringLiteral("ğı"),
        QStringLiteral("a"),     QStringLiteral("kılavuz"),  QStringLiteral("kilavuz"),
        QStringLiteral("yok"),   QStringLiteral("rek\nkar"), QStringLiteral("etkileşimlar5"),
    };
    for (const QString& q : queries) {
        const std::vector<uint8_t> expected = plain(q);
        EXPECT_EQ(fast.counts(q), expected) << q.toStdString();
        EXPECT_EQ(scan.counts(q), expected) << q.toStdString();
    }
}
