#include "reference/library_service.h"

namespace rudo {

bool LibraryService::isInLibrary(const std::optional<QString>&) { return false; }

} // namespace rudo
