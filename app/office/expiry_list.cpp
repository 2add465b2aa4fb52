#include "office/expiry_list.h"

#include "core/turkish_text.h"

namespace rudo {

namespace {

bool passes(ExpiryFilter filter, ExpiryLevel level)
{
    switch (filter) {
    case ExpiryFilter::all: return true;
    case ExpiryFilter::expired: return level == ExpiryLevel::expired;
    case ExpiryFilter::soon30: return level == ExpiryLevel::within30;
    case ExpiryFilter::soon90: return level == ExpiryLevel::within90;
    }
    return true;
}

} // namespace

ExpiryListView buildExpiryList(std::vector<ExpiryItem> all, ExpiryFilter filter, bool history,
                               const QString& search, const QDateTime& now)
{
    ExpiryListView view;
    std::vector<ExpiryItem> resolved = history ? ExpiryRepository::resolvedOf(all) : std::vector<ExpiryItem>{};
    view.active = ExpiryRepository::activeOf(std::move(all));
    view.counts = ExpiryRepository::countsOf(view.active, now);

    const QString folded = foldSearch(search);
    const auto& source = history ? resolved : view.active;
    view.rows.reserve(source.size());
    for (const ExpiryItem& i : source) {
        if (!history && !passes(filter, i.level(now)))
            continue;
        if (!folded.isEmpty()) {
            const QString hay = foldSearch(i.name + QLatin1Char(' ') + i.lot + QLatin1Char(' ') + i.barcode
                                           + QLatin1Char(' ') + i.location);
            if (!hay.contains(folded))
                continue;
        }
        view.rows.push_back(i);
    }
    return view;
}

QString expiryLeftText(int daysLeft)
{
    if (daysLeft < 0)
        return QStringLiteral("SKT ") + QString::number(-daysLeft) + QStringLiteral(" gün önce doldu");
    if (daysLeft == 0)
        return QStringLiteral("SKT bugün doluyor");
    if (daysLeft < 60)
        return QString::number(daysLeft) + QStringLiteral(" gün kaldı");
    // Halves away from zero: 75 days are 2.5 months, read as 3.
    return QString::number((daysLeft + 15) / 30) + QStringLiteral(" ay kaldı");
}

} // namespace rudo
