#include "reference/pack_state.h"

namespace rudo {

std::optional<QString> packStateText(const Box& meta, const QString& key)
{
    const std::optional<Record> value = meta.get(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

bool packStateFlag(const Box& meta, const QString& key)
{
    const std::optional<Record> value = meta.get(key);
    return value && value->is_boolean() && value->get<bool>();
}

std::optional<BackedUpPack> backedUpPackOf(const Box& meta)
{
    const bool incomplete = packStateFlag(meta, pack_state::kFullRequiredKey);
    if (incomplete && packStateFlag(meta, pack_state::kRestoredVersionUnknownKey))
        return std::nullopt;
    return BackedUpPack{packStateText(meta, pack_state::kInstalledVersionKey), !incomplete};
}

Record backedUpPackRecord(const BackedUpPack& pack)
{
    return Record{{"version", pack.version ? Record(pack.version->toStdString()) : Record(nullptr)},
                  {"whole", pack.whole}};
}

std::optional<BackedUpPack> backedUpPackFrom(const Record& value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto version = value.find("version");
    const auto whole = value.find("whole");
    if (version == value.end() || !(version->is_string() || version->is_null()) || whole == value.end()
        || !whole->is_boolean())
        return std::nullopt;
    BackedUpPack pack;
    if (version->is_string())
        pack.version = QString::fromStdString(version->get<std::string>());
    pack.whole = whole->get<bool>();
    return pack;
}

std::vector<std::pair<BoxKey, Record>> restoredPackWrites(const Box& meta, const std::optional<BackedUpPack>& restored)
{
    const std::optional<BackedUpPack> device = backedUpPackOf(meta);
    if (restored && restored->whole && device && device->whole && device->version == restored->version)
        return {};
    const std::optional<QString> version = restored ? restored->version : std::nullopt;
    std::vector<std::pair<BoxKey, Record>> writes{
        {pack_state::kInstalledVersionKey, version ? Record(version->toStdString()) : Record(nullptr)},
        {pack_state::kInstalledAtKey, nullptr},
        {pack_state::kInstalledSourceKey, nullptr},
        {pack_state::kFullRequiredKey, true},
        {pack_state::kRestoredKey, true},
        {pack_state::kRestoredVersionUnknownKey, !restored.has_value()}};
    for (const BoxKey& key : meta.keys()) {
        const QString name = key.toString();
        if (name.startsWith(pack_state::kExtraVersionPrefix))
            writes.emplace_back(pack_state::kExtraIncompletePrefix + name.mid(pack_state::kExtraVersionPrefix.size()),
                                true);
    }
    return writes;
}

} // namespace rudo
