#pragma once
// Records of bytes under text ids in one box. With a folder, each record's
// bytes live in a file named by its id inside the folder and the box keeps the
// metadata ("name", "size", "sha256", "addedAt", "file", optional "text" and
// any keys the caller adds); without a folder the bytes stay in the box record
// under "bytes".
#include "storage/box.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace rudo {

// The longest id: its temporary file "<id>.yazilan" must still fit in a file
// name of 255 bytes.
inline constexpr qsizetype kMaxStoredIdLength = 255 - 8;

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
    // The record, with "bytes" filled from its file when the box has none.
    std::optional<Record> read(const QString& id) const;
    // The stored map as it is; StorageError when the stored value is not a map.
    std::optional<Record> raw(const QString& id) const;
    bool hasBytes(const QString& id) const;
    std::optional<QString> bytesFile(const QString& id) const;
    // Deletes the record, then its file.
    void remove(const QString& id);
    void flush();
    std::vector<QString> keys() const;
    // Replaces the metadata from a data pack: an unchanged "sha256" keeps the
    // content where it is; a changed one drops it until fetched again.
    void writeRemoteMeta(const QString& id, const Record& meta);
    // Moves bytes still kept in the box out to files; returns how many moved.
    int migrateBytesToFiles();
    // The path of the record's file, or nothing without a folder.
    std::optional<QString> file(const QString& id) const;

    const std::shared_ptr<Box>& box() const { return m_box; }
    const std::optional<QString>& folder() const { return m_folder; }

private:
    void writeFile(const QString& id, const QByteArray& bytes, bool sync) const;

    std::shared_ptr<Box> m_box;
    std::optional<QString> m_folder;
};

} // namespace rudo
