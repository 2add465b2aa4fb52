/*
 * Holds the price list in memory by barcode and fills it from the stored boxes or from a gzip
 * asset of JSON lines. Seeding loads the stored list first, compares build times, and unpacks the
 * whole asset when the stored list is empty or older. replaceAll writes the boxes, moves the list
 * into memory and closes the price box. From then on lookups are answered from memory, and
 * m_released tells load that the closed box does not mean an empty list. The comparison of
 * equivalents works on copies of the prices.
 */
#include "drugs/drug_price_repository.h"

#include "core/asset_store.h"
#include "core/gzip.h"
#include "core/record_fields.h"
#include "core/service_registry.h"
#include "storage/box.h"
#include "storage/box_files.h"
#include "storage/safe_decode.h"

#include <QStringDecoder>
#include <algorithm>

namespace rudo {

namespace {

struct PriceAsset {
    std::vector<DrugPrice> prices;
    std::optional<DrugPriceMeta> meta;
    int bad = 0; // lines that are no JSON object, prices that do not decode
};

bool isValidUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes); // the text is dropped; only the check counts
    return !decoder.hasError();
}

bool isBlank(QByteArrayView line)
{
    // An empty line is blank too, since the test holds for no characters. CR and LF need no
    // mention because forEachLine has cut them off.
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; });
}

// Calls f with each non-blank line; lines end in LF, CR LF or CR. Stops when f
// yields false.
template <typename F>
void forEachLine(QByteArrayView text, F&& f)
{
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != '\n' && text[end] != '\r')
            ++end;
        // This is a view into text, not a copy: f has to copy a line it wants to keep beyond the
        // life of text or past a change to it.
        const QByteArrayView line = text.sliced(start, end - start);
        if (!isBlank(line) && !f(line))
            return;
        start = end + 1;
        if (end + 1 < n && text[end] == '\r' && text[end + 1] == '\n')
            ++start;
    }
}

// The meta of a "pm" line: source and file ("" when absent), builtAt read leniently.
DrugPriceMeta metaOfLine(const Record& v)
{
    // The fields not read here, euroValue and computed, keep the struct's defaults.
    DrugPriceMeta meta;
    const auto text = [&v](const char* key) -> std::optional<QString> {
        const auto it = v.find(key);
        return it == v.end() ? std::nullopt : fields::asText(*it);
    };
    meta.source = text("source").value_or(QString());
    meta.file = text("file").value_or(QString());
    if (const auto built = text("builtAt")) {
        const QDateTime parsed = fields::parseIso(*built);
        if (parsed.isValid())
            meta.builtAt = parsed;
    }
    return meta;
}

// The kind and value of one line; none when the line is no JSON object (bad),
// kind empty when the line is to be ignored.
std::optional<std::pair<std::string, const Record*>> kindOf(const Record& line)
{
    if (!line.is_object())
        return std::nullopt;
    const auto k = line.find("k");
    const auto v = line.find("v");
    // The null pointer goes with the empty kind, so a caller must check the kind before it follows
    // the pointer.
    if (k == line.end() || !k->is_string() || v == line.end() || !v->is_object())
        return std::make_pair(std::string(), nullptr);
    // The pointer leads into line, which therefore has to outlive the result.
    return std::make_pair(k->get<std::string>(), &*v);
}

// A missing asset, damaged gzip data or invalid UTF-8 gives no result at all, while a single bad
// line is counted and the rest is still read.
std::optional<PriceAsset> readAsset()
{
    const auto bytes = AssetStore::read(DrugPriceRepository::kAssetPath);
    if (!bytes)
        return std::nullopt;
    QByteArray text;
    try {
        text = gunzip(*bytes);
    } catch (const GzipError&) {
        return std::nullopt;
    }
    if (!isValidUtf8(text))
        return std::nullopt;

    PriceAsset asset;
    forEachLine(text, [&asset](QByteArrayView bytesOfLine) {
        // The last argument turns exceptions off: a line that is no JSON gives a discarded value,
        // which is no object and so counts as bad.
        const Record line = Record::parse(bytesOfLine.begin(), bytesOfLine.end(), nullptr, false);
        const auto kind = kindOf(line);
        if (!kind) {
            ++asset.bad;
            return true;
        }
        if (kind->first == "p") {
            try {
                asset.prices.push_back(DrugPrice::fromMap(*kind->second));
            } catch (const RecordTypeError&) {
                ++asset.bad;
            }
        } else if (kind->first == "pm") {
            // A later "pm" line replaces an earlier one, and it may stand anywhere. assetBuiltAt
            // looks at just the first non-blank line.
            asset.meta = metaOfLine(*kind->second);
        }
        return true;
    });
    return asset;
}

