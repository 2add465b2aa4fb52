#pragma once
// The backup archive: one zip of "data.json" (the reference records, in the
// full scope the pack they came from, and the stored boxes), "docdb/<id>" (the document blobs) and "files/<path>" (the
// picked files of the notes), in that order; plain, or AES-encrypted with the
// backup password. The restore reads exactly this format.
#include "backup/backup_destination.h"
#include "backup/backup_report.h"
#include "core/record.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace rudo {

class Box;

enum class BackupWriteOutcome { success, missingFolder, error };

// The result of copying an archive into one destination folder.
struct BackupWriteResult {
    BackupDestination destination;
    BackupWriteOutcome outcome = BackupWriteOutcome::success;
    std::optional<QString> message; // none on success
};

// What the builder refuses, so that the restore never refuses a backup.
struct BackupSizeLimits {
    qint64 maxEntryBytes = 26214400;     // a document or picked file (left out with a warning)
    qint64 maxDataJsonBytes = 536870912; // data.json (the build ends)
    qint64 maxTotalBytes = 2147483648LL; // every entry together (the build ends)
};
// Tests lower the limits (the ServiceRegistry's reset returns to these).
void setBackupSizeLimits(const BackupSizeLimits& limits);
BackupSizeLimits backupSizeLimits();

// personal when a data pack is installed ("installedVersion" in the open
// data_pack_meta), else full.
BackupScope defaultBackupScope();

// Builds the archive at target and yields its path. A password of none or ""
// makes a plain archive. Throws BackupLockedBoxException,
// BackupPasswordRequiredException or the error of the step that failed.
QCoro::Task<QString> buildBackupFile(QString target, std::optional<QString> password, BackupScope scope);
// The same archive built in a work folder of its own, as bytes.
QCoro::Task<QByteArray> buildBackupZip(std::optional<QString> password, BackupScope scope);
// Copies the archive into each destination folder as fileName (a file of that
// name is replaced); one result per destination, in order; never throws for
// one destination.
QCoro::Task<QList<BackupWriteResult>> writeBackupToDestinations(QList<BackupDestination> destinations, QString archive,
                                                                QString fileName);

// The published-chain test of one build over the menu box: null is published;
// a missing or non-map node is not; "isPublished" false is not; otherwise as
// its "parentId". Answers are remembered; a looping chain counts as not published.
std::function<bool(const std::optional<QString>&)> publishedChainTest(const Box& menu);
// The non-empty "fileId" of every map item whose "menuNodeId" is non-null and published.
QSet<QString> publishedDocumentIds(const Box& content, const Box& menu);
// The personal scope's part of the tree: (content items, menu nodes) that are
// maps and not published, each in box order.
std::pair<std::vector<Record>, std::vector<Record>> unpublishedTree(const Box& content, const Box& menu);
// The records of an open box: key text → stored value, in key order.
Record dumpBox(const QString& name);

namespace backupdetail {
// Whether the last build ran its zip job on a worker thread (tests).
bool lastZipOnWorker();
} // namespace backupdetail

} // namespace rudo
