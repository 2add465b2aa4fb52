/*
 * Reads and writes expiry records in their box, and derives lists, counts and texts from them. Box
 * access goes through expiryBox, which gives null when the box cannot be used: reads turn that
 * into empty results, save and remove go through writableBox and throw, and resolve returns
 * quietly. The static functions work on records already read, so one call of all() can feed
 * several of them. Counts and summaries expect the active list, as they do not filter it
 * themselves.
 */
#include "office/expiry_repository.h"

#include "core/app_errors.h"
#include "core/record_time.h"
#include "core/tr_date.h"
#include "office/office_boxes.h"
#include "storage/box.h"
#include "storage/safe_decode.h"
#include "system/personal_boxes.h"

#include <algorithm>

namespace rudo {

namespace {

std::shared_ptr<Box> expiryBox()
{
    if (!BoxStore::isBoxOpen(kExpiryBox) || PersonalBoxes::last().locked.contains(kExpiryBox))
        return nullptr;
    return BoxStore::box(kExpiryBox);
}

std::shared_ptr<Box> writableBox()
{
    auto box = expiryBox();
    if (!box)
        throw StateError(ExpiryRepository::lockedMessage());
    return box;
}

} // namespace

QString ExpiryRepository::lockedMessage()
{
    return QStringLiteral("Stok/SKT kutusu açık değil; kişisel veriler bu oturumda kilitli.");
}

bool ExpiryRepository::available() const { return expiryBox() != nullptr; }

std::optional<uint64_t> ExpiryRepository::revision() const
{
    const auto box = expiryBox();
    if (!box)
        return std::nullopt;
    // Asked from the same pointer that was tested, so availability and revision come from one
    // lookup.
    return box->revision();
}

std::vector<ExpiryItem> ExpiryRepository::all() const
{
    const auto box = expiryBox();
    if (!box)
        return {};
    return decodeAll<ExpiryItem>(box->values(), ExpiryItem::fromMap, kExpiryBox);
}

std::vector<ExpiryItem> ExpiryRepository::activeOf(std::vector<ExpiryItem> all)
{
    // The list is taken by value, so erasing and sorting leave the caller's copy untouched.
    std::erase_if(all, [](const ExpiryItem& i) { return !i.isActive(); });
    // Records of the same month share one expiry date, so ties are common; the stable sort keeps
    // them in the order they came in.
    std::stable_sort(all.begin(), all.end(),
                     [](const ExpiryItem& a, const ExpiryItem& b) { return a.expiresOn() < b.expiresOn(); });
    return all;
}

std::vector<ExpiryItem> ExpiryRepository::resolvedOf(std::vector<ExpiryItem> all)
{
    std::erase_if(all, [](const ExpiryItem& i) { return i.isActive(); });
    // Gives a record without a readable resolution time a place in the order by the time it was
    // added.
    const auto when = [](const ExpiryItem& i) { return i.resolvedAt.value_or(i.addedAt); };
    std::stable_sort(all.begin(), all.end(),
                     [&](const ExpiryItem& a, const ExpiryItem& b) { return when(a) > when(b); });
    return all;
}

ExpiryCounts ExpiryRepository::countsOf(const std::vector<ExpiryItem>& active, const QDateTime& now)
{
    ExpiryCounts c;
    c.items = int(active.size());
    const QDate today = now.toLocalTime().date();
    for (const ExpiryItem& i : active) {
        // units sums quantities in 64 bits, so many large quantities do not overflow int.
        c.units += i.quantity;
        switch (expiryLevelFor(int(today.daysTo(i.expiresOn())))) {
        case ExpiryLevel::expired:
            ++c.expired;
            break;
        case ExpiryLevel::within30:
            ++c.within30;
            break;
        case ExpiryLevel::within90:
            ++c.within90;
            break;
        // Records with 91 days or more have no counter of their own; they show only in items and
        // units. So expired, within30 and within90 together may be less than items.
        case ExpiryLevel::ok:
            break;
        }
    }
    return c;
}

// Nothing is written until save(). The month is taken as given and must be 1 to 12, since
// expiresOn builds a date from it.
ExpiryItem ExpiryRepository::newItem(int month, const QString& name, int year)
{
    ExpiryItem item;
    item.id = newRecordId();
    item.month = month;
    item.name = name;
    item.year = year;
    item.quantity = 1;
    item.addedAt = TrClock::now();
    return item;
}

void ExpiryRepository::save(const ExpiryItem& item) const { writableBox()->put(item.id, item.toMap()); }

void ExpiryRepository::remove(const QString& id) const { writableBox()->remove(id); }

void ExpiryRepository::resolve(const QString& id, const QString& reason) const
{
    // The label lookup doubles as the test for a valid key, and runs before the box is touched, so
    // a wrong key throws even when the box is locked.
    if (!expiryResolutionLabel(reason))
        throw ArgumentError(QStringLiteral("Geçersiz neden: ") + reason);
    const auto box = expiryBox();
    if (!box)
        return;
    const auto stored = box->get(id);
    if (!stored)
        return;
    // Reads the stored record afresh, so only the reason and time change. If it cannot be decoded,
    // the exception leaves before the write and the box stays as it was. A record already resolved
    // gets the new reason and time.
    ExpiryItem item = ExpiryItem::fromMap(*stored);
    item.resolution = reason;
    item.resolvedAt = TrClock::now();
    box->put(item.id, item.toMap());
}

QString ExpiryRepository::summaryText(const QDateTime& now) const { return summaryTextOf(active(), now); }

QString ExpiryRepository::summaryTextOf(const std::vector<ExpiryItem>& active, const QDateTime& now)
{
    if (active.empty())
        return QStringLiteral("Stokta kayıtlı ürün yok.");
    QStringList lines;
    lines.reserve(qsizetype(active.size()));
    for (const ExpiryItem& i : active) {
        // The month is padded to two digits: month 3 gives "03/" before the year. The lot part is
        // added only when there is a lot.
        QString line = i.name + QStringLiteral(" — SKT ") + pad2(i.month) + QLatin1Char('/') + QString::number(i.year);
        if (!i.lot.isEmpty())
            line += QStringLiteral(" — Lot ") + i.lot;
        line += QStringLiteral(" — ") + QString::number(i.quantity) + QStringLiteral(" adet");
        // Below 0 only: on the last valid day the count is 0 and the line carries no mark.
        if (i.daysLeft(now) < 0)
            line += QStringLiteral(" (SKT DOLMUŞ)");
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<QString> ExpiryRepository::notificationBody(const QDateTime& now) const
{
    const ExpiryCounts c = counts(now);
    // The parts are independent: with 2 expired and 1 within 30 days both appear, joined by a
    // comma, and with one count at 0 the other stands alone. Records in the 31 to 90 day band do
    // not trigger a notification.
    QStringList parts;
    if (c.expired > 0)
        parts << QString::number(c.expired) + QStringLiteral(" kayıtta SKT dolmuş");
    if (c.within30 > 0)
        parts << QString::number(c.within30) + QStringLiteral(" kaydın SKT'sine 30 günden az kaldı");
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(", "));
}

} // namespace rudo
