#pragma once
// The key-value box store: named boxes of records kept in ".hive" files of the
// frame format (length, key, value, CRC-32), optionally AES-256-CBC encrypted per
// value. Reads are from memory (lazy boxes read values from the file); writes
// append one batch of frames per call and throw StorageError on failure.
//
// What is durable when (survives a power cut, not only a killed process):
// - a write call (put, putAll, remove, removeAll, clear) of a box with durable
//   writes (the default) has forced its batch to disk (one fdatasync) when it
//   returns; a box opened without them (BoxOptions::durableWrites), or a write
//   made under a DeferredBoxSync or through putAllUnsynced, is durable once
//   that box is flushed, compacted or closed, or the DeferredBoxSync ends;
// - a batch is all or nothing, across a power cut too: one of several records
//   is written after a marker that gives its length, and the next opening
//   cuts a batch that did not reach the disk whole (like a torn last frame),
//   so a cut keeps either the whole batch or none of it;
// - a new box file's name is made durable with its first data, not at opening
//   (an empty file holds nothing a power cut can lose): a synced write forces
//   the data, then the name, before it returns; a DeferredBoxSync forces the
//   data of its boxes, then each of their folders once; a sync of the folder
//   begun after the file was made, by any writer, counts. A flush or close
//   with nothing written since the last sync and no name pending makes no
//   sync;
// - a sync that fails takes back every batch it was to force (all written
//   since the last sync that succeeded), in memory and in the file, and
//   throws; a clear or compact() whose new file's name cannot be forced
//   throws too (compact() first forces what was written before it, so the
//   old file and the new one hold the same records). Such a name, or one of
//   a compaction made after a batch, is forced by the next call that
//   promises durability before it returns, also by one that writes nothing
//   (a delete of absent keys, a flush or compact() with nothing written);
// - a write whose first sector came back as zeros after a power cut while
//   its later sectors reached the disk is told from confirmed frames whose
//   sector was lost: no write begins at a sector start (a write, compaction
//   or cut that would end on one ends with an empty batch marker, and a
//   cleared file holds one), and the first data of an empty box with crash
//   recovery off goes into a staging file ("<name>.hivenew") that takes the
//   box file's name once it is on the disk (its name then costs a sync of
//   the folder even when the empty file's name was already durable); a
//   staging file left by a killed process was never confirmed and is
//   deleted at the next opening. Whatever else holds the staging name (a
//   link, a folder) is never followed: a link is deleted, a folder set aside;
//   - a damaged file is cut short at opening only once its damage is on the
//   disk: its copy with its name, then what the damage hook records (see
//   BoxStore::setDamageHook); otherwise the opening fails and the file stays
//   as it is.
//
// What callers do with that (each sync costs 5-10 ms on a slow disk):
// - one user action, one start step or one import writes its records as one
//   batch (putAll, removeAll) or under one DeferredBoxSync, never a synced
//   write per record;
// - files that a batch names (documents, attachments) are written and forced
//   to disk before the batch;
// - syncs that cannot be joined (one per file) run off the window thread;
// - nothing a person types waits for a sync.
#include "core/record.h"
#include "core/storage_error.h"

#include <QByteArray>
#include <QString>
#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace rudo {

// A box key: a text of at most 255 UTF-8 bytes, or an unsigned 32-bit integer.
// Integer keys sort before text keys; texts sort by their UTF-16 code units.
class BoxKey {
public:
    BoxKey(const QString& text) : m_text(text) {}                             // NOLINT(implicit)
    BoxKey(const char* text) : m_text(QString::fromUtf8(text)) {}             // NOLINT(implicit)
    BoxKey(uint32_t value) : m_isInt(true), m_int(value) {}                   // NOLINT(implicit)
    BoxKey(int value) : m_isInt(true), m_int(static_cast<uint32_t>(value)) {} // NOLINT(implicit)

    bool isInt() const { return m_isInt; }
    uint32_t intValue() const { return m_int; }
    const QString& text() const { return m_text; }
    // The text key, or the integer in decimal.
    QString toString() const { return m_isInt ? QString::number(m_int) : m_text; }

    friend bool operator==(const BoxKey& a, const BoxKey& b)
    {
        return a.m_isInt == b.m_isInt && (a.m_isInt ? a.m_int == b.m_int : a.m_text == b.m_text);
    }
    friend bool operator<(const BoxKey& a, const BoxKey& b)
    {
        if (a.m_isInt != b.m_isInt)
            return a.m_isInt;
        return a.m_isInt ? a.m_int < b.m_int : a.m_text < b.m_text;
    }

private:
    bool m_isInt = false;
    uint32_t m_int = 0;
    QString m_text;
};

