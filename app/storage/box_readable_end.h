#pragma once
// Where the readable part of a box file ends, and whether what follows it is
// a torn last write (never confirmed: cut, also with crash recovery off) or
// damage. The reader of a box file hands every frame that checked out to
// follow() and, when a frame does not, calls stop(); the rules below decide.
//
// A torn last write: the last write (frame or batch) never reached the disk
// whole. The file ends inside it, or parts of it read back as zeros (appended
// bytes that never reached the disk: the file's new length survived a power
// cut, its data did not, or reached it only in part, in any order). Zeros come
// in whole sectors from where a sector or the write begins, and nothing but
// zeros follows that write. Zeros from inside a sector where a write began are
// bytes that no sync has forced since (the sector's earlier bytes were on the
// disk before): that write and any after it were never confirmed. When the
// sector ends inside the write's length field, the field reads a wrong length
// (its first bytes zeros, its last ones intact): the write is still torn, and
// the writes after it go with it, when its checksum matches with a length
// the zeros hide that ends it where the next frame, the end of the file's
// data or a lost sector begins (every other byte of it is as written). The
// last write may also keep the first bytes of its length field and lose the
// sector after them: torn, as with a whole first sector of zeros, when no
// intact frame follows and those bytes agree with the length that ends it
// where the file's data ends. Anything else, a bad frame followed by intact
// frames above all, is damage; so is a bad frame after which the search for
// intact frames cannot finish. A power cut never turns a byte that reached
// the disk into another byte that is not zero, and zeros only shorten a
// length: a frame whose length reads past the end of its batch, or that
// checks out whole with a length other than the one its field reads that
// ends it where its batch or the last write may end, was changed after it
// landed, and is damage too.
//
// The last write may also lose the bytes of its length field before a sector
// boundary and, besides them, whole sectors of its own (one in its middle, or
// its last, partial one): its checksum cannot match then. The length the
// zeros hide is the one that ends it where the file's data ends; the field's
// bytes after the boundary must agree with it and its header must begin a
// frame of that length. It is torn when a sector-aligned span of it from the
// boundary on reads as zeros (512 bytes, or from a boundary to its end), when
// nothing but zeros follows it, and when no intact frame comes after its
// start: a later write there may have been confirmed, and the frame, which
// cannot be checked, may be a shorter one damaged before it. Zeros from
// inside a sector that make no whole sector, or a non-zero byte where zeros
// should be, are damage. The same two layouts of the length field (zeros
// before the boundary, or zeros from it on) in a file that ends on a sector
// boundary inside the write (the new length survived in part) are torn too
// when no intact frame comes after its start: the length it reads is not its
// own, and one the zeros may hide reaches past the end of the file.
//
// A cut that drops frames which check out whole (not the torn frame itself:
// frames after it, or frames of its batch that checked out before it) keeps
// a copy of the file first, as damage does, though it stays a torn tail:
// writes after zeros from inside a sector are taken as never confirmed, yet
// a disk that lies about its syncs may have confirmed them. A single frame
// torn at the end keeps none, nor does a batch that the file ends inside
// (the reading stops at its marker: none of its frames checked out).
//
// A batch of several frames starts with a marker frame that gives the length
// of the frames after it; a batch is cut whole when any of it is missing.
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class QByteArray;

namespace rudo {

// The key of a batch marker: a delete of this key followed by the length in
// decimal of the batch's frames that come after it. Deleting a key nobody can
// store changes no records, so a reader that does not know the marker reads
// the file the same. A marker of length 0 (an empty batch) marks nothing.
inline constexpr char kBatchMarkerKey[] = "\x01"
                                          "batch:";
inline constexpr size_t kBatchMarkerKeyLength = sizeof(kBatchMarkerKey) - 1;

// A batch marker frame declaring `frames` bytes of frames after it, its
// checksum seeded with `seed`.
QByteArray batchMarker(qint64 frames, uint32_t seed);

// The batch length a frame declares when it is a marker (a text key delete of
// the marker's key); -1 otherwise.
qint64 batchMarkerLength(const char* frame, uint32_t length);

// The bytes of a box file the rules look at.
struct BoxFileBytes {
    int fd = -1;                    // read from here unless the file is in memory
    const char* inMemory = nullptr; // the whole file (up to `size`), when read in one go
    qint64 size = 0;                // the length of the file (or of the part read)
    uint32_t seed = 0;              // the checksum seed: an encrypted box's key CRC
    bool encrypted = false;
};

class BoxReadableEnd {
public:
    // The unit in which appended bytes reach the disk, or come back as zeros
    // after a power cut.
    static constexpr qint64 kSector = 512;
    // The size of the buffer a box file is read through in pieces.
    static constexpr size_t kReadChunk = 64000;
    // The most bytes checksummed while looking for intact frames after a
    // bad frame; a search that needs more counts as damage.
    static constexpr qint64 kFrameSearchBudget = qint64(64) << 20;
    // A candidate frame of that search counts when the frame headers from it
    // on reach the end of the file, and is checksummed when they run on for
    // this many without reaching it.
    static constexpr int kRunOnFrames = 4;

