#pragma once
// What the box data_pack_meta says of the reference data that data packs
// installed: the keys the data-pack service keeps there, which a full backup
// reads (to say which pack its reference records came from) and a full
// restore sets (when the records it brings are not what the device shows as
// installed). The data-pack service owns their meaning (datapacks/
// data_pack_service.h).
#include "core/record.h"
#include "storage/box.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace rudo {

namespace pack_state {

inline const QString kInstalledVersionKey = QStringLiteral("installedVersion");
inline const QString kInstalledAtKey = QStringLiteral("installedAt");
inline const QString kInstalledSourceKey = QStringLiteral("installedSource");
inline const QString kFullRequiredKey = QStringLiteral("dataPackFullRequired");
// The name of the first box whose damage set the mark, and the names of all
// of them (an array).
inline const QString kDamagedKey = QStringLiteral("dataPackDamagedBox");
inline const QString kDamagedListKey = QStringLiteral("dataPackDamagedBoxes");
inline const QString kRestoredKey = QStringLiteral("dataPackRestored");
inline const QString kRestoredVersionUnknownKey = QStringLiteral("dataPackRestoredVersionUnknown");
inline const QString kExtraVersionPrefix = QStringLiteral("extra:");
inline const QString kExtraIncompletePrefix = QStringLiteral("extra_incomplete:");

} // namespace pack_state

// A text value of the meta box; a missing value or another type is none.
std::optional<QString> packStateText(const Box& meta, const QString& key);
// Whether a flag of the meta box is set; a missing value or another type is not.
bool packStateFlag(const Box& meta, const QString& key);

// The pack a full backup's reference records came from: the version recorded
// when it was taken (none: no pack was installed) and whether the data was
// whole then (no install left unfinished, no damage or restore since).
struct BackedUpPack {
    std::optional<QString> version;
    bool whole = true;
    bool operator==(const BackedUpPack&) const = default;
};

// What the open meta box says of the installed data; nothing when it cannot
// say which pack the records came from (a restore of a backup that did not
// say it either).
std::optional<BackedUpPack> backedUpPackOf(const Box& meta);
// The member "dataPack" of a backup's data file: {"version": text or null,
// "whole": true or false}.
Record backedUpPackRecord(const BackedUpPack& pack);
// Read back; nothing for any other value (a backup of an older program holds
// no such member: its pack is unknown).
std::optional<BackedUpPack> backedUpPackFrom(const Record& value);

// The writes to the meta box once a full restore has brought a backup's
// reference records from `restored` (nothing: unknown). None when the device
// shows the same pack, whole, and the backup's records were whole: the drug
// list and the documents of that pack then agree with them. Otherwise the
// data asks for a full pack at least as new as the restored one, which is
// recorded as the version (none when unknown; then only a pack from the data
// server may repair it, never the built-in one), and every extra with a
// recorded version counts as unfinished: its branch is the backup's now.
std::vector<std::pair<BoxKey, Record>> restoredPackWrites(const Box& meta, const std::optional<BackedUpPack>& restored);

} // namespace rudo
