/*
 * Keeps track of which data packs a device holds, carries that through a backup, and works it out
 * from the records when a backup does not say. For a backup, backupPackStateOf reads the meta box
 * and backupPackStateRecord turns the result into a map; backupPackStateFrom reads that map back
 * and checks it. After a restore, tellRestoredPacks fills the gaps by comparing digest sums of the
 * restored records with those of the carried packs. restoredPackChanges then turns the answer into
 * puts and removals, which it returns without touching the box. The source of the carried packs is
 * shared state behind a mutex.
 */
#include "reference/pack_state.h"

#include "core/record_fields.h"
#include "core/service_registry.h"
#include "reference/pack_mark.h"

#include <QRegularExpression>
#include <mutex>

namespace rudo {

namespace {

// The most extras a backup's member may name, and the longest id of one:
// more is no backup of this program, and is not read.
constexpr size_t kMaxBackedUpExtras = 256;
constexpr int kMaxExtraIdChars = 128;

std::optional<QString> memberTextOf(const Record& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

bool isPackDigestText(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(text).hasMatch();
}

// The extras an open meta box records: every id with a version or an
// unfinished install, in key order.
std::vector<BackedUpExtra> recordedExtrasOf(const Box& meta)
{
    std::vector<BackedUpExtra> extras;
    QSet<QString> seen;
    for (const BoxKey& key : meta.keys()) {
        const QString name = key.toString();
        QString id;
        if (name.startsWith(pack_state::kExtraVersionPrefix))
            id = name.mid(pack_state::kExtraVersionPrefix.size());
        else if (name.startsWith(pack_state::kExtraIncompletePrefix))
            id = name.mid(pack_state::kExtraIncompletePrefix.size());
        else
            continue;
        // An id with both a version key and an unfinished key comes by twice and is listed once.
        // It enters the set only after the test below, because a key alone, such as an unfinished
        // flag of false, does not make an extra recorded.
        if (id.isEmpty() || seen.contains(id))
            continue;
        const bool incomplete = packStateFlag(meta, pack_state::kExtraIncompletePrefix + id);
        const std::optional<QString> version = packStateText(meta, pack_state::kExtraVersionPrefix + id);
        if (!version && !incomplete)
            continue;
        seen.insert(id);
        BackedUpExtra extra;
        extra.id = id;
        extra.version = version;
        extra.sha256 = packStateText(meta, pack_state::kExtraShaPrefix + id).value_or(QString());
        extra.contentSha256 = packStateText(meta, pack_state::kExtraContentPrefix + id);
        extra.whole = !incomplete;
        extras.push_back(std::move(extra));
    }
    return extras;
}

// One extra of a backup's member; its state is not known (it counts as
// unfinished) when a part of it does not read.
BackedUpExtra backedUpExtraOf(const QString& id, const Record& value)
{
    BackedUpExtra extra;
    extra.id = id;
    // Starts as unfinished and without a version, and the fields are filled only after every part
    // has passed. A single bad part therefore gives this bare form, never a mix of checked and
    // unchecked values.
    extra.whole = false;
    if (!value.is_object())
        return extra;
    const std::optional<QString> version = memberTextOf(value, "version");
    const std::optional<QString> sha = memberTextOf(value, "sha256");
    const auto content = value.find("contentSha256");
    const auto whole = value.find("whole");
    // Absent and null both read as no digest. Any other value must be a digest text, or the whole
    // extra counts as not known.
    const bool contentReads = content == value.end() || content->is_null()
                              || (content->is_string()
                                  && isPackDigestText(memberTextOf(value, "contentSha256").value()));
    // Besides a digest text, the one other text admitted is kAdoptedExtraSha. A number or a map
    // leaves sha empty and fails here, as it is neither absent nor null.
    const auto shaValue = value.find("sha256");
    const bool shaReads = shaValue == value.end() || shaValue->is_null()
                          || (sha && (isPackDigestText(*sha) || *sha == pack_state::kAdoptedExtraSha));
    if (!version || !isPackVersion(*version) || !shaReads || !contentReads || whole == value.end()
        || !whole->is_boolean())
        return extra;
    extra.version = version;
    extra.sha256 = sha.value_or(QString());
    extra.contentSha256 = memberTextOf(value, "contentSha256");
    extra.whole = whole->get<bool>();
    return extra;
}

// A 64-bit packHashMix (splitmix64's finaliser).
uint64_t packHashMix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Binds kind, id and mark into one number. The results are later added up, so each is mixed first:
// the same content under another id, or a menu and a content with the same id and mark, give
// different summands.
uint64_t packEntryDigest(char kind, const QString& id, uint64_t digest)
{
    // The seed is fixed at 0 because Qt's default hash seed differs from run to run, and these
    // digests must agree with sums made elsewhere.
    const uint64_t idHash = qHash(QStringView(id), size_t(0));
    return packHashMix(packHashMix(uint64_t(uchar(kind)) ^ packHashMix(idHash)) ^ digest);
}

struct CarriedSourceSlot {
    std::mutex lock;
    CarriedPacksSource source;
};

CarriedSourceSlot& carriedSourceSlot()
{
    static CarriedSourceSlot slot;
    return slot;
}

// A missing key, or one that holds something other than text, reads as nothing and so differs from
// any value: it is written too. An equal text causes no write.
void putChangedText(PackStateChanges& changes, const Box& meta, const QString& key, const QString& value)
{
    if (packStateText(meta, key) != value)
        changes.puts.emplace_back(key, value.toStdString());
}

void removePresentKey(PackStateChanges& changes, const Box& meta, const QString& key)
{
    if (meta.containsKey(key))
        changes.removals.emplace_back(key);
}

// The keys of an extra the restore holds, set to what the backup (or its
// records) say.
void restoredExtraChanges(PackStateChanges& changes, const Box& meta, const BackedUpExtra& extra)
{
    const QString& id = extra.id;
    // Without a version only the unfinished flag is set. A version or digests that the box already
    // holds for this id stay as they are.
    if (!extra.version) {
        // Its install state is not known: unfinished, offered again.
        if (!packStateFlag(meta, pack_state::kExtraIncompletePrefix + id))
            changes.puts.emplace_back(pack_state::kExtraIncompletePrefix + id, true);
        return;
    }
    putChangedText(changes, meta, pack_state::kExtraVersionPrefix + id, *extra.version);
    // The keys of version, digests and flag must describe the same install, so a digest that the
    // backup lacks is removed. Otherwise the device's old digest would stand beside the restored
    // version.
    if (extra.sha256.isEmpty())
        removePresentKey(changes, meta, pack_state::kExtraShaPrefix + id);
    else
        putChangedText(changes, meta, pack_state::kExtraShaPrefix + id, extra.sha256);
    if (extra.contentSha256)
        putChangedText(changes, meta, pack_state::kExtraContentPrefix + id, *extra.contentSha256);
    else
        removePresentKey(changes, meta, pack_state::kExtraContentPrefix + id);
    if (!extra.whole) {
        if (!packStateFlag(meta, pack_state::kExtraIncompletePrefix + id))
            changes.puts.emplace_back(pack_state::kExtraIncompletePrefix + id, true);
    } else if (packStateFlag(meta, pack_state::kExtraIncompletePrefix + id)) {
        changes.removals.emplace_back(pack_state::kExtraIncompletePrefix + id);
    }
}

} // namespace

std::optional<QString> packStateText(const Box& meta, const QString& key)
{
    const std::optional<Record> value = meta.get(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

// Only a stored boolean true counts. A missing key, a null or a number reads as false, so callers
// need no test for presence.
bool packStateFlag(const Box& meta, const QString& key)
{
    const std::optional<Record> value = meta.get(key);
    return value && value->is_boolean() && value->get<bool>();
}

// Checks the form, not the calendar: 2024.05.01 and 2024.05.01-b2 pass, 2024.5.1 and 2024.05.01-
// do not.
bool isPackVersion(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9]{4}\\.[0-9]{2}\\.[0-9]{2}(-[0-9A-Za-z][0-9A-Za-z._-]*)?$"));
    return text.size() <= kMaxPackVersionChars && form.match(text).hasMatch();
}

// The two levels of optional differ in meaning. No result at all means that the state is not
// known; a result whose version is empty means that no version is recorded. The unknown flag
// counts only while the full-required flag is set as well.
std::optional<BackedUpPack> backedUpPackOf(const Box& meta)
{
    const bool incomplete = packStateFlag(meta, pack_state::kFullRequiredKey);
    if (incomplete && packStateFlag(meta, pack_state::kRestoredVersionUnknownKey))
        return std::nullopt;
    return BackedUpPack{packStateText(meta, pack_state::kInstalledVersionKey), !incomplete};
}

BackupPackState backupPackStateOf(const Box& meta) { return {backedUpPackOf(meta), recordedExtrasOf(meta)}; }

Record backupPackStateRecord(const BackupPackState& state)
{
    Record member = Record::object();
    if (state.pack) {
        member["version"] = fields::textOrNull(state.pack->version);
        member["whole"] = state.pack->whole;
    }
    // An empty list is still written, as an empty map. That says there are no extras, whereas
    // leaving the member out says nothing about them, and restoredPackChanges treats the two
    // differently.
    if (state.extras) {
        Record extras = Record::object();
        for (const BackedUpExtra& extra : *state.extras)
            extras[extra.id.toStdString()] = Record{
                {"version", fields::textOrNull(extra.version)},
                {"sha256", extra.sha256.isEmpty() ? Record(nullptr) : Record(extra.sha256.toStdString())},
                {"contentSha256", fields::textOrNull(extra.contentSha256)},
                {"whole", extra.whole}};
        member["extras"] = std::move(extras);
    }
    return member;
}

// The pack and the extras are read independently, so one can be missing or unreadable while the
// other is used. A part left unset is the sign for tellRestoredPacks to work it out from the
// records.
BackupPackState backupPackStateFrom(const Record& value)
{
    BackupPackState state;
    if (!value.is_object())
        return state;
    const auto version = value.find("version");
    const auto whole = value.find("whole");
    // A version that is no pack version is never recorded: the pack is then
    // told from the records.
    if (version != value.end() && whole != value.end() && whole->is_boolean()
        && (version->is_null() || (version->is_string() && isPackVersion(*memberTextOf(value, "version"))))) {
        BackedUpPack pack;
        pack.version = memberTextOf(value, "version");
        pack.whole = whole->get<bool>();
        state.pack = pack;
    }
    const auto extras = value.find("extras");
    // With 257 entries or more the extras are left unset, as if the backup had said nothing.
    // Within the limit, an entry with an empty or overlong id is skipped and the rest still count
    // as said.
    if (extras != value.end() && extras->is_object() && extras->size() <= kMaxBackedUpExtras) {
        std::vector<BackedUpExtra> list;
        for (auto it = extras->begin(); it != extras->end(); ++it) {
            const QString id = QString::fromStdString(it.key());
            if (id.isEmpty() || id.size() > kMaxExtraIdChars)
                continue;
            list.push_back(backedUpExtraOf(id, it.value()));
        }
        state.extras = std::move(list);
    }
    return state;
}

// ---- the records ----

void PackRecordIndex::add(std::vector<Entry>& list, QHash<QString, size_t>& at, Entry entry)
{
    // A repeated id replaces the earlier entry in its old place, so the positions held in the hash
    // stay right and no record is summed twice.
    if (const auto seen = at.constFind(entry.id); seen != at.constEnd()) {
        list[*seen] = std::move(entry);
        return;
    }
    // The position is taken before the push, and the id is read before the entry is moved from;
    // the other order would store a wrong index or an empty id.
    at.insert(entry.id, list.size());
    list.push_back(std::move(entry));
}

PackRecordIndex::Entry PackRecordIndex::markedEntry(const Record& record, char kind, const char* parentKey) const
{
    Entry entry;
    entry.id = memberTextOf(record, "id").value_or(QString());
    entry.menu = memberTextOf(record, parentKey).value_or(QString());
    // A line of a pack counts as the pack's and its mark is computed. A stored record counts only
    // when the mark it carries still fits. Both ways give the same number for the same record,
    // which makes the two sums comparable. An edited record keeps pack unset and adds nothing to a
    // sum.
    const std::optional<int64_t> mark = m_form == Form::packLine ? std::optional<int64_t>(packMarkOf(record))
                                                                 : fittingPackMark(record);
    if (mark) {
        entry.pack = true;
        entry.digest = packEntryDigest(kind, entry.id, uint64_t(*mark));
    }
    return entry;
}

void PackRecordIndex::addMenu(const Record& record) { add(m_menus, m_menuAt, markedEntry(record, 'm', "parentId")); }

void PackRecordIndex::addContent(const Record& record)
{
    add(m_contents, m_contentAt, markedEntry(record, 'c', "menuNodeId"));
}

void PackRecordIndex::addCodeList(const QString& menu, const Record& entries)
{
    // Code lists carry no mark of their own, so pack stays unset here and sum decides by the menu
    // they belong to. Each menu has one list, hence the menu id serves as the id.
    Entry entry;
    entry.id = menu;
    entry.menu = menu;
    entry.digest = packEntryDigest('x', menu, uint64_t(packMarkOf(entries)));
    add(m_codeLists, m_codeListAt, std::move(entry));
}

// Collects the menus under the roots, at any depth. A root itself is left out unless it also hangs
// below a root: with b under a and c under b, the root a gives b and c.
QSet<QString> PackRecordIndex::below(const QSet<QString>& roots) const
{
    QHash<QString, QStringList> children;
    for (const Entry& menu : m_menus)
        if (!menu.menu.isEmpty())
            children[menu.menu] << menu.id;
    QSet<QString> found;
    QStringList next(roots.cbegin(), roots.cend());
    while (!next.isEmpty()) {
        const QString id = next.takeLast();
        for (const QString& child : children.value(id)) {
            // The test also ends the walk when parent ids form a ring, since each menu is queued
            // from here at most once.
            if (!found.contains(child)) {
                found.insert(child);
                next << child;
            }
        }
    }
    return found;
}

// Adds the digests as unsigned 64-bit numbers that wrap on overflow, so the result does not depend
// on the order in which records were added. The three counts go along with it.
PackRecordSum PackRecordIndex::sum(const std::function<bool(const Entry&, bool menu)>& inside) const
{
    PackRecordSum out;
    for (const Entry& e : m_menus) {
        if (e.pack && inside(e, true)) {
            out.digest += e.digest;
            ++out.menus;
        }
    }
    for (const Entry& e : m_contents) {
        if (e.pack && inside(e, false)) {
            out.digest += e.digest;
            ++out.contents;
        }
    }
    for (const Entry& e : m_codeLists) {
        // A code list of the pharmacist's menu (or of none) is the pharmacist's.
        const auto menu = m_menuAt.constFind(e.menu);
        // Applies to stored records alone; in the packLine form a list counts even when its menu
        // was never added. For stored records all menus must be in the index before sum runs, but
        // the order of adding is free.
        if (m_form == Form::stored && (menu == m_menuAt.constEnd() || !m_menus[*menu].pack))
            continue;
        if (inside(e, false)) {
            out.digest += e.digest;
            ++out.codeLists;
        }
    }
    return out;
}

PackRecordSum PackRecordIndex::outside(const QSet<QString>& roots) const
{
    const QSet<QString> branches = below(roots);
    return sum([&](const Entry& e, bool menu) {
        // A root menu itself counts as outside, but what lies directly in it does not. With menu c
        // and content x under root r, this side gets r, and branch gets c and x.
        return menu ? !branches.contains(e.id) : !(branches.contains(e.menu) || roots.contains(e.menu));
    });
}

PackRecordSum PackRecordIndex::branch(const QString& root) const
{
    const QSet<QString> roots{root};
    const QSet<QString> branches = below(roots);
    return sum([&](const Entry& e, bool menu) {
        return menu ? branches.contains(e.id) : branches.contains(e.menu) || e.menu == root;
    });
}

// Counts the menus and contents without a fitting mark, over the whole index and not just outside
// the extras. Code lists are not included.
int64_t PackRecordIndex::ownRecords() const
{
    int64_t own = 0;
    for (const std::vector<Entry>* list : {&m_menus, &m_contents})
        for (const Entry& e : *list)
            own += e.pack ? 0 : 1;
    return own;
}

// ---- the packs the program carries ----

void setCarriedPacksSource(CarriedPacksSource source)
{
    // Registered before the lock is taken: the registered function enters this one again, and the
    // mutex is not recursive. It sets an empty source, after which carriedPacks returns null.
    ServiceRegistry::add(QStringLiteral("CarriedPacksSource"), [] { setCarriedPacksSource({}); });
    CarriedSourceSlot& slot = carriedSourceSlot();
    const std::lock_guard<std::mutex> hold(slot.lock);
    slot.source = std::move(source);
}

std::shared_ptr<const CarriedPacks> carriedPacks()
{
    CarriedPacksSource source;
    {
        CarriedSourceSlot& slot = carriedSourceSlot();
        const std::lock_guard<std::mutex> hold(slot.lock);
        // The source is copied under the lock and called after its release, so a slow read holds
        // up nobody, and a source that itself sets a new one does not deadlock.
        source = slot.source;
    }
    if (!source)
        return nullptr;
    try {
        return source();
    } catch (...) {
        return nullptr; // the packs cannot be read: the records tell nothing
    }
}

Record restoredRecordCountsRecord(const RestoredRecordCounts& counts)
{
    return Record{
        {"menus", counts.menus}, {"contents", counts.contents}, {"codeLists", counts.codeLists}, {"own", counts.own}};
}

std::optional<RestoredRecordCounts> restoredRecordCountsFrom(const Record& value)
{
    if (!value.is_object())
        return std::nullopt;
    RestoredRecordCounts counts;
    for (const auto& [key, target] : {std::pair{"menus", &counts.menus}, std::pair{"contents", &counts.contents},
                                      std::pair{"codeLists", &counts.codeLists}, std::pair{"own", &counts.own}}) {
        const auto it = value.find(key);
        // One missing, negative or non-integer count rejects the whole map, so a caller never gets
        // counts that are partly left at their defaults.
        if (it == value.end() || !it->is_number_integer() || it->get<int64_t>() < 0)
            return std::nullopt;
        *target = it->get<int64_t>();
    }
    return counts;
}

RestoredPacks tellRestoredPacks(const BackupPackState& said, const std::vector<Record*>& menus,
                                const std::vector<Record*>& contents,
                                const std::vector<std::pair<QString, Record*>>& codeLists)
{
    RestoredPacks out;
    out.state = said;
    out.extrasSaid = said.extras.has_value();
    // Nothing is left to find out, so the hashing of every record is spared.
    if (said.pack && said.extras)
        return out;
    const std::shared_ptr<const CarriedPacks> carried = carriedPacks();
    // The extras can be told only by comparison with carried packs. Without those they stay unset,
    // and what the backup said of the pack stands.
    if (said.pack && !carried)
        return out;

    PackRecordIndex index(PackRecordIndex::Form::stored);
    for (const Record* menu : menus)
        index.addMenu(*menu);
    for (const Record* content : contents)
        index.addContent(*content);
    for (const auto& [menu, entries] : codeLists)
        index.addCodeList(menu, *entries);

    QSet<QString> roots;
    // Without carried packs there are no roots, so the records of extras fall into the main sum
    // and its counts below.
    if (carried)
        for (const CarriedExtra& extra : carried->extras)
            roots.insert(extra.root);

    if (!said.pack) {
        const PackRecordSum main = index.outside(roots);
        if (main.menus + main.contents + main.codeLists == 0)
            out.state.pack = BackedUpPack{std::nullopt, true}; // records of no pack
        else if (carried && carried->main && main == carried->main->records)
            out.state.pack = BackedUpPack{carried->main->version, true};
        else
            out.counts = RestoredRecordCounts{main.menus, main.contents, main.codeLists, index.ownRecords()};
    }
    if (!said.extras && carried) {
        std::vector<BackedUpExtra> held;
        for (const CarriedExtra& extra : carried->extras) {
            // Noted for each carried extra, also for one without any records here. That lets
            // restoredPackChanges remove the device's keys for an extra which the restored records
            // do not contain.
            out.toldExtras.insert(extra.id);
            const PackRecordSum branch = index.branch(extra.root);
            if (branch.menus + branch.contents + branch.codeLists == 0)
                continue;
            BackedUpExtra told;
            told.id = extra.id;
            // Records that match take version and digests from the carried pack. Some records
            // without a match leave the version empty, and the extra is then marked unfinished.
            if (extra.pack && branch == extra.pack->records) {
                told.version = extra.pack->version;
                told.sha256 = extra.sha256;
                told.contentSha256 = extra.contentSha256;
            } else {
                told.whole = false;
            }
            held.push_back(std::move(told));
        }
        out.state.extras = std::move(held);
    }
    return out;
}

PackStateChanges restoredPackChanges(const Box& meta, const RestoredPacks& restored)
{
    PackStateChanges changes;
    const std::optional<BackedUpPack>& pack = restored.state.pack;
    const std::optional<BackedUpPack> device = backedUpPackOf(meta);
    // Two whole states with equal versions need no change, and that includes two states without
    // any version. If either side is unfinished or unknown, the keys are written anew even when
    // the versions agree.
    const bool samePack = pack && pack->whole && device && device->whole && device->version == pack->version;
    if (!samePack) {
        // Both an unknown pack and a known absence of one are stored as null; the unknown flag
        // tells them apart. With it and the full-required flag set, backedUpPackOf yields nothing,
        // so a backup made in that state does not claim a version either.
        const std::optional<QString> version = pack ? pack->version : std::nullopt;
        changes.puts = {{pack_state::kInstalledVersionKey, fields::textOrNull(version)},
                        {pack_state::kInstalledAtKey, nullptr},
                        {pack_state::kInstalledSourceKey, nullptr},
                        {pack_state::kFullRequiredKey, true},
                        {pack_state::kRestoredKey, true},
                        {pack_state::kRestoredVersionUnknownKey, !pack.has_value()}};
        // The counts belong only to a pack that could not be named. In the other cases those of an
        // earlier restore are cleared, or they would describe records that have been replaced.
        if (!pack && restored.counts)
            changes.puts.emplace_back(pack_state::kRestoredRecordsKey, restoredRecordCountsRecord(*restored.counts));
        else
            removePresentKey(changes, meta, pack_state::kRestoredRecordsKey);
        removePresentKey(changes, meta, pack_state::kRestoredInstallBegunKey);
    }

    QSet<QString> held;
    if (restored.state.extras) {
        for (const BackedUpExtra& extra : *restored.state.extras) {
            held.insert(extra.id);
            restoredExtraChanges(changes, meta, extra);
        }
    }
    // Goes over the extras the device recorded before the restore and looks at those which the
    // restored state does not name.
    for (const BackedUpExtra& extra : recordedExtrasOf(meta)) {
        if (held.contains(extra.id))
            continue;
        // Here it is known that the extra was not restored, either from the backup's own list or
        // from the records, so its four keys go. Otherwise its fate is open: it is marked
        // unfinished if the main pack changed, and left alone if not.
        if (restored.extrasSaid || restored.toldExtras.contains(extra.id)) {
            for (const QString& prefix : {pack_state::kExtraVersionPrefix, pack_state::kExtraShaPrefix,
                                          pack_state::kExtraContentPrefix, pack_state::kExtraIncompletePrefix})
                removePresentKey(changes, meta, prefix + extra.id);
        } else if (!samePack && extra.version && !packStateFlag(meta, pack_state::kExtraIncompletePrefix + extra.id)) {
            changes.puts.emplace_back(pack_state::kExtraIncompletePrefix + extra.id, true);
        }
    }
    return changes;
}

} // namespace rudo