// The build time of the asset's first line when it is a "pm" line; only as much
// of the asset is unpacked as that line needs.
std::optional<QDateTime> assetBuiltAt()
{
    const auto bytes = AssetStore::read(DrugPriceRepository::kAssetPath);
    if (!bytes)
        return std::nullopt;
    QByteArray text;
    std::optional<QByteArray> first;
    try {
        GunzipStream stream;
        constexpr qsizetype kPiece = 16 * 1024;
        // The text grows by each piece and is scanned again from its start until a line is
        // complete. If the first line of a 40 KiB asset is whole after the first 16 KiB, the other
        // 24 are not fed.
        for (qsizetype at = 0; at < bytes->size() && !first; at += kPiece) {
            text += stream.feed(QByteArrayView(*bytes).sliced(at, std::min(kPiece, bytes->size() - at)));
            forEachLine(text, [&first, &text](QByteArrayView line) {
                // A line is whole once something follows it.
                if (line.end() < text.constEnd())
                    first = line.toByteArray();
                return false;
            });
        }
        // When the asset is one line without a line end, nothing ever follows it, so the loop
        // finds no whole line. Once the stream has ended, what is there is taken as the line.
        if (!first) {
            stream.finish();
            forEachLine(text, [&first](QByteArrayView line) {
                first = line.toByteArray();
                return false;
            });
        }
    } catch (const GzipError&) {
        return std::nullopt;
    }
    if (!first || !isValidUtf8(*first))
        return std::nullopt;
    const Record line = Record::parse(first->begin(), first->end(), nullptr, false);
    const auto kind = kindOf(line);
    if (!kind || kind->first != "pm")
        return std::nullopt;
    return metaOfLine(*kind->second).builtAt;
}

} // namespace

DrugPriceRepository& DrugPriceRepository::instance()
{
    static RegisteredService<DrugPriceRepository> repository(QStringLiteral("DrugPriceRepository"));
    return repository.get([] { return new DrugPriceRepository; });
}

void DrugPriceRepository::ensureLoaded()
{
    if (!m_loaded)
        load();
}

// An open box is read afresh. A box closed by releaseBox leaves the list in memory as it is, and a
// box closed for another reason gives an empty list.
void DrugPriceRepository::load()
{
    if (BoxStore::isBoxOpen(kDrugPricesBox)) {
        m_released = false;
        std::vector<DrugPrice> prices = decodeAll<DrugPrice>(BoxStore::box(kDrugPricesBox)->values(),
                                                             DrugPrice::fromMap, kDrugPricesBox);
        std::optional<DrugPriceMeta> meta;
        if (BoxStore::isBoxOpen(kDrugPriceMetaBox)) {
            // A meta that does not decode costs just the meta: the prices are still used, and the
            // failure is reported under the meta box.
            int bad = 0;
            if (const auto stored = BoxStore::box(kDrugPriceMetaBox)->get(QStringLiteral("meta"))) {
                try {
                    if (!stored->is_object())
                        throw RecordTypeError(QStringLiteral("Fiyat listesi künyesi bir harita değil."));
                    meta = DrugPriceMeta::fromMap(*stored);
                } catch (const RecordTypeError&) {
                    bad = 1;
                }
            }
            CorruptRecords::report(kDrugPriceMetaBox, bad);
        }
        set(std::move(prices), std::move(meta));
    } else if (!m_released) {
        set({}, std::nullopt);
        // set has marked the list as loaded, but nothing was read. Taking that back lets
        // ensureLoaded try again once the box is open.
        m_loaded = false;
    }
}

void DrugPriceRepository::set(std::vector<DrugPrice> prices, std::optional<DrugPriceMeta> meta)
{
    m_loaded = true;
    m_meta = std::move(meta);
    m_prices.clear();
    m_prices.reserve(qsizetype(prices.size()));
    for (DrugPrice& p : prices) {
        // The key is copied before p is moved from. When a barcode occurs twice, the later price
        // replaces the earlier one.
        const QString key = p.b;
        m_prices.insert(key, std::move(p));
    }
}

std::optional<DrugPrice> DrugPriceRepository::forBarcode(const QString& barcode) const
{
    // Blanks around the barcode do not prevent a match.
    const QString key = barcode.trimmed();
    if (key.isEmpty())
        return std::nullopt;
    const auto it = m_prices.constFind(key);
    if (it == m_prices.constEnd())
        return std::nullopt;
    return *it;
}

QCoro::Task<> DrugPriceRepository::replaceAll(std::vector<DrugPrice> prices, DrugPriceMeta meta)
{
    // An earlier releaseBox closed the box. Without opening it again, the check below would skip
    // the write and the new list would reach memory alone.
    if (m_released && !BoxStore::isBoxOpen(kDrugPricesBox))
        openPlainBox(kDrugPricesBox);
    {
        // The list and its meta are forced to disk together: a cut before
        // leaves an empty list or one without its meta, both seeded again at
        // the next start.
        DeferredBoxSync replace;
        if (BoxStore::isBoxOpen(kDrugPricesBox)) {
            const auto box = BoxStore::box(kDrugPricesBox);
            // The entries are separate records, because prices itself is still needed for memory
            // after the commit.
            std::vector<std::pair<BoxKey, Record>> entries;
            entries.reserve(prices.size());
            for (const DrugPrice& p : prices)
                entries.emplace_back(p.b, p.toMap());
            // putAll replaces or adds keys, so without clearing first, products gone from the new
            // list would stay stored.
            if (!box->isEmpty())
                box->clear();
            box->putAll(entries);
        }
        if (BoxStore::isBoxOpen(kDrugPriceMetaBox))
            BoxStore::box(kDrugPriceMetaBox)->put(QStringLiteral("meta"), meta.toMap());
        replace.commit();
    }
    set(std::move(prices), std::move(meta));
    co_await releaseBox();
}

