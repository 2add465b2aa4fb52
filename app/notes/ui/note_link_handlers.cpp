#include "notes/ui/note_link_handlers.h"

namespace rudo {

void registerDefaultNoteLinkHandlers() {}

} // namespace rudo
