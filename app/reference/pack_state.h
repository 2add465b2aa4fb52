#pragma once
// What the box data_pack_meta says of the reference data that data packs
// installed: the keys the data-pack service keeps there, which a full backup
// reads (to say which packs its reference records came from) and a full
// restore sets (when the records it brings are not what the device shows as
// installed). The data-pack service owns their meaning (datapacks/
// data_pack_service.h).
//
// A backup of an older program does not say which pack its records came
// from: the restore then tells it from the records themselves, by comparing
// the pack records among them with the packs the program carries.
#include "core/record.h"
#include "storage/box.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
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
// What a restore of records of an unknown pack brought, for the data-pack
// screen to say (RestoredRecordCounts as a map).
inline const QString kRestoredRecordsKey = QStringLiteral("dataPackRestoredRecords");
// A full install began writing over the restored records and has not
// finished: they no longer stand as the restore brought them.
inline const QString kRestoredInstallBegunKey = QStringLiteral("dataPackRestoredInstallBegun");
inline const QString kExtraVersionPrefix = QStringLiteral("extra:");
inline const QString kExtraShaPrefix = QStringLiteral("extra_sha:");
inline const QString kExtraContentPrefix = QStringLiteral("extra_content:");
inline const QString kExtraIncompletePrefix = QStringLiteral("extra_incomplete:");
// The file digest recorded for a nested extra that came inside its parent.
inline const QString kAdoptedExtraSha = QStringLiteral("ust-paketle-geldi");

} // namespace pack_state

// A text value of the meta box; a missing value or another type is none.
std::optional<QString> packStateText(const Box& meta, const QString& key);
// Whether a flag of the meta box is set; a missing value or another type is not.
bool packStateFlag(const Box& meta, const QString& key);

// The most characters a pack version has.
inline constexpr int kMaxPackVersionChars = 64;
// Whether the text is a pack version: the date of the pack as "yyyy.MM.dd",
// optionally followed by "-" and a label of letters, digits, ".", "_" and
// "-" ("2026.10.01", "2000.01.01-ornek"), at most kMaxPackVersionChars long.
bool isPackVersion(const QString& text);

// The pack a full backup's reference records came from: the version recorded
// when it was taken (none: no pack was installed) and whether the data was
// whole then (no install left unfinished, no damage or restore since).
struct BackedUpPack {
    std::optional<QString> version;
    bool whole = true;
    bool operator==(const BackedUpPack&) const = default;
};

// An extra pack whose records a full backup holds, with what the device had
// recorded of its install: the version (none: its install state is not
// known, it counts as unfinished), the file digest (or the marker of a nested
// extra that came inside its parent), the content digest, and whether its
// install was finished.
struct BackedUpExtra {
    QString id;
    std::optional<QString> version;
    QString sha256;
    std::optional<QString> contentSha256;
    bool whole = true;
    bool operator==(const BackedUpExtra&) const = default;
};

// What a full backup says of its reference records: the main pack (none: it
// does not say) and the extras it holds (none: it does not say).
struct BackupPackState {
    std::optional<BackedUpPack> pack;
    std::optional<std::vector<BackedUpExtra>> extras;
    bool operator==(const BackupPackState&) const = default;
};

// What the open meta box says of the installed data; nothing when it cannot
// say which pack the records came from (a restore of a backup that did not
// say it either).
std::optional<BackedUpPack> backedUpPackOf(const Box& meta);
// ... with the extras it records.
BackupPackState backupPackStateOf(const Box& meta);
// The member "dataPack" of a backup's data file: {"version": text or null,
// "whole": true or false, "extras": {id: {"version", "sha256",
// "contentSha256", "whole"}}}, without "version" and "whole" when the pack is
// not known.
Record backupPackStateRecord(const BackupPackState& state);
// Read back. A part that does not read (a backup of an older program holds no
// such member; a version that is no pack version) is not said.
BackupPackState backupPackStateFrom(const Record& value);

// ---- telling the packs from the records ----

// An order-free digest of pack records (each menu and content record by its
// id and pack mark, each code list by its menu and entries) and their numbers.
struct PackRecordSum {
    uint64_t digest = 0;
    int64_t menus = 0;
    int64_t contents = 0;
    int64_t codeLists = 0;
    bool operator==(const PackRecordSum&) const = default;
};

// The records of a reference tree as a comparison with a pack needs them.
// Records as a pack file carries them are all pack records; stored records
// are pack records only while their mark fits (the pharmacist's others are
// left out), and a code list only when its menu is one. A later record of an
// id takes the earlier one's place.
class PackRecordIndex {
public:
    enum class Form { packLine, stored };
    explicit PackRecordIndex(Form form) : m_form(form) {}