QCoro::Task<> DrugPriceRepository::releaseBox()
{
    // The box is closed when memory can stand in for it. An empty list keeps its box open, so load
    // can still read it.
    if (m_loaded && !m_prices.isEmpty() && BoxStore::isBoxOpen(kDrugPricesBox)) {
        BoxStore::closeBox(kDrugPricesBox);
        m_released = true;
    }
    co_return;
}

QCoro::Task<int> seedDrugPricesFromAsset()
{
    DrugPriceRepository& repository = DrugPriceRepository::instance();
    repository.ensureLoaded();
    if (!repository.isEmpty()) {
        // A stored list is replaced only by a built-in list built later.
        const std::optional<QDateTime> built = assetBuiltAt();
        const auto& stored = repository.meta();
        // Equal build times keep the stored list, as does an asset without one. A stored list with
        // no date gives way to a dated asset.
        const bool newer = built && (!stored || !stored->builtAt || *built > *stored->builtAt);
        if (!newer)
            co_return 0;
    }
    // An empty stored list gets here without the date check, so an asset with no meta can still
    // fill it.
    std::optional<PriceAsset> asset = readAsset();
    if (!asset)
        co_return 0;
    CorruptRecords::report(kDrugPricesBox, asset->bad);
    // Stopping here keeps an asset without one readable price from wiping the stored list.
    if (asset->prices.empty())
        co_return 0;
    // Read before the list is moved away. Repeated barcodes count each time, so the number can
    // exceed the prices held in memory.
    const int count = int(asset->prices.size());
    co_await repository.replaceAll(std::move(asset->prices), asset->meta.value_or(DrugPriceMeta{}));
    co_return count;
}

std::vector<EquivalentPriceRow> compareEquivalents(const std::vector<std::pair<QString, QString>>& entries,
                                                   const DrugPriceRepository& repository)
{
    std::vector<EquivalentPriceRow> rows;
    for (const auto& [barcode, name] : entries) {
        if (barcode.trimmed().isEmpty())
            continue;
        if (auto price = repository.forBarcode(barcode))
            rows.push_back({barcode, name, std::move(*price), 0, std::nullopt});
    }
    if (rows.empty())
        return rows;

    // Products on the market form the base, or every row when none is. These are pointers into
    // rows, so rows must not grow or be sorted until the lowest values are taken.
    std::vector<const EquivalentPriceRow*> base;
    for (const EquivalentPriceRow& r : rows)
        if (r.price.m == MarketStatus::available)
            base.push_back(&r);
    if (base.empty())
        for (const EquivalentPriceRow& r : rows)
            base.push_back(&r);

    double lowestPrice = base.front()->price.p;
    std::optional<double> lowestUnit = base.front()->price.unitPrice();
    for (const EquivalentPriceRow* r : base) {
        lowestPrice = std::min(lowestPrice, r->price.p);
        const auto unit = r->price.unitPrice();
        // One base row without a unit price clears the value for good, as later rounds then fail
        // the test too. No row gets a percentage in that case.
        lowestUnit = lowestUnit && unit ? std::optional<double>(std::min(*lowestUnit, *unit)) : std::nullopt;
    }
    for (EquivalentPriceRow& r : rows) {
        // This can be negative for a row outside the base: with the cheapest available product at
        // 50, an unavailable one at 40 gets -10.
        r.boxDiff = r.price.p - lowestPrice;
        const auto unit = r.price.unitPrice();
        // The test for above 0 prevents a division by zero. A lowest unit price of 0.010 and a
        // unit price of 0.012 give 20 percent.
        if (lowestUnit && *lowestUnit > 0 && unit)
            r.unitDiffPercent = (*unit - *lowestUnit) / *lowestUnit * 100.0;
    }
    std::stable_sort(rows.begin(), rows.end(), [](const EquivalentPriceRow& a, const EquivalentPriceRow& b) {
        // A row without a percentage sorts as 0, level with the cheapest unit price. Ties go by
        // retail price, and full ties keep the order of entries.
        const double ua = a.unitDiffPercent.value_or(0);
        const double ub = b.unitDiffPercent.value_or(0);
        if (ua != ub)
            return ua < ub;
        return a.price.p < b.price.p;
    });
    return rows;
}

} // namespace rudo
