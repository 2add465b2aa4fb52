/*
 * Turns a user action into points, under a daily cap and a once-per-key rule, and keeps the
 * running state as one record per user in the activity box. record() loads that record, checks the
 * limits, edits copies of its parts and stores them with a single put(). The totals before and
 * after are ranked against the same list from thresholds(), and a rise in level is passed to
 * UsageService. Refused actions return before the write, so they neither change the record nor
 * emit changed().
 */
#include "system/badge_service.h"

#include "core/app_errors.h"
#include "core/service_registry.h"
#include "core/tr_date.h"
#include "storage/box.h"
#include "system/system_boxes.h"
#include "system/usage_service.h"
#include "system/user_rank.h"

#include <cmath>
#include <memory>
#include <stdexcept>

namespace rudo {

namespace {

// Hands back a copy, so edits to it reach the record only when the caller assigns it back. A
// missing key and a value of the wrong kind both give a fresh empty container.
Record childOrEmpty(const Record& map, const std::string& key, bool list)
{
    const auto it = map.find(key);
    if (it != map.end() && (list ? it->is_array() : it->is_object()))
        return *it;
    return list ? Record::array() : Record::object();
}

qint64 intValue(const Record& map, const std::string& key)
{
    const auto it = map.find(key);
    if (it == map.end())
        return 0;
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_number_float())
        return static_cast<qint64>(it->get<double>());
    return 0;
}

// Removes the day keys that sort before the cut-off.
void dropDaysBefore(Record& map, const std::string& cutOff)
{
    // Day keys are year-first text, so text order is date order. erase() yields the next iterator,
    // which is why only the other branch advances.
    for (auto it = map.begin(); it != map.end();) {
        if (it.key() < cutOff)
            it = map.erase(it);
        else
            ++it;
    }
}

} // namespace

BadgeService& BadgeService::instance()
{
    static RegisteredService<BadgeService> s(QStringLiteral("BadgeService"));
    return s.get([] { return new BadgeService; });
}

QString BadgeService::dayKey(const QDate& date) { return UsageService::usageDayKey(date); }

std::vector<qint64> BadgeService::thresholds()
{
    if (BoxStore::isBoxOpen(kSettingsBox)) {
        const std::optional<Record> stored = BoxStore::box(kSettingsBox)->get(kThresholdsKey);
        if (stored && stored->is_array()) {
            std::vector<qint64> custom;
            for (const Record& v : *stored) {
                if (v.is_number_integer()) {
                    custom.push_back(v.get<qint64>());
                } else if (v.is_number_float()) {
                    // Fractions are cut towards zero, so 99.9 counts as 99. Casting a double
                    // outside the qint64 range is undefined, hence the bound of 9e18 and the fixed
                    // substitutes beyond it.
                    const double d = std::trunc(v.get<double>());
                    custom.push_back(std::abs(d) < 9e18 ? static_cast<qint64>(d) : (d < 0 ? -1 : INT64_MAX));
                } else {
                    throw FormatError(QStringLiteral("Rütbe eşikleri okunamadı: listede sayı olmayan bir değer var."));
                }
            }
            if (isValidRankThresholds(custom))
                return custom;
        }
    }
    return defaultRankThresholds();
}

int BadgeService::record(const QString& userId, BadgeAction action, const std::optional<QString>& key)
{
    if (!BoxStore::isBoxOpen(kUserActivityBox))
        return 0;
    const auto box = BoxStore::box(kUserActivityBox);
    const QDateTime now = TrClock::now();
    const std::string today = dayKey(now.date()).toStdString();
    const std::string name = badgeActionName(action).toStdString();

    const std::optional<Record> stored = box->get(userId);
    Record rec = stored && stored->is_object()
                     ? *stored
                     : Record{{"points", 0}, {"days", Record::object()}, {"keys", Record::object()}};
    Record days = childOrEmpty(rec, "days", false);
    Record keys = childOrEmpty(rec, "keys", false);
    Record todayCounts = childOrEmpty(days, today, false);
    Record todayKeys = childOrEmpty(keys, today, true);

    const qint64 count = intValue(todayCounts, name);
    if (count >= badgeActionMaxPerDay(action))
        return 0;
    if (badgeActionOncePerKey(action)) {
        // An absent key and an empty key give the same text, so they share one use per day.
        const std::string keyText = name + ":" + key.value_or(QString()).toStdString();
        for (const Record& k : todayKeys)
            if (k.is_string() && k.get<std::string>() == keyText)
                return 0;
        todayKeys.push_back(keyText);
        keys[today] = todayKeys;
    }
    todayCounts[name] = count + 1;
    days[today] = todayCounts;

    // The cut-off day itself stays, as only smaller keys are dropped: on 2026-10-06 the cut-off is
    // 2026-08-22.
    const std::string cutOff = dayKey(now.addSecs(-kKeepSeconds).date()).toStdString();
    dropDaysBefore(days, cutOff);
    dropDaysBefore(keys, cutOff);

    const int points = badgeActionPoints(action);
    const qint64 oldTotal = intValue(rec, "points");
    const qint64 newTotal = oldTotal + points;
    rec["points"] = newTotal;
    rec["days"] = days;
    rec["keys"] = keys;

    // Reading the thresholds can throw, so it happens before put() and leaves the stored record as
    // it was.
    const std::vector<qint64> t = thresholds();
    const UserRank before = rankForPoints(oldTotal, t);
    const UserRank after = rankForPoints(newTotal, t);
    if (after.level > before.level)
        UsageService::instance().recordPromotion(before.name, newTotal, after.name, userId);

    box->put(userId, rec);
    emit changed();
    return points;
}

} // namespace rudo
