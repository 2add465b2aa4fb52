/*
 * Keeps one net-worth snapshot per month as a single list under one key of a record box. Reads and
 * writes share one decoder, which splits the stored list into usable snapshots and entries that
 * fail to decode. A write merges the new month into the first group and then puts both groups back
 * under the key. A separate static step moves a list held in the settings box and does nothing
 * unless both boxes are open.
 */
#include "finance/net_worth_history_repository.h"

#include "core/storage_error.h"
#include "core/tr_date.h"
#include "finance/finance_boxes.h"
#include "storage/box.h"
#include "storage/safe_decode.h"
#include "system/personal_boxes.h"
#include "system/system_boxes.h"

#include <algorithm>

namespace rudo {
namespace {

// A missing value and a value of the wrong shape both leave snapshots empty; isList is what lets
// record() tell them apart before it overwrites anything.
struct StoredHistory {
    std::vector<NetWorthSnapshot> snapshots; // by month ascending
    std::vector<Record> unreadable;          // in stored order
    bool isList = true;                      // false: a stored value that is no list
};

StoredHistory readHistory(const RecordBox& box)
{
    StoredHistory h;
    const std::optional<Record> value = box.get(NetWorthHistoryRepository::kSnapshotsKey);
    if (!value || value->is_null()) {
        // The count is reported on each path, zero included.
        CorruptRecords::report(box.name(), 0);
        return h;
    }
    if (!value->is_array()) {
        h.isList = false;
        CorruptRecords::report(box.name(), 1);
        return h;
    }
    for (const Record& entry : *value) {
        // The catch sits inside the loop, so a bad entry costs only itself: three entries with a
        // damaged second give two snapshots and one unreadable record.
        try {
            if (!entry.is_object())
                throw FormatError(QStringLiteral("Net değer kaydı bir harita değil."));
            h.snapshots.push_back(NetWorthSnapshot::fromMap(entry));
        } catch (const AppError&) {
            h.unreadable.push_back(entry);
        }
    }
    std::stable_sort(h.snapshots.begin(), h.snapshots.end(),
                     [](const NetWorthSnapshot& a, const NetWorthSnapshot& b) { return a.month < b.month; });
    CorruptRecords::report(box.name(), static_cast<int>(h.unreadable.size()));
    return h;
}

} // namespace

NetWorthHistoryRepository::NetWorthHistoryRepository() : m_box(kNetWorthBox) {}

std::vector<NetWorthSnapshot> NetWorthHistoryRepository::all() const { return readHistory(m_box).snapshots; }

std::vector<NetWorthSnapshot> NetWorthHistoryRepository::record(double assets, double debts) const
{
    // This has to come before the read: a locked box reads as empty, and a list built from that
    // would hold the new month alone.
    if (m_box.isLocked())
        throw StorageError(lockedRecordBoxMessage());
    const StoredHistory stored = readHistory(m_box);
    if (!stored.isList)
        throw StorageError(QStringLiteral("Net değer geçmişi okunamadı; üzerine yazılmadı."));
    NetWorthSnapshot current;
    current.month = TrClock::now();
    current.assets = assets;
    current.debts = debts;
    std::vector<NetWorthSnapshot> list = upsertSnapshot(stored.snapshots, current);
    // The whole list is rebuilt, so stored [May, damaged, June] is written back as [May, June,
    // damaged].
    Record value = Record::array();
    for (const NetWorthSnapshot& s : list)
        value.push_back(s.toMap());
    for (const Record& entry : stored.unreadable)
        value.push_back(entry);
    m_box.put(kSnapshotsKey, value);
    return list;
}

QCoro::Task<> NetWorthHistoryRepository::migrateFromSettings()
{
    const QString key = kSnapshotsKey;
    if (!BoxStore::isBoxOpen(kNetWorthBox) || !BoxStore::isBoxOpen(kSettingsBox)
        || PersonalBoxes::last().locked.contains(kNetWorthBox))
        co_return;
    const auto target = BoxStore::box(kNetWorthBox);
    // A key already present in the target wins, and the settings copy then stays where it is.
    if (target->containsKey(key))
        co_return;
    const auto source = BoxStore::box(kSettingsBox);
    const auto value = source->get(key);
    if (!value)
        co_return;
    // Put comes before remove: if the put throws, the settings box still holds the list.
    target->put(key, *value);
    source->remove(key);
}

} // namespace rudo
