/*
 * Counts how often a query occurs in each of a set of documents without rereading their texts. A
 * build splits the documents into words, stores each distinct word once in a pool, and records in
 * postings which documents hold it and how often. A query is matched against the distinct words
 * only, and each word's match count is then multiplied out over its postings into one saturating
 * byte per document. Queries of three or more characters narrow the words through lists of
 * three-character pieces, while shorter ones scan the pool. Recent results are kept in a small
 * cache that every query reorders or extends.
 */
#include "core/substring_index.h"

#include "core/turkish_text.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace rudo {
namespace {

std::atomic<bool> g_scanOnly{false};

constexpr std::size_t kCacheSize = 16;
// Must be a power of two, since slots are found by masking the hash with the size minus one.
constexpr int kStartSlots = 2048;
constexpr std::size_t kStartPool = 4096;
constexpr std::size_t kStartWords = 1024;
constexpr std::size_t kStartPostings = 1024;
// The largest count that fits in a posting's low four bits; the document number sits above them.
constexpr uint32_t kMaxOccurrences = 15;
constexpr char16_t kWordEnd = u'\n';
constexpr int kMinPieceBits = 8;
constexpr int kMaxPieceBits = 20;
// Lists read per query: the shortest one, intersected with the next shortest.
constexpr std::size_t kPieceLists = 3;

// The bucket of the three characters at p among 2^bits buckets.
inline uint32_t pieceBucket(const char16_t* p, int bits)
{
    const uint64_t key = uint64_t(p[0]) | uint64_t(p[1]) << 16 | uint64_t(p[2]) << 32;
    // The top bits of the product pick the bucket, so bits must be at least 1: a shift by the full
    // 64 would be undefined.
    return uint32_t((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

// Recovers the exponent that buildPieces chose from the stored bucket count; both must agree, or a
// query would look in the wrong buckets.
int bucketBits(std::size_t buckets)
{
    int bits = 0;
    while ((std::size_t(1) << bits) < buckets)
        ++bits;
    return bits;
}

// Lists every word under the buckets of its three-character pieces (a word of
// fewer than three characters under none): one count pass, one fill pass.
void buildPieces(SubstringIndex& index)
{
    const std::size_t words = index.wordStarts.size() - 1;
    if (words == 0)
        return;
    // The smallest power of two that covers the word count, within the two limits: 1000 words get
    // 10 bits, 1024 buckets.
    int bits = kMinPieceBits;
    while (bits < kMaxPieceBits && (std::size_t(1) << bits) < words)
        ++bits;
    const std::size_t buckets = std::size_t(1) << bits;
    // The last word listed under each bucket. Words are visited in ascending order, so this one
    // number is enough to list a word once per bucket even when its pieces repeat or collide.
    std::vector<int32_t> last(buckets, -1);
    const auto forEachPiece = [&](auto&& take) {
        for (std::size_t w = 0; w < words; ++w) {
            const int32_t end = index.wordStarts[w + 1] - 1; // before the word's line feed
            for (int32_t i = index.wordStarts[w]; i + 3 <= end; ++i) {
                const uint32_t b = pieceBucket(index.pool.data() + i, bits);
                if (last[b] != int32_t(w)) {
                    last[b] = int32_t(w);
                    take(b, int32_t(w));
                }
            }
        }
    };
    index.gramStarts.assign(buckets + 1, 0);
    // Counts go one place to the right, so that after the running sum gramStarts[b] is where
    // bucket b begins and gramStarts[b + 1] where it ends.
    forEachPiece([&](uint32_t b, int32_t) { ++index.gramStarts[b + 1]; });
    for (std::size_t b = 0; b < buckets; ++b)
        index.gramStarts[b + 1] += index.gramStarts[b];
    index.gramWords.resize(std::size_t(index.gramStarts[buckets]));
    std::vector<int32_t> next(index.gramStarts.begin(), index.gramStarts.end() - 1);
    // Without this the second pass would take words left over from the first as already listed and
    // skip them.
    std::fill(last.begin(), last.end(), -1);
    // Filling in word order leaves each bucket's list ascending, which the intersection in
    // wordsByPieces depends on.
    forEachPiece([&](uint32_t b, int32_t w) { index.gramWords[std::size_t(next[b]++)] = w; });
}

// Non-overlapping matches of q in the text.
int64_t matchesIn(std::u16string_view text, std::u16string_view q)
{
    // The query must not be empty, or the search would never advance. Stepping by its whole length
    // makes "aa" count twice in "aaaa".
    int64_t n = 0;
    for (std::size_t at = text.find(q); at != std::u16string_view::npos; at = text.find(q, at + q.size()))
        ++n;
    return n;
}

// Grows a working list to twice its size when it is full.
template <typename T>
void ensureRoom(std::vector<T>& v, std::size_t used)
{
    // Doubling works only from a size above zero, which the starting sizes guarantee.
    if (used == v.size())
        v.resize(v.size() * 2);
}

// The working state of one build.
class Builder {
public:
    Builder()
        : m_slots(kStartSlots, 0), m_pool(kStartPool), m_starts(kStartWords), m_hashes(kStartWords),
          m_lastDoc(kStartWords), m_lastPosting(kStartWords), m_postings(kStartPostings), m_postingWord(kStartPostings)
    {}

    // Documents must come in ascending order, each in one call: addWord recognises a repeat by
    // comparing with the last document only, and finish relies on the order of the postings.
    void addDocument(int doc, const char16_t* text, std::size_t n)
    {
        std::size_t i = 0;
        while (i < n) {
            while (i < n && isSearchSpace(text[i]))
                ++i;
            if (i == n)
                break;
            const std::size_t begin = i;
            uint32_t hash = 0;
            while (i < n && !isSearchSpace(text[i])) {
                // The mask keeps the hash within 30 bits. It is stored per word, both to reject
                // unequal words cheaply and to rebuild the slot table.
                hash = (text[i] + 31 * hash) & 0x3fffffff;
                ++i;
            }
            addWord(doc, text + begin, i - begin, hash);
        }
    }

    SubstringIndex finish(int docCount)
    {
        SubstringIndex index;
        index.docCount = docCount;

        index.wordStarts.resize(m_words + 1);
        std::copy(m_starts.begin(), m_starts.begin() + m_words, index.wordStarts.begin());
        // A closing entry, so that word w always ends at wordStarts[w + 1] - 1, the place of its
        // line feed, even for the last word.
        index.wordStarts[m_words] = int32_t(m_poolLength);
        m_starts = {};
        m_hashes = {};
        m_lastDoc = {};
        m_lastPosting = {};
        m_slots = {};

        // A counting sort of the postings by word; within a word they keep the
        // order in which they were made, which is ascending document order.
        index.postingStarts.assign(m_words + 1, 0);
        for (std::size_t p = 0; p < m_postingCount; ++p)
            ++index.postingStarts[std::size_t(m_postingWord[p]) + 1];
        for (std::size_t w = 0; w < m_words; ++w)
            index.postingStarts[w + 1] += index.postingStarts[w];
        // A write position per word, copied because postingStarts itself must keep the beginnings.
        std::vector<int32_t> next(index.postingStarts.begin(), index.postingStarts.end() - 1);
        index.postings.resize(m_postingCount);
        for (std::size_t p = 0; p < m_postingCount; ++p)
            index.postings[std::size_t(next[std::size_t(m_postingWord[p])]++)] = m_postings[p];
        m_postings = {};
        m_postingWord = {};

        // The unused tail has to go, because short queries scan the pool up to its size.
        m_pool.resize(m_poolLength);
        m_pool.shrink_to_fit();
        index.pool = std::move(m_pool);
        buildPieces(index);
        return index;
    }

private:
    bool sameWord(int32_t w, const char16_t* word, std::size_t len) const
    {
        const std::size_t start = std::size_t(m_starts[std::size_t(w)]);
        // The line feed right after len characters rules out a longer stored word that merely
        // begins the same way, and the length check keeps the read within the used part of the
        // pool.
        return start + len < m_poolLength && m_pool[start + len] == kWordEnd
               && std::memcmp(m_pool.data() + start, word, len * sizeof(char16_t)) == 0;
    }

    // Used for rebuilding the table, where the words are known to be distinct, so it looks for a
    // free slot without comparing. The table stays at most half full, so the probe always ends.
    void insertSlot(uint32_t hash, int32_t w)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t slot = hash & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = w + 1;
    }

    void addWord(int doc, const char16_t* word, std::size_t len, uint32_t hash)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t slot = hash & mask;
        int32_t w = -1;
        while (m_slots[slot] != 0) {
            const int32_t candidate = m_slots[slot] - 1;
            if (m_hashes[std::size_t(candidate)] == hash && sameWord(candidate, word, len)) {
                w = candidate;
                break;
            }
            slot = (slot + 1) & mask;
        }
        // The probe stopped at a free slot, which is where the new word belongs; newWord fills it
        // before any regrowth moves the slots.
        if (w < 0)
            w = newWord(word, len, hash, slot);

        const std::size_t wi = std::size_t(w);
        // A repeat within the same document raises the existing posting in place, and stops at 15
        // so that the count cannot carry into the document number.
        if (m_lastDoc[wi] == doc) {
            uint32_t& posting = m_postings[std::size_t(m_lastPosting[wi])];
            if ((posting & 15u) != kMaxOccurrences)
                ++posting;
            return;
        }
        ensureRoom(m_postings, m_postingCount);
        ensureRoom(m_postingWord, m_postingCount);
        // Packs document and count: document 5 starts as 81 and reads 83 after three occurrences,
        // where 83 >> 4 is 5 and 83 & 15 is 3.
        m_postings[m_postingCount] = uint32_t(doc) * 16u + 1u;
        m_postingWord[m_postingCount] = w;
        m_lastDoc[wi] = doc;
        m_lastPosting[wi] = int32_t(m_postingCount);
        ++m_postingCount;
    }

    int32_t newWord(const char16_t* word, std::size_t len, uint32_t hash, std::size_t freeSlot)
    {
        const int32_t w = int32_t(m_words);
        ensureRoom(m_starts, m_words);
        ensureRoom(m_hashes, m_words);
        ensureRoom(m_lastDoc, m_words);
        ensureRoom(m_lastPosting, m_words);
        // The extra character is the closing line feed. Doubling repeats because one long word may
        // need more than twice the present size.
        if (m_poolLength + len + 1 > m_pool.size()) {
            std::size_t size = m_pool.size() * 2;
            while (m_poolLength + len + 1 > size)
                size *= 2;
            m_pool.resize(size);
        }
        m_starts[m_words] = int32_t(m_poolLength);
        m_hashes[m_words] = hash;
        // No document has this number, so the word's first occurrence in document 0 is not
        // mistaken for a repeat.
        m_lastDoc[m_words] = -1;
        std::memcpy(m_pool.data() + m_poolLength, word, len * sizeof(char16_t));
        m_poolLength += len;
        m_pool[m_poolLength++] = kWordEnd;
        ++m_words;
        m_slots[freeSlot] = w + 1;

        // Keeps probe runs short: the 1025th word takes 2048 slots to 4096. Every word is placed
        // anew since the mask changes, from the stored hashes and without reading the text.
        if (2 * m_words > m_slots.size()) {
            m_slots.assign(m_slots.size() * 2, 0);
            for (std::size_t v = 0; v < m_words; ++v)
                insertSlot(m_hashes[v], int32_t(v));
        }
        return w;
    }

    std::vector<int32_t> m_slots; // word number + 1; 0 is a free slot
    std::vector<char16_t> m_pool;
    std::size_t m_poolLength = 0;
    std::size_t m_words = 0;
    std::vector<int32_t> m_starts;
    std::vector<uint32_t> m_hashes;
    std::vector<int32_t> m_lastDoc;
    std::vector<int32_t> m_lastPosting;
    std::vector<uint32_t> m_postings;
    std::vector<int32_t> m_postingWord; // the word each posting belongs to
    std::size_t m_postingCount = 0;
};

} // namespace

// The single zero is the closing entry of an empty list, so that size minus one gives zero words
// instead of wrapping round.
SubstringIndex::SubstringIndex() : wordStarts{0}, postingStarts{0} {}

SubstringIndex SubstringIndex::build(int docCount, const std::function<QString(int)>& textOf)
{
    Builder builder;
    for (int k = 0; k < docCount; ++k) {
        // Held in a local variable because addDocument reads through a bare pointer into it.
        const QString text = textOf(k);
        builder.addDocument(k, reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
    }
    return builder.finish(std::max(docCount, 0));
}

const SubstringIndex& SubstringIndex::empty()
{
    static const SubstringIndex index;
    return index;
}

// Multiplies the matches inside a word by its occurrences in each document: "an" is found twice in
// "banana", so a document with that word three times gains 6. Sums stay at 255 once they reach it.
void SubstringIndex::add(std::vector<uint8_t>& result, int word, int64_t t) const
{
    // Any occurrence of a word with 255 or more matches fills the byte.
    const uint32_t matches = uint32_t(std::min<int64_t>(t, 255));
    const int32_t end = postingStarts[std::size_t(word) + 1];
    for (int32_t p = postingStarts[std::size_t(word)]; p < end; ++p) {
        const uint32_t posting = postings[std::size_t(p)];
        uint8_t& byte = result[posting >> 4];
        byte = uint8_t(std::min<uint32_t>(255, byte + matches * (posting & 15u)));
    }
}

// Needs a query of at least three characters and an index with piece lists: a shorter query would
// wrap the reservation below and leave no bucket to take as the first.
void SubstringIndex::wordsByPieces(std::u16string_view q, std::vector<std::pair<int32_t, int64_t>>& words) const
{
    const int bits = bucketBits(gramStarts.size() - 1);
    // The query's distinct buckets, shortest list first.
    std::vector<uint32_t> buckets;
    buckets.reserve(q.size() - 2);
    for (std::size_t i = 0; i + 3 <= q.size(); ++i)
        buckets.push_back(pieceBucket(q.data() + i, bits));
    // Sorting by number brings equal buckets together for unique; the second sort then orders them
    // by list length.
    std::sort(buckets.begin(), buckets.end());
    buckets.erase(std::unique(buckets.begin(), buckets.end()), buckets.end());
    const auto size = [&](uint32_t b) { return gramStarts[b + 1] - gramStarts[b]; };
    std::sort(buckets.begin(), buckets.end(), [&](uint32_t a, uint32_t b) { return size(a) < size(b); });
    // A word holding the query is listed under every one of its pieces, so one empty list proves
    // there is no match.
    if (size(buckets.front()) == 0)
        return;

    // The candidates: the shortest list, kept where the next shortest lists
    // (in ascending word order too) also hold the word.
    std::vector<int32_t> candidates(gramWords.begin() + gramStarts[buckets.front()],
                                    gramWords.begin() + gramStarts[buckets.front() + 1]);
    // Intersecting can only drop words that lack a piece, never a true match, so stopping after a
    // few lists costs some extra reading but no results.
    for (std::size_t k = 1; k < std::min(buckets.size(), kPieceLists) && !candidates.empty(); ++k) {
        auto from = gramWords.begin() + gramStarts[buckets[k]];
        const auto to = gramWords.begin() + gramStarts[buckets[k] + 1];
        std::size_t kept = 0;
        for (const int32_t w : candidates) {
            // Both lists ascend, so the search resumes where the last one stopped, and once this
            // list runs out no later candidate can be in it.
            from = std::lower_bound(from, to, w);
            if (from == to)
                break;
            if (*from == w)
                candidates[kept++] = w;
        }
        candidates.resize(kept);
    }

    // Each candidate read: a shared bucket is no proof that the word holds the query.
    for (const int32_t w : candidates) {
        const std::size_t start = std::size_t(wordStarts[std::size_t(w)]);
        const std::size_t end = std::size_t(wordStarts[std::size_t(w) + 1]) - 1;
        if (const int64_t n = matchesIn(std::u16string_view(pool.data() + start, end - start), q))
            words.emplace_back(w, n);
    }
}

const std::vector<uint8_t>& SubstringIndex::counts(QStringView query)
{
    const std::u16string_view q(reinterpret_cast<const char16_t*>(query.utf16()), std::size_t(query.size()));
    for (auto it = m_queryCache.begin(); it != m_queryCache.end(); ++it) {
        if (it->first == q) {
            // Moves the entry to the back as the most recently used. Splicing relinks it without
            // copying, so references to its counts stay valid.
            m_queryCache.splice(m_queryCache.end(), m_queryCache, it);
            return m_queryCache.back().second;
        }
    }

    std::vector<uint8_t> result(std::size_t(docCount), 0);
    // No word holds a character that words are split at.
    const bool splits = std::any_of(q.begin(), q.end(), [](char16_t c) { return isSearchSpace(c); });
    // Without words no piece lists are built and gramStarts stays empty, which the size check
    // sends to the scan.
    if (!splits && q.size() >= 3 && gramStarts.size() > 1 && !g_scanOnly.load(std::memory_order_relaxed)) {
        std::vector<std::pair<int32_t, int64_t>> words;
        wordsByPieces(q, words);
        for (const auto& [w, matches] : words)
            add(result, w, matches);
    } else if (!splits && !q.empty()) {
        // One or two characters (or an index without piece lists): the pool
        // itself is read.
        const std::u16string_view text(pool.data(), pool.size());
        const int words = int(wordStarts.size()) - 1;
        int current = -1; // the word of the matches counted in `matches`
        int64_t matches = 0;
        std::size_t at = text.find(q);
        while (at != std::u16string_view::npos) {
            // Matches arrive in ascending order, so those of one word are adjacent: its total is
            // added once, when the first match beyond its end appears.
            if (current < 0 || int64_t(at) >= wordStarts[std::size_t(current) + 1]) {
                if (current >= 0)
                    add(result, current, matches);
                // The last word starting at or before the match, among the
                // words after the current one.
                const auto from = wordStarts.begin() + (current + 1);
                const auto to = wordStarts.begin() + words;
                // With words starting at 0 and 4, a match at 5 has its upper bound at index 2,
                // hence word 1.
                current = int(std::upper_bound(from, to, int32_t(at)) - wordStarts.begin()) - 1;
                matches = 0;
            }
            ++matches;
            at = text.find(q, at + q.size());
        }
        // The loop adds a word only on reaching the next one, so the last word is still pending
        // here.
        if (current >= 0)
            add(result, current, matches);
    }

    // The front is the entry unused for longest; a reference returned earlier for it ends here.
    // Queries without any match are cached as well.
    if (m_queryCache.size() >= kCacheSize)
        m_queryCache.pop_front();
    m_queryCache.emplace_back(std::u16string(q), std::move(result));
    return m_queryCache.back().second;
}

// Looked up only when a query is not in the cache, so results already cached are still returned.
// Relaxed order suffices because the flag guards no other data.
void SubstringIndex::setScanOnly(bool on) { g_scanOnly.store(on, std::memory_order_relaxed); }

std::size_t SubstringIndex::memoryBytes() const
{
    // Adds up capacities rather than sizes, since reserved room is occupied too; the cache's own
    // list nodes are left out.
    std::size_t bytes = pool.capacity() * sizeof(char16_t) + wordStarts.capacity() * sizeof(int32_t)
                        + postingStarts.capacity() * sizeof(int32_t) + postings.capacity() * sizeof(uint32_t)
                        + gramStarts.capacity() * sizeof(int32_t) + gramWords.capacity() * sizeof(int32_t);
    for (const auto& entry : m_queryCache)
        bytes += entry.first.capacity() * sizeof(char16_t) + entry.second.capacity();
    return bytes;
}

} // namespace rudo
