#pragma once
// Puts a restore's new box files, document files and picked-files folder in
// place all or nothing, also across a crash. Everything new is first written
// into the staging folder and forced to disk; then the journal naming every
// swap is written atomically (temporary file, fsync, rename, fsync of the
// folder). That rename is the commit point: without a journal nothing in use
// has changed and the staging folder is simply removed; with one, the swaps
// are carried out (state "ileri") or undone (state "geri", written when an
// error in this process stops a committed restore). Both directions are
// idempotent, so a crash during either is finished at the next start.
#include <QSet>
#include <QString>

#include <functional>
#include <vector>

namespace rudo {

// One file or folder that a restore puts in place of the one in use.
struct RestoreSwap {
    QString live;         // the box file, document file or folder in use
    QString staged;       // the new one, in the staging folder
    QString old;          // where the one in use is kept until the restore ends
    bool hadLive = false; // whether one was in use when the restore began
};

// Held (an exclusive lock on the documents folder) while a restore changes
// anything and while the start-up recovers one, so that a second RUDO process
// started meanwhile neither recovers nor cleans up under a running restore.
class RestoreLock {
public:
    // Tries to take the lock without waiting; the documents folder is made
    // when missing.
    RestoreLock();
    ~RestoreLock();
    RestoreLock(const RestoreLock&) = delete;
    RestoreLock& operator=(const RestoreLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// The documents folder's "rudo_restore_staging": a running restore's new
// files ("boxes", "docs", "files") and the replaced ones ("old").
QString restoreStagingDir();
// The documents folder's "rudo_restore_journal.json".
QString restoreJournalPath();

// Writes the journal in the state "ileri" (the commit point: from here on
// the restore is carried out, at the latest by the next start), puts every
// new file in place, forces the renames to disk and removes the journal.
// Every staged file and folder must already be on disk. When any of this
// fails, the journal is turned to "geri", every swap undone and the journal
// removed; the error is thrown again. (When even that fails, the journal
// stays for the next start.)
void carryOutRestore(const std::vector<RestoreSwap>& swaps);

// Once nothing depends on the staging folder (no journal is left), moves it
// into the documents folder's "rudo_restore_trash" and removes it there on a
// thread of its own, so that a restore does not wait for the removal of the
// files it replaced. A run that ends meanwhile leaves the rest to the next
// start. Never throws.
void discardRestoreStaging();
// Waits until the removals started by discardRestoreStaging and
// recoverInterruptedRestore have ended (tests and measurements).
void waitForRestoreCleanup();
// Test hook: runs on the removal's thread before each of those removals.
void setRestoreCleanupHook(std::function<void()> hook);

// At start, before any box is opened: finishes or undoes a restore that a
// crash interrupted, then moves the staging folders it left into the trash
// folder, empties that folder on a thread of its own (as
// discardRestoreStaging does: the start does not wait for it), and removes
// the backup work folders that interrupted runs left behind. Does nothing
// while another process holds the restore lock. Throws StorageError
// (everything left as it is) when a journal cannot be read or carried out.
void recoverInterruptedRestore();

// Forces written files and then folders to disk with as few journal commits
// as possible: writeback of every file is started first, then each file is
// waited for (most find their data already written), then each folder.
// Throws StorageError "<failure>: <path>" for a file that cannot be forced and
// "Klasör diske yazılamadı: <path>" for a folder; a folder whose file system
// cannot force folders counts as forced.
void forceToDisk(const std::vector<QString>& files, const QSet<QString>& folders, const QString& failure);

// Whether anything (a link included) is at the path.
bool pathExists(const QString& path);
// Removes a file, or a folder with everything in it; errors are ignored.
void removeTree(const QString& path);

// Test hook: called with a running number (from 1, counted since the hook was
// set) after every durable step of a restore and of its recovery.
void setRestoreStepHook(std::function<void(int)> hook);
// Reports one durable step to the hook.
void restoreStep();

} // namespace rudo
