/*
 * Turns named types into records and back, and keeps them in one box through a repository that
 * holds no copy of its own, so a read goes to the box again. A write goes through toMap; all and
 * byId come back through fromMap, which throws on a record without a text id. byId turns that
 * failure into an empty result.
 */
#include "personal/named_type.h"

#include "core/record_fields.h"
#include "core/record_time.h"
#include "core/tr_date.h"

#include <algorithm>

namespace rudo {

Record NamedType::toMap() const
{
    Record map = Record::object();
    map["id"] = id.toStdString();
    map["name"] = name.toStdString();
    map["createdAt"] = fields::isoText(createdAt).toStdString();
    return map;
}

NamedType NamedType::fromMap(const Record& map)
{
    NamedType t;
    // The id is the only field that can fail the read; the others fall back to a default.
    t.id = fields::requireText(map, "id");
    t.name = fields::optText(map, "name").value_or(QString());
    const auto created = map.find("createdAt");
    // A null or a number is passed over here, leaving createdAt invalid for the check below.
    if (created != map.end() && created->is_string())
        t.createdAt = fields::parseIso(QString::fromStdString(created->get_ref<const std::string&>()));
    if (!t.createdAt.isValid())
        t.createdAt = TrClock::now();
    return t;
}

// Each name is lower-cased once, before its type is moved into the pair, not at every comparison.
// "ev" and "Araba" come out as "Araba", "ev", and names with equal keys keep the order of the box.
std::vector<NamedType> NamedTypeRepository::all() const
{
    auto list = m_box.decodeAll<NamedType>(NamedType::fromMap);
    std::vector<std::pair<QString, NamedType>> keyed;
    keyed.reserve(list.size());
    for (NamedType& t : list)
        keyed.emplace_back(t.name.toLower(), std::move(t));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    list.clear();
    for (auto& [key, t] : keyed)
        list.push_back(std::move(t));
    return list;
}

std::optional<NamedType> NamedTypeRepository::byId(const std::optional<QString>& id) const
{
    if (!id || id->isEmpty())
        return std::nullopt;
    const auto map = m_box.get(*id);
    if (!map || !map->is_object())
        return std::nullopt;
    try {
        return NamedType::fromMap(*map);
    } catch (const RecordTypeError&) {
        return std::nullopt;
    }
}

NamedType NamedTypeRepository::add(const QString& name) const
{
    NamedType t{newRecordId(), name.trimmed(), TrClock::now()};
    m_box.put(t.id, t.toMap());
    return t;
}

// The name is stored as given; only add and seedIfEmpty trim it.
void NamedTypeRepository::update(const NamedType& type) const { m_box.put(type.id, type.toMap()); }

void NamedTypeRepository::remove(const QString& id) const { m_box.remove(id); }

void NamedTypeRepository::seedIfEmpty(const QStringList& names) const
{
    if (m_box.isLocked() || !m_box.isEmpty())
        return;
    // One batch: a cut leaves the box empty, and the next start seeds it again.
    const QDateTime now = TrClock::now();
    // The rows are built in full before the single write, and they share one createdAt.
    std::vector<std::pair<BoxKey, Record>> rows;
    for (const QString& name : names) {
        const NamedType t{newRecordId(), name.trimmed(), now};
        rows.emplace_back(t.id, t.toMap());
    }
    m_box.putAll(rows);
}

} // namespace rudo
