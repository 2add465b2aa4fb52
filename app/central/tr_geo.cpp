/*
 * Turns a JSON object of province names, each with an array of district names, into a lookup
 * table, and keeps one parsed table for the process. The first load reads and parses the asset;
 * later loads copy the kept table until the registered callback empties it.
 */
#include "central/tr_geo.h"

#include "core/app_errors.h"
#include "core/asset_store.h"
#include "core/service_registry.h"

#include <nlohmann/json.hpp>

namespace rudo {
namespace {
std::optional<TrGeo>& keptGeo()
{
    static std::optional<TrGeo> table;
    return table;
}

AppError badContent() { return AppError(QStringLiteral("İl ve ilçe listesi okunamadı.")); }
} // namespace

TrGeo TrGeo::fromJson(const QByteArray& json)
{
    // An ordered decoding: the provinces keep the asset's order.
    const auto doc = nlohmann::ordered_json::parse(json.constBegin(), json.constEnd(), nullptr, false);
    // With exceptions off, malformed JSON comes back as a discarded value, so it ends in the same
    // AppError as a wrong shape.
    if (doc.is_discarded() || !doc.is_object())
        throw badContent();
    TrGeo geo;
    for (const auto& [name, list] : doc.items()) {
        if (!list.is_array())
            throw badContent();
        QStringList districts;
        districts.reserve(static_cast<qsizetype>(list.size()));
        for (const auto& district : list) {
            if (!district.is_string())
                throw badContent();
            districts << QString::fromStdString(district.get<std::string>());
        }
        const QString province = QString::fromStdString(name);
        geo.m_provinces << province;
        geo.m_districts.insert(province, districts);
    }
    return geo;
}

QCoro::Task<TrGeo> TrGeo::load()
{
    if (!keptGeo()) {
        const std::optional<QByteArray> bytes = AssetStore::read(kAssetPath);
        if (!bytes)
            throw AppError(QStringLiteral("İl ve ilçe listesi bulunamadı."));
        // A throw from fromJson leaves the slot empty and nothing registered, so the next load
        // reads the asset again.
        keptGeo() = fromJson(*bytes);
        ServiceRegistry::add(QStringLiteral("TrGeo"), [] { keptGeo().reset(); });
    }
    TrGeo copy = *keptGeo();
    co_return copy;
}

QStringList TrGeo::districts(const std::optional<QString>& province) const
{
    if (!province)
        return {};
    // An unknown province gives an empty list, just as no province does.
    return m_districts.value(*province);
}

bool TrGeo::isValid(const QString& province, const QString& district) const
{
    // Names must match exactly, case included.
    const auto it = m_districts.constFind(province);
    return it != m_districts.constEnd() && it->contains(district);
}

} // namespace rudo
