#pragma once
// The attachments of the personal and office records: one PDF or photo per
// record kept only inside the encrypted box "be_attachments" (bytes inside the
// box record: DocumentBlobStore without a folder), one record per attachment
// under a new id. The box is opened lazily, so an attachment's bytes are read
// from the file only when it is shown. A record names its attachment with
// three keys (RecordAttachment): "attachmentFileId", "attachmentPath" (a file
// picked before the store existed) and "attachmentName".
//
// Ids reaching the store come from records and restored backups: every one is
// checked (requireSafeStoredId, "Geçersiz belge kimliği."). A locked
// placeholder box refuses writes like every record box (RecordBox).
#include "core/record.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace rudo {

class AttachmentStore {
public:
    static constexpr qint64 kMaxBytes = 26214400; // 25 MiB

    // Whether be_attachments is open (a locked placeholder counts as closed).
    static bool isOpen();

    // Stores the attachment and returns its id. ArgumentError "Dosya boş." for
    // no bytes and "Dosya çok büyük (<fileSizeText>); en fazla 25 MB
    // eklenebilir." above kMaxBytes; StorageError for a closed or locked box.
    static QString put(const QByteArray& bytes, const QString& fileName);
    // put of the file's bytes; nothing when there is no such file. The size is
    // checked before the file is read.
    static std::optional<QString> putFile(const QString& path, const QString& fileName);

    // The bytes; nothing for an empty id or a missing record.
    static std::optional<QByteArray> bytes(const QString& id);
    // The stored file name; nothing for an empty id or a missing record.
    static std::optional<QString> name(const QString& id);
    // Writes a copy to be opened by the desktop into RUDO's private temporary
    // folder (AppPaths::tempDir(), 0700, removed at exit) as
    // "rudo_ek/<id>/<safe name>" (0700 folders, a 0600 file, overwritten when
    // opened again) and yields its path. The name is the given one, else the
    // stored one, else the id, made safe by safeFileName ("belge" when nothing
    // but unsafe characters and blanks). StateError "Ek veritabanında
    // bulunamadı." when there are no bytes.
    static QString materialize(const QString& id, const std::optional<QString>& fileName = std::nullopt);

    struct Stats {
        qint64 bytes = 0;
        int count = 0;
        friend bool operator==(const Stats&, const Stats&) = default;
    };
    // The summed "size" (0 when missing) and the number of the readable
    // records; (0, 0) when the box is not open.
    static Stats stats();

    // Deletes the attachment when the id is present and not empty; never fails.
    static void deleteQuietly(const std::optional<QString>& id);
};

// The attachment keys of a record.
struct RecordAttachment {
    std::optional<QString> fileId;
    std::optional<QString> path; // a file picked before the attachment store
    std::optional<QString> name;

    // Whether the record has an attachment: a non-empty file id, or a path.
    bool isSet() const { return (fileId && !fileId->isEmpty()) || path.has_value(); }
    // A picked attachment: its id and name, and no path.
    void pick(const QString& id, const QString& fileName);
    // All three keys cleared.
    void clear() { *this = {}; }

    // The keys as stored ("attachmentFileId", "attachmentPath",
    // "attachmentName"; null when absent) into a record map.
    void writeTo(Record& map) const;
    // Read from a record map; a key holding no text reads as absent.
    static RecordAttachment readFrom(const Record& map);

    friend bool operator==(const RecordAttachment&, const RecordAttachment&) = default;
};

// The attachment ids a saved record no longer holds (in `before`, not in
// `after`), leaving out those that another record of the box still names.
QStringList attachmentsToDrop(const QStringList& before, const QStringList& after,
                              const QSet<QString>& namedElsewhere = {});
// The "attachmentFileId" values of the box's records other than the one
// with the given id (empty for a locked or closed box).
QSet<QString> attachmentIdsNamedIn(const QString& boxName, const QString& exceptRecordId);
// After a successful save or delete of the record `recordId` of `boxName`:
// deleteQuietly for every id of `before` it no longer holds in `after` and no
// other record of the box names.
void dropUnusedAttachments(const QString& boxName, const QString& recordId, const QStringList& before,
                           const QStringList& after = {});

class RecordBox;

// The writes of the repositories whose records name an attachment: once the
// write has succeeded, the attachment the record named before and names no
// more (its "attachmentFileId") is released, unless another record of the box
// names it. A failed write releases nothing; an attachment that cannot be
// told unused is kept.
// Stores the record's map under its id.
void putReleasingAttachment(const RecordBox& box, const QString& id, const Record& map);
// Removes the record.
void removeReleasingAttachment(const RecordBox& box, const QString& id);

} // namespace rudo
