#pragma once
// What the stock-expiry list shows for its filter, history switch and search
// text: the numbers of the active records and the rows, from one read of the
// register; and the register kept between keystrokes, read again only when
// the box or the day changed.
#include "office/expiry_repository.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace rudo {

enum class ExpiryFilter { all, expired, soon30, soon90 };

struct ExpiryListView {
    ExpiryCounts counts;            // always of the active records
    std::vector<ExpiryItem> rows;   // resolved (history) or active records that pass
    std::vector<ExpiryItem> active; // every active record, for the copied summary
};

// The register read once for a day: the records sorted as the list shows them,
// each with its folded search text (name, lot, barcode and location joined by
// spaces) and, for the active ones, its level on that day.
struct ExpiryRegister {
    std::vector<ExpiryItem> active;     // the earliest expiry first
    std::vector<ExpiryItem> resolved;   // the newest first
    std::vector<QString> activeTexts;   // per active record
    std::vector<QString> resolvedTexts; // per resolved record
    std::vector<ExpiryLevel> levels;    // per active record
    ExpiryCounts counts;
    QDate day; // the local date of `now` the levels and counts are for

    static ExpiryRegister of(std::vector<ExpiryItem> all, const QDateTime& now);
    // The records of one side: resolved with history on, else active.
    const std::vector<ExpiryItem>& items(bool history) const { return history ? resolved : active; }
    // Their places in items(history) that pass, in order. History on: every
    // resolved record, the filter not applied. Off: the active records at the
    // filter's level. Then, when the search folds to a text, those whose
    // search text contains it.
    std::vector<int> rows(ExpiryFilter filter, bool history, const QString& search) const;
};

// The register the list keeps: refresh() reads it again only when the box
// changed since the last read (Box::revision), it became unavailable or
// available, or the day of `now` is another one; else a keystroke only filters
// what is kept.
class ExpiryListCache {
public:
    // True when it read the register again.
    bool refresh(const QDateTime& now);
    // The register of the last refresh (an empty one before the first); it
    // stays valid for its holders after later refreshes.
    const std::shared_ptr<const ExpiryRegister>& data() const { return m_data; }

private:
    std::shared_ptr<const ExpiryRegister> m_data = std::make_shared<const ExpiryRegister>();
    std::optional<std::optional<uint64_t>> m_revision; // nothing before the first read
};

// History on: the resolved records, the filter not applied. Off: the active
// records at the filter's level. Then, when the search folds to a text, those
// whose name, lot, barcode and location (joined by spaces, folded) contain it.
ExpiryListView buildExpiryList(std::vector<ExpiryItem> all, ExpiryFilter filter, bool history, const QString& search,
                               const QDateTime& now);

// The days-left text of an active record: "SKT 3 gün önce doldu",
// "SKT bugün doluyor", "12 gün kaldı" (1..59), "2 ay kaldı" (60 and more, days
// over 30 rounded half away from zero).
QString expiryLeftText(int daysLeft);

} // namespace rudo
