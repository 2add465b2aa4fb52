#pragma once
// The files of a box in its directory: "<name>.hive" holds the frames,
// "<name>.hivec" the copy written while compacting, "<name>.hivenew" the first
// data of an empty box until it is on the disk, "<name>.lock" the lock held
// while the box is open. The box name is used in lower case for the files.
#include "storage/box.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <memory>
#include <vector>

namespace rudo {

inline constexpr QLatin1StringView kBoxFileExtension(".hive");
inline constexpr QLatin1StringView kCompactFileExtension(".hivec");
inline constexpr QLatin1StringView kStageFileExtension(".hivenew");
inline constexpr QLatin1StringView kLockFileExtension(".lock");

// The path of a box's file: the cleaned directory, the box name in lower case
// and the extension.
QString boxFilePath(const QString& directory, const QString& name, QLatin1StringView extension = kBoxFileExtension);

// A copy of a damaged box file: "<file>.corrupt-<yyyyMMddHHmmss>", with
// "-<n>" from the second copy made within the same second.
struct DamagedCopy {
    QString stamp;
    int sequence = 1;
    QString path;
};

// The damaged copies of the file `fileName` (e.g. "menus.hive") in `directory`.
std::vector<DamagedCopy> damagedCopies(const QString& directory, const QString& fileName);

// Clears a staging name ("<name>.hivenew", "<name>.hivec") without following what is there:
// a file or a link is deleted, a folder is removed when empty, else set aside
// as "<staging name>.aside-<n>". False with errno set when the name stays.
bool clearStagingName(const QString& path);
// A new, empty file made under a staging name ("<name>.hivenew" or
// "<name>.hivec") for reading and writing, after clearing whatever was there;
// never opened through a link. -1 with errno set when it cannot be made.
int createStagingFile(const QString& path);
// Whether the name `path` (not followed) still names the open file `fd`.
bool nameHoldsFile(const QString& path, int fd);

// Whether the file of the box `name` in `directory` has a damaged copy there:
// records were lost to damage (a cut torn tail, which loses nothing
// confirmed, leaves no copy unless its cut drops frames that check out).
bool hasDamagedCopy(const QString& directory, const QString& name);

// Whether the bytes are a plain box file whose every frame is whole and
// checks out (an empty file is one): no torn, zero-filled or damaged tail.
bool isWholePlainBoxFile(const QByteArray& bytes);

// Whether the bytes show a plain box: a frame whose checksum checks out
// unseeded (an encrypted box seeds its checksums with its key), a value of a
// length no encrypted value has (16 bytes of IV and whole 16-byte blocks), or
// a value that is one whole record or text, filling the frame's value
// exactly (IV and cipher text read so about once in 2^27 frames or fewer).
// The frames are followed by their lengths as far as these make sense.
bool showsPlainBoxFrames(const QByteArray& bytes);

// How bytes that show no plain box read as an encrypted box whose key is not
// at hand. The checksum seed is taken from the first frame (whatever its
// bytes, one seed makes its checksum check out); the file is then read as the
// box under a key of that seed would be, to its end or to a torn last write
// (box_readable_end.h).
enum class KeylessReading {
    damaged,  // no key reads it so: the file is damaged, whatever its kind
    oneFrame, // it reads so on the strength of one frame or none: a box of any kind could
    frames,   // two frames or more check out under the one seed: an encrypted box
};
KeylessReading readWithoutKey(const QByteArray& bytes);

// Opens a plain box of the start-up. A failure (a file error, a lock held by
// another process) is thrown again as StorageError naming the box and its file:
// "<name> kutusu açılamadı (<file>): <reason>".
std::shared_ptr<Box> openPlainBox(const QString& name, const BoxOptions& options = {});

} // namespace rudo
