#pragma once
// Records of bytes under text ids in one box. With a folder, each record's
// bytes live in a file inside the folder that the record names ("file": its
// id, or a version of it) and the box keeps the metadata ("name", "size",
// "sha256", "addedAt", "file", optional "text" and any keys the caller adds);
// without a folder the bytes stay in the box record under "bytes".
#include "storage/box.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace rudo {

// A record's file is named "<id>", or "<id>~<n>" (n from 1 to
// kMaxFileVersion) when a new version of the record is written while the file
// of the old one is still there; while it is written it is named "." followed
// by that name. No id contains "~" or starts with ".", so neither name can be
// another record's file.
inline constexpr int kMaxFileVersion = 999999;
// The most a file name adds to the id: "." and "~999999".
inline constexpr qsizetype kMaxFileNameExtra = 8;
// The longest id: the temporary file of its last version must still fit in a
// file name of 255 bytes.
inline constexpr qsizetype kMaxStoredIdLength = 255 - kMaxFileNameExtra;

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

    // Stores the record; with a folder its "bytes" go to a file of a name that
    // no file in the folder has (written under its temporary name, forced to
    // disk, renamed, the folder forced to disk) before the box names it, so
    // that the file of the record it replaces stays as it was until the new
    // record is stored; that file is deleted then. With `syncFile` false
    // neither the file nor the folder is forced to disk here (a caller writing
    // many files syncs them together, and the folder, before it reports
    // success), and a replaced file is left to removeUnnamedFiles.
    void write(const QString& id, const Record& record, bool syncFile = true);
    // A record whose bytes are already in a file: `meta` holds everything but
    // "bytes".
    struct FileRecord {
        QString id;
        QString path;
        Record meta;
    };
    // Stores records whose bytes are already written: each file is renamed to
    // "<id>" in the folder (copied when it lies on another file system), then
    // every record is stored in one box write. For a folder of its own (a
    // restore's staging folder): a file already there under that name is
    // replaced. Files and box are not forced to disk: the caller syncs what
    // `placedFiles` names before it reports success. Without a folder the
    // bytes are read into the records.
    void writeFiles(const std::vector<FileRecord>& records);
    // The files writeFiles leaves for its caller to force to disk.
    std::vector<QString> placedFiles(const std::vector<FileRecord>& records) const;

    // Many record files at once, their syncs off the window thread: a worker
    // stages each file (written under its temporary name and forced to disk),
    // then the window thread places them all (renames, one folder sync) and
    // at once writes the records that name them.
    struct StagedFile {
        QString id;
        QString name; // the record's file, in the folder
        QString path; // the temporary file
    };
    // A name for a new file of the record `id` in the folder: "<id>", else the
    // first "<id>~<n>", that no file has and that this process holds for no
    // other file. The name is held from now on (removeUnnamedFiles leaves it
    // and its temporary file alone) until placeStagedFiles, discardStaged or
    // releaseFileName. Safe on any thread. Throws StorageError when every
    // name is taken.
    static QString claimFileName(const QString& folder, const QString& id);
    static void releaseFileName(const QString& folder, const QString& name);
    // Writes the bytes to the temporary file of a claimed name in the folder
    // (made when missing) and forces them to disk. Touches no box: safe on a
    // worker thread. Throws StorageError, leaving no temporary file behind and
    // the name released.
    static StagedFile stageFile(const QString& folder, const QString& id, const QString& name, const QByteArray& bytes);
    // Claims a name for the record, then stages its file.
    static StagedFile stageNewFile(const QString& folder, const QString& id, const QByteArray& bytes);
    // Deletes staged files that are not to be placed and releases their names.
    static void discardStaged(const QString& folder, const std::vector<StagedFile>& files);
    // Renames each staged file to its name, then forces the folder to disk
    // once: records may name the files from then on, and the caller writes
    // them at once (the names are released here). Throws StorageError (files
    // placed before the failure stay, named by nothing; the others are
    // removed).
    void placeStagedFiles(const std::vector<StagedFile>& files) const;
    // The box record of a record whose bytes are in the file `fileName`: the
    // record without "bytes", with "file".
    static Record fileRecord(const Record& record, const QString& fileName);
    // The name of the file that the stored record of `id` names ("file"):
    // the value when it is a version name of the id ("<id>~<n>"), else the
    // id; nothing for a record without "file" or an unsafe id.
    static std::optional<QString> namedFileName(const QString& id, const Record& stored);
    // The name of the file the stored record of `id` names; nothing for a
    // record that is absent, cannot be read or names none, and for an unsafe id.
    std::optional<QString> storedFileName(const QString& id) const;

    // The record, with "bytes" filled from the file it names when the box has none.
    std::optional<Record> read(const QString& id) const;
    // The stored map as it is; StorageError when the stored value is not a map.
    std::optional<Record> raw(const QString& id) const;
    // Whether the record holds its bytes or names a file that is there. A file
    // that the record does not name (left by a cut deletion) does not count.
    bool hasBytes(const QString& id) const;
    // The file the stored record names, when it is there.
    std::optional<QString> bytesFile(const QString& id) const;
    // The file the stored record `stored` of `id` names, when it is there.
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
    // The path of "<id>" in the folder (the file of a record that names no
    // other version), or nothing without a folder.
    std::optional<QString> file(const QString& id) const;

    const std::shared_ptr<Box>& box() const { return m_box; }
    const std::optional<QString>& folder() const { return m_folder; }

private:
    // The stored record, or nothing when it is absent or not a map.
    std::optional<Record> rawOrNone(const QString& id) const;

    std::shared_ptr<Box> m_box;
    std::optional<QString> m_folder;
};

// Moves bytes still kept in the box out to files, a round of records at a
// time: the files are staged on a worker, then placed and their records
// rewritten in one box write per round; a record changed meanwhile keeps its
// new value. Yields how many moved; a record that cannot be moved keeps its
// bytes. The box is compacted when every record moved.
QCoro::Task<int> moveBytesToFiles(DocumentBlobStore store);

// What removeUnnamedFiles keeps besides the files the records name.
struct UnnamedFileKeeps {
    // Files that something else than the records names.
    QSet<QString> names;
    // Ids named elsewhere whose records the box lost: while the box has no
    // record of such an id, its files ("<id>", "<id>~<n>") stay.
    QSet<QString> ids;
    // Keeps every file that no record of the box owns (a name the store
    // does not give, or one of an id the box has no record of): names
    // something else may give that cannot be known.
    bool unowned = false;
    // Asked on the calling thread right before the files are deleted: false
    // when what the keeps were taken from has changed since (nothing is
    // deleted then). Empty: always current.
    std::function<bool()> current;
};

// Deletes every file in the folder that no record names: temporary files and
// versions left by a cut write, move, migration or install, files of records
// deleted by a cut deletion. Never a file a record names, nor one whose name
// this process holds (claimFileName), nor one whose record cannot be read,
// nor one of the id of a record whose id isSafeStoredId refuses (an older
// record may name it), nor one that `keeps` keeps. The box file is forced to
// disk before anything is deleted, so that no record that a power cut could
// bring back names a deleted file. Run when a migration or an install begins,
// before it stages anything. Yields how many files were deleted.
QCoro::Task<int> removeUnnamedFiles(DocumentBlobStore store, UnnamedFileKeeps keeps = {});

} // namespace rudo
