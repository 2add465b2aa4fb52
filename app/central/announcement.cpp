#include "central/announcement.h"

#include "core/record_fields.h"

namespace rudo {

QString announcementKindName(AnnouncementKind kind)
{
    switch (kind) {
    case AnnouncementKind::recall:
        return QStringLiteral("recall");
    }
    return {};
}

QString announcementKindQuery(AnnouncementKind kind)
{
    switch (kind) {
    case AnnouncementKind::recall:
        return QStringLiteral("geriCekme");
    }
    return {};
}

QString announcementKindLabel(AnnouncementKind kind)
{
    switch (kind) {
    case AnnouncementKind::recall:
        return QStringLiteral("Geri Çekme");
    }
    return {};
}

namespace {
QString textOr(const Record& map, const char* key)
{
    const auto it = map.find(key);
    return it == map.end() ? QString() : fields::asText(*it).value_or(QString());
}
} // namespace

Record Announcement::toMap() const
{
    Record map = Record::object();
    map["url"] = fields::text(url);
    map["title"] = fields::text(title);
    map["date"] = date ? Record(fields::text(fields::isoText(*date))) : Record(nullptr);
    map["unit"] = fields::text(unit);
    Record tagList = Record::array();
    for (const QString& tag : tags)
        tagList.push_back(fields::text(tag));
    map["tags"] = std::move(tagList);
    map["summary"] = fields::text(summary);
    return map;
}

Announcement Announcement::fromMap(const Record& map)
{
    if (!map.is_object())
        throw RecordTypeError(QStringLiteral("Duyuru kaydı bir harita değil."));
    Announcement a;
    a.url = fields::requireText(map, "url");
    a.title = fields::requireText(map, "title");
    if (const QString text = textOr(map, "date"); !text.isEmpty()) {
        const QDateTime time = fields::parseIso(text);
        if (time.isValid())
            a.date = time.toLocalTime();
    }
    a.unit = textOr(map, "unit");
    if (const auto it = map.find("tags"); it != map.end() && it->is_array())
        for (const Record& tag : *it)
            if (const auto text = fields::asText(tag))
                a.tags.append(*text);
    a.summary = textOr(map, "summary");
    return a;
}

} // namespace rudo
