#pragma once
// Two lists of the medicines agency (TİTCK) built into the program: the
// vehicle-warning list (the level, 1 to 3, of a drug's effect on driving and
// using machines, by ATC code, sometimes per dosage form) and the list of
// medicines under additional monitoring (by substance, with the date each was
// listed). Each is parsed on its first lookup and kept.
//
// While a list is partial (drugTableIsPartial), a drug that is not in it must
// not read as "no warning" or "not monitored": show kYerlesikListeEksik instead.
#include <QString>
#include <optional>
#include <vector>

namespace rudo {

inline const QString kYerlesikListeEksik = QStringLiteral("Yerleşik liste eksik; bu ilaç için bilgi yok.");

struct VehicleWarningLevel {
    int level = 0;
    QString text; // often empty: the form the level applies to ("Oral formlar için 2. Seviye")
};

struct VehicleWarning {
    QString atc;                             // as listed
    QString substance;                       // as listed
    std::vector<VehicleWarningLevel> levels; // list order, at least one

    // The largest level (0 without levels).
    int maxLevel() const;
    // The non-empty level texts joined with " · ".
    QString detail() const;
};

struct AdditionalMonitoring {
    QString substance; // as the list writes it
    QString listedOn;  // "dd.mm.yyyy" as written; may be empty
};

// The warning of an ATC code, also when it is listed under a retired or a new
// code of the same group (atcEsKodlari); nothing for a code shorter than seven
// characters or one not listed.
std::optional<VehicleWarning> vehicleWarningFor(const std::optional<QString>& atc);

// The monitoring record of an active substance: the whole text is one key, so a
// combination is found only under the key of the whole combination.
std::optional<AdditionalMonitoring> additionalMonitoringFor(const std::optional<QString>& substance);

// Whether the built-in lists are partial (see above).
bool vehicleWarningListIsPartial();
bool additionalMonitoringListIsPartial();

// The key form of a substance name: foldSearch, then every run of characters
// other than a-z and 0-9 made one blank, trimmed ("5-Aminolevulinik asit" ->
// "5 aminolevulinik asit").
QString foldSubstanceKey(const QString& text);

// The seven-character ATC code: white space removed, upper-cased, cut to its
// first seven characters; nothing for nothing or fewer than seven characters.
std::optional<QString> atc7(const std::optional<QString>& code);

} // namespace rudo
