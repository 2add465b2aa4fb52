// Where the readable part of a box file ends, case by case: the bytes of a
// file, and where an opening cuts it (a torn last write or damage), read from
// memory and through a file descriptor.
#include "box_test_support.h"
#include "storage/box_readable_end.h"

#include <QTemporaryFile>
#include <cstring>
#include <functional>
#include <string>

using namespace rudo;
using test::frameWord;
using test::sealedFrame;
using test::zeroed;

namespace {

constexpr qsizetype kSector = BoxReadableEnd::kSector;

// A frame of a text key and a value of `size` bytes (a type id, then `fill`).
QByteArray record(const QByteArray& key, qsizetype size, char fill = 'v')
{
    return sealedFrame(QByteArray(1, '\1') + char(key.size()) + key + QByteArray(1, '\x05')
                       + QByteArray(size - 1, fill));
}

// A batch: its marker and frames.
QByteArray batch(const std::vector<QByteArray>& frames)
{
    QByteArray body;
    for (const QByteArray& f : frames)
        body += f;
    return test::batchMarker(body.size()) + body;
}

// Reads the frames as the box file engine does (a length that fits, then
// the checksum) and hands them to the rules.
BoxReadableEnd::End readEnd(const QByteArray& file, int fd)
{
    BoxReadableEnd ends({fd, fd < 0 ? file.constData() : nullptr, file.size(), 0, false});
    qsizetype pos = 0;
    while (pos < file.size()) {
        if (file.size() - pos < 4) {
            ends.stop(pos, 0);
            break;
        }
        const uint32_t length = frameWord(file, pos);
        if (length < 8 || length > file.size() - pos
            || boxCrc32(0, file.constData() + pos, length - 4) != frameWord(file, pos + length - 4)) {
            ends.stop(pos, length);
            break;
        }
        if (!ends.follow(file.constData() + pos, length, pos))
            break;
        pos += length;
    }
    return ends.end();
}

} // namespace

