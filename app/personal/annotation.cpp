/*
 * Converts an annotation to and from its stored record. Reading is lenient except for the content
 * id, and the creation time is settled before the update time because it is the latter's fallback.
 */
#include "personal/annotation.h"

#include "core/record_fields.h"
#include "core/tr_date.h"

namespace rudo {

namespace {

// An invalid time stands for a missing key, a non-text value and an unreadable text alike, which
// lets fromMap() choose the fallback; a valid one is turned to local time.
QDateTime timeField(const Record& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end())
        return {};
    const auto text = fields::asText(*it);
    const QDateTime time = text ? fields::parseIso(*text) : QDateTime();
    return time.isValid() ? time.toLocalTime() : time;
}

QString textField(const Record& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end())
        return {};
    return fields::asText(*it).value_or(QString());
}

} // namespace

Record Annotation::toMap() const
{
    Record map = Record::object();
    map["contentId"] = fields::text(contentId);
    map["text"] = fields::text(text);
    map["contentTitle"] = fields::text(contentTitle);
    map["createdAt"] = fields::text(fields::isoText(createdAt));
    map["updatedAt"] = fields::text(fields::isoText(updatedAt));
    return map;
}

Annotation Annotation::fromMap(const Record& map)
{
    Annotation a;
    a.contentId = fields::requireText(map, "contentId");
    a.text = textField(map, "text");
    a.contentTitle = textField(map, "contentTitle");
    a.createdAt = timeField(map, "createdAt");
    if (!a.createdAt.isValid())
        a.createdAt = TrClock::now();
    a.updatedAt = timeField(map, "updatedAt");
    if (!a.updatedAt.isValid())
        a.updatedAt = a.createdAt;
    return a;
}

} // namespace rudo
