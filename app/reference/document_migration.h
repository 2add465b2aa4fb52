#pragma once
// The document migration run at every start: files of the documents folder
// that no document record names are deleted, documents that old content
// records still name by "filePath" move into the document store, and stored
// documents that no content record names by "fileId" are deleted.
#include "storage/document_blob_store.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace rudo {

struct DocumentMigrationResult {
    int moved = 0;        // documents moved into the store
    int missing = 0;      // content records whose file was missing (or lies outside the data folder)
    int skipped = 0;      // files that were empty or larger than 25 MiB
    int orphans = 0;      // stored documents deleted because nothing referred to them
    int unnamedFiles = 0; // files of the documents folder that no record named, deleted first
};

// Writes the updated content records (by content id) back.
using DocumentWriteBack = std::function<QCoro::Task<>(QHash<QString, Record>)>;
// The document ids that content records name by "fileId" at this moment, or
// nothing when they cannot all be known (damaged content records); asked once,
// right before unreferenced documents are deleted.
using DocumentReferences = std::function<std::optional<QSet<QString>>()>;

// The migration over the given content record maps, after the documents
// folder was swept (sweepDocumentsFolder, before anything is staged; the files
// legacy paths name stay, and those of documents the records name whose
// document records are missing). A "filePath" is taken only when it resolves
// to a file inside the data folder; anything else counts as missing; the file
// itself stays where it is. A stored document is deleted only when neither
// the given records nor the current references name it, and it was added
// before the migration started; without current references nothing is
// deleted.
QCoro::Task<DocumentMigrationResult> migrateLegacyDocuments(std::vector<Record> records, DocumentBlobStore store,
                                                            DocumentWriteBack writeBack,
                                                            DocumentReferences currentReferences);

// The document ids named by the stored content items right now (the live
// content cache), or nothing when the content box has damaged records or was
// cut short by damage (referenceBoxDamaged).
std::optional<QSet<QString>> contentDocumentReferences();

// The start-up run: the documents folder swept (sweepDocumentsFolder), bytes
// still kept in the document box moved out to files, then the stored content
// items as maps, written back through the content store under one deferred
// sync, with the live content cache as references.
QCoro::Task<DocumentMigrationResult> migrateContentDocuments(DocumentBlobStore store);

} // namespace rudo
