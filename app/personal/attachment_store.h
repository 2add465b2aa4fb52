#pragma once
// The attachments of the personal records: bytes stored inside the box
// "be_attachments" (no folder), one record per attachment under a new id.
#include <QByteArray>
#include <QString>

namespace rudo {

class AttachmentStore {
public:
    static constexpr qint64 kMaxBytes = 26214400; // 25 MiB

    // Stores the attachment and returns its id. ArgumentError "Dosya boş." for
    // no bytes and "Dosya çok büyük (…)" above 25 MiB; the box must be open.
    static QString put(const QByteArray& bytes, const QString& fileName);
};

} // namespace rudo
