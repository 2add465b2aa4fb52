#pragma once
// The sweep of the documents folder as the start-up and the pack installs run
// it: removeUnnamedFiles, only while every record that might name a file of
// the folder can be read. A document or content box cut short by damage (at
// this opening, or earlier while a damaged copy of its file is kept) holds
// records nobody can read, so nothing is swept then; files that the legacy
// paths of content records name, or named before they moved into the
// document store, are never swept, and neither are the files of documents
// that content items name when the document box has no record of them.
#include "core/record.h"
#include "storage/document_blob_store.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace rudo {

// Notes that the box was cut short at its opening in this run (the start-up's
// damage hook). Registered with the ServiceRegistry, whose reset forgets it.
void noteReferenceBoxCut(const QString& boxName);
// Whether the box was cut short at an opening in this run, or a damaged copy
// of its file ("<box file>.corrupt-…") lies beside it.
bool referenceBoxDamaged(const QString& boxName);

// What the content records name in the documents folder.
struct ContentFileNames {
    // The names of the files directly in the folder that legacy paths
    // ("filePath") name, with those of legacy files that moved into the
    // document store earlier (rememberLegacyFiles).
    QSet<QString> legacyNames;
    // The documents the items name by "fileId".
    QSet<QString> documentIds;
    // The remembered names could not be read (be_settings damaged, or the
    // stored value is not a list of texts): any file the document store
    // does not own may be one of them.
    bool legacyNamesLost = false;
};

// What the content records name in the documents folder `folder`. Nothing
// when a record is not a map, or has a "filePath" or a "fileId" that is
// neither text nor null: it might name any file.
std::optional<ContentFileNames> contentFileNames(const std::vector<Record>& contentRecords, const QString& folder);
// The name in the folder of a legacy file directly in it (as the path is
// written, or where it leads), else nothing.
std::optional<QString> legacyFileInFolder(const QString& path, const QString& folder);
// Remembers (in be_settings, when it is open; one write, only for new names)
// files of the documents folder whose legacy items moved into the document
// store: the sweep leaves them as they are for good. A stored value that
// cannot be read stays in the list, so that the list still reads as lost.
void rememberLegacyFiles(const QSet<QString>& names);

// Sweeps the documents folder, keeping the files `named` names; sweeps
// nothing without them, while the document box is closed and while the
// document or the content box is damaged (referenceBoxDamaged). A failure
// sweeps nothing more (tried again at the next start). Yields how many files
// were deleted.
QCoro::Task<int> sweepDocumentsFolder(DocumentBlobStore store, std::optional<ContentFileNames> named);
// The same with what the records of the content box name, read off the
// window thread when the box can tell a change (Box::revision): records
// written meanwhile make it read again, and after a few tries, or when they
// are written before the files are deleted, nothing is swept.
QCoro::Task<int> sweepDocumentsFolder(DocumentBlobStore store, std::shared_ptr<Box> contents);

} // namespace rudo
