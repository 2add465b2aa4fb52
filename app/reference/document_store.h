#pragma once
// The one store of the documents that content items of type document point to
// (a content item's "fileId"): the lazily opened box "content_files" with the
// bytes in files under the documents folder "rudo_belgeler".
#include "storage/document_blob_store.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace rudo {

class DocumentStore {
public:
    static constexpr qint64 kMaxBytes = 26214400; // 25 MiB

    // The documents folder; fixed at start-up, by default the documents
    // directory followed by "/rudo_belgeler". Nothing is created on disk.
    static void setDocumentsFolder(const QString& folder);
    static QString documentsFolder();

    // Opens "content_files" (lazily) when needed. A failed opening is tried
    // again by the next call. Bytes still kept in the box move out to files at
    // start-up (migrateContentDocuments).
    static void ensureOpen();
    static bool isOpen();
    // The blob store over "content_files" and the documents folder.
    static DocumentBlobStore blobs();

    // Stores a new document and returns its id. ArgumentError "Dosya boş." for
    // no bytes, and "Dosya çok büyük (…)" above 25 MiB.
    static QString put(const QByteArray& bytes, const QString& fileName);
    // The document's bytes, nothing when it has none. Bytes read from its
    // file that its record's SHA-256 (or, without one, its size) does not
    // describe are never handed out: StorageError "Belge dosyası bozuk: …".
    static std::optional<QByteArray> bytes(const QString& id);
    static std::optional<QString> name(const QString& id);
    // Writes a copy to "<directory>/rudo_open/<id>/<safe name>" for opening and
    // returns its path; StateError "Belge veritabanında bulunamadı." when the
    // document has no bytes, StorageError when its file is damaged (bytes).
    // The name is the given one, else the stored one, else the id.
    static QString materialize(const QString& id, const QString& directory,
                               const std::optional<QString>& fileName = std::nullopt);
    // Deletes the record and its file and forgets its search text.
    static void remove(const QString& id);

    // Document id → search text ("text" of records that carry one), read from
    // the box on the first call after start or after an invalidation.
    static const QHash<QString, QString>& loadSearchTexts();
    static void invalidateSearchTexts();
    // The search texts and the folder are registered with the ServiceRegistry,
    // whose reset forgets them.
};

// The text with \ / : * ? " < > | and control characters replaced by "_",
// trimmed; "belge" when nothing usable remains.
QString safeFileName(const QString& text);
// {"name", "size", "sha256", "addedAt", "bytes"} of new bytes.
Record documentRecord(const QByteArray& bytes, const QString& fileName);

} // namespace rudo
