#pragma once
// One stock-expiry record: a product on the shelves, the month its stock
// expires, how many units and where. Active until taken out of stock with a
// reason, then kept as history. The level is never stored: it follows the
// calendar.
#include "core/record.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace rudo {

// By the days left to the end of the expiry month: below 0, 0..30, 31..90, 91 and more.
enum class ExpiryLevel { expired, within30, within90, ok };

// The reasons for taking stock out of the register, key (stored) and label (shown), in offering order.
const std::vector<std::pair<QString, QString>>& expiryResolutionReasons();
// The label of a reason key; nothing for a key outside the table.
std::optional<QString> expiryResolutionLabel(const QString& key);

struct ExpiryItem {
    QString id;
    QString name;
    QString barcode;
    QString lot;
    int quantity = 1;
    int year = 0;
    int month = 1;
    QString location;
    QString note;
    QDateTime addedAt;
    std::optional<QString> resolution; // a reason key once taken out of stock
    std::optional<QDateTime> resolvedAt;

    bool isActive() const { return !resolution.has_value(); }
    // The last day of the expiry month; the month is valid until its end.
    QDate expiresOn() const;
    // Calendar days from now's date to expiresOn (0 on the last day, negative once past).
    int daysLeft(const QDateTime& now) const;
    ExpiryLevel level(const QDateTime& now) const;

    // The twelve keys in their stored order.
    Record toMap() const;
    // Throws RecordTypeError for an id that is not text and for a value of the
    // wrong kind under a text or number key; missing values read by their rules.
    static ExpiryItem fromMap(const Record& map);

    friend bool operator==(const ExpiryItem&, const ExpiryItem&) = default;
};

ExpiryLevel expiryLevelFor(int daysLeft);

} // namespace rudo
