#pragma once
// Picks a file of the attachment kinds and stores it straight into the
// attachment store of the personal records.
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace rudo {

struct PickedAttachment {
    qint64 bytes = 0; // the number of bytes
    QString id;       // the attachment id
    QString name;     // the picked file's name
};

// Nothing when the user picked nothing; the attachment store's errors (size
// limits) and file errors reach the caller.
QCoro::Task<std::optional<PickedAttachment>> pickAttachmentIntoDb();

} // namespace rudo
