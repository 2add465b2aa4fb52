#pragma once
// The data-pack service: the installed reference data's version, time and
// source (box data_pack_meta), the data server's manifest address, the last
// manifest fetched from it and the roots of the extra packs. It fetches the
// manifest, downloads a delta or full pack while hashing it, installs it inside
// the reference stores' bulk job and records the result; it also installs the
// built-in pack and decides whether a first start must.
//
// One pack operation runs at a time; another started meanwhile fails with
// StateError kBusyMessage.
#include "core/app_errors.h"
#include "core/completer.h"
#include "datapacks/data_pack_core.h"
#include "datapacks/data_pack_installer.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTemporaryFile;

namespace rudo {

struct RestoredRecordCounts;

// A step text and a fraction between 0 and 1, or nothing when the fraction is
// not known (an indeterminate bar).
using DataPackStepProgress = std::function<void(const QString& step, std::optional<double> fraction)>;

// A failed fetch of a document: the Turkish message for the user, and whether
// it failed for want of a connection.
class DocumentDownloadException : public AppError {
public:
    DocumentDownloadException(const QString& message, bool offline) : AppError(message), m_offline(offline) {}
    bool offline() const { return m_offline; }

private:
    bool m_offline;
};

// The documents of an extra still to fetch: their summed size, their number,
// and how many documents the extra names in all.
struct PendingDocuments {
    qint64 bytes = 0;
    int count = 0;
    int total = 0;
};

// The lower-case hex SHA-256 of the bytes.
QString dataPackSha256(const QByteArray& bytes);

// What a full install does with the records the pharmacist made or changed in
// the reference tree. Only an install the pharmacist started after the
// replace warning, or the automatic update over finished data, replaces the
// reference base whole; every other install keeps them
// (DataPackInstallMode::keepLocal).
enum class LocalRecords { replace, keep };

// A box of the installed data found damaged: its name and the copy kept of
// its damaged file (empty when none is found).
struct DamagedDataFile {
    QString box;
    QString copyPath;
};

// What a repair of damaged data tells the pharmacist: the damaged files, and
// the extras whose records lay in them, each with its title (the id when the
// built-in manifest does not name it), whether that manifest names it and the
// application carries its pack, why its install again failed (empty when it
// did not), and whether it is installed again (known once the repair has
// finished). While the built-in pack cannot repair the damage (it is older
// than the recorded version), `waiting` says what the data waits for: a full
// pack at least as new as `version` (empty when none is recorded), which the
// automatic update installs when it is on.
struct DataRepairNotice {
    struct Extra {
        QString id;
        QString title;
        bool listed = false;
        bool carried = false;
        QString failure;
        bool installedAgain = false;
    };
    struct Wait {
        QString version;
        bool autoUpdate = true;
    };
    std::vector<DamagedDataFile> files;
    std::vector<Extra> extras;
    std::optional<Wait> waiting;
};

// A user-understandable name of a box of the installed data ("Menüler" for
// menu_nodes); nothing for any other box.
std::optional<QString> dataBoxTitle(const QString& box);
// The damaged files as "Menüler (menu_nodes.hive)", joined by commas.
QString damagedFilesText(const std::vector<DamagedDataFile>& files);
// The notice shown once the repair has finished, or while the data waits for
// a full pack (paths with the home folder masked).
QString repairNoticeText(const DataRepairNotice& notice);

class DataPackService {
public:
    static DataPackService& instance();

