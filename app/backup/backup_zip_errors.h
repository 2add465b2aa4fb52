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

// The same refusal for an entry of the kind AE-2, told from the zip
// directory before any password: libzip's entry (AES, with a CRC-32 of 0 that
// it will check) and the AES field of the central directory (version 2) both
// say so, so that no archive of RUDO's own (AE-1) whose CRC-32 happens to be
// 0 is taken for one. None when they do not agree or the directory does not
// read plain (zip64): the restore then tells the kind once the entry fails.
std::optional<QString> repackedArchiveRefusal(const QString& path, zip_t* za, zip_uint64_t index);

} // namespace rudo
