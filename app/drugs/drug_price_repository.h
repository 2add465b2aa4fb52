#pragma once
// The drug price list (box drug_prices). No price asset is built in yet, so the
// list stays empty and its box stays open.
#include <QCoro/QCoroTask>

namespace rudo {

// Fills an empty price list from the built-in asset; yields the prices written.
QCoro::Task<int> seedDrugPricesFromAsset();

class DrugPriceRepository {
public:
    static DrugPriceRepository& instance();
    // Closes drug_prices once a non-empty list is in memory.
    QCoro::Task<> releaseBox();
};

} // namespace rudo
