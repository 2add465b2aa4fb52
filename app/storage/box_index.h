#pragma once
// The in-memory index of a box: key -> where the record's frame and value lie.
// Keys are kept as raw integers or UTF-8 bytes in one buffer and found through
// an open-addressing hash table, so that reading a large box allocates nothing
// per record; the key order is computed when it is first asked for.
#include "storage/box.h"
#include "storage/box_memory.h"

#include <QByteArray>
#include <cstdint>
#include <string>
#include <vector>

namespace rudo {

class BoxIndex {
public:
    struct Entry {
        qint64 frameOffset = 0;    // offset of the frame in the file
        uint32_t frameLength = 0;  // the whole frame
        uint32_t headerLength = 0; // length field, key type and key
        qint64 dataOffset = 0;     // plain encoded value in the value store (box not lazy)
        uint32_t dataLength = 0;
    };

    // A key as the index compares it: an integer, or UTF-8 bytes.
    struct KeyRef {
        bool isInt = false;
        uint32_t intValue = 0;
        const char* text = nullptr;
        uint32_t length = 0;
        // The key's hash once computed (never 0).
        mutable uint32_t hash = 0;
    };
    // The key of a BoxKey; `utf8` holds the text bytes for as long as the KeyRef is used.
    static KeyRef keyOf(const BoxKey& key, QByteArray& utf8);

    size_t size() const { return m_live; }
    // Room for about count records with textBytes bytes of text keys. Large
    // arrays are mapped, so room that is never used costs no memory.
    void reserve(size_t count, size_t textBytes);
    void clear();

    // Starts loading the table slot of a key that is about to be looked up.
    void prefetch(const KeyRef& key) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[hashOf(key) & (m_slots.size() - 1)]);
    }

    Entry* find(const KeyRef& key);
    const Entry* find(const KeyRef& key) const;
    // Inserts or replaces; true when a record was replaced (its entry then
    // goes to `replaced` when given).
    bool put(const KeyRef& key, const Entry& entry, Entry* replaced = nullptr);
    // True when the key was present (its entry then goes to `removed` when given).
    bool erase(const KeyRef& key, Entry* removed = nullptr);

    // Live entries in no particular order (valid until the next change).
    std::vector<Entry*> entries();
    // Calls f(key, entry) for every record in key order: integer keys first,
    // then texts by their UTF-16 code units.
    template <typename F>
    void forEachInOrder(F&& f) const
    {
        sortIfNeeded();
        for (uint32_t n : m_order)
            f(m_nodes[n], m_nodes[n].entry);
    }

    struct Node {
        Entry entry;
        uint32_t keyOffset = 0; // text key bytes in the key buffer
        uint32_t intValue = 0;
        uint32_t hash = 0;
        uint8_t keyLength = 0;
        uint8_t kind = 0; // kInt, kText or kDead
    };
    BoxKey keyOf(const Node& node) const;

    static uint32_t hashOf(const KeyRef& key);

private:
    static constexpr uint8_t kInt = 0;
    static constexpr uint8_t kText = 1;
    static constexpr uint8_t kDead = 2;
    static constexpr uint32_t kEmpty = 0;
    static constexpr uint32_t kTomb = 0xFFFFFFFFu;

    bool matches(const Node& node, const KeyRef& key, uint32_t hash) const;
    // The slot holding the key, or the slot where it would be inserted (with
    // found false).
    size_t probe(const KeyRef& key, uint32_t hash, bool& found) const;
    void rehash(size_t slotCount);
    void dropDeadNodes();
    void sortIfNeeded() const;
    bool textLess(const Node& a, const Node& b) const;

    template <typename T>
    using Array = std::vector<T, boxmemory::Allocator<T>>;
    Array<Node> m_nodes;
    Array<char> m_keys; // the bytes of the text keys
    // A slot: node index + 1 (or kEmpty, kTomb) and the key's hash, so that
    // probing compares hashes without touching the nodes.
    struct Slot {
        uint32_t node = 0;
        uint32_t hash = 0;
    };
    Array<Slot> m_slots;
    size_t m_live = 0;
    size_t m_used = 0; // slots that are not empty (tombstones included)
    size_t m_dead = 0;
    mutable Array<uint32_t> m_order;
    mutable bool m_orderValid = true;
};

} // namespace rudo
