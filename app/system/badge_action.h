#pragma once
// The actions of a logged-in user that count for badges, with their label,
// points, daily maximum and whether each key counts once a day.
#include <QString>
#include <optional>

namespace rudo {

enum class BadgeAction { login, openContent, useTool };

// The stored name: "login", "openContent", "useTool".
QString badgeActionName(BadgeAction action);
std::optional<BadgeAction> badgeActionFromName(const QString& name);
QString badgeActionLabel(BadgeAction action);
// Every action earns 0 points in this system.
int badgeActionPoints(BadgeAction action);
int badgeActionMaxPerDay(BadgeAction action);
// Counted once per key per day (the content item id, the tool key).
bool badgeActionOncePerKey(BadgeAction action);

} // namespace rudo