    // Where the reading stopped short of the end of the file.
    struct End {
        qint64 bad = -1;       // the cut: the first bad frame, or the marker of a batch cut short
        bool tornTail = false; // the last write, never confirmed: cut short, or in part zeros
        bool applied = false;  // frames from `bad` on were applied (read again up to it)
        // With tornTail: the cut drops frames that check out whole besides the
        // torn one, so the file is copied aside before it.
        bool dropsIntact = false;
    };

    explicit BoxReadableEnd(const BoxFileBytes& file) : m_file(file) {}

    // Follows a frame at `offset` that checked out (and was applied); false
    // when the reading ends at it: a frame reaching past its batch, a marker
    // inside a batch, a batch that the file ends inside.
    bool follow(const char* frame, uint32_t length, qint64 offset);
    // The reading stopped at `offset`: the frame there does not check out,
    // its length field reads `length` (0 when it could not be read), and
    // `cutShort` when the file ends inside it. Settles whether it is a torn
    // tail and where the file is cut.
    void stop(qint64 offset, uint32_t length, bool cutShort = false);
    // Nothing cut (end().bad < 0) while the reading went to the end.
    const End& end() const { return m_end; }

private:
    enum class HeadZeros { None, InsideSector, WholeSector };
    enum class FrameSearch { NothingFound, Found, CannotTell };

    // Whether a sector that begins in [from, frameEnd) is zeros up to its end
    // or `writeEnd`, whichever comes first.
    bool zeroSectorIn(qint64 from, qint64 frameEnd, qint64 writeEnd) const;
    // Zeros where a write began, from `at` to the end of its sector: inside
    // a sector (the write began there), or a whole sector from its start.
    HeadZeros zeroHead(qint64 at) const;
    // The end of the file's last byte that is not zero, looked for from
    // `from` on (up to `to`, the end of the file by default).
    qint64 nonZeroEnd(qint64 from, qint64 to = -1) const;
    // Whether an intact frame follows `from`; CannotTell: the search ran out
    // of its budget or could not read the file.
    FrameSearch intactFrameAfter(qint64 from) const { return searchFrames(from + 1, false); }
    // Whether a frame that checks out whole, other than a batch marker,
    // begins at `first` or after it; CannotTell as above.
    FrameSearch checkedOutFrameFrom(qint64 first) const { return searchFrames(first, true); }
    // The search of both: frames from `first` on; `checksumEach`: a frame
    // counts only once its checksum matches, and a batch marker never does.
    FrameSearch searchFrames(qint64 first, bool checksumEach) const;
    // Whether the frame at `at` checks out; nothing when it cannot be read.
    // `ownLengthField`: with `length` in its length field in place of the
    // bytes the file holds there.
    std::optional<bool> checksumMatches(qint64 at, uint32_t length, bool ownLengthField = false) const;
    // Whether the frame at `at`, whose length field reads `length`, checks
    // out whole with another length that ends it at one of `ends` (in
    // ascending order): its length field was changed after it landed.
    bool checksOutEndingAt(qint64 at, uint32_t length, const std::vector<qint64>& ends) const;
    // Where the last write, from `at` on, may end when its own length is not
    // known, in ascending order.
    std::vector<qint64> lastWriteEnds(qint64 at) const;
    // Whether the frame at `at`, whose length field reads `length`, is a
    // write with its head zeroed up to a sector boundary that falls inside
    // its length field, and its other bytes as written: where it ends (and
    // the writes after it begin), or -1.
    qint64 tornHeadAcrossSector(qint64 at, uint32_t length) const;
    // Whether the frame at `at`, whose length field reads `length`, may be
    // the last write with its head zeroed up to a sector boundary inside its
    // length field and whole sectors of it zeros as well, with the length
    // that ends it where the file's data ends (whether a frame follows it is
    // the caller's to ask).
    bool tornHeadWithLostSector(qint64 at, uint32_t length) const;
    // Whether the frame at `at`, whose length field reads `length`, may be
    // the last write with the sector that begins inside its length field
    // lost: its first bytes as written, zeros from the boundary on.
    bool lostSectorInLengthField(qint64 at, uint32_t length) const;
    // Whether the frame at `at`, whose length field reads `length`, may be
    // the last write cut short at a sector boundary with its length field
    // read wrong: zeros before a boundary inside it hiding a length that
    // reaches past the end of the file, or zeros from that boundary on.
    bool cutShortBehindLostLengthBytes(qint64 at, uint32_t length) const;

    struct BatchSpan {
        qint64 start = -1;  // its marker
        qint64 frames = -1; // its first frame after the marker
        qint64 end = -1;
    };

    BoxFileBytes m_file;
    BatchSpan m_batch;
    End m_end;
};

} // namespace rudo
