/*
 * Stores each record's entry in an append-only node array, with text key bytes in one shared
 * buffer, and finds nodes through an open-addressing table with linear probing. A lookup turns the
 * key into a KeyRef, hashes it once and walks the slots until it meets the key or an empty slot.
 * Deletion only marks the node and its slot; put and erase rebuild the table or the arrays when
 * too much of them is dead. Key order is kept separately as a list of node numbers, extended while
 * keys arrive ascending and otherwise sorted on demand.
 */
#include "storage/box_index.h"

#include <algorithm>
#include <cstring>

namespace rudo {

namespace {

// Folds the high bits into the low ones, since the caller keeps only 32 bits and the table picks a
// slot from the lowest of them.
inline uint64_t mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// The rank of a UTF-8 lead byte in UTF-16 code unit order: characters from
// U+E000 to U+FFFF (lead bytes EE, EF) come after the supplementary ones
// (F0 to F4), which UTF-16 writes as surrogates D800 to DFFF.
inline unsigned utf16Rank(unsigned char b)
{
    // Example: U+1F600 starts with F0 and ranks EE, while U+FFFD starts with EF and ranks FF, so
    // the first sorts lower, as D83D does against FFFD.
    if (b >= 0xF0)
        return b - 0xF0 + 0xEE;
    if (b == 0xEE || b == 0xEF)
        return b + 0x10;
    return b;
}

} // namespace

BoxIndex::KeyRef BoxIndex::keyOf(const BoxKey& key, QByteArray& utf8)
{
    KeyRef ref;
    if (key.isInt()) {
        ref.isInt = true;
        ref.intValue = key.intValue();
    } else {
        utf8 = key.text().toUtf8();
        ref.text = utf8.constData();
        ref.length = static_cast<uint32_t>(utf8.size());
    }
    return ref;
}

BoxKey BoxIndex::keyOf(const Node& node) const
{
    if (node.kind == kInt)
        return BoxKey(node.intValue);
    return BoxKey(QString::fromUtf8(m_keys.data() + node.keyOffset, node.keyLength));
}

uint32_t BoxIndex::hashOf(const KeyRef& key)
{
    // The result is cached in the KeyRef, so a prefetch followed by a find hashes once. A KeyRef
    // whose key is changed afterwards needs its hash set back to 0.
    if (key.hash)
        return key.hash;
    if (key.isInt)
        return key.hash = static_cast<uint32_t>(mix(key.intValue ^ 0x9E3779B97F4A7C15ULL) | 1u);
    // The length goes into the seed because the tail is padded with zeros: without it, a short key
    // and the same key ending in a zero byte would hash alike.
    uint64_t h = 0x84222325cbf29ce4ULL ^ key.length;
    const char* p = key.text;
    size_t n = key.length;
    while (n >= 8) {
        uint64_t chunk;
        memcpy(&chunk, p, 8);
        h = (h ^ chunk) * 0x9E3779B97F4A7C15ULL;
        h ^= h >> 29;
        p += 8;
        n -= 8;
    }
    uint64_t tail = 0;
    memcpy(&tail, p, n);
    h = (h ^ tail) * 0x9E3779B97F4A7C15ULL;
    return key.hash = static_cast<uint32_t>(mix(h) | 1u);
}

bool BoxIndex::matches(const Node& node, const KeyRef& key, uint32_t hash) const
{
    if (node.hash != hash)
        return false;
    if (key.isInt)
        return node.kind == kInt && node.intValue == key.intValue;
    return node.kind == kText && node.keyLength == key.length
           && memcmp(m_keys.data() + node.keyOffset, key.text, key.length) == 0;
}

// Needs a table whose size is a power of two, for the mask, and which has at least one empty slot,
// or the loop would not end for an absent key.
size_t BoxIndex::probe(const KeyRef& key, uint32_t hash, bool& found) const
{
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    size_t firstTomb = SIZE_MAX;
    for (;;) {
        const Slot slot = m_slots[i];
        const uint32_t s = slot.node;
        if (s == kEmpty) {
            found = false;
            return firstTomb != SIZE_MAX ? firstTomb : i;
        }
        // A tombstone doesn't end the search, as the key may have been placed beyond it; the first
        // one is remembered so that an insertion can reuse it.
        if (s == kTomb) {
            if (firstTomb == SIZE_MAX)
                firstTomb = i;
        } else if (slot.hash == hash && matches(m_nodes[s - 1], key, hash)) {
            found = true;
            return i;
        }
        i = (i + 1) & mask;
    }
}

void BoxIndex::reserve(size_t count, size_t textBytes)
{
    m_nodes.reserve(count);
    m_keys.reserve(textBytes);
}

void BoxIndex::clear()
{
    m_nodes.clear();
    m_keys.clear();
    m_slots.clear();
    m_live = m_used = m_dead = 0;
    m_order.clear();
    m_orderValid = true;
}

// Places the live nodes by their stored hashes without comparing keys, as no two live nodes share
// one. Tombstones vanish, so the used count falls to the live count.
void BoxIndex::rehash(size_t slotCount)
{
    m_slots.assign(slotCount, Slot{});
    const size_t mask = slotCount - 1;
    for (size_t n = 0; n < m_nodes.size(); ++n) {
        if (m_nodes[n].kind == kDead)
            continue;
        size_t i = m_nodes[n].hash & mask;
        while (m_slots[i].node != kEmpty)
            i = (i + 1) & mask;
        m_slots[i] = Slot{static_cast<uint32_t>(n + 1), m_nodes[n].hash};
    }
    m_used = m_live;
}

BoxIndex::Entry* BoxIndex::find(const KeyRef& key)
{
    // Also keeps probe away from a table that has no slots yet.
    if (m_live == 0)
        return nullptr;
    bool found = false;
    const size_t i = probe(key, hashOf(key), found);
    return found ? &m_nodes[m_slots[i].node - 1].entry : nullptr;
}

const BoxIndex::Entry* BoxIndex::find(const KeyRef& key) const { return const_cast<BoxIndex*>(this)->find(key); }

bool BoxIndex::put(const KeyRef& key, const Entry& entry, Entry* replaced)
{
    // Tombstones count as used because they lengthen probes too. With 16 slots and 8 live keys,
    // the ninth gives 18 > 16 and the table grows to 64, the first power of two not below 36.
    if ((m_used + 1) * 2 > m_slots.size()) {
        // At most half full; many tombstones are cleared at the same size.
        size_t capacity = 16;
        while (capacity < (m_live + 1) * 4)
            capacity *= 2;
        rehash(capacity);
    }
    const uint32_t hash = hashOf(key);
    bool found = false;
    const size_t i = probe(key, hash, found);
    if (found) {
        Entry& stored = m_nodes[m_slots[i].node - 1].entry;
        if (replaced)
            *replaced = stored;
        stored = entry;
        return true;
    }
    Node node;
    node.entry = entry;
    node.hash = hash;
    if (key.isInt) {
        node.kind = kInt;
        node.intValue = key.intValue;
    } else {
        node.kind = kText;
        node.keyOffset = static_cast<uint32_t>(m_keys.size());
        // The length is kept in one byte, so a text key may have at most 255 UTF-8 bytes.
        node.keyLength = static_cast<uint8_t>(key.length);
        m_keys.insert(m_keys.end(), key.text, key.text + key.length);
    }
    // A reused tombstone is already in the used count.
    if (m_slots[i].node == kEmpty)
        ++m_used;
    m_slots[i] = Slot{static_cast<uint32_t>(m_nodes.size() + 1), hash};
    m_nodes.push_back(node);
    ++m_live;
    if (m_orderValid && !m_order.empty()) {
        // Appending keeps the order valid while keys arrive in order.
        const uint32_t last = m_order.back();
        const Node& prev = m_nodes[last];
        const Node& cur = m_nodes.back();
        const bool after = prev.kind == kInt ? (cur.kind == kText || prev.intValue < cur.intValue)
                                             : (cur.kind == kText && textLess(prev, cur));
        if (after)
            m_order.push_back(static_cast<uint32_t>(m_nodes.size() - 1));
        else
            m_orderValid = false;
    } else if (m_orderValid) {
        m_order.push_back(static_cast<uint32_t>(m_nodes.size() - 1));
    }
    return false;
}

// The node and its key bytes stay in place until dead nodes exceed both 1024 and the live count:
// 1025 dead with 1000 live triggers the compaction, which moves entries and so ends the validity
// of pointers from find.
bool BoxIndex::erase(const KeyRef& key, Entry* removed)
{
    if (m_live == 0)
        return false;
    bool found = false;
    const size_t i = probe(key, hashOf(key), found);
    if (!found)
        return false;
    if (removed)
        *removed = m_nodes[m_slots[i].node - 1].entry;
    m_nodes[m_slots[i].node - 1].kind = kDead;
    m_slots[i].node = kTomb;
    --m_live;
    ++m_dead;
    m_orderValid = false;
    if (m_dead > 1024 && m_dead > m_live)
        dropDeadNodes();
    return true;
}

void BoxIndex::dropDeadNodes()
{
    Array<Node> nodes;
    nodes.reserve(m_live);
    Array<char> keys;
    for (const Node& node : m_nodes) {
        if (node.kind == kDead)
            continue;
        Node copy = node;
        if (node.kind == kText) {
            copy.keyOffset = static_cast<uint32_t>(keys.size());
            keys.insert(keys.end(), m_keys.begin() + node.keyOffset, m_keys.begin() + node.keyOffset + node.keyLength);
        }
        nodes.push_back(copy);
    }
    // Node numbers have changed from here on, so both the slots and the order list must be
    // rebuilt.
    m_nodes = std::move(nodes);
    m_keys = std::move(keys);
    m_dead = 0;
    size_t capacity = 16;
    while (capacity < m_live * 4)
        capacity *= 2;
    rehash(capacity);
    m_orderValid = false;
}

std::vector<BoxIndex::Entry*> BoxIndex::entries()
{
    std::vector<Entry*> out;
    out.reserve(m_live);
    for (Node& node : m_nodes) {
        if (node.kind != kDead)
            out.push_back(&node.entry);
    }
    return out;
}

bool BoxIndex::textLess(const Node& a, const Node& b) const
{
    const auto* pa = reinterpret_cast<const unsigned char*>(m_keys.data() + a.keyOffset);
    const auto* pb = reinterpret_cast<const unsigned char*>(m_keys.data() + b.keyOffset);
    const size_t n = std::min(a.keyLength, b.keyLength);
    for (size_t i = 0; i < n; ++i) {
        if (pa[i] != pb[i]) {
            // Equal prefixes end on a character boundary in both keys, so
            // both bytes are lead bytes or both are continuation bytes.
            if (pa[i] >= 0xC0 && pb[i] >= 0xC0)
                return utf16Rank(pa[i]) < utf16Rank(pb[i]);
            return pa[i] < pb[i];
        }
    }
    return a.keyLength < b.keyLength;
}

// Changes mutable members from a const call, so the first ordered walk after a change must not run
// alongside another reader of the order.
void BoxIndex::sortIfNeeded() const
{
    if (m_orderValid)
        return;
    m_order.clear();
    m_order.reserve(m_live);
    for (size_t n = 0; n < m_nodes.size(); ++n) {
        if (m_nodes[n].kind != kDead)
            m_order.push_back(static_cast<uint32_t>(n));
    }
    std::sort(m_order.begin(), m_order.end(), [this](uint32_t x, uint32_t y) {
        const Node& a = m_nodes[x];
        const Node& b = m_nodes[y];
        if (a.kind != b.kind)
            return a.kind == kInt;
        if (a.kind == kInt)
            return a.intValue < b.intValue;
        return textLess(a, b);
    });
    m_orderValid = true;
}

} // namespace rudo