    // Keys of data_pack_meta.
    static const QString kInstalledVersionKey;  // "installedVersion"
    static const QString kInstalledAtKey;       // "installedAt"
    static const QString kInstalledSourceKey;   // "installedSource"
    static const QString kRemoteManifestUrlKey; // "remoteManifestUrl"
    // True from right before a full or delta install writes its first record
    // (a pack refused before that leaves it as it was) until the batch that
    // records its version sets it false; set too when a box of the installed
    // data was cut short by damage, and by a full restore whose reference
    // records are not the installed pack's. While true the reference data may
    // be part old and part new, or incomplete: no version counts as installed,
    // no delta builds on it, and the next start (or the automatic update)
    // installs a full pack. The recorded version stays the floor: no older
    // pack is ever installed as that full pack.
    static const QString kFullRequiredKey; // "dataPackFullRequired"
    // The boxes whose damage set the mark, written with it: the first one's
    // name (text, which older versions read alone) and every one's, in the
    // order found (an array of texts). A box stays (and so does the mark)
    // until an install that rewrote it whole records its version: a delta, or
    // a full pack without the drug list, leaves it; the keys go with the last
    // box. The list counts only beside a name: stored data of one name (no
    // list) names that box alone, and a list left without a name (an older
    // version cleared the mark) is stale.
    static const QString kDamagedBoxKey;   // "dataPackDamagedBox"
    static const QString kDamagedBoxesKey; // "dataPackDamagedBoxes"
    // True when a full restore set the mark (reference/pack_state.h); the
    // record of a full install clears it. With "dataPackRestoredVersionUnknown"
    // neither the backup nor its records told which pack they came from: no
    // version is recorded, and the built-in pack, which may be older, never
    // repairs it by itself; the data-pack screen offers it, saying what came
    // ("dataPackRestoredRecords") and what it would replace.
    static const QString kRestoredKey;               // "dataPackRestored"
    static const QString kRestoredVersionUnknownKey; // "dataPackRestoredVersionUnknown"
    static const QString kRestoredRecordsKey;        // "dataPackRestoredRecords"
    // Set, and the counts of what came removed, in the write of the mark
    // right before a full install writes its first record over restored
    // records: cut short, it leaves them part replaced, an unfinished install
    // (still offered, and repaired only as the restored records were). The
    // record of a full install clears it with the other restore keys.
    static const QString kRestoredInstallBegunKey; // "dataPackRestoredInstallBegun"

    static const QString kSourceBundled;        // "bundled"
    static const QString kSourceRemote;         // "remote"
    static const QString kBundledManifestAsset; // "assets/data/manifest.json"
    static const QString kBundledPackAsset;     // "assets/data/rudo_data_pack.ndjson.gz"
    static const QString kBusyMessage;
    // The most characters a manifest may have, and the bytes they can take.
    static constexpr qsizetype kManifestMaxChars = 65536;
    static constexpr qint64 kManifestMaxBytes = 262144;
    // A pack whose manifest gives no size may not exceed this.
    static constexpr qint64 kDefaultMaxPackBytes = qint64(1) << 30;

    // The manifest address in use: a stored address whose host is a loopback
    // host (tests, development), else the built-in one. Never empty.
    QString remoteManifestUrl() const;
    // Stores the trimmed address; an empty text deletes the stored one.
    void setRemoteManifestUrl(const QString& address);

    // Fetches and parses the manifest (https, or http for a loopback host; 15 s
    // to the answer's head and 15 s for the body; at most 65,536 characters of
    // strict UTF-8), logs one network-log entry and keeps it as the last remote
    // manifest. A failure leaves the last one as it was.
    QCoro::Task<DataPackManifest> fetchRemoteManifest(QString address);
    // The fetched manifest when its version is newer than the installed one.
    QCoro::Task<std::optional<DataPackManifest>> checkRemoteUpdate(QString address);
    // Installs the manifest's delta for the installed version when one
    // qualifies and leads to the manifest's version, else (and after any
    // failure of the delta) the full pack. Failures of the full pack pass on.
    // Keeping the pharmacist's records takes the full pack (no delta); so
    // does a delta refused because a box it opened was found damaged: the
    // full pack then repairs, keeping them.
    QCoro::Task<DataPackInstallSummary> downloadAndInstall(QString address, DataPackManifest manifest,
                                                           DataPackStepProgress onProgress = {},
                                                           LocalRecords local = LocalRecords::replace);

