#pragma once
// A leaf of the reference tree (a note, a web link or a document), as stored in
// the box "content_items". Code-list entries are handed out in this form too.
#include "storage/box.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace rudo {

enum class ContentType { document, note, link };

// "document", "note" or "link".
QString contentTypeName(ContentType type);
// The type whose name equals the text exactly; any other text is a note.
ContentType contentTypeFromString(const QString& text);

struct ContentItem {
    QString id;
    QString menuNodeId;
    ContentType type = ContentType::note;
    QString title;
    int sortOrder = 0;
    QDateTime createdAt;
    std::optional<QString> noteText;
    std::optional<QString> linkUrl;
    std::optional<QString> fileId;
    std::optional<QString> filePath;
    std::optional<QString> fileName;
    std::optional<QString> source;
    std::optional<QString> sourceDate;
    std::optional<QString> reviewStatus;

    // The fourteen-key map in the fixed order; every key written, nulls included.
    Record toMap() const;
    // Throws RecordTypeError for a missing required text or a mistyped field.
    // A missing, empty or unreadable createdAt reads as the current local time.
    static ContentItem fromMap(const Record& map);

    friend bool operator==(const ContentItem&, const ContentItem&) = default;
};

} // namespace rudo
