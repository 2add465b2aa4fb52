/*
 * Checks how a point total becomes a rank, first with the built-in thresholds and then with a
 * caller's own list, which counts only when it passes the validity check.
 */
#include "system/user_rank.h"

#include <gtest/gtest.h>

using namespace rudo;

TEST(UserRankTest, PointsFallInTheLadderOfTheBuiltInThresholds)
{
    // The pairs 19/20 and 4999/5000 sit on both sides of a threshold: reaching it exactly already
    // gives the higher rank. Points below zero stay on level 0.
    const struct {
        qint64 points;
        const char* name;
        int level;
    } cases[] = {
        {-5, "Çaylak Er", 0},   {0, "Çaylak Er", 0},      {19, "Çaylak Er", 0}, {20, "Uzman Çavuş", 1},
        {59, "Uzman Çavuş", 1}, {60, "Astsubay", 2},      {1000, "Yarbay", 8},  {4999, "Orgeneral", 13},
        {5000, "Mareşal", 14},  {1000000, "Mareşal", 14},
    };
    for (const auto& c : cases) {
        const UserRank r = rankForPoints(c.points);
        EXPECT_EQ(r.name, QString::fromUtf8(c.name)) << c.points;
        EXPECT_EQ(r.level, c.level) << c.points;
    }
    const auto ranks = buildUserRanks();
    ASSERT_EQ(ranks.size(), 15u);
    EXPECT_EQ(ranks[14].minPoints, 5000);
    EXPECT_EQ(ranks[3], (UserRank{QStringLiteral("Asteğmen"), 120, 3}));
}

TEST(UserRankTest, CustomThresholdsReplaceOnlyPointsAndInvalidOnesAreIgnored)
{
    std::vector<qint64> custom;
    // The list runs 0, 10, ... 140, so 19 points reach level 1 here, while the built-in ladder
    // keeps them on level 0.
    for (int i = 0; i < 15; ++i)
        custom.push_back(i * 10);
    EXPECT_TRUE(isValidRankThresholds(custom));
    const auto ranks = buildUserRanks(custom);
    EXPECT_EQ(ranks[14].minPoints, 140);
    EXPECT_EQ(ranks[14].name, QStringLiteral("Mareşal"));
    EXPECT_EQ(rankForPoints(19, custom).name, QStringLiteral("Uzman Çavuş"));

    // Each bad list breaks one rule: fifteen entries, a first entry of 0, strictly rising values.
    // A bad list is dropped as a whole, not repaired.
    std::vector<qint64> fourteen(custom.begin(), custom.end() - 1);
    std::vector<qint64> startsAt5 = custom;
    startsAt5[0] = 5;
    std::vector<qint64> equalNeighbours = custom;
    equalNeighbours[7] = equalNeighbours[6];
    for (const auto& bad : {fourteen, startsAt5, equalNeighbours}) {
        EXPECT_FALSE(isValidRankThresholds(bad));
        EXPECT_EQ(buildUserRanks(bad), buildUserRanks());
        EXPECT_EQ(rankForPoints(19, bad).name, QStringLiteral("Çaylak Er"));
    }
}
