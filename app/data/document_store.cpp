/*
 * Keeps the documents folder in one process-wide string, empty until set; opening does no work.
 */
#include "data/document_store.h"

namespace rudo {
namespace {
QString g_folder;
}

void DocumentStore::setDocumentsFolder(const QString& folder) { g_folder = folder; }
QString DocumentStore::documentsFolder() { return g_folder; }

QCoro::Task<> DocumentStore::ensureOpen() { co_return; }

QCoro::Task<std::shared_ptr<DocumentBlobStore>> DocumentStore::blobs()
{
    co_await ensureOpen();
    // The pointer is null, so callers must test it before use.
    co_return std::shared_ptr<DocumentBlobStore>();
}

} // namespace rudo
