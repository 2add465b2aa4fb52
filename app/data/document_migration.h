#pragma once
// The document migration run at every start: documents that old content
// records still name by "filePath" move into the document store, and stored
// documents that no content record names by "fileId" are deleted.
#include "data/document_blob_store.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <functional>
#include <vector>

namespace rudo {

struct DocumentMigrationResult {
    int moved = 0;   // documents moved into the store
    int missing = 0; // content records whose file was missing
    int skipped = 0; // files that were empty or larger than 25 MiB
    int orphans = 0; // stored documents deleted because nothing referred to them
};

// Writes the updated content records (by content id) back, one after another.
using DocumentWriteBack = std::function<QCoro::Task<>(QHash<QString, Record>)>;

// Built together with the content store of the reference tree, which supplies
// the records and the write-back.
QCoro::Task<DocumentMigrationResult> migrateLegacyDocuments(std::vector<Record> records, DocumentBlobStore store,
                                                            DocumentWriteBack writeBack);

} // namespace rudo
