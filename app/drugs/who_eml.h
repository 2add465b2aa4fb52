#pragma once
// The WHO Model List of Essential Medicines by ATC code (built in, 677 codes):
// each medicine's section of the list and, for antibiotics, its AWaRe group.
#include <QRgb>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace rudo {

enum class AwareGroup { access, watch, reserve };

// "Access", "Watch", "Reserve".
QString awareLabel(AwareGroup group);
// "İlk tercih — direnç potansiyeli düşük", ...
QString awareDescription(AwareGroup group);
// The group's colour on the drug card (ARGB).
QRgb awareColor(AwareGroup group);

struct WhoEmlEntry {
    QString name;    // as the list names it, in English
    QString section; // the section of the list, in English
    std::optional<AwareGroup> aware;
};

// The credit the list's licence asks for wherever its entries are shown.
inline const QString kWhoEmlKaynak = QStringLiteral(
    "WHO electronic Essential Medicines List (eEML), World Health Organization. "
    "https://list.essentialmeds.org/ · Lisans: CC BY 3.0 IGO");

// The entry of an ATC code (its first seven characters), also when it is listed
// under a retired or a new code of the same group; nothing for a code shorter
// than seven characters or one not listed.
std::optional<WhoEmlEntry> whoEmlFor(const std::optional<QString>& atc);

// The first entry, in code order, whose name has the same key
// (foldSubstanceKey) as the substance; nothing for a blank substance.
std::optional<WhoEmlEntry> whoEmlByName(const std::optional<QString>& substance);

// The whole table in line order: ATC code and entry.
const std::vector<std::pair<QString, WhoEmlEntry>>& whoEmlTable();

} // namespace rudo
