#pragma once
// The file moves of a restore: private folders, and picked files put in
// place private whichever way they get there.
#include <QString>

namespace rudo {

// Makes the folder and the missing folders above it with the mode 0700: the
// staged "files" folder and its folders become the picked files' folders.
bool makePrivatePath(const QString& path);

// Puts a picked file (extracted with the mode 0600) in place, private
// whichever way it gets there: renamed, and narrowed to 0600; or, when the
// work folder is on another file system (a rename cannot cross it, and a
// rename's own fallback copy takes the default mode), copied into a new 0600
// file. Throws StorageError when it cannot.
void moveOrCopy(const QString& from, const QString& to);

} // namespace rudo
