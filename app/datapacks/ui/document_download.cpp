#include "datapacks/ui/document_download.h"

namespace rudo {

QCoro::Task<bool> ensureDocumentForOpen(QWidget*, QString) { co_return true; }

} // namespace rudo
