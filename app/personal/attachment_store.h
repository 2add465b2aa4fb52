#pragma once
// The attachments of the personal records: bytes stored inside the box
// "be_attachments" (no folder), one record per attachment under a new id. The
// box is opened lazily, so an attachment's bytes are read from the file only
// when it is shown.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <utility>

namespace rudo {

class AttachmentStore {
public:
    static constexpr qint64 kMaxBytes = 26214400; // 25 MiB

    // Stores the attachment and returns its id. ArgumentError "Dosya boş." for
    // no bytes and "Dosya çok büyük (…)" above 25 MiB; the box must be open.
    static QString put(const QByteArray& bytes, const QString& fileName);
    // (sum of the records' "size", 0 where absent; number of records);
    // (0, 0) while the box is closed.
    static QCoro::Task<std::pair<qint64, int>> stats();
};

} // namespace rudo
