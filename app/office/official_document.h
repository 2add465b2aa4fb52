#pragma once
// The pharmacy's official papers with an optional validity or renewal date
// (box be_official_documents).
#include "core/record.h"
#include "personal/attachment_store.h"
#include "personal/record_box.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace rudo {

struct OfficialDocument {
    QString id;
    QString documentName;
    std::optional<QString> issuingAuthority;
    std::optional<QDateTime> validUntil;
    std::optional<QString> note;
    RecordAttachment attachment; // attachmentFileId, attachmentPath, attachmentName
    QDateTime createdAt;

    // The reminder id of the record ("belge_" + id).
    QString reminderId() const { return QStringLiteral("belge_") + id; }

    Record toMap() const;
    // "id" must be a text; a value of the wrong kind raises RecordTypeError.
    // A "validUntil" that is not a date reads as none.
    static OfficialDocument fromMap(const Record& map);
};

struct NewOfficialDocument {
    QString documentName;
    std::optional<QString> issuingAuthority;
    std::optional<QDateTime> validUntil;
    std::optional<QString> note;
    RecordAttachment attachment;
};

class OfficialDocumentRepository {
public:
    OfficialDocumentRepository();
    // Every readable record: the dated ones earliest first, then the undated
    // ones by their lower-cased names.
    std::vector<OfficialDocument> all() const;
    // A new record (name trimmed, new id, createdAt now), stored.
    OfficialDocument add(const NewOfficialDocument& input) const;
    // Writes the record; the attachment it no longer names is released
    // (putReleasingAttachment).
    void update(const OfficialDocument& record) const;
    // Removes the record, then its attachment (removeReleasingAttachment).
    void remove(const QString& id) const;

private:
    RecordBox m_box;
};

} // namespace rudo
