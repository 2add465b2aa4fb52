#pragma once
// The document store over the lazy box content_files and the documents folder.
// Only the folder and the opening exist yet; there is no blob store to migrate
// legacy documents into.
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace rudo {

class DocumentBlobStore;

class DocumentStore {
public:
    // Fixes the documents folder before the store is first opened.
    static void setDocumentsFolder(const QString& folder);
    static QString documentsFolder();
    static QCoro::Task<> ensureOpen();
    // The blob store over content_files, or nullptr while there is none.
    static QCoro::Task<std::shared_ptr<DocumentBlobStore>> blobs();
};

} // namespace rudo
