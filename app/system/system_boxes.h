#pragma once
// The boxes of the application services: the settings, the usage records, the
// network log, the schema version and the marker of the personal boxes (the
// personal boxes themselves are listed in personal_boxes.cpp).
#include <QString>

namespace rudo {

inline const QString kSettingsBox = QStringLiteral("be_settings");
inline const QString kUserActivityBox = QStringLiteral("user_activity");
inline const QString kUsageStatsBox = QStringLiteral("usage_stats");
inline const QString kNetLogBox = QStringLiteral("net_log");
inline const QString kSchemaBox = QStringLiteral("app_schema");
inline const QString kSecureMetaBox = QStringLiteral("be_secure_meta");

// Start-up steps; each opens its boxes plain and throws the first failure.
// The settings box.
void openSettingsBox();
// The badge activity, the usage statistics and the network log, in that order.
void openUsageBoxes();

} // namespace rudo
