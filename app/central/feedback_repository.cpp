/*
 * Keeps each feedback item as one record under its id and decodes it afresh on every read. Changes
 * to a stored item go through find, set fields on the decoded copy and put the whole record back,
 * so anything FeedbackItem does not carry is dropped from the record.
 */
#include "central/feedback_repository.h"

#include "central/central_boxes.h"
#include "core/record_fields.h"
#include "core/record_time.h"
#include "core/tr_date.h"
#include "storage/box_decode.h"

#include <algorithm>

namespace rudo {
namespace {

// Checks first because asking for a closed box throws; readers turn the null into an empty result.
std::shared_ptr<Box> openFeedbackBoxOrNull()
{
    return BoxStore::isBoxOpen(kFeedbackBox) ? BoxStore::box(kFeedbackBox) : nullptr;
}

} // namespace

FeedbackItem FeedbackRepository::add(FeedbackCategory category, const QString& contextLabel, const QString& message,
                                     const QString& userId, const QString& username) const
{
    FeedbackItem item;
    item.id = newRecordId();
    item.userId = userId;
    item.username = username;
    item.contextLabel = contextLabel;
    item.message = message;
    item.createdAt = TrClock::now();
    item.category = category;
    // Throws StorageError when the box is not open.
    BoxStore::box(kFeedbackBox)->put(item.id, item.toMap());
    return item;
}

std::vector<FeedbackItem> FeedbackRepository::all() const
{
    const auto box = openFeedbackBoxOrNull();
    if (!box)
        return {};
    std::vector<FeedbackItem> items = decodeBox<FeedbackItem>(*box, FeedbackItem::fromMap, kFeedbackBox);
    // Items with equal times keep the order in which they were decoded.
    std::stable_sort(items.begin(), items.end(),
                     [](const FeedbackItem& a, const FeedbackItem& b) { return a.createdAt > b.createdAt; });
    return items;
}

std::vector<FeedbackItem> FeedbackRepository::forUser(const QString& userId) const
{
    std::vector<FeedbackItem> out;
    // The list from all() is a temporary that lives until the loop ends, so its items can be moved
    // out. Filtering keeps its order.
    for (FeedbackItem& item : all())
        if (item.userId == userId)
            out.push_back(std::move(item));
    return out;
}

std::optional<FeedbackItem> FeedbackRepository::find(const QString& id) const
{
    const auto box = openFeedbackBoxOrNull();
    if (!box)
        return std::nullopt;
    const std::optional<Record> map = box->get(id);
    if (!map || !map->is_object())
        return std::nullopt;
    // Only a decoding failure becomes nothing; other exceptions reach the caller.
    try {
        return FeedbackItem::fromMap(*map);
    } catch (const RecordTypeError&) {
        return std::nullopt;
    }
}

void FeedbackRepository::markDelivered(const QString& id, const QDateTime& time) const
{
    std::optional<FeedbackItem> item = find(id);
    if (!item)
        return;
    // Replaces an earlier delivery time.
    item->deliveredAt = time;
    BoxStore::box(kFeedbackBox)->put(id, item->toMap());
}

void FeedbackRepository::reply(const QString& id, const QString& text, const QString& repliedBy) const
{
    std::optional<FeedbackItem> item = find(id);
    if (!item)
        return;
    // A later reply overwrites the earlier one. Blank text is stored too, but isAnswered still
    // gives false for it.
    item->reply = text;
    item->repliedBy = repliedBy;
    item->repliedAt = TrClock::now();
    BoxStore::box(kFeedbackBox)->put(id, item->toMap());
}

} // namespace rudo
