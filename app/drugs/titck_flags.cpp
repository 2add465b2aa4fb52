/*
 * Looks up a driving warning by ATC code and a monitoring record by substance name in two
 * pipe-separated tables. Each lookup first brings its input into key form with atc7() or
 * foldSubstanceKey(), then searches a map that is parsed on first use and again when the table's
 * generation changes. A rebuild clears the static map in place, so the lookups hand out copies and
 * not references into it.
 */
#include "drugs/titck_flags.h"

#include "core/turkish_text.h"
#include "drugs/atc_degisiklik.h"
#include "drugs/drug_tables.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace rudo {
namespace {

template <typename Map>
struct Cache {
    // The generation alone cannot show whether the map was filled, since 0 is also the starting
    // value; hence the separate flag.
    quint64 generation = 0;
    bool built = false;
    Map map;
};

const QHash<QString, VehicleWarning>& vehicleMap()
{
    static Cache<QHash<QString, VehicleWarning>> cache;
    const quint64 generation = drugTableGeneration(DrugTable::aracUyari);
    if (cache.built && cache.generation == generation)
        return cache.map;
    cache.map.clear();
    const QStringList lines = drugTableText(DrugTable::aracUyari).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList f = line.split(QLatin1Char('|'));
        if (f.size() < 3)
            continue;
        // A row "A|B|1:x;2:" gives level 1 with the text "x" and level 2 with an empty text. Parts
        // without a colon or a whole number before it are skipped.
        VehicleWarning w{f[0], f[1], {}};
        for (const QString& part : f[2].split(QLatin1Char(';'))) {
            const qsizetype colon = part.indexOf(QLatin1Char(':'));
            if (colon < 0)
                continue;
            bool ok = false;
            const int level = part.left(colon).trimmed().toInt(&ok);
            if (!ok)
                continue;
            w.levels.push_back({level, part.mid(colon + 1)});
        }
        // A row without a readable level is left out, which keeps the rule that a listed warning
        // has at least one. For a repeated code the last row wins.
        if (!w.levels.empty())
            cache.map.insert(f[0], std::move(w));
    }
    cache.generation = generation;
    cache.built = true;
    return cache.map;
}

const QHash<QString, AdditionalMonitoring>& monitoringMap()
{
    static Cache<QHash<QString, AdditionalMonitoring>> cache;
    const quint64 generation = drugTableGeneration(DrugTable::ekIzleme);
    if (cache.built && cache.generation == generation)
        return cache.map;
    cache.map.clear();
    const QStringList lines = drugTableText(DrugTable::ekIzleme).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList f = line.split(QLatin1Char('|'));
        if (f.size() < 4)
            continue;
        // The key column is used as written, so the table must hold it in the form
        // foldSubstanceKey() produces, or additionalMonitoringFor() cannot find the row.
        cache.map.insert(f[0], AdditionalMonitoring{f[1], f[3]});
    }
    cache.generation = generation;
    cache.built = true;
    return cache.map;
}

} // namespace

int VehicleWarning::maxLevel() const
{
    int best = 0;
    for (const VehicleWarningLevel& l : levels)
        best = std::max(best, l.level);
    return best;
}

QString VehicleWarning::detail() const
{
    QStringList texts;
    for (const VehicleWarningLevel& l : levels)
        if (!l.text.isEmpty())
            texts << l.text;
    return texts.join(QStringLiteral(" · "));
}

QString foldSubstanceKey(const QString& text)
{
    const QString folded = foldSearch(text);
    QString out;
    out.reserve(folded.size());
    bool gap = false;
    for (const QChar c : folded) {
        const bool keep = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                          || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (keep) {
            // The blank is written only once another kept character follows, so runs at either end
            // leave no trace: "(a--b)" becomes "a b".
            if (gap && !out.isEmpty())
                out.append(QLatin1Char(' '));
            out.append(c);
            gap = false;
        } else {
            gap = true;
        }
    }
    return out;
}

std::optional<QString> atc7(const std::optional<QString>& code)
{
    if (!code)
        return std::nullopt;
    QString out;
    for (const QChar c : *code)
        if (!c.isSpace())
            out.append(c);
    out = out.toUpper();
    // The length is measured after the blanks are gone: " n05 ba01x" has eight characters left and
    // gives "N05BA01".
    if (out.size() < 7)
        return std::nullopt;
    return out.left(7);
}

std::optional<VehicleWarning> vehicleWarningFor(const std::optional<QString>& atc)
{
    const std::optional<QString> c = atc7(atc);
    if (!c)
        return std::nullopt;
    const auto& map = vehicleMap();
    // The first candidate that is listed wins, so the order of atcEsKodlari() decides between
    // several listed codes.
    for (const QString& candidate : atcEsKodlari(*c)) {
        const auto it = map.constFind(candidate);
        if (it != map.constEnd())
            return *it;
    }
    return std::nullopt;
}

std::optional<AdditionalMonitoring> additionalMonitoringFor(const std::optional<QString>& substance)
{
    if (!substance || substance->trimmed().isEmpty())
        return std::nullopt;
    const auto& map = monitoringMap();
    const auto it = map.constFind(foldSubstanceKey(*substance));
    if (it == map.constEnd())
        return std::nullopt;
    return *it;
}

bool vehicleWarningListIsPartial() { return drugTableIsPartial(DrugTable::aracUyari); }

bool additionalMonitoringListIsPartial() { return drugTableIsPartial(DrugTable::ekIzleme); }

} // namespace rudo