TEST(BoxReadableEndTest, EachStateOfTheBytesIsReadWholeCutAsATornWriteOrRefusedAsDamage)
{
    // Writes that begin inside a sector: `head` ends 100 bytes into one.
    QByteArray head = record("a", 80) + record("b", 4);
    head += test::paddingFrames((kSector + 100 - head.size() % kSector) % kSector, 0);
    ASSERT_EQ(head.size() % kSector, 100);
    const QByteArray big = record("c", 2000, 'c'); // a write spanning sectors
    const QByteArray next = record("d", 600, 'd'); // a later write
    const qsizetype at = head.size();              // where `big` begins
    const qsizetype sector = (at / kSector + 1) * kSector;
    const QByteArray b2Frame = record("b2", 1500, 'y');
    const QByteArray b3Frame = record("b3", 30);
    const QByteArray several = batch({record("b1", 300), b2Frame, b3Frame});
    const qsizetype b2 = at + several.size() - b2Frame.size() - b3Frame.size(); // where b2 begins
    const QByteArray aligned = head + test::alignedAt(head.size(), 0);
    const QByteArray cleared = test::emptyBatchMarker();
    // Last writes that landed whole, changed since: zeros in a value, or
    // after the write, do not make them torn.
    const QByteArray blank = record("z", 2000, '\0'); // its value zeros across whole sectors
    const QByteArray blankBatch = batch({record("b1", 300), blank});
    const qsizetype blankAt = at + blankBatch.size() - blank.size(); // where its last frame begins
    // Bits 11 and 13 of big's length are clear, bit 10 of blank's is set.
    ASSERT_EQ(big.size() & 0x2800, 0);
    ASSERT_NE(blank.size() & 0x0400, 0);

    struct Case {
        std::string what;
        QByteArray bytes;
        qsizetype cut; // -1: read whole
        bool torn;
        bool applied = false;     // frames from the cut on were applied
        bool dropsIntact = false; // a torn cut drops frames that check out besides the torn one
    };
    const qsizetype none = -1;
    std::vector<Case> cases{
        {"frames whole", head + big + next, none, false},
        {"an empty batch marker is an ordinary frame", cleared + head + test::batchMarker(0) + big, none, false},
        {"a cleared file", cleared, none, false},
        // The file ends inside the last write.
        {"inside a length field", head + big.left(3), at, true},
        {"inside the last frame", head + big.left(900), at, true},
        {"inside a batch's marker", head + several.left(10), at, true},
        {"inside a batch after its marker", head + several.left(400), at, true},
        // Zeros where the last write's bytes never reached the disk.
        {"the last write all zeros", head + QByteArray(big.size(), 0), at, true},
        {"a sector inside the last frame zeros, its end intact", zeroed(head + big, sector, sector + kSector), at,
         true},
        {"the last frame's tail zeros", zeroed(head + big, sector + kSector, at + big.size()), at, true},
        {"the head of the last write zeros inside a sector, its rest intact", zeroed(head + big, at, sector), at, true},
        // Its head zeros inside a sector: no sync forced it, nor any write after it.
        {"the head of a write zeros inside a sector, later writes intact", zeroed(head + big + next, at, sector), at,
         true, false, true},
        {"a sector inside the last batch zeros, its later frames intact",
         zeroed(head + several, b2 / kSector * kSector + kSector, b2 / kSector * kSector + 2 * kSector), at, true, true,
         true},
        {"a cleared file, the head of its first write zeros to the end of the sector",
         zeroed(cleared + big + next, cleared.size(), kSector), cleared.size(), true, false, true},
        {"a whole sector of zeros from where the last write began, nothing after it",
         aligned + QByteArray(big.size(), 0), aligned.size(), true},
        {"a whole first sector of zeros, the rest of that single frame intact",
         zeroed(aligned + big, aligned.size(), aligned.size() + kSector), aligned.size(), true},
        // Damage: intact frames after a bad one, outside its write.
        {"a checksum byte changed, a frame after it",
         [&] {
             QByteArray b = head + big + next;
             b[at + big.size() - 1] = char(b[at + big.size() - 1] ^ 1);
             return b;
         }(),
         at, false},
        {"a length bit flipped, frames after it",
         [&] {
             QByteArray b = head + big + next;
             b[at + 2] = char(b[at + 2] ^ 0x10);
             return b;
         }(),
         at, false},
        {"a sector inside a frame zeros, a later write intact", zeroed(head + big + next, sector, sector + kSector), at,
         false},
        {"a sector inside a batch zeros, a later write intact",
         zeroed(head + several + next, b2 / kSector * kSector + kSector, b2 / kSector * kSector + 2 * kSector), at,
         false, true},
        // A whole sector of zeros from a sector's start with intact frames
        // after it may be a lost sector of confirmed frames.
        {"a whole sector of zeros from where a batch began",
         zeroed(aligned + several, aligned.size(), aligned.size() + kSector), aligned.size(), false},
        {"a cleared file's first sector zeros, intact frames after it", zeroed(cleared + big + next, 0, kSector), 0,
         false},
        {"a file's first sector zeros, intact frames after it", zeroed(big + next, 0, kSector), 0, false},
        // A batch that does not read as one is damage, applied up to its marker.
        {"a frame reaching past its batch", head + test::batchMarker(300) + record("b1", 310) + next, at, false, true},
        {"a marker inside a batch", head + test::batchMarker(400) + test::batchMarker(10) + record("b1", 300) + next,
         at, false, true},
        // Zeros from inside a sector to its end inside a frame's bytes: damage.
        {"zeros from inside a sector to its end in an earlier write, a later write intact",
         zeroed(head + big + next, sector + 300, sector + kSector), at, false},
        {"zeros from inside a sector to its end inside the last write",
         zeroed(head + big, sector + 300, sector + kSector), at, false},
        // The last frame whole, a bit of its length flipped: it checks out
        // with the length that ends it where the last write may end.
        {"a whole last frame, zeros in its value, its length reading past the end of the file",
         test::flipped(head + blank, at, 13), at, false},
        {"a whole last frame, zeros after it, its length reading past the end of the file",
         test::flipped(head + big + QByteArray(700, 0), at, 13), at, false},
        {"a whole last frame, zeros after it, its length reading to inside them",
         test::flipped(head + big + QByteArray(2100, 0), at, 11), at, false},
        {"a whole last batch, zeros in its last frame's value, that frame's length reading past the end of the file",
         test::flipped(head + blankBatch, blankAt, 13), at, false, true},
        {"a whole last batch, zeros in its last frame's value, that frame's length reading shorter",
         test::flipped(head + blankBatch, blankAt, 10), at, false, true},
        {"a whole last batch, zeros in its last frame's value and after it, its first frame's length reading past "
         "the batch",
         test::flipped(head + blankBatch + QByteArray(3000, 0), blankAt - 312, 12), at, false, true},
    };

    // A sector of the last batch zeros: its cut at the marker drops the
    // frames of it that checked out before the bad one or check out after it.
    {
        const QByteArray long1 = record("b2", 1500, 'y');
        const QByteArray lastBad = batch({record("b1", 300), long1});
        const qsizetype lastHole = ((at + lastBad.size() - long1.size()) / kSector + 1) * kSector;
        cases.push_back({"a sector inside the last batch's last frame zeros, a frame before it",
                         zeroed(head + lastBad, lastHole, lastHole + kSector), at, true, true, true});
        const QByteArray firstBad = batch({long1, b3Frame});
        const qsizetype firstHole = ((at + firstBad.size() - long1.size() - b3Frame.size()) / kSector + 1) * kSector;
        cases.push_back({"a sector inside the last batch's first frame zeros, a frame after it",
                         zeroed(head + firstBad, firstHole, firstHole + kSector), at, true, true, true});
        cases.push_back({"a sector inside the last batch's only frame zeros",
                         zeroed(head + batch({long1}), firstHole, firstHole + kSector), at, true, true, false});
    }

    // A write begins 1 to 3 bytes before a sector boundary, so that the
    // boundary falls inside its length field; its head up to the boundary read
    // back as zeros, its later sectors intact. The length then reads wrong
    // (or 0 when its bytes after the boundary are zeros too): torn all the
    // same, and the writes after it (no sync confirmed them) go with it.
    for (const qsizetype lost : {1, 2, 3}) {
        QByteArray before = record("a", 80) + record("b", 4);
        qsizetype pad = ((kSector - lost) - before.size() % kSector + kSector) % kSector;
        before += test::paddingFrames(pad < 10 ? pad + kSector : pad, 0);
        const qsizetype start = before.size();
        ASSERT_EQ(start % kSector, kSector - lost);
        const qsizetype boundary = start + lost;
        const std::string bytes = " (" + std::to_string(lost) + " bytes zeros)";
        for (const qsizetype size : {300, 3000, 70000}) {
            const QByteArray put = record("e", size, 'e');
            cases.push_back({"a put of " + std::to_string(size) + " bytes across a sector boundary" + bytes,
                             zeroed(before + put, start, boundary), start, true});
        }
        // (The batch's frames after its marker check out.)
        cases.push_back({"a batch's marker across a sector boundary" + bytes, zeroed(before + several, start, boundary),
                         start, true, false, true});
        const QByteArray large = record("e", 70000, 'e');
        cases.push_back({"a put of 70000 bytes across a sector boundary, a later write intact" + bytes,
                         zeroed(before + large + next, start, boundary), start, true, false, true});
        cases.push_back({"a put of 70000 bytes across a sector boundary, a batch after it" + bytes,
                         zeroed(before + large + several, start, boundary), start, true, false, true});
        // The last write lost whole sectors besides its head: one in its
        // middle, or its last, partial one (the file's length survived).
        for (const qsizetype size : {3000, 70000, 1 << 20}) {
            const QByteArray put = zeroed(before + record("e", size, 'e'), start, boundary);
            const qsizetype end = put.size();
            cases.push_back(
                {"a put of " + std::to_string(size) + " bytes across a sector boundary, a middle sector zeros" + bytes,
                 zeroed(put, boundary + 2 * kSector, boundary + 3 * kSector), start, true});
            cases.push_back({"a put of " + std::to_string(size)
                                 + " bytes across a sector boundary, its last partial sector zeros" + bytes,
                             zeroed(put, (end - 1) / kSector * kSector, end), start, true});
        }
        // The file cut short on a sector boundary inside the last write (its
        // new length survived in part), its head zeros too: the length the
        // zeros hide reaches past the end of the file.
        for (const qsizetype size : {3000, 70000}) {
            const QByteArray put = zeroed(before + record("e", size, 'e'), start, boundary);
            const qsizetype lastBoundary = (put.size() - 1) / kSector * kSector;
            cases.push_back({"a put of " + std::to_string(size)
                                 + " bytes across a sector boundary, the file cut at its last sector" + bytes,
                             put.left(lastBoundary), start, true});
            cases.push_back({"a put of " + std::to_string(size)
                                 + " bytes across a sector boundary, the file cut in its middle" + bytes,
                             put.left((start + put.size()) / 2 / kSector * kSector), start, true});
        }
        {
            const QByteArray put = zeroed(before + record("e", 40 << 20, 'e'), start, boundary);
            cases.push_back({"a put of 40 MB across a sector boundary, a sector in its middle zeros" + bytes,
                             zeroed(put, boundary + (20 << 20), boundary + (20 << 20) + kSector), start, true});
        }
        if (lost == 3) {
            // Only a frame of 16 MB or more keeps a length that is not 0.
            const QByteArray huge = record("e", 17 << 20, 'e');
            cases.push_back({"a put of 17 MB across a sector boundary, a later write intact" + bytes,
                             zeroed(before + huge + next, start, boundary), start, true, false, true});
            continue;
        }
        // The last write's first bytes reached the disk, the sector from the
        // boundary inside its length field on did not, its later sectors did.
        const std::string kept = " (" + std::to_string(lost) + " bytes before the boundary)";
        cases.push_back({"the sector inside the last write's length field zeros, its later sectors intact" + kept,
                         zeroed(before + large, boundary, boundary + kSector), start, true});
        {
            const QByteArray lostField = zeroed(before + large, boundary, boundary + kSector);
            const qsizetype lastBoundary = (lostField.size() - 1) / kSector * kSector;
            cases.push_back(
                {"the sector inside the last write's length field zeros, the file cut at its last sector" + kept,
                 lostField.left(lastBoundary), start, true});
            cases.push_back(
                {"zeros from the boundary inside the last write's length field making no whole sector, the file "
                 "cut short"
                     + kept,
                 zeroed(before + large, boundary, boundary + 100).left(lastBoundary), start, false});
        }
        cases.push_back({"the sector inside a write's length field zeros, a later write intact" + kept,
                         zeroed(before + large + next, boundary, boundary + kSector), start, false});
        // The head zeros and whole sectors lost: damage when a later write
        // follows it intact, when the zeros make no whole sector, when a byte
        // is not zero where the last sector was lost, when the field's bytes
        // after the boundary do not agree with the length that ends it.
        const QByteArray headLost = zeroed(before + large, start, boundary);
        const qsizetype largeEnd = headLost.size();
        const qsizetype middle = boundary + 2 * kSector;
        cases.push_back({"a put across a sector boundary, a middle sector zeros, a later write intact" + bytes,
                         zeroed(zeroed(before + large + next, start, boundary), middle, middle + kSector), start,
                         false});
        cases.push_back({"a put across a sector boundary, zeros from inside a sector to its end" + bytes,
                         zeroed(headLost, middle + 100, middle + kSector), start, false});
        QByteArray lastSectorTouched = zeroed(headLost, (largeEnd - 1) / kSector * kSector, largeEnd);
        lastSectorTouched[largeEnd - 2] = 'x';
        cases.push_back({"a put across a sector boundary, its last sector zeros but for a byte" + bytes,
                         lastSectorTouched, start, false});
        if (lost == 1) {
            cases.push_back({"a put across a sector boundary, a middle sector zeros, the field reading shorter",
                             test::flipped(zeroed(headLost, middle, middle + kSector), start + 1, 0), start, false});
        }
        if (lost != 1)
            continue;
        const QByteArray put = record("e", 3000, 'e');
        // How the last write ends: on a sector boundary with the empty batch
        // marker after it, with zeros after it (a later write's bytes that never
        // reached the disk), with a checksum whose last byte is 0.
        const QByteArray toBoundary = record("e", kSector * 3 + 1 - 11, 'e');
        ASSERT_EQ((start + toBoundary.size()) % kSector, 0);
        cases.push_back({"a put across a sector boundary, ending on one with the empty batch marker",
                         zeroed(before + toBoundary + test::emptyBatchMarker(), start, boundary), start, true});
        cases.push_back({"a put across a sector boundary, zeros after it",
                         zeroed(before + put + QByteArray(700, 0), start, boundary), start, true});
        QByteArray zeroEnded;
        for (int fill = 1; fill < 256 && (zeroEnded.isEmpty() || zeroEnded.back() != 0); ++fill)
            zeroEnded = record("e", 3000, char(fill));
        ASSERT_EQ(zeroEnded.back(), 0);
        cases.push_back({"a put across a sector boundary, its checksum ending in a zero byte",
                         zeroed(before + zeroEnded, start, boundary), start, true});
        // A later write after it: it begins where the write ends, after the
        // empty batch marker when that is on a sector boundary (or that
        // sector is lost too).
        cases.push_back({"a write across a sector boundary, a later write intact",
                         zeroed(before + put + next, start, boundary), start, true, false, true});
        const QByteArray ended = before + toBoundary;
        cases.push_back({"a put across a sector boundary ending on one, a later write intact",
                         zeroed(ended + test::emptyBatchMarker() + next, start, boundary), start, true, false, true});
        cases.push_back(
            {"a put across a sector boundary ending on one, the next sector zeros, the rest of a later write intact",
             zeroed(zeroed(ended + test::emptyBatchMarker() + next, start, boundary), ended.size(),
                    ended.size() + kSector),
             start, true});
        // Damage: the frame does not check out with any length the zeros hide.
        QByteArray changed = zeroed(before + put, start, boundary);
        changed[start + 1500] = char(changed[start + 1500] ^ 0x40);
        cases.push_back({"a put across a sector boundary with a byte changed in it", changed, start, false});
        cases.push_back({"a put across a sector boundary with a byte changed in it, a later write intact",
                         [&] {
                             QByteArray b = zeroed(before + put + next, start, boundary);
                             b[start + 1500] = char(b[start + 1500] ^ 0x40);
                             return b;
                         }(),
                         start, false});
        // A length whose first byte is 0: a whole frame, not a torn one.
        QByteArray whole = before + record("e", 768 - 11, 'e');
        ASSERT_EQ(test::frameWord(whole, start), 768u);
        whole[start + 400] = char(whole[start + 400] ^ 0x01);
        cases.push_back(
            {"a whole last frame whose length begins with a zero byte, a byte changed in it", whole, start, false});
    }

    for (const Case& c : cases) {
        for (const bool fromFile : {false, true}) {
            SCOPED_TRACE(c.what + (fromFile ? " (from the file)" : " (in memory)"));
            QTemporaryFile file;
            int fd = -1;
            if (fromFile) {
                ASSERT_TRUE(file.open());
                ASSERT_EQ(file.write(c.bytes), c.bytes.size());
                ASSERT_TRUE(file.flush());
                fd = file.handle();
            }
            const BoxReadableEnd::End end = readEnd(c.bytes, fd);
            EXPECT_EQ(end.bad, c.cut);
            if (c.cut >= 0) {
                EXPECT_EQ(end.tornTail, c.torn);
                EXPECT_EQ(end.applied, c.applied);
            }
            if (c.torn) {
                EXPECT_EQ(end.dropsIntact, c.dropsIntact);
            }
        }
    }
}
