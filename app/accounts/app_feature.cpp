#include "accounts/app_feature.h"

namespace rudo {
namespace {
struct FeatureInfo {
    const char* key;
    const char* label;
    bool enabledByDefault;
};

const FeatureInfo& info(AppFeature feature)
{
    static const FeatureInfo table[] = {
        {"calculators", "Hesaplamalar", true},
        {"drugdb", "İlaç Veritabanı", true},
        {"interactions", "Etkileşim Denetleyici", true},
        {"announcements", "TİTCK Duyuruları", true},
        {"suggestions", "Öneriler ve İstekler", true},
        {"dutypharmacy", "Nöbetçi Eczaneler", true},
        {"news", "Eczacılık Haberleri", true},
        {"events", "Etkinlik Takvimi", true},
        {"expiry", "SKT / Stok Takibi", true},
        {"prescriptioncheck", "Reçete Kontrol Asistanı", true},
        {"chambers", "Bölge Eczacı Odaları", true},
        {"market", "Pazar", true},
        {"personal", "Dodoz Odiroze / Hayatım", false},
        {"patienttracking", "Hasta Takip Asistanı", false},
    };
    return table[static_cast<int>(feature)];
}
} // namespace

QString appFeatureKey(AppFeature feature) { return QString::fromLatin1(info(feature).key); }
QString appFeatureLabel(AppFeature feature) { return QString::fromUtf8(info(feature).label); }
bool appFeatureDefault(AppFeature feature) { return info(feature).enabledByDefault; }

} // namespace rudo
