#pragma once
#include "system/badge_action.h"

#include <QString>
#include <optional>

namespace rudo {

// Records a badge action for whoever is logged in (usage statistics and badge
// activity); nothing when nobody is. Never throws: a failure is recorded as an
// error.
void recordBadge(BadgeAction action, const std::optional<QString>& key = std::nullopt);

} // namespace rudo
