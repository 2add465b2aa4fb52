#pragma once
// Why an entry of a backup archive did not read, in the words the restore
// shows.
#include <QString>

#include <optional>

#include <zip.h>

namespace rudo {

// libzip's error, in Turkish.
QString zipErrorText(int code);

// The refusal of an archive whose entry failed to read with the libzip error
// `code` for a cause no password mends: a kind of archive libzip cannot read,
// or AES entries of the kind AE-2, which another program writes when it packs
// a backup again. None when the password may be the cause.
std::optional<QString> unreadableArchiveKind(zip_t* za, zip_uint64_t index, int code);

} // namespace rudo
