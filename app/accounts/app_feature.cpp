#include "accounts/app_feature.h"

namespace rudo {
namespace {
struct FeatureInfo {
    const char* key = nullptr;
    const char* label = nullptr;
    bool enabledByDefault = false;
};

// A switch rather than an array indexed by the value: the compiler names a
// feature left out (-Wswitch), and no value can read past the end.
constexpr FeatureInfo info(AppFeature feature)
{
    switch (feature) {
    case AppFeature::calculators:
        return {"calculators", "Hesaplamalar", true};
    case AppFeature::drugDb:
        return {"drugdb", "İlaç Veritabanı", true};
    case AppFeature::interactions:
        return {"interactions", "Etkileşim Denetleyici", true};
    case AppFeature::announcements:
        return {"announcements", "TİTCK Duyuruları", true};
    case AppFeature::suggestions:
        return {"suggestions", "Öneriler ve İstekler", true};
    case AppFeature::dutyPharmacy:
        return {"dutypharmacy", "Nöbetçi Eczaneler", true};
    case AppFeature::news:
        return {"news", "Eczacılık Haberleri", true};
    case AppFeature::events:
        return {"events", "Etkinlik Takvimi", true};
    case AppFeature::expiry:
        return {"expiry", "SKT / Stok Takibi", true};
    case AppFeature::prescriptionCheck:
        return {"prescriptioncheck", "Reçete Kontrol Asistanı", true};
    case AppFeature::chambers:
        return {"chambers", "Bölge Eczacı Odaları", true};
    case AppFeature::market:
        return {"market", "Pazar", true};
    case AppFeature::personal:
        return {"personal", "Dodoz Odiroze / Hayatım", false};
    case AppFeature::patientTracking:
        return {"patienttracking", "Hasta Takip Asistanı", false};
    }
    return {};
}

// kAllAppFeatures holds every feature once, in the order of their values, and
// the value after the last is no feature.
constexpr bool listsEveryFeature()
{
    for (size_t i = 0; i < kAllAppFeatures.size(); ++i) {
        if (kAllAppFeatures[i] != AppFeature(i) || !info(AppFeature(i)).key)
            return false;
    }
    return !info(AppFeature(kAllAppFeatures.size())).key;
}
static_assert(listsEveryFeature(), "kAllAppFeatures and info() must name every AppFeature");
} // namespace

QString appFeatureKey(AppFeature feature) { return QString::fromLatin1(info(feature).key); }
QString appFeatureLabel(AppFeature feature) { return QString::fromUtf8(info(feature).label); }
bool appFeatureDefault(AppFeature feature) { return info(feature).enabledByDefault; }

} // namespace rudo
