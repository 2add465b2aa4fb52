#pragma once
// The file engine of the box store: one box kept in a ".hive" file of frames,
// with its ".lock" file locked for exclusive use while it is open.
#include "storage/box.h"
#include "storage/box_compaction_rule.h"
#include "storage/box_index.h"
#include "storage/box_lock.h"
#include "storage/box_readable_end.h"

#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace rudo {

class BoxCipher;

// Hands a damaged file about to be cut short to the store's damage hook;
// throws what the hook throws.
void reportBoxDamage(const BoxDamage& damage);

class BoxFile final : public Box, public std::enable_shared_from_this<BoxFile> {
    friend class DeferredBoxSync;

public:
    // Opens (creating when missing) the box `name` in `directory`: resolves an
    // interrupted compaction, takes the lock and reads the frames. Throws
    // StorageError (held lock, file error, damaged frame).
    static std::shared_ptr<BoxFile> open(const QString& name, const QString& directory, const BoxOptions& options);
    ~BoxFile() override;

    QString name() const override { return m_name; }
    QString path() const override { return m_path; }
    bool isOpen() const override;
    bool isLazy() const override { return m_lazy; }

    std::optional<Record> get(const BoxKey& key) const override;
    bool containsKey(const BoxKey& key) const override;
    std::vector<BoxKey> keys() const override;
    std::vector<Record> values() const override;
    // Hands each value to `take` as it is decoded, in key order, without a
    // list of them all (a reader that converts every record keeps one record
    // in hand at a time). `take` must not use this box: the box stays locked.
    void forEachValue(const std::function<void(Record&&)>& take) const;
    int length() const override;
    int deletedEntries() const override;
    uint64_t revision() const override { return m_revision.load(std::memory_order_acquire); }

    void put(const BoxKey& key, const Record& value) override;
    void putAll(const std::vector<std::pair<BoxKey, Record>>& entries) override;
    void putAllUnsynced(const std::vector<std::pair<BoxKey, Record>>& entries) override;
    void remove(const BoxKey& key) override;
    void removeAll(const std::vector<BoxKey>& keys) override;
    int clear() override;
    void flush() override;
    void compact() override;
    void close() override;
    void deleteFromDisk() override;

    // The size of the box file as this box sees it (the end of the last frame).
    qint64 fileSize() const;

    // A box of this one's name and kind (cipher, laziness, rules) opened in
    // another directory, outside the registry: empty, or starting as a copy
    // of this box's file. A file of that name already there is replaced.
    // Neither the new file nor the directory is forced to disk, and its writes
    // are not forced one by one (no durable writes): the caller flushes it
    // once (the file is forced then even when nothing was written to it) and
    // syncs the directory. A restore fills such a box beside the live one
    // and then renames its file over the live box's file. With `lazy` it is
    // opened lazily whatever this box's kind: a box that is only written then
    // keeps none of its values in memory.
    std::shared_ptr<BoxFile> openSibling(const QString& directory, bool withRecords, bool lazy = false) const;
    // Reads the box file again after another file was renamed over it; the
    // lock is kept. Throws StorageError, and the box is then closed.
    void reload();

    // Test hook: the next append writes only `bytes` bytes and then fails the
    // way a full disk does.
    static void failNextWriteForTesting(qint64 bytes);

    // The size of the buffers used to read a lazy box and to copy frames
    // during compaction.
    static constexpr size_t kChunkSize = BoxReadableEnd::kReadChunk;
    // A large value (kChunkSize bytes or more) is written in chunks of this
    // many plain bytes.
    static constexpr size_t kSealChunk = size_t(256) << 10;
    // Under the default compaction rule a box is also compacted once the
    // frames of its replaced and deleted records take more than this many
    // bytes and more than its live frames.
    static constexpr qint64 kMaxStaleBytes = qint64(256) << 10;
    // The unit in which appended bytes reach the disk, or come back as zeros
    // after a power cut.
    static constexpr qint64 kSector = BoxReadableEnd::kSector;

private:
    using Entry = BoxIndex::Entry;
    // Plain encoded values of a box that is not lazy (see box_memory.h).
    class ValueStore {
    public:
        ValueStore() = default;
        ValueStore(ValueStore&& other) noexcept { *this = std::move(other); }
        ValueStore& operator=(ValueStore&& other) noexcept;
        ~ValueStore() { reset(); }

        char* data() { return m_buf; }
        const char* data() const { return m_buf; }
        size_t size() const { return m_size; }
        void reserve(size_t capacity);
        void ensureRoom(size_t n);
        void append(const char* p, size_t n);
        void resize(size_t n) { m_size = n; } // within the capacity
        void reset();

    private:
        char* m_buf = nullptr;
        size_t m_size = 0;
        size_t m_capacity = 0;
    };
    struct Op {
        const BoxKey* key;
        const Record* value; // null: delete
    };

    BoxFile(const QString& name, const QString& directory, const BoxOptions& options);

    void openFiles();
    // Reads the open file into the index (and the value store); a damaged or
    // torn tail is cut (recoverAt).
    void readFile();
    // Read the frames up to `limit` (the file's size, or where a batch cut
    // short begins).
    BoxReadableEnd::End readAll(qint64 limit, bool reuse);
    // Reads the frames through a buffer of bufferSize bytes.
    BoxReadableEnd::End readStreamed(size_t bufferSize, qint64 limit);
    // Forgets what a reading applied, before the file is read again.
    void resetRead();
    // Forgets every record and value, before the file is read anew.
    void forgetRecords();
    // Checks and applies one frame read from `offset`; false when its checksum
    // does not match. Throws StorageError for a damaged frame.
    // keyHash: the key's hash when already known (else 0).
    bool applyFrame(const char* frame, uint32_t length, qint64 offset, const char* valueBase, uint32_t keyHash = 0);
    // Cuts the file where its reading ended, or fails when the box may not be
    // repaired. The damage hook hears of it before the cut, once a damaged
    // file (or a torn tail whose cut drops frames that check out) is copied
    // aside (box_damaged_copy.h).
    void recoverAt(const BoxReadableEnd::End& end, qint64 fileSize);
    // The bytes of the empty batch marker that end a write, compaction or cut
    // ending at `end`: m_emptyBatch when `end` is on a sector boundary, else 0.
    qint64 endMarkerAfter(qint64 end) const { return end % kSector == 0 ? m_emptyBatch.size() : 0; }
    void releaseFiles() noexcept;

