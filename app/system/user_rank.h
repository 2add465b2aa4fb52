#pragma once
// The ladder of fifteen ranks that a user's badge points reach.
#include <QString>
#include <optional>
#include <vector>

namespace rudo {

struct UserRank {
    QString name;
    // The lowest number of points at which the rank applies.
    qint64 minPoints = 0;
    // 0 to 14, the rank's place on the ladder.
    int level = 0;

    friend bool operator==(const UserRank&, const UserRank&) = default;
};

// The built-in thresholds: 0, 20, 60, ... 5000.
const std::vector<qint64>& defaultRankThresholds();
// Exactly 15 numbers, the first 0, strictly increasing.
bool isValidRankThresholds(const std::vector<qint64>& thresholds);
// The 15 ranks in level order, with the custom thresholds when they are valid,
// else the built-in ones. Names never change.
std::vector<UserRank> buildUserRanks(const std::optional<std::vector<qint64>>& thresholds = std::nullopt);
// The highest rank whose threshold is at most the points (negative points give
// the first rank).
UserRank rankForPoints(qint64 points, const std::optional<std::vector<qint64>>& thresholds = std::nullopt);

} // namespace rudo
