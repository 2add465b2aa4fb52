/*
 * Looks up essential medicines in a pipe-separated text that is parsed on first use into one
 * static table. Each lookup goes through table(), which parses again only when the generation
 * number of the source has changed. Codes are found through a hash, names by a scan in line order,
 * and both lookups return copies. The remaining functions turn an AWaRe group into its label,
 * description and colour.
 */
#include "drugs/who_eml.h"

#include "drugs/atc_degisiklik.h"
#include "drugs/drug_tables.h"
#include "drugs/titck_flags.h"

#include <QHash>
#include <QStringList>

namespace rudo {
namespace {

// byCode holds positions in entries rather than pointers, so they stay right while the vector
// grows. The two must be cleared and filled together.
struct Table {
    quint64 generation = 0;
    bool built = false;
    std::vector<std::pair<QString, WhoEmlEntry>> entries;
    QHash<QString, qsizetype> byCode;
};

// The match is exact apart from surrounding spaces: " Watch " gives watch, "watch" gives nothing.
// An unknown or empty field leaves the entry without a group but does not reject it.
std::optional<AwareGroup> awareOf(const QString& field)
{
    const QString t = field.trimmed();
    if (t == QLatin1String("Access"))
        return AwareGroup::access;
    if (t == QLatin1String("Watch"))
        return AwareGroup::watch;
    if (t == QLatin1String("Reserve"))
        return AwareGroup::reserve;
    return std::nullopt;
}

const Table& table()
{
    static Table t;
    const quint64 generation = drugTableGeneration(DrugTable::whoEml);
    // The built flag is needed because a source generation of 0 would equal the initial value and
    // pass the empty table off as current.
    if (t.built && t.generation == generation)
        return t;
    t.entries.clear();
    t.byCode.clear();
    const QStringList lines = drugTableText(DrugTable::whoEml).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList f = line.split(QLatin1Char('|'));
        // Empty fields count: "A|B|C" has three and is skipped, while "A|B|C|" has four and gives
        // an entry without a group. Fields after the fourth are ignored.
        if (f.size() < 4)
            continue;
        WhoEmlEntry entry{f[1], f[2], awareOf(f[3])};
        // A repeated code replaces the earlier entry in its place.
        const auto it = t.byCode.constFind(f[0]);
        if (it != t.byCode.constEnd()) {
            t.entries[*it].second = std::move(entry);
        } else {
            // The size before the append is the position of the new row, so this must come before
            // emplace_back.
            t.byCode.insert(f[0], static_cast<qsizetype>(t.entries.size()));
            t.entries.emplace_back(f[0], std::move(entry));
        }
    }
    t.generation = generation;
    t.built = true;
    return t;
}

} // namespace

QString awareLabel(AwareGroup group)
{
    switch (group) {
    case AwareGroup::access:
        return QStringLiteral("Access");
    case AwareGroup::watch:
        return QStringLiteral("Watch");
    case AwareGroup::reserve:
        return QStringLiteral("Reserve");
    }
    return {};
}

QString awareDescription(AwareGroup group)
{
    switch (group) {
    case AwareGroup::access:
        return QStringLiteral("İlk tercih — direnç potansiyeli düşük");
    case AwareGroup::watch:
        return QStringLiteral("İzlenen grup — direnç potansiyeli yüksek, seçici kullanılmalı");
    case AwareGroup::reserve:
        return QStringLiteral("Son çare — yalnız çok dirençli enfeksiyonlarda");
    }
    return {};
}

QRgb awareColor(AwareGroup group)
{
    switch (group) {
    case AwareGroup::access:
        return 0xFF2E7D32;
    case AwareGroup::watch:
        return 0xFFEF6C00;
    case AwareGroup::reserve:
        return 0xFFC62828;
    }
    return 0xFF000000;
}

std::optional<WhoEmlEntry> whoEmlFor(const std::optional<QString>& atc)
{
    const std::optional<QString> c = atc7(atc);
    if (!c)
        return std::nullopt;
    const Table& t = table();
    // The candidates are tried in the order given, and the first one listed wins.
    for (const QString& candidate : atcEsKodlari(*c)) {
        const auto it = t.byCode.constFind(candidate);
        if (it != t.byCode.constEnd())
            return t.entries[*it].second;
    }
    return std::nullopt;
}

std::optional<WhoEmlEntry> whoEmlByName(const std::optional<QString>& substance)
{
    if (!substance || substance->trimmed().isEmpty())
        return std::nullopt;
    const QString key = foldSubstanceKey(*substance);
    // A text that is not blank may still fold to an empty key, which would match an entry whose
    // name folds to nothing as well.
    if (key.isEmpty())
        return std::nullopt;
    for (const auto& [code, entry] : table().entries)
        if (foldSubstanceKey(entry.name) == key)
            return entry;
    return std::nullopt;
}

// The reference is to the shared rows, which a later call replaces after the source has changed;
// copy what must be kept.
const std::vector<std::pair<QString, WhoEmlEntry>>& whoEmlTable() { return table().entries; }

} // namespace rudo
