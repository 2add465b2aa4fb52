#pragma once
// An in-memory index that counts, for every document at once, how often a
// query occurs inside the words of the document (prefix, middle or suffix):
// "amoks" and "sisilin" both find "amoksisilin". Texts and queries come
// already lowered (searchLower); the index does no folding of its own.
//
// The index is a plain movable value of flat integer lists and one shared
// pool of the distinct words, so it can be built on a worker thread and handed
// back by move. Once built it never changes except for its query cache; it is
// then used from one thread only.
//
// A query of three or more characters does not scan the pool: the words are
// also listed by the (hashed) three-character pieces they hold, and only the
// words in the shortest lists of the query's pieces are read.
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rudo {

class SubstringIndex {
public:
    // The empty index: no documents, an empty pool, one start entry each.
    SubstringIndex();

    // An index over `docCount` documents; `textOf(k)` gives the lowered text
    // of document k and is called once per document, in order 0 … docCount-1.
    static SubstringIndex build(int docCount, const std::function<QString(int)>& textOf);

    // The one shared index with no documents, from which searches start until
    // their first build.
    static const SubstringIndex& empty();

    // For every document, min(255, Σ over the words w containing `query` of
    // (non-overlapping matches of the query in w) × (occurrences of w in the
    // document, at most 15)). The result is the cached list itself: it stays
    // valid until 16 other queries have been asked.
    const std::vector<uint8_t>& counts(QStringView query);

    int docCount = 0;
    // Every distinct word once, in order of first appearance, each followed by
    // a line feed.
    std::vector<char16_t> pool;
    // Start of each word in the pool, then the pool length.
    std::vector<int32_t> wordStarts;
    // Start of each word's postings, then the number of postings.
    std::vector<int32_t> postingStarts;
    // Per word, in ascending document order: document × 16 + occurrences
    // (held at 15).
    std::vector<uint32_t> postings;
    // The words by the three-character pieces they hold, hashed into a power
    // of two of buckets: bucket b lists gramWords[gramStarts[b] … gramStarts[b+1])
    // in ascending word order, each word once. No buckets at all in the empty
    // index (every query then scans the pool).
    std::vector<int32_t> gramStarts;
    std::vector<int32_t> gramWords;

    // The bytes the vectors and the query cache hold (capacities).
    std::size_t memoryBytes() const;

    // For tests: while on, every index answers by reading the pool, as one
    // without piece lists does (the plain scan that the piece lists must match).
    static void setScanOnly(bool on);

private:
    // The words holding the query (three or more characters) with their
    // non-overlapping matches, found through the piece lists.
    void wordsByPieces(std::u16string_view q, std::vector<std::pair<int32_t, int64_t>>& words) const;
    // Adds t × occurrences of every posting of word w to the result, each
    // held at 255.
    void add(std::vector<uint8_t>& result, int word, int64_t t) const;

    // Query → counts, least recently used first; at most kCacheSize entries.
    // A list, so that a returned reference stays put while others move.
    std::list<std::pair<std::u16string, std::vector<uint8_t>>> m_queryCache;
};

} // namespace rudo
