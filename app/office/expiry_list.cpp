/*
 * Turns the records into a sorted, pre-folded register and filters it by index. ExpiryRegister::of
 * does the costly work once, and rows() then only compares levels and searches ready texts.
 * ExpiryListCache keeps a register between calls, while buildExpiryList makes one for a single use
 * and copies the passing records out. The parallel vectors must stay in step with their record
 * lists, since rows() uses one index for all of them.
 */
#include "office/expiry_list.h"

#include "core/turkish_text.h"

namespace rudo {

namespace {

bool passes(ExpiryFilter filter, ExpiryLevel level)
{
    switch (filter) {
    case ExpiryFilter::all:
        return true;
    case ExpiryFilter::expired:
        // Each filter matches exactly one band, so soon90 leaves out records with 30 days or
        // fewer. The ok level appears only under all.
        return level == ExpiryLevel::expired;
    case ExpiryFilter::soon30:
        return level == ExpiryLevel::within30;
    case ExpiryFilter::soon90:
        return level == ExpiryLevel::within90;
    }
    return true;
}

std::vector<QString> searchTextsOf(const std::vector<ExpiryItem>& items)
{
    std::vector<QString> texts;
    texts.reserve(items.size());
    for (const ExpiryItem& i : items)
        texts.push_back(foldSearch(i.name + QLatin1Char(' ') + i.lot + QLatin1Char(' ') + i.barcode + QLatin1Char(' ')
                                   + i.location));
    return texts;
}

} // namespace

ExpiryRegister ExpiryRegister::of(std::vector<ExpiryItem> all, const QDateTime& now)
{
    ExpiryRegister r;
    // Takes a copy, so it has to precede the next line, which moves the records away.
    r.resolved = ExpiryRepository::resolvedOf(all);
    r.active = ExpiryRepository::activeOf(std::move(all));
    r.counts = ExpiryRepository::countsOf(r.active, now);
    r.day = now.toLocalTime().date();
    r.levels.reserve(r.active.size());
    // Measured from the same local day that is stored in the register, so the levels agree with
    // day and with the counts.
    for (const ExpiryItem& i : r.active)
        r.levels.push_back(expiryLevelFor(int(r.day.daysTo(i.expiresOn()))));
    r.activeTexts = searchTextsOf(r.active);
    r.resolvedTexts = searchTextsOf(r.resolved);
    return r;
}

std::vector<int> ExpiryRegister::rows(ExpiryFilter filter, bool history, const QString& search) const
{
    const QString folded = foldSearch(search);
    const std::vector<QString>& texts = history ? resolvedTexts : activeTexts;
    std::vector<int> out;
    out.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        // levels covers the active records only; testing history first keeps it from being indexed
        // with places of resolved ones.
        if (!history && !passes(filter, levels[i]))
            continue;
        if (!folded.isEmpty() && !texts[i].contains(folded))
            continue;
        out.push_back(int(i));
    }
    return out;
}

bool ExpiryListCache::refresh(const QDateTime& now)
{
    const ExpiryRepository repository;
    const std::optional<uint64_t> revision = repository.revision();
    // The outer optional tells whether anything was read yet, the inner one whether the box was
    // available. A locked box is therefore remembered as well, and is not read again on the same
    // day until it opens.
    if (m_revision && *m_revision == revision && m_data->day == now.toLocalTime().date())
        return false;
    // The revision is taken before the read: a write meanwhile makes the next
    // refresh read again.
    m_data = std::make_shared<const ExpiryRegister>(ExpiryRegister::of(repository.all(), now));
    // Set last: if the read throws, the old register and revision remain together and the next
    // call tries again.
    m_revision = revision;
    return true;
}

ExpiryListView buildExpiryList(std::vector<ExpiryItem> all, ExpiryFilter filter, bool history, const QString& search,
                               const QDateTime& now)
{
    ExpiryRegister r = ExpiryRegister::of(std::move(all), now);
    ExpiryListView view;
    view.counts = r.counts;
    // May refer to r.active, so the rows are copied out before that vector is moved into the view
    // below.
    const std::vector<ExpiryItem>& source = r.items(history);
    for (int i : r.rows(filter, history, search))
        view.rows.push_back(source[size_t(i)]);
    view.active = std::move(r.active);
    return view;
}

QString expiryLeftText(int daysLeft)
{
    if (daysLeft < 0)
        return QStringLiteral("SKT ") + QString::number(-daysLeft) + QStringLiteral(" gün önce doldu");
    if (daysLeft == 0)
        return QStringLiteral("SKT bugün doluyor");
    // From 60 days on the text counts months, as (days + 15) / 30 in whole numbers: 74 gives 89 /
    // 30 = 2 and 75 gives 90 / 30 = 3.
    if (daysLeft < 60)
        return QString::number(daysLeft) + QStringLiteral(" gün kaldı");
    // Halves away from zero: 75 days are 2.5 months, read as 3.
    return QString::number((daysLeft + 15) / 30) + QStringLiteral(" ay kaldı");
}

} // namespace rudo
