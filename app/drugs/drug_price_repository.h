#pragma once
// The drug price list: the prices by barcode in memory (box drug_prices, meta in
// drug_price_meta), seeded from the built-in asset, and the price comparison
// across a drug's equivalents.
//
// The asset "assets/data/rudo_prices.ndjson.gz" is gzip-compressed UTF-8 text,
// one JSON object per line: {"k":"p","v":<price map>} or {"k":"pm","v":{"source",
// "file","builtAt"}}; other kinds are ignored.
#include "drugs/drug_boxes.h"
#include "drugs/drug_price.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace rudo {

class DrugPriceRepository {
public:
    static inline const QString kAssetPath = QStringLiteral("assets/data/rudo_prices.ndjson.gz");

    static DrugPriceRepository& instance();

    // load() unless prices are loaded.
    void ensureLoaded();
    // Reads the open drug_prices box (a record that does not decode is skipped and
    // counted under "drug_prices"; a meta record that does not decode counts as
    // none, under "drug_price_meta"). A box this repository released keeps the
    // prices in memory; a box never opened gives an empty, unloaded list.
    void load();
    bool isLoaded() const { return m_loaded; }
    bool isReleased() const { return m_released; }
    bool isEmpty() const { return m_prices.isEmpty(); }
    qsizetype size() const { return m_prices.size(); }
    // The price stored under the trimmed barcode; none for a blank one.
    std::optional<DrugPrice> forBarcode(const QString& barcode) const;
    const std::optional<DrugPriceMeta>& meta() const { return m_meta; }

    // Replaces every stored price and the meta (each box only when open; a box
    // this repository released is reopened), sets them in memory and releases.
    QCoro::Task<> replaceAll(std::vector<DrugPrice> prices, DrugPriceMeta meta);
    // Closes drug_prices when a non-empty list is loaded; the meta box stays open.
    QCoro::Task<> releaseBox();

private:
    DrugPriceRepository() = default;
    void set(std::vector<DrugPrice> prices, std::optional<DrugPriceMeta> meta);

    QHash<QString, DrugPrice> m_prices;
    std::optional<DrugPriceMeta> m_meta;
    bool m_loaded = false;
    bool m_released = false;
};

// Fills the price list from the built-in asset when it is empty, or when the
// asset's first line is a "pm" line built later than the stored list (a stored
// list without a build time counts as older). Yields the number of prices
// written. A missing asset, one that is not gzip or not UTF-8 writes nothing and
// yields 0; a line that is not a JSON object or a price that does not decode is
// skipped and counted under "drug_prices".
QCoro::Task<int> seedDrugPricesFromAsset();

// The prices of the given (barcode, display name) entries, in order, against the
// cheapest of the base: the entries on the market, or all when none is. Rows by
// unit-price difference (none counting as 0), then by retail price.
std::vector<EquivalentPriceRow> compareEquivalents(const std::vector<std::pair<QString, QString>>& entries,
                                                   const DrugPriceRepository& repository);

} // namespace rudo
