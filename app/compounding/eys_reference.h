#pragma once
// Reference data of the placement-score screen: the SEGE-2022 development tiers
// of the districts (the picker suggests a district's tier as its coefficient)
// and the lowest placement scores of past placement periods. Both are outside
// data read from the built-in assets (assets/eys/); a release without them has
// empty lists and the screen says so. Each text is parsed once per run.
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace rudo {

struct SegeDistrict {
    QString province; // as stored, in Turkish capitals: "ADANA"
    QString name;     // "Seyhan"; the central district is "Merkez"
    int tier = 0;     // 1 (most developed) .. 6
    bool operator==(const SegeDistrict&) const = default;
};

// One past placement period: its name in the period choice and the asset
// holding its cut-off list.
struct EysCutoffPeriod {
    QString label;
    QString assetPath;
};

struct EysCutoff {
    QString place; // "Adana Sarıçam"
    double score = 0;
};

// The two periods, the default first.
const QList<EysCutoffPeriod>& cutoffPeriods();

// Trimmed, Turkish capitals lowered ("İ" → "i", "I" → "ı"), other characters
// lowered as usual, runs of blanks made one space. Marks stay: "ç" is no "c".
QString eysNormalize(const QString& text);

// Every district, sorted by folded province then folded name; empty when the
// table is not in this release.
const QList<SegeDistrict>& segeDistricts();
bool segeDistrictsAvailable();
// At most 30 districts whose folded name or province starts with the folded
// query, then those containing it; nothing for a blank query.
QList<SegeDistrict> searchDistricts(const QString& query);

// The period's cut-offs by ascending score (empty when its list is not in this release).
const QList<EysCutoff>& cutoffsOf(const EysCutoffPeriod& period);
// The places whose cut-off the score reaches (up to 1e-9 of floating noise), ascending.
QList<EysCutoff> placesWithin(const EysCutoffPeriod& period, double score);

// The stored forms, parsed as the assets are.
QList<SegeDistrict> parseSegeTable(const QString& text);
QList<EysCutoff> parseCutoffList(const QString& text);

// Tests hand the texts in directly (the district table, and cut-off lists by
// period label); none for the district table, or a missing label, reads as
// absent. Clears the caches; ServiceRegistry's reset returns to the assets.
void setEysReferenceTextsForTests(const std::optional<QString>& segeTable, const QHash<QString, QString>& cutoffs);
// How many cut-off lists were parsed since the last reset.
int eysCutoffParseCount();

} // namespace rudo
