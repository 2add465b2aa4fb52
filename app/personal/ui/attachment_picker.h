#pragma once
// Picks a file and stores it straight into the attachment store of the
// personal records: no copy of it is made anywhere on disk.
#include "widgets/file_storage.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

namespace rudo {

struct PickedAttachment {
    qint64 bytes = 0; // the number of bytes
    QString id;       // the attachment id
    QString name;     // the picked file's name
};

// The file dialog limited to the extensions (kDocumentExtensions: pdf and
// photos; kImageExtensions: photos only). Nothing when the user picked nothing
// or the file went away. The store's ArgumentErrors ("Dosya boş.", "Dosya çok
// büyük (…)", checked by the file's size before it is read) and storage
// errors reach the caller; a refused file leaves nothing behind.
QCoro::Task<std::optional<PickedAttachment>> pickAttachmentIntoDb(QStringList extensions = kDocumentExtensions);

} // namespace rudo
