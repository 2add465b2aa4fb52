/*
 * Converts content items between the typed struct and the record form in which they are stored.
 * Writing is total: each field goes out, the type as its name and the time as ISO text. Reading is
 * strict about required texts and throws on a wrong shape, but lenient about an unknown type name
 * and an unreadable time. Type names must therefore stay the same in both name functions, or
 * stored links and documents would come back as notes.
 */
#include "reference/content_item.h"

#include "core/record_fields.h"

namespace rudo {

QString contentTypeName(ContentType type)
{
    switch (type) {
    case ContentType::document:
        return QStringLiteral("document");
    case ContentType::link:
        return QStringLiteral("link");
    case ContentType::note:
        // Leaves the switch for the shared return, which also answers for a value outside the
        // enum. With no default case, compilers can warn when a new type is left out.
        break;
    }
    return QStringLiteral("note");
}

ContentType contentTypeFromString(const QString& text)
{
    if (text == QLatin1String("document"))
        return ContentType::document;
    if (text == QLatin1String("note"))
        return ContentType::note;
    if (text == QLatin1String("link"))
        return ContentType::link;
    // The comparison is case-sensitive, so "Link" ends here as a note, and saving the item again
    // stores "note".
    return ContentType::note;
}

Record ContentItem::toMap() const
{
    Record m = Record::object();
    m["id"] = fields::text(id);
    m["menuNodeId"] = fields::text(menuNodeId);
    m["type"] = fields::text(contentTypeName(type));
    m["title"] = fields::text(title);
    m["sortOrder"] = sortOrder;
    m["createdAt"] = fields::text(fields::isoText(createdAt));
    m["noteText"] = fields::textOrNull(noteText);
    m["linkUrl"] = fields::textOrNull(linkUrl);
    m["fileId"] = fields::textOrNull(fileId);
    m["filePath"] = fields::textOrNull(filePath);
    m["fileName"] = fields::textOrNull(fileName);
    m["source"] = fields::textOrNull(source);
    m["sourceDate"] = fields::textOrNull(sourceDate);
    m["reviewStatus"] = fields::textOrNull(reviewStatus);
    return m;
}

ContentItem ContentItem::fromMap(const Record& map)
{
    if (!map.is_object())
        throw RecordTypeError(QStringLiteral("İçerik kaydı bir eşlem değil."));
    ContentItem c;
    c.id = fields::requireText(map, "id");
    c.menuNodeId = fields::requireText(map, "menuNodeId");
    c.type = contentTypeFromString(fields::requireText(map, "type"));
    c.title = fields::requireText(map, "title");
    c.sortOrder = fields::intOr(map, "sortOrder", 0);
    // A createdAt that is not a readable time falls back to now, as old records
    // may carry free text there.
    QDateTime created;
    auto it = map.find("createdAt");
    if (it != map.end() && it->is_string())
        created = fields::parseIso(QString::fromStdString(it->get_ref<const std::string&>()));
    else if (it != map.end() && !it->is_null())
        throw RecordTypeError(QStringLiteral("Alan \"createdAt\" metin değil."));
    // A missing, null or unparsable time leaves `created` invalid and gives now, while a number
    // has already thrown above. Two decodes of such a record can thus differ in createdAt and
    // compare unequal, until the item is written back with a fixed time.
    c.createdAt = created.isValid() ? created : QDateTime::currentDateTime();
    c.noteText = fields::optText(map, "noteText");
    c.linkUrl = fields::optText(map, "linkUrl");
    c.fileId = fields::optText(map, "fileId");
    c.filePath = fields::optText(map, "filePath");
    c.fileName = fields::optText(map, "fileName");
    c.source = fields::optText(map, "source");
    c.sourceDate = fields::optText(map, "sourceDate");
    c.reviewStatus = fields::optText(map, "reviewStatus");
    return c;
}

} // namespace rudo
