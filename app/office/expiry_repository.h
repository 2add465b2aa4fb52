#pragma once
// The stock-expiry items (its records are not built yet: every count is 0).
#include <QDateTime>

namespace rudo {

// How many days an item has left decides its level.
enum class ExpiryLevel { expired, within30, within90, ok };

struct ExpiryCounts {
    int expired = 0;     // fewer than 0 days left
    int active = 0;      // active items
    int totalQuantity = 0;
    int within30 = 0;    // 0 to 30 days left
    int within90 = 0;    // 31 to 90 days left
};

class ExpiryRepository {
public:
    ExpiryCounts counts(const QDateTime& now) const;
};

} // namespace rudo
