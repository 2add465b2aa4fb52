#pragma once
// Records of bytes under text ids in one box. With a folder, each record's
// bytes live in a file named by its id inside the folder and the box keeps the
// metadata ("name", "size", "sha256", "addedAt", "file", optional "text" and
// any keys the caller adds); without a folder the bytes stay in the box record
// under "bytes".
#include "storage/box.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace rudo {

// The longest ending of a temporary record file (".yazilan").
inline constexpr qsizetype kMaxTempSuffixLength = 8;
// The longest id: its temporary files must still fit in a file name of 255
// bytes.
inline constexpr qsizetype kMaxStoredIdLength = 255 - kMaxTempSuffixLength;

// Whether an id may name a stored file: letters, digits, "_", "." and "-",
// no leading dot, no "..", at most kMaxStoredIdLength characters. Ids arrive
// from data packs and restored backups, so every operation checks them.
bool isSafeStoredId(const QString& id);
// Throws ArgumentError "Geçersiz belge kimliği." for an unsafe id.
void requireSafeStoredId(const QString& id);

// The bytes of a record value: a byte list, or a plain list of integers 0-255.
std::optional<QByteArray> bytesFromValue(const Record& value);
// A byte list value for a record.
Record bytesValue(const QByteArray& bytes);

class DocumentBlobStore {
public:
    DocumentBlobStore(std::shared_ptr<Box> box, std::optional<QString> folder);

    // Stores the record; with a folder its "bytes" go to the record's file
    // (written to "<id>.yazilan", forced to disk, renamed, the folder forced
    // to disk) before the box names it. With `syncFile` false neither the file
    // nor the folder is forced to disk here: a caller writing many files syncs
    // them together (and the folder) before it reports success.
    void write(const QString& id, const Record& record, bool syncFile = true);
    // A record whose bytes are already in a file: `meta` holds everything but
    // "bytes".
    struct FileRecord {
        QString id;
        QString path;
        Record meta;
    };
    // Stores records whose bytes are already written: each file is renamed to
    // the record's file (copied when it lies on another file system), then
    // every record is stored in one box write. Files and box are not forced to
    // disk: the caller syncs what `placedFiles` names before it reports
    // success. Without a folder the bytes are read into the records.
    void writeFiles(const std::vector<FileRecord>& records);
    // The files writeFiles leaves for its caller to force to disk.
    std::vector<QString> placedFiles(const std::vector<FileRecord>& records) const;

    // Many record files at once, their syncs off the window thread: a worker
    // stages each file (written under a temporary name and forced to disk),
    // then the window thread places them all (renames, one folder sync) and
    // only then writes the records that name them.
    struct StagedFile {
        QString id;
        QString path; // the temporary file
    };
    // Writes the bytes to "<id><suffix>" in the folder (made when missing) and
    // forces them to disk. Touches no box: safe on a worker thread. Throws
    // StorageError, leaving no temporary file behind.
    static StagedFile stageFile(const QString& folder, const QString& id, const QByteArray& bytes,
                                const QString& suffix);
    // Renames each staged file to its record's file, then forces the folder to
    // disk once: records may name the files from then on. Throws StorageError
    // (files placed before the failure stay; the others are removed).
    void placeStagedFiles(const std::vector<StagedFile>& files) const;
    // The box record of a record whose bytes are in its file: the record
    // without "bytes", with "file".
    static Record fileRecord(const QString& id, const Record& record);

    // The record, with "bytes" filled from the file it names when the box has none.
    std::optional<Record> read(const QString& id) const;
    // The stored map as it is; StorageError when the stored value is not a map.
    std::optional<Record> raw(const QString& id) const;
    // Whether the record holds its bytes or names a file that is there. A file
    // that the record does not name (left by a cut deletion) does not count.
    bool hasBytes(const QString& id) const;
    std::optional<QString> bytesFile(const QString& id) const;
    // The file the stored record names ("file"), when it is there.
    std::optional<QString> namedFile(const QString& id, const Record& stored) const;
    // Deletes the record, then its file.
    void remove(const QString& id);
    // Deletes the records with one box write and yields the paths of the files
    // that are there for them: the caller deletes them (removeFiles) once the
    // box write is on the disk (at once for a box with durable writes, else
    // after flush), so that no record ever names a missing file.
    std::vector<QString> removeRecords(const std::vector<QString>& ids);
    // Deletes files; one that is gone already or cannot be deleted is left
    // alone (no record names it any more). Safe on a worker thread.
    static void removeFiles(const std::vector<QString>& paths);
    // The same, on a worker when they are many (a deletion each), at once when
    // they are few.
    static QCoro::Task<> removeFilesAside(std::vector<QString> paths);
    void flush();
    std::vector<QString> keys() const;
    // The record that metadata from a data pack makes of the stored one: an
    // unchanged "sha256" keeps the content where it is; a changed one drops it
    // until fetched again (a file of the old content is no longer named).
    static Record remoteRecord(const std::optional<Record>& stored, const Record& meta);
    // Stores remoteRecord(...), then deletes a file it no longer names.
    void writeRemoteMeta(const QString& id, const Record& meta);
    // The path of the record's file, or nothing without a folder.
    std::optional<QString> file(const QString& id) const;

    const std::shared_ptr<Box>& box() const { return m_box; }
    const std::optional<QString>& folder() const { return m_folder; }

private:
    void writeFile(const QString& id, const QByteArray& bytes, bool sync) const;

    std::shared_ptr<Box> m_box;
    std::optional<QString> m_folder;
};

// Moves bytes still kept in the box out to files, a round of records at a
// time: the files are staged on a worker, then placed and their records
// rewritten in one box write per round; a record changed meanwhile keeps its
// new value. Yields how many moved; a record that cannot be moved keeps its
// bytes. The box is compacted when every record moved.
QCoro::Task<int> moveBytesToFiles(DocumentBlobStore store);

} // namespace rudo