    // The built-in manifest, or nothing when it is missing or invalid.
    std::optional<DataPackManifest> bundledManifest() const;
    // The built-in manifest when its version is newer than the recorded one.
    std::optional<DataPackManifest> newerBundledManifest() const;
    // Installs the built-in pack (no digest check) and records "bundled".
    QCoro::Task<DataPackInstallSummary> installBundled(DataPackStepProgress onProgress = {},
                                                       LocalRecords local = LocalRecords::replace);
    // Whether the built-in pack must be installed at start-up (which keeps
    // the pharmacist's records): it exists, and an install was left
    // unfinished or the data was damaged or restored since (then only when it
    // is not older than the recorded version: a newer pack comes back by an
    // update, never by going back to the built-in one; and never after a
    // restore of records of an unknown pack), or it is newer than the
    // installed one and the reference base is empty or a pack version is
    // recorded.
    QCoro::Task<bool> shouldAutoInstallBundled();

    // Takes the roots of the built-in manifest's extras as the extra roots.
    QCoro::Task<QSet<QString>> loadExtraRoots();
    // Whether the menu is the root of an extra pack of the built-in manifest
    // (false until loadExtraRoots has run).
    bool isExtraRoot(const std::optional<QString>& menuId) const;

    // An install began writing and did not finish, or the installed data was
    // cut short by damage or replaced by a restore (kFullRequiredKey).
    bool installIncomplete() const;
    // The mark was set by damage: the box that was cut short (the first
    // found, while more are).
    std::optional<QString> installDamaged() const;
    // ... every box cut short and not yet rewritten whole, in the order found.
    QStringList damagedBoxes() const;
    // The mark was set by a full restore of records from another pack.
    bool installRestored() const;
    // ... of records whose pack neither the backup nor its records told.
    bool restoredVersionUnknown() const;
    // ... and what came then, as the restore counted it (none when it did not,
    // or once an install began replacing it).
    std::optional<RestoredRecordCounts> restoredRecordCounts() const;
    // A full install began over the restored records and did not finish.
    bool installBegunOverRestored() const;
    // A box is being cut short by damage at its opening (the start-up's
    // damage hook, called before the cut): when it holds data of the
    // installed pack (the reference, document and drug boxes a full install
    // writes) and a pack version is recorded (or restored records of an
    // unknown pack are installed), the mark is set and the box
    // added to the damaged boxes it names; every extra with a recorded
    // version whose records that box may hold counts as unfinished too. The
    // box is cut once this returns, so the mark is written and forced to disk
    // here (the start-up opens data_pack_meta before those boxes); when
    // data_pack_meta is not open or the write fails this throws StorageError
    // (the box is then left uncut) and the damage stays noted.
    // applyNotedDamage writes what is noted once data_pack_meta is open;
    // noted damage is forgotten only once its mark is on the disk.
    void noteDamagedBox(const QString& boxName);
    void applyNotedDamage();
    // The recorded install; a missing value, one of the wrong type, and any
    // value while an install is unfinished are none.
    std::optional<QString> installedVersion() const;
    // The version the last finished install recorded, also while the data is
    // marked unfinished or damaged since.
    std::optional<QString> recordedVersion() const;
    // Whether a pack of this version may be installed as an update: newer
    // than the recorded version or, while the data is unfinished, damaged or
    // restored, as new as it (a repair). An older pack is never one.
    bool isUpdateVersion(const QString& version) const;
    std::optional<QDateTime> installedAt() const;
    std::optional<QString> installedSource() const;

    // ---- extra packs ----

