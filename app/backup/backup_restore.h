#pragma once
// Restoring a backup archive (full or personal) under hard size limits. The
// whole data file is checked before anything changes, no archive path leaves
// its folder, and every document matches its SHA-256. The new boxes,
// documents and picked files are written beside the ones in use and then put
// in their place all or nothing, also across a crash (restore_journal.h).
// Accounts are never touched. A full restore whose reference records are not
// those of the pack the device shows as installed sets the data-pack state
// with the rest, so that the data asks for a full pack at least as new as
// the restored one (reference/pack_state.h).
#include "backup/backup_report.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace rudo {

struct BackupRestoreSummary {
    BackupScope scope = BackupScope::full;
    int menus = 0;    // every node of the archive, kept ones included
    int contents = 0; // items + half the texts of each code list
    int feedback = 0;
    int files = 0; // picked files restored
    int boxes = 0;
    int records = 0;            // records written into those boxes
    int keptPublishedMenus = 0; // personal archive: device's published nodes left alone
};

// The sizes are counted on the bytes actually decompressed; the values and
// the memory while data.json is read (a long list of numbers 0-255 counts as
// one byte per element, every other value as one value).
struct BackupRestoreLimits {
    qint64 maxEntryBytes = 26214400;
    qint64 maxDataJsonBytes = 536870912;
    qint64 maxTotalBytes = 2147483648LL;
    qint64 maxDataValues = 2000000;
    qint64 maxDataMemoryBytes = 1073741824LL;
    // One text or byte list: the largest genuine ones are an attachment's
    // bytes (at most 25 MB) and a note's text.
    qint64 maxValueBytes = 67108864;
    // The memory of one record: the largest genuine ones are an attachment
    // and an imported pharmacy dataset (which the value count keeps below
    // about 100 MB).
    qint64 maxRecordBytes = 268435456;
};
// Tests lower the limits (the ServiceRegistry's reset returns to these).
void setBackupRestoreLimits(const BackupRestoreLimits& limits);
// Test hook: called on the thread that read an archive's data.json, once it
// is read.
void setBackupDataReadHook(std::function<void()> hook);

// Restores the archive; an empty password is none. Throws
// BackupPasswordException while opening the archive (a missing or wrong
// password, not a zip), BackupFormatError for a refused archive (an archive
// kind that cannot be read included), and the error of a failed change after
// every change was undone.
QCoro::Task<BackupRestoreSummary> restoreFromBackupFile(QString path, std::optional<QString> password);

// Not empty, no leading "/" or "\", no "\" or ":" anywhere, and no part
// (split at "/") that is "", "." or "..".
bool isSafeBackupRelativePath(const QString& text);

} // namespace rudo
