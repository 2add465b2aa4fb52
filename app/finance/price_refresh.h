#pragma once
// The refresh of market-priced investments: prices the holdings one after the
// other and writes their new value. Logic only; the investment list shows the
// result (priceRefreshMessage).
#include "finance/investment.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <vector>

namespace rudo {

struct PriceRefreshResult {
    int updated = 0;
    QStringList failures; // "<title>: <message>", in walk order
};

// Walks the investments in their order: a holding without a quantity above 0
// is skipped; gold (altin) is priced by the gram (no symbol needed), a currency
// (doviz) by its trimmed symbol, a share or fund (hisse, fon) by its chart
// symbol; any other kind, or a blank symbol, is skipped. A priced holding is
// revalued to price × quantity at the quote's time and written. Any failure,
// a quote's or a write's ("<title>: Kaydedilemedi: <masked error>"), adds a
// line and the walk goes on; nothing ends it early. It owns its data, so it
// finishes its writes even when the screen that started it is gone.
QCoro::Task<PriceRefreshResult> refreshInvestmentPrices(std::vector<Investment> investments);

// What the list reports: "<n> varlık güncellendi" + (", <k> tanesi alınamadı")
// + "." when anything was updated or failed; otherwise "Güncellenecek varlık
// yok: fiyat çekmek için miktar ve sembol gerekir.".
QString priceRefreshMessage(const PriceRefreshResult& result);

} // namespace rudo