    void ensureOpen() const;
    Record readValue(const Entry& entry) const;
    void putEntries(const std::vector<std::pair<BoxKey, Record>>& entries, bool sync);
    // `sync` false: the batch is not forced to disk here (putAllUnsynced).
    void writeBatch(const std::vector<Op>& ops, bool sync = true);
    // Notes the box for the DeferredBoxSync of this thread; false when none
    // is in force.
    bool deferToScope();
    // Forces the written batch to disk unless a DeferredBoxSync of this
    // thread takes it; a failure cuts the batch off again and throws.
    void syncWritten(bool sync);
    // Forces what was written since the last sync, then a pending name, as a
    // flush does; what cannot be forced is taken back, and StorageError thrown.
    void syncPending();
    // A write call that writes nothing (deletes of absent keys, no entries)
    // still promises what it leaves: with `sync`, on a box with durable
    // writes, what is not durable yet is forced as by syncPending (or under
    // the thread's DeferredBoxSync).
    void confirmUnchanged(bool sync);
    // Forces the data written so far to disk (not the name); true when the
    // file holds data whose name still waits for a sync of its folder. A
    // closed box has nothing left (its close forced both). Throws StorageError.
    bool syncData();
    // Syncs the folder for a pending name, unless a sync of the folder has
    // begun since the file was opened; throws StorageError when it cannot.
    void syncName();
    // The first write into an empty box file of a box that refuses damage
    // (crash recovery off) goes into a staging file, so that no write begins
    // at the start of the file under its name: a torn one would read like a
    // lost first sector of confirmed frames, and lock the box. Once its data
    // is forced to disk the staging file takes the box file's name
    // (publishStaged); one left by a killed process held nothing confirmed
    // and is deleted at the next opening. (A box with crash recovery cuts
    // a bad first sector either way.)
    void beginStaging();
    // Throws StorageError when the rename fails (the data stays staged).
    void publishStaged();
    void dropStaged() noexcept;
    // The file that holds the box's data: the staging file while there is one.
    const QString& filePath() const { return m_staged ? m_stagePath : m_path; }
    // The end of the file as last forced to disk (or read at opening).
    qint64 durableEnd() const;
    // Cuts off what was written after `durableEnd` (not forced to disk) and
    // reads the file again; closes the box when it cannot be read.
    void takeBack(qint64 durableEnd) noexcept;
    void truncateToEnd() noexcept;
    // Writes the live frames (none with `dropAll`) into the compaction file,
    // forces it to disk and renames it over the box file. Yields the error of
    // the folder sync that makes the new name durable (0 when it was made):
    // the name stays pending for the next sync, and a clear or compact() must
    // not report it as done.
    int compactLocked(bool dropAll = false);
    void askCompaction();
    // Called after every change of the records.
    void touch() { m_revision.store(newBoxRevision(), std::memory_order_release); }

    [[noreturn]] void fail(const QString& what) const;
    [[noreturn]] void failErrno(const QString& what, int err) const;

    QString m_name;
    QString m_directory;
    QString m_path;
    QString m_lockPath;
    QString m_compactPath;
    QString m_stagePath;
    bool m_lazy = false;
    bool m_crashRecovery = true;
    bool m_cutTornTail = true;
    bool m_durable = true;
    bool m_unsynced = false; // written since the file was last forced to disk
    qint64 m_syncedEnd = 0;  // the end of the file when it was last forced to disk
    // The file's name may not be on the disk yet: the file was empty when
    // opened (made by the opening, or by an earlier one whose folder was never
    // synced), a staging file took the name, or the folder sync after a
    // compaction or clear failed. It is made durable with the next data forced
    // to disk, or by the next call that promises durability without writing
    // (a flush, compact(), a delete of absent keys).
    bool m_namePending = false;
    // The folder's sync count when the name was made (durable::folderSyncTicket):
    // a later sync of the folder, by any writer, has made the name durable.
    uint64_t m_nameTicket = 0;
    bool m_staged = false; // m_fd is the staging file (beginStaging)
    // Crash recovery off; never for a sibling, whose file its caller puts in place.
    bool m_stageFirstWrite = false;
    // An empty batch marker (see writeBatch), under this box's checksum seed.
    QByteArray m_emptyBatch;
    CompactionRule m_rule;
    CompactionRetry m_compactionRetry;
    bool m_defaultRule = true; // no rule was given
    QByteArray m_key;          // for openSibling
    std::unique_ptr<BoxCipher> m_cipher;
    uint32_t m_seed = 0;

    int m_fd = -1;
    BoxLock m_lock;
    bool m_open = false;
    bool m_compacting = false;
    qint64 m_end = 0;
    int m_deleted = 0;
    std::atomic<uint64_t> m_revision{newBoxRevision()};
    qint64 m_liveBytes = 0; // the file bytes of the live records' frames
    BoxIndex m_index;
    ValueStore m_values;
    mutable std::recursive_mutex m_mutex;
};

} // namespace rudo
