#pragma once
// Drug-database links: a note whose text starts with "§§ILACDB§§" opens the
// reimbursed-drug list, narrowed by an optional prescription colour
// ("recete=…" line) and introduced by the note's other lines.
#include <QString>

#include <optional>

namespace rudo {

inline const QString kDrugDbLinkMarker = QStringLiteral("§§ILACDB§§");

struct DrugDbLink {
    std::optional<QString> prescriptionType;
    QString description;

    friend bool operator==(const DrugDbLink&, const DrugDbLink&) = default;
};

// Nothing unless the text starts with the marker. Otherwise the lines after the
// first, trimmed, empty ones skipped: the last "recete=" line with a non-empty
// rest gives the prescription type, every other line goes to the description
// (joined by "\n").
std::optional<DrugDbLink> parseDrugDbLink(const std::optional<QString>& noteText);

// The filter of the reimbursed-drug list. The drug-list records will own these
// types (with the filter's matching); kept here until they land.
enum class SgkFilter { any, matched, unmatched };
enum class Ek4aFilter { any, only, outside };

struct PaidDrugFilter {
    std::optional<QString> category;
    std::optional<QString> prescriptionType;
    bool onlyInactive = false;
    SgkFilter sgk = SgkFilter::any;
    Ek4aFilter ek4a = Ek4aFilter::any;

    friend bool operator==(const PaidDrugFilter&, const PaidDrugFilter&) = default;
};

} // namespace rudo
