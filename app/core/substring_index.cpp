#include "core/substring_index.h"

#include "core/turkish_text.h"

#include <algorithm>
#include <cstring>

namespace rudo {
namespace {

constexpr std::size_t kCacheSize = 16;
constexpr int kStartSlots = 2048;
constexpr std::size_t kStartPool = 4096;
constexpr std::size_t kStartWords = 1024;
constexpr std::size_t kStartPostings = 1024;
constexpr uint32_t kMaxOccurrences = 15;
constexpr char16_t kWordEnd = u'\n';

// Grows a working list to twice its size when it is full.
template <typename T>
void ensureRoom(std::vector<T>& v, std::size_t used)
{
    if (used == v.size())
        v.resize(v.size() * 2);
}

// The working state of one build.
class Builder {
public:
    Builder()
        : m_slots(kStartSlots, 0)
        , m_pool(kStartPool)
        , m_starts(kStartWords)
        , m_hashes(kStartWords)
        , m_lastDoc(kStartWords)
        , m_lastPosting(kStartWords)
        , m_postings(kStartPostings)
        , m_postingWord(kStartPostings)
    {
    }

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
        std::vector<int32_t> next(index.postingStarts.begin(), index.postingStarts.end() - 1);
        index.postings.resize(m_postingCount);
        for (std::size_t p = 0; p < m_postingCount; ++p)
            index.postings[std::size_t(next[std::size_t(m_postingWord[p])]++)] = m_postings[p];
        m_postings = {};
        m_postingWord = {};

        m_pool.resize(m_poolLength);
        m_pool.shrink_to_fit();
        index.pool = std::move(m_pool);
        return index;
    }

private:
    bool sameWord(int32_t w, const char16_t* word, std::size_t len) const
    {
        const std::size_t start = std::size_t(m_starts[std::size_t(w)]);
        return start + len < m_poolLength && m_pool[start + len] == kWordEnd
            && std::memcmp(m_pool.data() + start, word, len * sizeof(char16_t)) == 0;
    }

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
        if (w < 0)
            w = newWord(word, len, hash, slot);

        const std::size_t wi = std::size_t(w);
        if (m_lastDoc[wi] == doc) {
            uint32_t& posting = m_postings[std::size_t(m_lastPosting[wi])];
            if ((posting & 15u) != kMaxOccurrences)
                ++posting;
            return;
        }
        ensureRoom(m_postings, m_postingCount);
        ensureRoom(m_postingWord, m_postingCount);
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
        if (m_poolLength + len + 1 > m_pool.size()) {
            std::size_t size = m_pool.size() * 2;
            while (m_poolLength + len + 1 > size)
                size *= 2;
            m_pool.resize(size);
        }
        m_starts[m_words] = int32_t(m_poolLength);
        m_hashes[m_words] = hash;
        m_lastDoc[m_words] = -1;
        std::memcpy(m_pool.data() + m_poolLength, word, len * sizeof(char16_t));
        m_poolLength += len;
        m_pool[m_poolLength++] = kWordEnd;
        ++m_words;
        m_slots[freeSlot] = w + 1;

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

SubstringIndex::SubstringIndex()
    : wordStarts{0}
    , postingStarts{0}
{
}

SubstringIndex SubstringIndex::build(int docCount, const std::function<QString(int)>& textOf)
{
    Builder builder;
    for (int k = 0; k < docCount; ++k) {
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

void SubstringIndex::_add(std::vector<uint8_t>& result, int word, int64_t t) const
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

const std::vector<uint8_t>& SubstringIndex::counts(QStringView query)
{
    const std::u16string_view q(reinterpret_cast<const char16_t*>(query.utf16()), std::size_t(query.size()));
    for (auto it = m_queryCache.begin(); it != m_queryCache.end(); ++it) {
        if (it->first == q) {
            m_queryCache.splice(m_queryCache.end(), m_queryCache, it);
            return m_queryCache.back().second;
        }
    }

    std::vector<uint8_t> result(std::size_t(docCount), 0);
    if (!q.empty()) {
        const std::u16string_view text(pool.data(), pool.size());
        const int words = int(wordStarts.size()) - 1;
        int current = -1; // the word of the matches counted in `matches`
        int64_t matches = 0;
        std::size_t at = text.find(q);
        while (at != std::u16string_view::npos) {
            if (current < 0 || int64_t(at) >= wordStarts[std::size_t(current) + 1]) {
                if (current >= 0)
                    _add(result, current, matches);
                // The last word starting at or before the match, among the
                // words after the current one.
                const auto from = wordStarts.begin() + (current + 1);
                const auto to = wordStarts.begin() + words;
                current = int(std::upper_bound(from, to, int32_t(at)) - wordStarts.begin()) - 1;
                matches = 0;
            }
            ++matches;
            at = text.find(q, at + q.size());
        }
        if (current >= 0)
            _add(result, current, matches);
    }

    if (m_queryCache.size() >= kCacheSize)
        m_queryCache.pop_front();
    m_queryCache.emplace_back(std::u16string(q), std::move(result));
    return m_queryCache.back().second;
}

std::size_t SubstringIndex::memoryBytes() const
{
    std::size_t bytes = pool.capacity() * sizeof(char16_t) + wordStarts.capacity() * sizeof(int32_t)
        + postingStarts.capacity() * sizeof(int32_t) + postings.capacity() * sizeof(uint32_t);
    for (const auto& entry : m_queryCache)
        bytes += entry.first.capacity() * sizeof(char16_t) + entry.second.capacity();
    return bytes;
}

} // namespace rudo
