/*
 * Reads the built-in manifest, then the main pack and each extra it names, and gathers their
 * records into one shared result. A pack passes line by line into a record index, the first line
 * giving the version. The result is cached under a key made of the manifest bytes and the packs'
 * locations, guarded by a mutex. A pack that fails to read leaves its slot empty without spoiling
 * the others.
 */
#include "datapacks/carried_packs.h"

#include "core/app_errors.h"
#include "core/asset_store.h"
#include "datapacks/data_pack_core.h"
#include "datapacks/data_pack_service.h"
#include "datapacks/pack_json.h"
#include "datapacks/pack_lines.h"

#include <mutex>

namespace rudo {

namespace {

// The menu, content and code-list lines of a pack file, as the installer
// writes them; the version of its header. Nothing when it does not read.
struct CarriedRecords {
    QString version;
    // Built from pack lines, so the index is told to expect that form of record.
    PackRecordIndex index{PackRecordIndex::Form::packLine};
};

// Called once per line in file order. An empty out means that no header has been seen, so the
// first line is taken as the header and the later ones as records.
void takeCarriedPackLine(QByteArrayView line, std::optional<CarriedRecords>& out)
{
    std::optional<Record> value = parsePackJson(std::string_view(line.data(), size_t(line.size())));
    // Throwing here makes the whole pack unreadable: readCarriedPackRecords catches it and drops
    // what was gathered.
    if (!value || !value->is_object())
        throw FormatError(QStringLiteral("Veri paketi bozuk."));
    if (!out) {
        // The header: the version an install records.
        out.emplace();
        out->version = DataPackHeader::fromMap(*value).version;
        return;
    }
    const auto kind = value->find("k");
    const auto v = value->find("v");
    // Unlike broken JSON, an object without a text "k" and an object "v" is skipped and reading
    // goes on.
    if (kind == value->end() || !kind->is_string() || v == value->end() || !v->is_object())
        return;
    const std::string& k = kind->get_ref<const std::string&>();
    if (k == "m") {
        out->index.addMenu(*v);
    } else if (k == "c") {
        out->index.addContent(*v);
    } else if (k == "x") {
        const auto menu = v->find("m");
        const auto entries = v->find("e");
        // A list without "e" is still added, with an empty record as its entries; one without a
        // text "m" has no menu to belong to and is left out.
        if (menu != v->end() && menu->is_string())
            out->index.addCodeList(QString::fromStdString(menu->get<std::string>()),
                                   entries != v->end() ? *entries : Record());
    }
}

std::optional<CarriedRecords> readCarriedPackRecords(const QByteArray& gz)
{
    std::optional<CarriedRecords> out;
    try {
        forEachPackLine(gz, [&](QByteArrayView line) { takeCarriedPackLine(line, out); });
    } catch (...) {
        // Records taken before the failure are dropped too, so a damaged pack never counts as a
        // smaller valid one.
        return std::nullopt;
    }
    // Still empty when no line was delivered, which callers treat like an unreadable pack.
    return out;
}

// The last result and the key it was read under; lock guards both. Only one result is kept, so a
// changed key replaces it.
struct CarriedPacksCache {
    std::mutex lock;
    QByteArray key;
    std::shared_ptr<const CarriedPacks> packs;
};

CarriedPacksCache& carriedPacksCache()
{
    static CarriedPacksCache c;
    return c;
}

} // namespace

std::shared_ptr<const CarriedPacks> readCarriedPacks()
{
    const std::optional<QByteArray> manifestBytes = AssetStore::read(DataPackService::kBundledManifestAsset);
    if (!manifestBytes)
        return nullptr;
    std::optional<DataPackManifest> manifest;
    try {
        manifest = DataPackManifest::parse(QString::fromUtf8(*manifestBytes));
    } catch (...) {
        return nullptr;
    }
    const QString assetDir = DataPackService::kBundledAssetDir + QLatin1Char('/');
    // The manifest names the packs' digests; their places tell test roots apart.
    QByteArray key = *manifestBytes + '\n' + AssetStore::locate(DataPackService::kBundledPackAsset).toUtf8();
    // With two extras the key is the manifest followed by three locations, one per line. Moving
    // any of these packs therefore forces a new read.
    for (const DataPackExtra& extra : manifest->extras)
        key += '\n' + AssetStore::locate(assetDir + extra.file).toUtf8();
    CarriedPacksCache& c = carriedPacksCache();
    // Held until the function returns, so a second caller waits for the first read and then finds
    // its result instead of reading the packs again.
    const std::lock_guard<std::mutex> hold(c.lock);
    if (c.packs && c.key == key)
        return c.packs;

    auto packs = std::make_shared<CarriedPacks>();
    QSet<QString> roots;
    // Collected before the main pack is read, because its records are filtered by the roots of all
    // extras, including those not carried.
    for (const DataPackExtra& extra : manifest->extras)
        roots.insert(extra.root);
    if (const std::optional<QByteArray> pack = AssetStore::read(DataPackService::kBundledPackAsset)) {
        // Records under an extra's root are kept out of the main pack, so they are compared with
        // that extra alone.
        if (const std::optional<CarriedRecords> records = readCarriedPackRecords(*pack))
            packs->main = CarriedPack{records->version, records->index.outside(roots)};
    }
    for (const DataPackExtra& extra : manifest->extras) {
        CarriedExtra carried;
        carried.id = extra.id;
        carried.root = extra.root;
        carried.sha256 = extra.sha256;
        carried.contentSha256 = extra.contentSha256;
        // An extra's pack counts as carried as its install takes it: beside
        // the built-in pack, with the digest its manifest entry names.
        const std::optional<QByteArray> bytes = extra.bundled ? AssetStore::read(assetDir + extra.file) : std::nullopt;
        if (bytes && dataPackSha256(*bytes) == extra.sha256.toLower()) {
            // The version comes from the manifest entry here, not from the pack's header as for
            // the main pack. No roots are excluded.
            if (const std::optional<CarriedRecords> records = readCarriedPackRecords(*bytes))
                carried.pack = CarriedPack{extra.version, records->index.outside({})};
        }
        // Added even without a pack, so the extra's id, root and digests remain known.
        packs->extras.push_back(std::move(carried));
    }
    c.key = key;
    c.packs = packs;
    return packs;
}

void useCarriedPacksInRestores() { setCarriedPacksSource(readCarriedPacks); }

} // namespace rudo
