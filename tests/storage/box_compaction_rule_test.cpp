// The compaction rules: the store's default and the reference boxes' own.
#include "storage/box.h"
#include "storage/box_compaction_rule.h"

#include <gtest/gtest.h>

using namespace rudo;

TEST(BoxCompactionRuleTest, DefaultAndReferenceRules)
{
    struct Case {
        int entries;
        int deleted;
        bool byDefault;
        bool byReference;
    };
    // The pairs sit on either side of each limit. With 100 entries the default turns true between
    // 60 and 61 deleted, while the reference rule takes 51 of 500 but not 51 of 510, exactly a
    // tenth. Without entries only the default accepts 61.
    const Case cases[] = {
        {100, 60, false, true},  {100, 61, true, true},  {1000, 61, false, false}, {400, 61, true, true},
        {0, 61, true, false},    {500, 51, false, true}, {510, 51, false, false},  {100, 50, false, false},
        {600, 60, false, false}, {0, 60, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(defaultCompactionRule(c.entries, c.deleted), c.byDefault) << c.entries << " " << c.deleted;
        EXPECT_EQ(shouldCompactBox(c.entries, c.deleted), c.byReference) << c.entries << " " << c.deleted;
    }
}