    void addMenu(const Record& record);
    void addContent(const Record& record);
    void addCodeList(const QString& menu, const Record& entries);

    // The pack records outside the branches under `roots` (a root's branch:
    // the menus below it, and the contents and code lists of the root and
    // of those menus).
    PackRecordSum outside(const QSet<QString>& roots) const;
    // The pack records in the branch under `root`.
    PackRecordSum branch(const QString& root) const;
    // The menu and content records that are not pack records.
    int64_t ownRecords() const;

private:
    struct Entry {
        QString id;
        QString menu; // a menu's parent; the menu of a content or code list
        uint64_t digest = 0;
        bool pack = false;
    };
    // A menu or content record's entry: a pack record while its mark fits
    // (in a pack file, always), under the menu its `parentKey` names.
    Entry markedEntry(const Record& record, char kind, const char* parentKey) const;
    void add(std::vector<Entry>& list, QHash<QString, size_t>& at, Entry entry);
    // The menus below each root (the roots themselves not among them).
    QSet<QString> below(const QSet<QString>& roots) const;
    PackRecordSum sum(const std::function<bool(const Entry&, bool menu)>& inside) const;

    Form m_form;
    std::vector<Entry> m_menus;
    std::vector<Entry> m_contents;
    std::vector<Entry> m_codeLists;
    QHash<QString, size_t> m_menuAt;
    QHash<QString, size_t> m_contentAt;
    QHash<QString, size_t> m_codeListAt;
};

// A pack the program carries, by its records.
struct CarriedPack {
    QString version;
    PackRecordSum records;
};

// An extra the program lists, with its own pack when it carries it, and what
// an install of it records.
struct CarriedExtra {
    QString id;
    QString root;
    std::optional<CarriedPack> pack;
    QString sha256;
    std::optional<QString> contentSha256;
};

// The packs the program carries: the main pack's records outside the
// extras' branches, and the extras.
struct CarriedPacks {
    std::optional<CarriedPack> main;
    std::vector<CarriedExtra> extras;
};

// Where a restore learns the packs the program carries (the data-pack
// service reads them from the program's assets). Called on a worker; nothing
// when it cannot say.
using CarriedPacksSource = std::function<std::shared_ptr<const CarriedPacks>()>;
void setCarriedPacksSource(CarriedPacksSource source);
std::shared_ptr<const CarriedPacks> carriedPacks();

// What the restored pack records were: the pack menus, contents and code
// lists (outside the extras' branches) and the pharmacist's own records.
struct RestoredRecordCounts {
    int64_t menus = 0;
    int64_t contents = 0;
    int64_t codeLists = 0;
    int64_t own = 0;
    bool operator==(const RestoredRecordCounts&) const = default;
};
Record restoredRecordCountsRecord(const RestoredRecordCounts& counts);
std::optional<RestoredRecordCounts> restoredRecordCountsFrom(const Record& value);

// What a full restore brings: what its backup says, completed from the
// records where it does not say (`told`: the ids of the extras whose state
// the records told), and, while the pack stays unknown, what came.
struct RestoredPacks {
    BackupPackState state;
    bool extrasSaid = false;
    QSet<QString> toldExtras;
    std::optional<RestoredRecordCounts> counts;
};

// Tells what the backup does not say from its records (run on a worker: a
// large tree takes a while). The records are only read.
RestoredPacks tellRestoredPacks(const BackupPackState& said, const std::vector<Record*>& menus,
                                const std::vector<Record*>& contents,
                                const std::vector<std::pair<QString, Record*>>& codeLists);

// The changes to the meta box once a full restore has brought the records.
struct PackStateChanges {
    std::vector<std::pair<BoxKey, Record>> puts;
    std::vector<BoxKey> removals;
    bool empty() const { return puts.empty() && removals.empty(); }
};

// The main pack: none when the device shows the same pack, whole, and the
// restored records were whole: the drug list and the documents of that pack
// then agree with them. Otherwise the data asks for a full pack at least as
// new as the restored one, which is recorded as the version (none when
// unknown; then only a pack from the data server may repair it by itself,
// and the counts of what came are kept for the data-pack screen); an
// install begun over earlier restored records is forgotten with them.
// The extras: each extra the restore holds takes its state from the backup
// (installed, or unfinished when the backup says so or its state is not
// known); one it does not hold loses its keys (not installed). An extra the
// restore cannot tell either way counts as unfinished when the main pack
// changes: its branch is the backup's now.
PackStateChanges restoredPackChanges(const Box& meta, const RestoredPacks& restored);

} // namespace rudo