// Asked after every written batch with (records, deleted entries); true compacts.
using CompactionRule = std::function<bool(int entries, int deletedEntries)>;

// The store's default rule: more than 60 deleted entries and a ratio of deleted
// entries to records above 0.15.
bool defaultCompactionRule(int entries, int deletedEntries);

struct BoxOptions {
    // The 32-byte AES key of a box with a cipher; empty for a plain box.
    // Any other length is refused with
    // "The encryption key has to be a 32 byte (256 bit) array.".
    QByteArray encryptionKey;
    // Empty: the default rule, and compaction as well once the frames of
    // replaced and deleted records outweigh both 256 KiB and the live frames.
    CompactionRule compactionRule;
    // On: the file is cut at its first bad frame (after the whole file was
    // copied aside, unless the only damage is a torn tail). Off: a bad frame
    // fails the opening and leaves the file untouched, except for a torn tail
    // (below).
    bool crashRecovery = true;
    // A torn tail: the last write (frame or batch) never reached the disk
    // whole: the file ends inside it, or some of its sectors read back as
    // zeros (appended bytes that never reached the disk after a power cut),
    // and nothing but zeros follows it. Zeros from inside a sector where a
    // write began are bytes that no sync has forced since: that write and any
    // after it were never confirmed, and go with it. A bad frame followed by
    // intact frames is damage, not a torn tail, and so is one after which the
    // search for intact frames cannot finish (storage/box_readable_end.h
    // holds these rules). On, the torn write is cut off like a bad frame with
    // recovery on, also when recovery is off: it was never confirmed, so
    // nothing committed is lost, and no copy of the file is kept (unless the
    // cut drops frames that check out: writes after the torn one). Off (with
    // recovery off), it fails the opening like any bad frame.
    bool cutTornTail = true;
    // On: every write call is forced to disk before it returns. Off: writes
    // reach the disk at flush, compaction or close; for boxes whose one writer
    // flushes once at its end (a restore's staging boxes).
    bool durableWrites = true;
    // Empty: the directory the store was initialised with.
    QString directory;
    // A lazy box keeps only keys and offsets in memory.
    bool lazy = false;
};

// A damaged box file that the store cuts short at opening, told before the
// cut (the file still has its full length), once damage other than a torn
// tail is copied aside.
struct BoxDamage {
    QString name;
    QString path; // the box file
    // The damaged file as it was, on the disk with its name:
    // "<box file>.corrupt-<time>[-n]"; empty for a torn tail, which loses
    // nothing confirmed and leaves no copy unless its cut drops frames that
    // check out.
    QString copyPath;
    qint64 offset = 0;     // where the file is cut: the start of its first bad frame
    qint64 fileSize = 0;   // the damaged file's length
    bool tornTail = false; // the only damage was a torn tail (a last write that never reached the disk whole)
};
using BoxDamageHook = std::function<void(const BoxDamage&)>;

// A revision that no box has had before (Box::revision); safe on any thread.
uint64_t newBoxRevision();

// One open box. Implemented by the file engine and by in-memory views.
class Box {
public:
    virtual ~Box() = default;

    virtual QString name() const = 0;
    // The box file's path.
    virtual QString path() const = 0;
    virtual bool isOpen() const = 0;
    virtual bool isLazy() const = 0;

    // Nothing when the key is absent. Throws StorageError when the box is closed
    // or (lazy box) the value cannot be read.
    virtual std::optional<Record> get(const BoxKey& key) const = 0;
    virtual bool containsKey(const BoxKey& key) const = 0;
    // In key order.
    virtual std::vector<BoxKey> keys() const = 0;
    // In key order.
    virtual std::vector<Record> values() const = 0;
    virtual int length() const = 0;
    bool isEmpty() const { return length() == 0; }
    // Frames in the file that were replaced or deleted since the last compaction.
    virtual int deletedEntries() const = 0;
    // A number that changes whenever the records may have changed (a written
    // batch, a clear, a reload of the file, a close) and that no other box has
    // had: a reader keeping what it derived from the records knows by one
    // comparison that they are unchanged. A box that does not track its changes
    // gives a new number on every call, so its records never count as unchanged.
    virtual uint64_t revision() const { return newBoxRevision(); }

