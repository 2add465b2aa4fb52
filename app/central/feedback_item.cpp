/*
 * Converts feedback items to and from the record form in which they are stored. Times travel as
 * ISO text and come back in local time, and categories travel by name, so toMap and fromMap must
 * agree on every key and the two category functions on every name. Reading is lenient except for
 * the id: absent values get a default or stay empty.
 */
#include "central/feedback_item.h"

#include "core/record_fields.h"
#include "core/tr_date.h"

namespace rudo {
namespace {

std::optional<QDateTime> optTime(const Record& map, const char* key)
{
    const std::optional<QString> text = fields::optText(map, key);
    if (!text)
        return std::nullopt;
    // Text that does not parse counts as missing, which leaves the fallback to fromMap.
    const QDateTime time = fields::parseIso(*text);
    if (!time.isValid())
        return std::nullopt;
    return time.toLocalTime();
}

Record timeOrNull(const std::optional<QDateTime>& time)
{
    return time ? Record(fields::isoText(*time).toStdString()) : Record(nullptr);
}

} // namespace

QString feedbackCategoryName(FeedbackCategory category)
{
    switch (category) {
    case FeedbackCategory::suggestion:
        return QStringLiteral("suggestion");
    case FeedbackCategory::question:
        return QStringLiteral("question");
    // Shares the final return, which also covers a value outside the enumerators.
    case FeedbackCategory::content:
        break;
    }
    return QStringLiteral("content");
}

FeedbackCategory feedbackCategoryFromString(const std::optional<QString>& name)
{
    // An empty optional equals no string, so a missing name falls through both tests. Case
    // matters: "Question" gives content.
    if (name == QStringLiteral("suggestion"))
        return FeedbackCategory::suggestion;
    if (name == QStringLiteral("question"))
        return FeedbackCategory::question;
    return FeedbackCategory::content;
}

Record FeedbackItem::toMap() const
{
    Record map = Record::object();
    map["id"] = id.toStdString();
    map["userId"] = userId.toStdString();
    map["username"] = username.toStdString();
    map["contextLabel"] = contextLabel.toStdString();
    map["message"] = message.toStdString();
    map["createdAt"] = fields::isoText(createdAt).toStdString();
    map["category"] = feedbackCategoryName(category).toStdString();
    map["reply"] = fields::textOrNull(reply);
    map["repliedBy"] = fields::textOrNull(repliedBy);
    map["repliedAt"] = timeOrNull(repliedAt);
    // Left out rather than written as null, unlike repliedAt; both read back as none.
    if (deliveredAt)
        map["deliveredAt"] = fields::isoText(*deliveredAt).toStdString();
    return map;
}

FeedbackItem FeedbackItem::fromMap(const Record& map)
{
    FeedbackItem item;
    item.id = fields::requireText(map, "id");
    item.userId = fields::optText(map, "userId").value_or(QString());
    item.username = fields::optText(map, "username").value_or(QString());
    item.contextLabel = fields::optText(map, "contextLabel").value_or(QString());
    item.message = fields::optText(map, "message").value_or(QString());
    // The substitute differs at each read, so such an item sorts as new until markDelivered or
    // reply writes it back.
    item.createdAt = optTime(map, "createdAt").value_or(TrClock::now());
    item.category = feedbackCategoryFromString(fields::optText(map, "category"));
    item.reply = fields::optText(map, "reply");
    item.repliedBy = fields::optText(map, "repliedBy");
    item.repliedAt = optTime(map, "repliedAt");
    item.deliveredAt = optTime(map, "deliveredAt");
    return item;
}

} // namespace rudo
