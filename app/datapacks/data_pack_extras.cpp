// The extra packs of the data-pack service: each fills, updates and removes
// only the branch under its own root menu.
#include "core/app_errors.h"
#include "core/app_paths.h"
#include "core/asset_store.h"
#include "core/mask_home_dir.h"
#include "core/storage_error.h"
#include "datapacks/data_pack_service.h"
#include "datapacks/data_pack_service_detail.h"
#include "drugs/paid_drug_repository.h"
#include "reference/code_list_store.h"
#include "reference/content_repository.h"
#include "reference/content_store.h"
#include "reference/document_store.h"
#include "reference/menu_repository.h"
#include "reference/menu_store.h"
#include "reference/pack_state.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"

#include <QCryptographicHash>
#include <QTemporaryFile>

namespace rudo {

using namespace datapack_detail;

// Each prefix followed by an extra's id is a key in the meta box, such as "extra:x" for the id
// "x". installExtra writes these keys and addKeysOf lists them for removal, so a new kind of key
// belongs in both.
const QString DataPackService::kExtraVersionPrefix = QStringLiteral("extra:");
const QString DataPackService::kExtraShaPrefix = QStringLiteral("extra_sha:");
const QString DataPackService::kExtraContentPrefix = QStringLiteral("extra_content:");
const QString DataPackService::kExtraIncompletePrefix = QStringLiteral("extra_incomplete:");
// Stored in place of a file digest for a nested extra whose records came with its parent's pack;
// see adoptNestedExtras.
const QString DataPackService::kAdoptedMarker = pack_state::kAdoptedExtraSha;
const QString DataPackService::kBundledAssetDir = QStringLiteral("assets/data");

namespace {

// The most parent links followed when asking whether a root lies under another.
constexpr int kMaxAncestorSteps = 64;

// Whether X's root is one of the first 64 ancestors of the node `root`.
bool liesUnder(const QString& root, const QString& ancestor)
{
    // The walk starts at the parent, so in a tree without loops a node does not lie under itself.
    // An unknown node or a broken parent link gives false.
    const std::optional<MenuNode> node = MenuRepository::findById(root);
    if (!node)
        return false;
    std::optional<QString> current = node->parentId;
    // The step limit also ends the walk when parent links form a loop.
    for (int step = 1; step <= kMaxAncestorSteps; ++step) {
        if (!current)
            return false;
        if (*current == ancestor)
            return true;
        const std::optional<MenuNode> parent = MenuRepository::findById(*current);
        if (!parent)
            return false;
        current = parent->parentId;
    }
    return false;
}

// The keys an installed extra keeps in the meta box.
void addKeysOf(const QString& id, std::vector<BoxKey>& keys)
{
    keys.emplace_back(DataPackService::kExtraVersionPrefix + id);
    keys.emplace_back(DataPackService::kExtraShaPrefix + id);
    keys.emplace_back(DataPackService::kExtraContentPrefix + id);
    keys.emplace_back(DataPackService::kExtraIncompletePrefix + id);
}

// Menus alone do not count: a branch of 40 menus without content items or code-list texts holds no
// records, while a single content item is enough.
bool holdsRecords(const SubtreeSize& size) { return size.codeTexts + size.contents >= 1; }

struct RemoveArgs {
    QString root;
};

// Runs inside ContentStore::withFullBox. The content box is required, whereas a code-list box that
// is not open is passed on as null. The shared pointers keep the boxes alive while removeSubtree
// works on plain references.
QCoro::Task<int> removeJob(RemoveArgs* args)
{
    std::shared_ptr<Box> codeLists = BoxStore::isBoxOpen(kCodeListBox) ? BoxStore::box(kCodeListBox) : nullptr;
    std::shared_ptr<Box> contents = ContentStore::openBox();
    if (!contents)
        contents = BoxStore::box(kContentBox); // the registry's "not open" error
    std::shared_ptr<Box> menus = MenuStore::menuBox();
    co_return removeSubtree(codeLists.get(), *contents, *menus, args->root);
}

} // namespace

// Yields lower-case hex, the form in which the manifest's digests are kept, so the two can be
// compared as plain text.
QString dataPackSha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Without a bundled manifest the list is empty, and nestedExtras and parentExtra then find
// nothing.
std::vector<DataPackExtra> DataPackService::bundledExtras() const
{
    if (const auto manifest = bundledManifest())
        return manifest->extras;
    return {};
}

bool DataPackService::extraRootPresent(const DataPackExtra& extra) const
{
    return MenuRepository::findById(extra.root).has_value();
}

// Content and code lists choose their source separately, since either store may be released while
// the other is not. A released store outside a bulk job is read through its read-only side,
// otherwise through its box.
SubtreeSize DataPackService::extraSize(const DataPackExtra& extra) const
{
    const std::shared_ptr<Box> menus = MenuStore::menuBox();
    std::shared_ptr<Box> contents;
    std::vector<QString> contentMenus;
    const std::vector<QString>* contentMenuIds = nullptr;
    if (ContentStore::isReleased() && !ContentStore::inBulkJob()) {
        for (const ContentItem& item : ContentRepository::boxItems())
            contentMenus.push_back(item.menuNodeId);
        contentMenuIds = &contentMenus;
    } else {
        contents = ContentStore::openBox();
        if (!contents)
            contents = BoxStore::box(kContentBox);
    }
    std::shared_ptr<Box> codeLists;
    QHash<QString, int> lengths;
    const QHash<QString, int>* codeListLengths = nullptr;
    if (CodeListStore::isReleased() && !CodeListStore::inBulkJob()) {
        lengths = CodeListStore::rawLengths();
        // When the store is not released and its box is not open either, both code-list pointers
        // stay null and subtreeSize counts 0 texts.
        codeListLengths = &lengths;
    } else if (BoxStore::isBoxOpen(kCodeListBox)) {
        codeLists = BoxStore::box(kCodeListBox);
    }
    return subtreeSize(*menus, contents.get(), codeLists.get(), extra.root, codeListLengths, contentMenuIds);
}

// Judged by the records in the branch, not by a stored version, so a nested extra filled by its
// parent's pack counts before it has a version key.
bool DataPackService::isExtraInstalled(const DataPackExtra& extra) const
{
    // The size is not read for an install cut short.
    return !extraInstallIncomplete(extra) && holdsRecords(extraSize(extra));
}

// For a caller that already has the size: the same two conditions, without counting the branch
// again.
bool DataPackService::isExtraInstalled(const DataPackExtra& extra, const SubtreeSize& size) const
{
    return holdsRecords(size) && !extraInstallIncomplete(extra);
}

bool DataPackService::extraInstallIncomplete(const DataPackExtra& extra) const
{
    // A nested extra with no version of its own holds what its parent's pack
    // wrote: it is unfinished while that parent is.
    const auto box = metaBox();
    std::optional<DataPackExtra> current = extra;
    // Climbs from the extra to its parents until a flag or a version key decides; the step limit
    // ends a chain of parents that loops.
    for (int step = 0; current && step <= kMaxAncestorSteps; ++step) {
        // The flag is tested before the version, because an update cut short leaves the previous
        // version key beside the raised flag. In the other order that extra would pass as
        // finished.
        if (packStateFlag(*box, kExtraIncompletePrefix + current->id))
            return true;
        // A version of its own settles the matter: such an extra is finished even while its
        // parent's install is not.
        if (box->containsKey(kExtraVersionPrefix + current->id))
            return false;
        current = parentExtra(*current);
    }
    return false;
}

// Withholds a version that may still be stored from before an unfinished update; adoptNestedExtras
// relies on this to pass over unfinished parents.
std::optional<QString> DataPackService::extraInstalledVersion(const DataPackExtra& extra) const
{
    if (extraInstallIncomplete(extra))
        return std::nullopt;
    return storedText(kExtraVersionPrefix + extra.id);
}

std::vector<DataPackExtra> DataPackService::nestedExtras(const DataPackExtra& extra) const
{
    std::vector<DataPackExtra> out;
    for (const DataPackExtra& candidate : bundledExtras()) {
        if (candidate.id == extra.id)
            continue;
        // A named parent decides alone, and the menu tree is asked only for candidates that name
        // none. A candidate naming another extra is therefore not nested here, even if its root
        // lies under this one.
        if (candidate.parent ? *candidate.parent == extra.id : liesUnder(candidate.root, extra.root))
            out.push_back(candidate);
    }
    return out;
}

std::optional<DataPackExtra> DataPackService::parentExtra(const DataPackExtra& extra) const
{
    const std::vector<DataPackExtra> extras = bundledExtras();
    if (extra.parent) {
        for (const DataPackExtra& candidate : extras)
            if (candidate.id == *extra.parent)
                return candidate;
        // A named parent that the bundled manifest does not list gives no parent; the menu tree is
        // not tried instead.
        return std::nullopt;
    }
    // Without a named parent, the first extra in manifest order that counts this one as nested is
    // taken.
    for (const DataPackExtra& candidate : extras) {
        if (candidate.id == extra.id)
            continue;
        for (const DataPackExtra& nested : nestedExtras(candidate))
            if (nested.id == extra.id)
                return candidate;
    }
    return std::nullopt;
}

// For an extra that is not bundled, the answer rests on the last remote manifest already held;
// nothing is fetched, and without that manifest the answer is false.
bool DataPackService::extraUpdateAvailable(const DataPackExtra& extra) const
{
    std::optional<DataPackExtra> entry;
    if (extra.bundled) {
        entry = extra;
    } else if (m_lastRemoteManifest) {
        for (const DataPackExtra& candidate : m_lastRemoteManifest->extras) {
            if (candidate.id == extra.id) {
                entry = candidate;
                break;
            }
        }
    }
    if (!entry || !isExtraInstalled(extra))
        return false;
    const std::optional<QString> content = storedText(kExtraContentPrefix + entry->id);
    // The content digest goes before the file digest: a pack file that was packed anew has another
    // sha256, but with an equal contentSha256 it is no update. The file digest decides only when
    // either side lacks a content digest.
    if (content && entry->contentSha256)
        return *content != *entry->contentSha256;
    if (const std::optional<QString> sha = storedText(kExtraShaPrefix + entry->id))
        return *sha != entry->sha256;
    return false;
}

// Both install paths call this before they read or download a pack, so a missing root menu stops
// them early. The message names the parent extra to install first when there is one.
void DataPackService::kokVarMi(const DataPackExtra& extra) const
{
    if (extraRootPresent(extra))
        return;
    if (const std::optional<DataPackExtra> parent = parentExtra(extra))
        throw FormatError(extra.title + QStringLiteral(": önce «") + parent->title
                          + QStringLiteral("» ek paketini kurun."));
    throw FormatError(extra.title
                      + QStringLiteral(": bu ek paketin menüsü cihazda yok; önce veri paketini güncelleyin."));
}

// Gives nested extras that were filled by their parent's pack keys of their own: the parent's
// version, and the marker instead of a digest. One that already has a version key, or holds no
// records, is left alone.
QCoro::Task<> DataPackService::adoptNestedExtras(std::optional<DataPackExtra> only)
{
    const std::vector<DataPackExtra> extras = only ? std::vector<DataPackExtra>{*only} : bundledExtras();
    const auto box = metaBox();
    std::vector<std::pair<BoxKey, Record>> adopted;
    for (const DataPackExtra& extra : extras) {
        const std::optional<QString> version = extraInstalledVersion(extra);
        if (!version)
            continue;
        for (const DataPackExtra& nested : nestedExtras(extra)) {
            if (box->containsKey(kExtraVersionPrefix + nested.id) || !isExtraInstalled(nested))
                continue;
            adopted.emplace_back(kExtraVersionPrefix + nested.id, version->toStdString());
            adopted.emplace_back(kExtraShaPrefix + nested.id, kAdoptedMarker.toStdString());
        }
    }
    // Written in one batch, so that the version and its marker arrive together.
    if (!adopted.empty())
        box->putAll(adopted);
    co_return;
}

QCoro::Task<DataPackInstallSummary> DataPackService::installExtraBundled(DataPackExtra extra,
                                                                         DataPackStepProgress onProgress)
{
    Operation operation(this);
    kokVarMi(extra);
    const QString asset = kBundledAssetDir + QLatin1Char('/') + extra.file;
    const std::optional<QByteArray> read = AssetStore::read(asset);
    if (!read)
        throw StateError(QStringLiteral("Uygulamayla gelen ek paket bulunamadı: ") + asset);
    // ByteChunks only views this array, so it must be a named local that lives until the awaited
    // install ends.
    const QByteArray bytes = *read;
    // Checked before installExtra starts, so a damaged pack changes nothing on the device.
    if (dataPackSha256(bytes) != extra.sha256.toLower())
        throw FormatError(QStringLiteral("Ek paketin sağlama toplamı tutmuyor; kurulmadı."));
    DataPackInstallSummary summary = co_await installExtra(std::make_unique<ByteChunks>(chunkedBytes(bytes)), extra,
                                                           onProgress);
    co_return summary;
}

// The caller's extra serves to find and check the published entry; file, size, digest and version
// then come from the freshly fetched manifest.
QCoro::Task<DataPackInstallSummary> DataPackService::installExtraRemote(QString manifestAddress, DataPackExtra extra,
                                                                        DataPackStepProgress onProgress)
{
    Operation operation(this);
    kokVarMi(extra);
    const DataPackManifest manifest = co_await fetchRemoteManifest(manifestAddress);
    std::optional<DataPackExtra> entry;
    for (const DataPackExtra& candidate : manifest.extras) {
        if (candidate.id == extra.id) {
            entry = candidate;
            break;
        }
    }
    if (!entry)
        throw FormatError(QStringLiteral("Bu ek paket yayında bulunamadı."));
    // kokVarMi checked the caller's root, while the install fills the branch of the published
    // entry, so the two roots must be the same.
    if (entry->root != extra.root)
        throw FormatError(QStringLiteral("Yayındaki ek paket bu menüye ait değil; kurulmadı."));
    // DeviceChunks reads through a pointer to this file, and QTemporaryFile deletes the file when
    // destroyed, so it has to outlive the install.
    QTemporaryFile download(AppPaths::cacheDir() + QStringLiteral("/rudo_data_pack_download_XXXXXX"));
    co_await downloadChecked(manifestAddress, entry->file, entry->bytes, entry->sha256, onProgress, &download);
    DataPackInstallSummary summary = co_await installExtra(std::make_unique<DeviceChunks>(&download), *entry,
                                                           onProgress);
    co_return summary;
}

QCoro::Task<DataPackInstallSummary> DataPackService::installExtra(std::unique_ptr<DataPackChunkSource> source,
                                                                  DataPackExtra extra, DataPackStepProgress onProgress)
{
    // Must come before this install raises the incomplete flag. A nested extra without its own
    // version is judged by its parent, so it would count as unfinished from then on; adopted
    // first, it keeps its own standing and its root enters `keep`.
    co_await adoptNestedExtras(extra);
    QSet<QString> keep;
    for (const DataPackExtra& nested : nestedExtras(extra))
        if (isExtraInstalled(nested))
            keep.insert(nested.root);

    InstallArgs args;
    args.source = std::move(source);
    args.progress = preparingProgress(onProgress);
    args.keep = std::move(keep);
    // The mode is settled before the job runs: keepLocal depends on the incomplete flag, which the
    // job's first write raises, so read any later it would make every install look like a repeated
    // one.
    args.mode = DataPackInstallMode::extra(extra.root);
    // Redoing an install cut short (or an extra whose records damage cut)
    // keeps what the pharmacist made or changed in the branch.
    args.mode.keepLocal = extraInstallIncomplete(extra);
    // Once the install writes, the branch counts as not installed until the
    // batch that records the version: one cut short is offered again.
    const QString incomplete = kExtraIncompletePrefix + extra.id;
    // Raised at the first write rather than here, so a job that fails before writing leaves the
    // extra's installed state as it was.
    args.mode.beforeFirstWrite = [incomplete] { metaBox()->put(incomplete, true); };
    // `args` lives in this coroutine's frame, which lasts until the awaited job is done, so the
    // plain pointer stays valid.
    InstallArgs* argsPtr = &args;
    const std::function<QCoro::Task<DataPackInstallSummary>()> job = [argsPtr] { return installJob(argsPtr); };
    DataPackInstallSummary summary = co_await ContentStore::withFullBox<DataPackInstallSummary>(job);

    {
        const auto box = metaBox();
        DeferredBoxSync oneSync;
        // The flag is lowered in the same batch that stores the version and digest, so it is not
        // cleared while the previous version still stands.
        box->putAll({{kExtraVersionPrefix + extra.id, extra.version.toStdString()},
                     {kExtraShaPrefix + extra.id, extra.sha256.toStdString()},
                     {incomplete, false}});
        // A pack without a content digest removes the stored one; otherwise extraUpdateAvailable
        // could later compare against the digest of an earlier pack.
        if (extra.contentSha256)
            box->put(kExtraContentPrefix + extra.id, extra.contentSha256->toStdString());
        else
            box->remove(kExtraContentPrefix + extra.id);
        oneSync.commit();
    }

    // An extra pack may carry drug lines too: the list must not stay stale.
    PaidDrugRepository::instance().load();
    co_await PaidDrugRepository::instance().releaseBox();
    MenuRepository::invalidateCache();
    ContentRepository::invalidateCache();
    DocumentStore::invalidateSearchTexts();
    co_return summary;
}

// The documents named by items in the branch, each once and in the order first met: a, b, a gives
// a, b.
QStringList DataPackService::extraFileIds(const DataPackExtra& extra) const
{
    QSet<QString> menus = menuDescendants(*MenuStore::menuBox(), extra.root);
    // menuDescendants normally leaves the root out, but items directly under it belong to the
    // extra's documents too.
    menus.insert(extra.root);
    QStringList ids;
    QSet<QString> seen;
    for (const ContentItem& item : ContentRepository::boxItems()) {
        if (!item.fileId || item.fileId->isEmpty() || !menus.contains(item.menuNodeId))
            continue;
        if (!seen.contains(*item.fileId)) {
            seen.insert(*item.fileId);
            ids << *item.fileId;
        }
    }
    return ids;
}

// Yields the number of menus deleted, as counted by removeSubtree.
QCoro::Task<int> DataPackService::removeExtra(DataPackExtra extra)
{
    Operation operation(this);
    // Nested extras and documents are gathered before the removal, because both are found through
    // the menus and items that it deletes.
    const std::vector<DataPackExtra> nested = nestedExtras(extra);
    const QStringList documents = extraFileIds(extra);

    RemoveArgs args;
    args.root = extra.root;
    RemoveArgs* argsPtr = &args;
    const std::function<QCoro::Task<int>()> job = [argsPtr] { return removeJob(argsPtr); };
    const int removed = co_await ContentStore::withFullBox<int>(job);

    std::vector<BoxKey> keys;
    addKeysOf(extra.id, keys);
    // The nested extras' branches go with this one. A version key left behind would make
    // adoptNestedExtras skip such an extra when the parent's pack fills it again.
    for (const DataPackExtra& n : nested)
        addKeysOf(n.id, keys);
    metaBox()->removeAll(keys);
    MenuRepository::invalidateCache();
    // Comes before the scan below, which has to see the items as they are after the removal.
    ContentRepository::invalidateCache();

    if (!documents.isEmpty()) {
        // Items directly under the root stay: their documents must too.
        QSet<QString> stillNamed;
        for (const ContentItem& item : ContentRepository::boxItems())
            if (item.fileId)
                stillNamed.insert(*item.fileId);
        DocumentBlobStore blobs = DocumentStore::blobs();
        std::vector<QString> gone;
        // If the branch named d1 and d2 and an item elsewhere still names d2, only d1 is removed.
        for (const QString& id : documents)
            if (!stillNamed.contains(id))
                gone.push_back(id);
        // The records go in one write; their files once it is on the disk.
        std::vector<QString> files = blobs.removeRecords(gone);
        blobs.flush();
        DocumentStore::invalidateSearchTexts();
        co_await DocumentBlobStore::removeFilesAside(std::move(files));
    }
    co_return removed;
}

} // namespace rudo