    // Keys of data_pack_meta, followed by the extra's id.
    static const QString kExtraVersionPrefix; // "extra:"
    static const QString kExtraShaPrefix;     // "extra_sha:"
    static const QString kExtraContentPrefix; // "extra_content:"
    // True from right before an extra's install writes its first record until
    // the batch that records its version: its branch may be part old, part
    // new, and it counts as not installed.
    static const QString kExtraIncompletePrefix; // "extra_incomplete:"
    // The file digest recorded for a nested extra that came inside its parent.
    static const QString kAdoptedMarker;   // "ust-paketle-geldi"
    static const QString kBundledAssetDir; // "assets/data"

    // The extras of the built-in manifest, in its order.
    std::vector<DataPackExtra> bundledExtras() const;
    QCoro::Task<DataPackInstallSummary> installExtraBundled(DataPackExtra extra, DataPackStepProgress onProgress = {});
    QCoro::Task<DataPackInstallSummary> installExtraRemote(QString manifestAddress, DataPackExtra extra,
                                                           DataPackStepProgress onProgress = {});
    // Removes the branch under the extra's root, its keys and those of its
    // nested extras, and its documents that no remaining item names. Yields the
    // number of menus removed.
    QCoro::Task<int> removeExtra(DataPackExtra extra);
    // Records the nested extras that arrived inside an installed extra's pack
    // (of every built-in extra, or of `only`).
    QCoro::Task<> adoptNestedExtras(std::optional<DataPackExtra> only = std::nullopt);
    std::optional<DataPackExtra> parentExtra(const DataPackExtra& extra) const;
    std::vector<DataPackExtra> nestedExtras(const DataPackExtra& extra) const;
    // Its branch holds records and no install of it was left unfinished.
    bool isExtraInstalled(const DataPackExtra& extra) const;
    // The same with the branch's size already at hand.
    bool isExtraInstalled(const DataPackExtra& extra, const SubtreeSize& size) const;
    // Its install was cut short, or it has no version of its own and its
    // parent's was.
    bool extraInstallIncomplete(const DataPackExtra& extra) const;
    bool extraRootPresent(const DataPackExtra& extra) const;
    bool extraUpdateAvailable(const DataPackExtra& extra) const;
    std::optional<QString> extraInstalledVersion(const DataPackExtra& extra) const;
    SubtreeSize extraSize(const DataPackExtra& extra) const;

    // ---- repair of damaged data at start-up ----

    // Key of data_pack_meta: what the pharmacist is to be told of a repair of
    // damaged data (DataRepairNotice as a map), written before the repair
    // install writes and removed once the notice has been shown.
    static const QString kRepairNoticeKey; // "dataPackRepairNotice"
    // The copy the box store kept of a damaged file of the installed data
    // (the start-up's damage hook, beside noteDamagedBox).
    void noteDamagedCopy(const QString& boxName, const QString& copyPath);
    // Called at each start before the built-in pack would install itself
    // again: while the mark names damage, stores the notice of its repair
    // (merged with one still pending): the damaged boxes with their copies,
    // and the extras whose installs count as unfinished. A damaged box it
    // did not name yet makes the notice of the wait for a full pack due again.
    void keepRepairNotice();
    // The stored notice, whether or not the repair has finished; with what
    // the data waits for while the built-in pack cannot repair it.
    std::optional<DataRepairNotice> pendingRepairNotice() const;
    // Installs again, parents first, every extra the application carries
    // whose install counts as unfinished (keeping the pharmacist's records in
    // its branch). A failure is kept in the pending notice and the next extra
    // goes on; the progress step names the extra.
    QCoro::Task<> reinstallUnfinishedBundledExtras(DataPackStepProgress onProgress = {});
    // Once the repair has finished: the stored notice, removed from the box
    // (shown once). While the damage waits for a full pack that the built-in
    // one cannot be: the notice of the wait, once (the stored notice stays
    // for the repair's). Nothing while none is stored or due, the data is
    // otherwise unfinished, or data_pack_meta is not open.
    std::optional<DataRepairNotice> takeRepairNotice();

    // ---- documents fetched on demand ----