    // Each write call is one batch appended in one write; on failure nothing of
    // the batch remains (in memory or in the file) and StorageError is thrown.
    // The same holds when the sync that makes it durable fails later (a
    // flush, the end of a DeferredBoxSync): every batch it was to force is
    // taken back.
    // When it is durable: see the top of this file.
    virtual void put(const BoxKey& key, const Record& value) = 0;
    virtual void putAll(const std::vector<std::pair<BoxKey, Record>>& entries) = 0;
    // For a bulk writer that flushes the box once at its end (a pack install):
    // the batch is written like putAll's, all or nothing, but is durable only
    // once the box is flushed, compacted or closed.
    virtual void putAllUnsynced(const std::vector<std::pair<BoxKey, Record>>& entries) { putAll(entries); }
    // Deleting absent keys writes nothing (but forces what the result rests
    // on and is not durable yet, see the top of this file).
    virtual void remove(const BoxKey& key) = 0;
    virtual void removeAll(const std::vector<BoxKey>& keys) = 0;
    // Empties the box (an empty file replaces the box file); yields the number of records removed.
    virtual int clear() = 0;
    virtual void flush() = 0;
    virtual void compact() = 0;
    // Closes the files, releases the lock and deletes the lock file.
    virtual void close() = 0;
    // Closes the box and deletes its file.
    virtual void deleteFromDisk() = 0;
};

// Bulk writers (imports, pack installs, caches filled in one go): while one is
// alive on a thread, the writes that thread makes to boxes with durable writes
// are not forced to disk one by one; commit() forces every box written
// meanwhile to disk once, and then each folder that holds a new file among
// them once. Scopes nest; the outermost commits. A scope left with writes not
// committed commits at its end and throws what commit() throws (unless it is
// left by an exception, which then reports the failure: the writes are forced
// or taken back all the same).
// A scope belongs to its thread's call stack: never keep one across a co_await.
class DeferredBoxSync {
public:
    DeferredBoxSync();
    ~DeferredBoxSync() noexcept(false);
    DeferredBoxSync(const DeferredBoxSync&) = delete;
    DeferredBoxSync& operator=(const DeferredBoxSync&) = delete;

    // Forces the boxes written so far to disk; throws StorageError when one
    // cannot be. The scope stays in force for later writes.
    void commit();

private:
    bool m_outer = false;
    int m_uncaught = 0; // exceptions in flight when the scope began
};

// The process-wide box registry: boxes are opened once by name and looked up by
// name until closed. Names are used in lower case for the files.
class BoxStore {
public:
    // Sets the default directory and registers the built-in value adapters.
    static void init(const QString& directory);
    static QString directory();

    // Opens the named box, or yields the already open one. Throws StorageError
    // (held lock, file error, bad frame with crash recovery off, bad key).
    static std::shared_ptr<Box> openBox(const QString& name, const BoxOptions& options = {});
    static bool isBoxOpen(const QString& name);
    // The open box; throws StorageError when the box is not open.
    static std::shared_ptr<Box> box(const QString& name);
    // Replaces the registry entry (in-memory views installed by their stores).
    static void registerBox(const QString& name, std::shared_ptr<Box> box);
    static void unregisterBox(const QString& name);

    static void closeBox(const QString& name);
    static void closeAll();
    // Deletes an unopened box's ".hive", ".hivec", ".hivenew" and ".lock" files
    // (or closes and deletes an open one).
    static void deleteBoxFromDisk(const QString& name, const QString& directory = {});
    static bool boxExists(const QString& name, const QString& directory = {});

    // Copies of a damaged box file kept beside it (a torn tail makes none):
    // the newest ones, the one just made always among them.
    static constexpr size_t kKeptDamagedCopies = 3;
    // Called (on the opening thread) for every damaged file cut short at
    // opening, before the cut: a process killed after the cut has still
    // reported it. The damaged copy, if any, is on the disk with its name by
    // then (when it cannot be, the opening fails before the hook). The hook
    // returns once what it records is on the disk; when it throws, the file
    // is not cut: the copy is deleted, the opening fails with StorageError
    // and leaves the file as it was, and the next opening tries again. The
    // store depends on nobody, so the start-up installs what records it.
    // Registered with the ServiceRegistry, whose reset removes it.
    static void setDamageHook(BoxDamageHook hook);
};

} // namespace rudo
