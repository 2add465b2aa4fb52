#pragma once
// The sweep of the documents folder as the start-up and the pack installs run
// it: removeUnnamedFiles, only while every record that might name a file of
// the folder can be read. A document or content box cut short by damage (at
// this opening, or earlier while a damaged copy of its file is kept) holds
// records nobody can read, so nothing is swept then; files that the legacy
// paths of content records name, or named before they moved into the
// document store, are never swept.
#include "core/record.h"
#include "storage/document_blob_store.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace rudo {

// Notes that the box was cut short at its opening in this run (the start-up's
// damage hook). Registered with the ServiceRegistry, whose reset forgets it.
void noteReferenceBoxCut(const QString& boxName);
// Whether the box was cut short at an opening in this run, or a damaged copy
// of its file ("<box file>.corrupt-…") lies beside it.
bool referenceBoxDamaged(const QString& boxName);

// The names of the files directly in the documents folder `folder` that the
// content records' legacy paths ("filePath") name, with those of legacy files
// that moved into the document store earlier (rememberLegacyFiles). Nothing
// when a record is not a map or has a "filePath" that is not text: it might
// name any.
std::optional<QSet<QString>> legacyFileNames(const std::vector<Record>& contentRecords, const QString& folder);
// The same over the records of the content box, read one at a time.
std::optional<QSet<QString>> legacyFileNames(const Box& contents, const QString& folder);
// The name in the folder of a legacy file directly in it (as the path is
// written, or where it leads), else nothing.
std::optional<QString> legacyFileInFolder(const QString& path, const QString& folder);
// Remembers (in be_settings, when it is open; one write, only for new names)
// files of the documents folder whose legacy items moved into the document
// store: the sweep leaves them as they are for good.
void rememberLegacyFiles(const QSet<QString>& names);

// Sweeps the documents folder, keeping the files `legacyNames` names; sweeps
// nothing without them, while the document box is closed and while the
// document or the content box is damaged (referenceBoxDamaged). A failure
// sweeps nothing more (tried again at the next start). Yields how many files
// were deleted.
QCoro::Task<int> sweepDocumentsFolder(DocumentBlobStore store, std::optional<QSet<QString>> legacyNames);

} // namespace rudo
