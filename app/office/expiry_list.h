#pragma once
// What the stock-expiry list shows for its filter, history switch and search
// text: the numbers of the active records and the rows, from one read of the
// register.
#include "office/expiry_repository.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace rudo {

enum class ExpiryFilter { all, expired, soon30, soon90 };

struct ExpiryListView {
    ExpiryCounts counts;           // always of the active records
    std::vector<ExpiryItem> rows;  // resolved (history) or active records that pass
    std::vector<ExpiryItem> active; // every active record, for the copied summary
};

// History on: the resolved records, the filter not applied. Off: the active
// records at the filter's level. Then, when the search folds to a text, those
// whose name, lot, barcode and location (joined by spaces, folded) contain it.
ExpiryListView buildExpiryList(std::vector<ExpiryItem> all, ExpiryFilter filter, bool history,
                               const QString& search, const QDateTime& now);

// The days-left text of an active record: "SKT 3 gün önce doldu",
// "SKT bugün doluyor", "12 gün kaldı" (1..59), "2 ay kaldı" (60 and more, days
// over 30 rounded half away from zero).
QString expiryLeftText(int daysLeft);

} // namespace rudo
