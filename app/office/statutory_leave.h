#pragma once
// The statutory leave periods of the labour law and the holiday law, shown on
// the staff card: 20 rows in a fixed order.
#include <QString>

#include <optional>
#include <vector>

namespace rudo {

enum class StatutoryLeavePay { ucretli, ucretsiz, bilgi };

struct StatutoryLeaveRule {
    QString title;
    QString duration;
    QString reference; // the article of law
    StatutoryLeavePay pay = StatutoryLeavePay::bilgi;
    std::optional<QString> note;
};

const std::vector<StatutoryLeaveRule>& statutoryLeaveRules();

} // namespace rudo
