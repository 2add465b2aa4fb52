/*
 * Converts announcements to records and back, and gives each announcement kind its name, query
 * value and label. toMap writes the same fields that fromMap reads, so a list saved by one can be
 * restored by the other. Reading is strict about types, where a wrong one throws, but lenient
 * about a date text that does not parse. No state is kept here.
 */
#include "central/announcement.h"

#include "core/record_fields.h"

namespace rudo {

QString announcementKindName(AnnouncementKind kind)
{
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // at a kind added later. The return after the switch serves only a value outside the enum.
    switch (kind) {
    case AnnouncementKind::recall:
        return QStringLiteral("recall");
    case AnnouncementKind::important:
        return QStringLiteral("important");
    case AnnouncementKind::all:
        return QStringLiteral("all");
    }
    return {};
}

QString announcementKindQuery(AnnouncementKind kind)
{
    switch (kind) {
    case AnnouncementKind::recall:
        return QStringLiteral("geriCekme");
    case AnnouncementKind::important:
        return QStringLiteral("onemli");
    case AnnouncementKind::all:
        // An empty value means no filter: the caller then leaves the query off the address.
        return {};
    }
    return {};
}

QString announcementKindLabel(AnnouncementKind kind)
{
    switch (kind) {
    case AnnouncementKind::recall:
        return QStringLiteral("Geri Çekme");
    case AnnouncementKind::important:
        return QStringLiteral("Önemli");
    case AnnouncementKind::all:
        return QStringLiteral("Tümü");
    }
    return {};
}

namespace {
// A text field that may be missing or null; another type throws.
QString optionalText(const Record& map, const char* key)
{
    const auto it = map.find(key);
    // Missing and null both give an empty text, so the caller cannot tell them from a stored empty
    // one.
    if (it == map.end() || it->is_null())
        return {};
    if (const auto text = fields::asText(*it))
        return *text;
    throw RecordTypeError(QStringLiteral("Duyuru kaydında \"%1\" bir metin değil.").arg(QLatin1String(key)));
}
} // namespace

bool Announcement::isRecall() const
{
    for (const QString& tag : tags) {
        const QString lower = tag.toLower();
        // The match is on a part of the tag, so "Geri Çekme Kararı" counts as well as "Geri
        // Çekme".
        if (lower.contains(QStringLiteral("geri çekme")) || lower.contains(QLatin1String("blokaj")))
            return true;
    }
    return false;
}

Record Announcement::toMap() const
{
    Record map = Record::object();
    map["url"] = fields::text(url);
    map["title"] = fields::text(title);
    // A missing date is written as null and not left out; fromMap reads both as no date.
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
    if (const QString text = optionalText(map, "date"); !text.isEmpty()) {
        const QDateTime time = fields::parseIso(text);
        // A text with its own UTC offset is brought to local time here. An invalid one leaves the
        // date unset and keeps the announcement.
        if (time.isValid())
            a.date = time.toLocalTime();
    }
    a.unit = optionalText(map, "unit");
    if (const auto it = map.find("tags"); it != map.end() && !it->is_null()) {
        if (!it->is_array())
            throw RecordTypeError(QStringLiteral("Duyuru kaydında \"tags\" bir liste değil."));
        for (const Record& tag : *it) {
            const auto text = fields::asText(tag);
            // One entry that is not a text rejects the whole record; it is not just dropped from
            // the tags.
            if (!text)
                throw RecordTypeError(QStringLiteral("Duyuru kaydında bir etiket metin değil."));
            a.tags.append(*text);
        }
    }
    a.summary = optionalText(map, "summary");
    return a;
}

} // namespace rudo
