#pragma once
// The handlers through which the note viewer resolves and opens note links
// ("[[bkz:…::m:id]]", "…::i:id").

namespace rudo {

// Installs the default handlers; installing again replaces them with the same.
// Note links are not drawn yet, so there is nothing to install.
void registerDefaultNoteLinkHandlers();

} // namespace rudo
