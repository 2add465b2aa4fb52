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

} // namespace rudo