    // The blob store has no bytes for the document and its record names a "url".
    QCoro::Task<bool> documentNeedsDownload(QString id);
    // Fetches the document when it is not on the device. A running download of
    // the same id is shared (the new caller's progress is not attached).
    QCoro::Task<> ensureDocument(QString id, std::function<void(std::optional<double>)> onProgress = {});
    QCoro::Task<PendingDocuments> pendingDocuments(DataPackExtra extra);
    // Fetches the extra's documents one after another; yields how many.
    QCoro::Task<int> downloadAllDocuments(DataPackExtra extra, DataPackStepProgress onProgress = {});
    // The time limits of a document transfer: to the answer's head and between
    // two pieces of the body.
    void setDocumentTimeouts(std::chrono::milliseconds head, std::chrono::milliseconds idle)
    {
        m_documentHeadTimeout = head;
        m_documentIdleTimeout = idle;
    }
    // The ids of the downloads in progress.
    QList<QString> runningDocumentDownloads() const { return m_documentDownloads.keys(); }

    const std::optional<DataPackManifest>& lastRemoteManifest() const { return m_lastRemoteManifest; }
    // A pack operation is running.
    bool isBusy() const { return m_busy; }

    ~DataPackService();

private:
    DataPackService();
    class Operation;
    friend class Operation;

    QCoro::Task<DataPackInstallSummary> downloadThen(QString manifestAddress, QString file, qint64 bytes,
                                                     QString sha256, DataPackStepProgress onProgress,
                                                     QSet<QString> keep, std::optional<QString> deltaFrom,
                                                     LocalRecords local);
    // Downloads a pack file into `into` (opened here) while hashing it, checks
    // the digest and rewinds the file.
    QCoro::Task<> downloadChecked(QString manifestAddress, QString file, qint64 bytes, QString sha256,
                                  DataPackStepProgress onProgress, QTemporaryFile* into);
    QCoro::Task<DataPackInstallSummary> install(std::unique_ptr<DataPackChunkSource> source,
                                                DataPackStepProgress onProgress, QSet<QString> keep, QString source_,
                                                std::optional<QString> deltaFrom, LocalRecords local);
    void record(const DataPackInstallSummary& summary, const QString& source, bool full);
    void kokVarMi(const DataPackExtra& extra) const;
    QCoro::Task<DataPackInstallSummary> installExtra(std::unique_ptr<DataPackChunkSource> source, DataPackExtra extra,
                                                     DataPackStepProgress onProgress);
    QStringList extraFileIds(const DataPackExtra& extra) const;
    QCoro::Task<> fetchDocument(QString id, std::function<void(std::optional<double>)> onProgress);
    QCoro::Task<QUrl> documentUri(QString url);
    QCoro::Task<> runDocumentDownload(QString id, std::function<void(std::optional<double>)> onProgress,
                                      Completer<> done);
    bool databaseIsEmpty() const;
    // The built-in pack may repair the unfinished data: it exists, and it is
    // not older than the recorded version (nor is that version unknown).
    bool bundledMayRepair() const;
    // Sets the mark of an install that is about to write.
    static void markInstallBegun();
    // The same for a delta, which is refused instead when the data it builds
    // on was found damaged while it opened the boxes.
    static void markDeltaBegun();

    // Expires with this service (a reset of the process state ends it while
    // a coroutine of it may still wait for a reply): a coroutine that resumes
    // later touches no member of it.
    std::shared_ptr<const bool> m_life = std::make_shared<const bool>(true);
    QSet<QString> m_extraRoots;
    QStringList m_notedDamage;
    std::optional<DataPackManifest> m_lastRemoteManifest;
    bool m_busy = false;
    QHash<QString, Completer<>> m_documentDownloads;
    std::chrono::milliseconds m_documentHeadTimeout{30000};
    std::chrono::milliseconds m_documentIdleTimeout{30000};
};

} // namespace rudo
