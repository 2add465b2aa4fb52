#pragma once
// Per-user badge activity in the box "user_activity": the point total, the
// per-day action counts and the per-day keys of keyed actions, capped per day
// and kept 45 days. Promotions go to the usage statistics.
#include "system/badge_action.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <optional>
#include <vector>

namespace rudo {

class BadgeService : public QObject {
    Q_OBJECT
public:
    static inline const QString kThresholdsKey = QStringLiteral("badge_thresholds");
    static constexpr qint64 kKeepSeconds = 45LL * 86400;

    // Created on first use; registered with the ServiceRegistry.
    static BadgeService& instance();

    // Counts the action for the user today and answers the points earned (0 when
    // refused by the daily cap or the once-per-key rule, or when the box is not
    // open). Throws StorageError when the write fails and FormatError when the
    // stored thresholds hold a non-number; nothing is stored then.
    int record(const QString& userId, BadgeAction action, const std::optional<QString>& key = std::nullopt);

    // The stored custom thresholds when they are valid, else the built-in ones.
    // Throws FormatError for a stored element that is not a number.
    static std::vector<qint64> thresholds();
    // 2026-10-06
    static QString dayKey(const QDate& date);

signals:
    // After every recorded action.
    void changed();

private:
    BadgeService() = default;
};

} // namespace rudo
