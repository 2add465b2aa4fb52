/*
 * Pairs fifteen rank names with fifteen point thresholds by position and finds the highest rank
 * that a score reaches. A custom set of thresholds is used only if it passes validation; otherwise
 * the default set applies.
 */
#include "system/user_rank.h"

#include <QStringList>

namespace rudo {

namespace {
// Lowest to highest: the position is the rank's index and selects its threshold.
const QStringList& rankNames()
{
    static const QStringList names = {
        QStringLiteral("Çaylak Er"),  QStringLiteral("Uzman Çavuş"), QStringLiteral("Astsubay"),
        QStringLiteral("Asteğmen"),   QStringLiteral("Teğmen"),      QStringLiteral("Üsteğmen"),
        QStringLiteral("Yüzbaşı"),    QStringLiteral("Binbaşı"),     QStringLiteral("Yarbay"),
        QStringLiteral("Albay"),      QStringLiteral("Tuğgeneral"),  QStringLiteral("Tümgeneral"),
        QStringLiteral("Korgeneral"), QStringLiteral("Orgeneral"),   QStringLiteral("Mareşal"),
    };
    return names;
}
} // namespace

const std::vector<qint64>& defaultRankThresholds()
{
    static const std::vector<qint64> t = {0, 20, 60, 120, 200, 320, 480, 700, 1000, 1400, 1900, 2500, 3200, 4000, 5000};
    return t;
}

bool isValidRankThresholds(const std::vector<qint64>& thresholds)
{
    // The size is tested first, so front() is not called on an empty vector. The leading 0 gives
    // every score from 0 up a rank.
    if (thresholds.size() != 15 || thresholds.front() != 0)
        return false;
    for (size_t i = 1; i < thresholds.size(); ++i)
        if (thresholds[i] <= thresholds[i - 1])
            return false;
    return true;
}

std::vector<UserRank> buildUserRanks(const std::optional<std::vector<qint64>>& thresholds)
{
    const std::vector<qint64>& t = thresholds && isValidRankThresholds(*thresholds) ? *thresholds
                                                                                    : defaultRankThresholds();
    std::vector<UserRank> ranks;
    ranks.reserve(15);
    for (int i = 0; i < 15; ++i)
        ranks.push_back(UserRank{rankNames().at(i), t[static_cast<size_t>(i)], i});
    return ranks;
}

UserRank rankForPoints(qint64 points, const std::optional<std::vector<qint64>>& thresholds)
{
    const std::vector<UserRank> ranks = buildUserRanks(thresholds);
    UserRank result = ranks.front();
    // Relies on rising thresholds. By default, 130 points pass 120 and stop at 200, giving index
    // 3; a negative score stops at once and keeps the lowest rank.
    for (const UserRank& r : ranks) {
        if (r.minPoints > points)
            break;
        result = r;
    }
    return result;
}

} // namespace rudo
