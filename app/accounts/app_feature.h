#pragma once
// The sections of the system that a device can hide from users who are not
// logged in.
#include <QString>
#include <array>

namespace rudo {

enum class AppFeature {
    calculators,
    drugDb,
    interactions,
    announcements,
    suggestions,
    dutyPharmacy,
    news,
    events,
    expiry,
    prescriptionCheck,
    chambers,
    market,
    personal,
    patientTracking,
};

// Every feature in the order of its value (app_feature.cpp checks it at build time).
inline constexpr auto kAllAppFeatures = std::to_array<AppFeature>({
    AppFeature::calculators,
    AppFeature::drugDb,
    AppFeature::interactions,
    AppFeature::announcements,
    AppFeature::suggestions,
    AppFeature::dutyPharmacy,
    AppFeature::news,
    AppFeature::events,
    AppFeature::expiry,
    AppFeature::prescriptionCheck,
    AppFeature::chambers,
    AppFeature::market,
    AppFeature::personal,
    AppFeature::patientTracking,
});

// The key that names the feature's switch ("drugdb").
QString appFeatureKey(AppFeature feature);
// The Turkish label ("İlaç Veritabanı").
QString appFeatureLabel(AppFeature feature);
// Whether the feature is available to a visitor when the device has no switch.
bool appFeatureDefault(AppFeature feature);

} // namespace rudo
