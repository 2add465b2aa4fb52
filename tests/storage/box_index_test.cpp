// The box index against a plain ordered map: same records, same key order.
#include "storage/box_index.h"

#include <gtest/gtest.h>
#include <map>
#include <random>

using namespace rudo;

namespace {

// Checks that the index walks its entries in the order BoxKey's operator< gives, first on
// hand-picked keys, then through random puts and erases mirrored in a std::map. Both tests read
// the order back through this helper, which rebuilds each key from its node.
std::vector<BoxKey> orderedKeys(const BoxIndex& index)
{
    std::vector<BoxKey> out;
    index.forEachInOrder([&](const BoxIndex::Node& node, const BoxIndex::Entry&) { out.push_back(index.keyOf(node)); });
    return out;
}

} // namespace

// U+1F600 is the pair D83D DE00 in UTF-16, so it belongs between U+D7FF and U+E000, though its
// UTF-8 lead byte F0 is above their ED and EE.
TEST(BoxIndexTest, OrdersKeysByIntegerThenUtf16CodeUnits)
{
    // U+E000..U+FFFF sort after supplementary characters in UTF-16 order,
    // though not in code point (UTF-8 byte) order.
    const std::vector<BoxKey> keys = {
        BoxKey(QStringLiteral("b")),
        BoxKey(QString::fromUcs4(U"\U0001F600")),
        BoxKey(QStringLiteral("\uFB01")),
        BoxKey(QStringLiteral("\uE000")),
        BoxKey(QStringLiteral("a")),
        BoxKey(QStringLiteral("ab")),
        BoxKey(QStringLiteral("çay")),
        BoxKey(QStringLiteral("İ")),
        BoxKey(QStringLiteral("")),
        BoxKey(3u),
        BoxKey(4000000000u),
        BoxKey(0u),
        BoxKey(QStringLiteral("\u00FF")),
        BoxKey(QStringLiteral("\uD7FF")),
    };
    BoxIndex index;
    std::vector<QByteArray> holders(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        index.put(BoxIndex::keyOf(keys[i], holders[i]), {});
    std::vector<BoxKey> expected = keys;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(orderedKeys(index), expected);
}

TEST(BoxIndexTest, MatchesAnOrderedMapThroughManyChanges)
{
    // The fixed seed repeats the same sequence of operations on every run, so a failure can be
    // reproduced.
    std::mt19937 rng(7);
    BoxIndex index;
    std::map<BoxKey, qint64> reference;
    for (int step = 0; step < 60000; ++step) {
        const int n = static_cast<int>(rng() % 5000);
        // A number always maps to the same key: 6 gives the integer 6, 7 gives "k7". With 5000
        // numbers over 60000 steps, keys recur often enough to hit overwrites, repeated erases and
        // re-insertions.
        const BoxKey key = (n % 3 == 0) ? BoxKey(static_cast<uint32_t>(n)) : BoxKey(QStringLiteral("k%1").arg(n));
        QByteArray utf8;
        const auto ref = BoxIndex::keyOf(key, utf8);
        if (rng() % 3 == 0) {
            EXPECT_EQ(index.erase(ref), reference.erase(key) > 0);
        } else {
            BoxIndex::Entry entry;
            entry.frameOffset = step;
            // Compared before the map is assigned below; afterwards contains() would be true for
            // every key.
            EXPECT_EQ(index.put(ref, entry), reference.contains(key));
            reference[key] = step;
        }
        if (step % 10000 == 0) {
            EXPECT_EQ(orderedKeys(index).size(), reference.size());
        }
    }
    ASSERT_EQ(index.size(), reference.size());
    std::vector<BoxKey> expected;
    for (const auto& [key, offset] : reference) {
        expected.push_back(key);
        QByteArray utf8;
        const auto* entry = index.find(BoxIndex::keyOf(key, utf8));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->frameOffset, offset);
    }
    EXPECT_EQ(orderedKeys(index), expected);
    index.clear();
    EXPECT_EQ(index.size(), 0u);
    EXPECT_TRUE(orderedKeys(index).empty());
}
