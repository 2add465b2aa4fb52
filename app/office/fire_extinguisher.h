#pragma once
// The pharmacy's fire extinguishers with their last fill and expiry or service
// date (box be_fire_extinguishers).
#include "core/record.h"
#include "personal/attachment_store.h"
#include "personal/record_box.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace rudo {

struct FireExtinguisher {
    QString id;
    QString location;
    QString companyContact;
    QDateTime lastFillDate;
    QDateTime expiryDate;
    RecordAttachment attachment; // attachmentFileId, attachmentPath, attachmentName
    QDateTime createdAt;

    // The reminder id of the record ("yangin_" + id).
    QString reminderId() const { return QStringLiteral("yangin_") + id; }

    Record toMap() const;
    // "id" must be a text; a value of the wrong kind raises RecordTypeError.
    static FireExtinguisher fromMap(const Record& map);
};

// The expiry a form proposes for a last fill: the same month and day a year
// later at midnight, 29 February running over into 1 March.
QDateTime proposedExtinguisherExpiry(const QDate& lastFill);

struct NewFireExtinguisher {
    QString location;
    QString companyContact;
    QDateTime lastFillDate;
    QDateTime expiryDate;
    RecordAttachment attachment;
};

class FireExtinguisherRepository {
public:
    FireExtinguisherRepository();
    // Every readable record, earliest expiry first.
    std::vector<FireExtinguisher> all() const;
    // A new record (texts trimmed, new id, createdAt now), stored.
    FireExtinguisher add(const NewFireExtinguisher& input) const;
    // Writes the record; the attachment it no longer names is released
    // (putReleasingAttachment).
    void update(const FireExtinguisher& record) const;
    // Removes the record, then its attachment (removeReleasingAttachment).
    void remove(const QString& id) const;

private:
    RecordBox m_box;
};

} // namespace rudo
