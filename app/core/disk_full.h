#pragma once
// Telling a failure for want of disk space from other failures, and what the
// pharmacist is told of it. The errors of this application carry the system's
// own text of the failed call (storage errors, file errors of the toolkit), so
// the text is what tells it, however many messages wrapped it on the way.
#include <QString>

namespace rudo {

// Whether the text carries the system's text for a disk with no space left,
// or for a disk quota used up (both as this process words them, and in
// English, the text of a process without a language of its own), or the
// toolkit's own text of a full disk in its current translation.
bool isDiskFullText(const QString& text);

// What a save that failed for want of space says after "Kaydedilemedi: ".
QString diskFullSaveText();

// What to free when a start found no space: "RUDO'nun verilerinin bulunduğu
// diskte yer açın (veri klasörü: ~/...): ...", naming the data folder and
// warning against deleting the files in it. When `errorText` is that of a
// temporary folder that could not be made (tempFolderFailure), the disk named
// is that folder's.
QString diskFullFreeSpaceAdvice(const QString& errorText = {});

} // namespace rudo
