#include "storage/box_readable_end.h"

#include "storage/box_cipher.h"
#include "storage/box_codec.h"
#include "storage/box_io.h"

#include <QByteArray>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace rudo {

using boxio::preadAll;
using boxio::rd32;

namespace {

// The bytes of a length field at `at` that lie before the sector boundary
// inside it, as a mask of its low (first) bytes; 0 when no boundary falls
// inside the field.
uint32_t lengthBytesBeforeBoundary(qint64 at)
{
    const qint64 before = BoxReadableEnd::kSector - at % BoxReadableEnd::kSector;
    return before >= 4 ? 0 : (uint32_t(1) << (8 * before)) - 1;
}

// The bytes of a file up to `limit`, read through a window of `size` bytes
// that moves on demand (or straight from the file when it is in memory).
class FileWindow {
public:
    FileWindow(const BoxFileBytes& file, qint64 limit, qint64 size)
        : m_fd(file.fd), m_inMemory(file.inMemory), m_limit(limit), m_size(size)
    {}

    // The bytes [at, at + n), which lie below the limit; nullptr when they
    // cannot be read.
    const char* bytes(qint64 at, qint64 n)
    {
        if (m_inMemory)
            return m_inMemory + at;
        if (at < m_start || at + n > m_end) {
            const qint64 want = std::max(n, std::min(m_size, m_limit - at));
            if (want > m_capacity) {
                m_buf = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(want));
                m_capacity = want;
            }
            m_start = m_end = 0;
            if (preadAll(m_fd, m_buf.get(), static_cast<size_t>(want), at) != static_cast<ssize_t>(want))
                return nullptr;
            m_start = at;
            m_end = at + want;
        }
        return m_buf.get() + (at - m_start);
    }

private:
    int m_fd;
    const char* m_inMemory;
    qint64 m_limit;
    qint64 m_size;
    std::unique_ptr<char[]> m_buf;
    qint64 m_capacity = 0;
    qint64 m_start = 0;
    qint64 m_end = 0;
};

// The length of a frame header at `at` that could begin a frame of this box
// lying wholly inside the file, or 0. `head` holds 11 bytes (fewer at the end
// of the file: then the first value byte is not looked at).
uint32_t plausibleFrame(const char* head, qint64 at, qint64 fileSize, bool encrypted)
{
    const uint32_t length = rd32(head);
    if (length < 10 || length > fileSize - at)
        return 0;
    const uint8_t keyType = static_cast<uint8_t>(head[4]);
    uint32_t headerLength;
    if (keyType == 0)
        headerLength = 9;
    else if (keyType == 1)
        headerLength = 6 + static_cast<uint8_t>(head[5]);
    else
        return 0;
    if (headerLength + 4 > length)
        return 0;
    const uint32_t valueLength = length - headerLength - 4;
    if (valueLength == 0)
        return length; // a delete
    if (encrypted)
        return valueLength >= 32 && valueLength % 16 == 0 ? length : 0; // IV and whole blocks
    if (keyType == 0 && fileSize - at > 9) {
        // A plain value begins with a type id.
        const uint8_t type = static_cast<uint8_t>(head[9]);
        if (type > boxcodec::ExtendedId && type != boxcodec::Colour && type != boxcodec::TimeOfDay)
            return 0;
    }
    return length;
}

// The first offset from `at` to `last` whose length field (`p` holds the
// bytes from `at` on) reads a length that fits in the file, or last + 1.
// Most offsets in record bytes fail this, plausibleFrame's first test: a loop
// this small keeps the scan over them cheap.
qint64 firstFittingLength(const char* p, qint64 at, qint64 last, qint64 fileSize)
{
    for (; at <= last; ++at, ++p) {
        const uint32_t length = rd32(p);
        if (length >= 10 && length <= fileSize - at)
            return at;
    }
    return at;
}

} // namespace

QByteArray batchMarker(qint64 frames, uint32_t seed)
{
    const QByteArray key = QByteArray(kBatchMarkerKey, kBatchMarkerKeyLength) + QByteArray::number(frames);
    QByteArray marker(6 + key.size() + 4, Qt::Uninitialized);
    char* p = marker.data();
    const auto length = static_cast<uint32_t>(marker.size());
    memcpy(p, &length, 4);
    p[4] = 1;
    p[5] = static_cast<char>(key.size());
    memcpy(p + 6, key.constData(), static_cast<size_t>(key.size()));
    const uint32_t crc = boxCrc32(seed, p, static_cast<size_t>(marker.size() - 4));
    memcpy(p + marker.size() - 4, &crc, 4);
    return marker;
}

qint64 batchMarkerLength(const char* frame, uint32_t length)
{
    if (length < 10 || frame[4] != 1)
        return -1;
    const size_t n = static_cast<uint8_t>(frame[5]);
    if (length != 6 + n + 4 || n <= kBatchMarkerKeyLength || n > kBatchMarkerKeyLength + 12
        || memcmp(frame + 6, kBatchMarkerKey, kBatchMarkerKeyLength) != 0)
        return -1;
    qint64 value = 0;
    for (size_t i = kBatchMarkerKeyLength; i < n; ++i) {
        const char c = frame[6 + i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool BoxReadableEnd::follow(const char* frame, uint32_t length, qint64 offset)
{
    if (m_batch.end >= 0 && offset + length > m_batch.end) {
        // A frame reaches past the end its batch declared: damage.
        m_end.bad = m_batch.start;
        m_end.applied = true;
        return false;
    }
    if (offset + length == m_batch.end)
        m_batch = BatchSpan{};
    const qint64 declared = batchMarkerLength(frame, length);
    if (declared < 0)
        return true;
    if (m_batch.end >= 0) {
        // A marker inside a batch: damage.
        m_end.bad = m_batch.start;
        m_end.applied = true;
        return false;
    }
    if (declared == 0)
        return true;
    if (offset + length + declared > m_file.size) {
        // The batch was cut short: it is cut off from its marker on.
        m_end.bad = offset;
        m_end.tornTail = true;
        return false;
    }
    m_batch = BatchSpan{offset, offset + length, offset + length + declared};
    return true;
}

void BoxReadableEnd::stop(qint64 offset, uint32_t length, bool cutShort)
{
    m_end.bad = offset;
    m_end.tornTail = cutShort;
    const qint64 bad = offset;
    const qint64 fileSize = m_file.size;
    const qint64 left = fileSize - bad;
    const bool known = length >= 8 && length <= left;
    const auto noFrameAfter = [&]() { return intactFrameAfter(bad) == FrameSearch::NothingFound; };
    // Where writes after the torn one may begin, when they may; the frames
    // there that check out are dropped by the cut.
    qint64 laterFrom = -1;
    if (!m_end.tornTail) {
        if (m_batch.start >= 0) {
            // The batch's declared end lies inside the file: torn only when it
            // is the last write and the frame meets a hole of zeros, or zeros
            // from its start on (where a write of the batch began). Zeros only
            // shorten a length: one that reads past the batch's end was
            // changed, as was one other than the length with which the frame
            // checks out whole up to the batch's end.
            const bool pastBatch = length > m_batch.end - bad;
            const qint64 frameEnd = known ? bad + length : m_batch.end;
            m_end.tornTail = !pastBatch && nonZeroEnd(m_batch.end) == m_batch.end
                             && (zeroSectorIn(bad, frameEnd, m_batch.end) || nonZeroEnd(bad, m_batch.end) == bad)
                             && !checksOutEndingAt(bad, length, {m_batch.end});
            laterFrom = bad + 1; // the batch's frames after the bad one
        } else if (left < 4) {
            m_end.tornTail = true; // the file ends inside a length field
        } else if (const HeadZeros head = length == 0 ? zeroHead(bad) : HeadZeros::None; head != HeadZeros::None) {
            // The head of the write read back as zeros. From inside a sector
            // these are bytes appended after the last sync that never reached
            // the disk, and any sync since would have forced them there: no
            // write from here on was confirmed. A whole first sector of zeros
            // may also be a sector of confirmed frames lost: torn only when no
            // intact frame follows (a single write, not a zeroed sector among
            // later confirmed ones).
            m_end.tornTail = head == HeadZeros::InsideSector || noFrameAfter();
            if (head == HeadZeros::InsideSector)
                laterFrom = bad + 1;
        } else if (const qint64 tornEnd = tornHeadAcrossSector(bad, length); tornEnd >= 0) {
            // The head of a write read back as zeros up to a sector boundary
            // inside its length field, every other byte of its frame as
            // written: bytes appended after the last sync, as above; the
            // writes after it go with it.
            m_end.tornTail = true;
            laterFrom = tornEnd;
        } else if (tornHeadWithLostSector(bad, length)) {
            // The same head of zeros, and whole sectors of the frame lost as
            // well (its checksum cannot match): torn when it is the last
            // write, as a frame with a lost sector is below.
            m_end.tornTail = noFrameAfter();
        } else if (lostSectorInLengthField(bad, length)) {
            // The last write's first bytes reached the disk, the sector after
            // them, from inside its length field on, did not: torn when no
            // intact frame follows, as for a whole first sector of zeros.
            m_end.tornTail = noFrameAfter();
        } else if (cutShortBehindLostLengthBytes(bad, length)) {
            // The file ends inside the last write, and the length it reads
            // lost bytes to zeros: torn, as a write the file ends inside is,
            // when no intact frame follows.
            m_end.tornTail = noFrameAfter();
        } else if (known) {
            // A sector of the frame lost and nothing but zeros after it,
            // unless the frame checks out whole with another length that
            // ends it where the last write may end: its length field was
            // changed.
            m_end.tornTail = nonZeroEnd(bad + length) == bad + length && zeroSectorIn(bad, bad + length, bad + length)
                             && noFrameAfter() && !checksOutEndingAt(bad, length, lastWriteEnds(bad));
        } else if (length >= 8) {
            // The file ends inside the frame, unless its length field is
            // damaged: then intact frames come after it, or the frame checks
            // out whole with the length that ends it where the last write
            // may end (every byte of it reached the disk: a power cut turns
            // none into another byte that is not zero).
            m_end.tornTail = noFrameAfter() && !checksOutEndingAt(bad, length, lastWriteEnds(bad));
        } else {
            // A length field that cannot be: zeros from the frame's start, or
            // from a sector that begins inside the field, to the end of the
            // file (the frame's own end is not known).
            const qint64 zerosFrom = nonZeroEnd(bad);
            m_end.tornTail = zerosFrom <= bad || (zerosFrom + kSector - 1) / kSector * kSector < bad + 4;
        }
    }
    // A torn cut that drops frames which check out whole keeps a copy: frames
    // of its batch that checked out before the bad one, or frames after it
    // (the torn frame itself does not count). Only the rules that cut writes
    // after the torn one look for them; the others found no frame after it.
    const bool batchFramesApplied = m_batch.start >= 0 && bad > m_batch.frames;
    if (m_end.tornTail && (batchFramesApplied || laterFrom >= 0))
        m_end.dropsIntact = batchFramesApplied || checkedOutFrameFrom(laterFrom) != FrameSearch::NothingFound;
    if (m_batch.start >= 0 && m_end.bad > m_batch.start) {
        // Within a batch: the whole batch goes.
        m_end.bad = m_batch.start;
        m_end.applied = true;
    }
}

qint64 BoxReadableEnd::nonZeroEnd(qint64 from, qint64 to) const
{
    const qint64 fileSize = to < 0 ? m_file.size : to;
    if (m_file.inMemory) {
        qint64 at = fileSize;
        while (at > from && m_file.inMemory[at - 1] == 0)
            --at;
        return at;
    }
    auto buf = std::make_unique_for_overwrite<char[]>(kReadChunk);
    qint64 at = fileSize;
    while (at > from) {
        const qint64 start = std::max(from, at - static_cast<qint64>(kReadChunk));
        const size_t want = static_cast<size_t>(at - start);
        if (preadAll(m_file.fd, buf.get(), want, start) != static_cast<ssize_t>(want))
            return at; // unreadable: taken as not zero
        for (size_t i = want; i > 0; --i) {
            if (buf[i - 1] != 0)
                return start + static_cast<qint64>(i);
        }
        at = start;
    }
    return at;
}

BoxReadableEnd::HeadZeros BoxReadableEnd::zeroHead(qint64 at) const
{
    // Zeros from `at` to the end of its sector: at least the whole length
    // field, or as much of it as its sector holds when the rest reads 0 too
    // (a length field of zeros cannot start a frame).
    const qint64 fileSize = m_file.size;
    const qint64 sectorEnd = std::min((at / kSector + 1) * kSector, fileSize);
    const qint64 span = std::max(sectorEnd, std::min(at + 4, fileSize)) - at;
    FileWindow window(m_file, fileSize, kSector + 4);
    const char* p = window.bytes(at, span);
    if (!p || rd32(p) != 0 || !std::all_of(p, p + (sectorEnd - at), [](char c) { return c == 0; }))
        return HeadZeros::None;
    return at % kSector == 0 ? HeadZeros::WholeSector : HeadZeros::InsideSector;
}

bool BoxReadableEnd::zeroSectorIn(qint64 from, qint64 frameEnd, qint64 writeEnd) const
{
    FileWindow window(m_file, writeEnd, 128 * kSector);
    for (qint64 at = (from + kSector - 1) / kSector * kSector; at < frameEnd && at < writeEnd; at += kSector) {
        const qint64 to = std::min(at + kSector, writeEnd);
        const char* p = window.bytes(at, to - at);
        if (!p)
            return false; // unreadable: taken as not zero
        if (std::all_of(p, p + (to - at), [](char c) { return c == 0; }))
            return true;
    }
    return false;
}

BoxReadableEnd::FrameSearch BoxReadableEnd::searchFrames(qint64 first, bool checksumEach) const
{
    // Every offset from `first` on is tried as the start of a frame. Frames
    // that run on from it, header after header, to the end of the file (or
    // of its bytes that are not zero) are frames after the bad one: no single
    // write reads like that. Frames that run on for kRunOnFrames headers
    // without reaching it count once the first one checks out. Record bytes
    // that merely read as a header claiming megabytes run on no further, so
    // they cost no checksum; the bytes checksummed are bounded, and a search
    // that runs out of them cannot tell a torn write from damage. No frame
    // begins among the zeros that end the file (its length would read 0).
    const qint64 fileSize = m_file.size;
    const bool encrypted = m_file.encrypted;
    const qint64 zerosFrom = nonZeroEnd(first);
    FileWindow scan(m_file, fileSize, 1 << 20);
    FileWindow probe(m_file, fileSize, 4096);
    enum class RunOn { No, ToTheEnd, Long };
    const auto runsOn = [&](qint64 at) {
        for (int frames = 1;; ++frames) {
            if (at == fileSize || at == zerosFrom)
                return RunOn::ToTheEnd;
            if (frames == kRunOnFrames)
                return RunOn::Long;
            if (fileSize - at < 10)
                return RunOn::No;
            const char* head = probe.bytes(at, std::min<qint64>(11, fileSize - at));
            const uint32_t length = head ? plausibleFrame(head, at, fileSize, encrypted) : 0;
            if (length == 0)
                return RunOn::No;
            at += length;
        }
    };
    qint64 budget = kFrameSearchBudget;
    constexpr qint64 kSkipSpan = 64 * 1024;
    const qint64 scanEnd = std::min(fileSize - 10, zerosFrom - 1);
    for (qint64 at = first; at <= scanEnd; ++at) {
        const qint64 last = std::min(scanEnd, at + kSkipSpan - 1);
        const char* span = scan.bytes(at, last + 10 - at);
        if (!span)
            return FrameSearch::CannotTell;
        const qint64 fits = firstFittingLength(span, at, last, fileSize);
        if (fits > last) {
            at = last;
            continue;
        }
        at = fits;
        const char* head = scan.bytes(at, std::min<qint64>(11, fileSize - at));
        if (!head)
            return FrameSearch::CannotTell;
        const uint32_t length = plausibleFrame(head, at, fileSize, encrypted);
        if (length == 0)
            continue;
        const RunOn run = runsOn(at + length);
        if (run == RunOn::No)
            continue;
        if (run == RunOn::ToTheEnd && !checksumEach)
            return FrameSearch::Found;
        budget -= length;
        if (budget < 0)
            return FrameSearch::CannotTell;
        const std::optional<bool> intact = checksumMatches(at, length);
        if (!intact)
            return FrameSearch::CannotTell;
        if (!*intact)
            continue;
        if (!checksumEach || length > 6 + kBatchMarkerKeyLength + 12 + 4)
            return FrameSearch::Found;
        const char* frame = probe.bytes(at, length);
        if (!frame)
            return FrameSearch::CannotTell;
        if (batchMarkerLength(frame, length) < 0)
            return FrameSearch::Found;
    }
    return FrameSearch::NothingFound;
}

std::vector<qint64> BoxReadableEnd::lastWriteEnds(qint64 at) const
{
    // The end of the bytes that are not zeros, up to 4 bytes on (a checksum
    // may end in zero bytes), the end of the file (its new length survived,
    // its last bytes did not), and a sector boundary followed by the empty
    // batch marker that ends a write there (or by zeros where it was), with
    // nothing but zeros after it.
    const qint64 fileSize = m_file.size;
    const qint64 zerosFrom = nonZeroEnd(at + 4);
    std::vector<qint64> ends;
    for (qint64 end = zerosFrom; end <= std::min(zerosFrom + 4, fileSize); ++end)
        ends.push_back(end);
    if (ends.back() != fileSize)
        ends.push_back(fileSize);
    const QByteArray marker = batchMarker(0, m_file.seed);
    const qint64 padded = (zerosFrom - 1) / kSector * kSector;
    if (padded > at && padded + marker.size() <= fileSize
        && nonZeroEnd(padded + marker.size()) == padded + marker.size()) {
        FileWindow window(m_file, fileSize, marker.size());
        const char* p = window.bytes(padded, marker.size());
        if (p && memcmp(p, marker.constData(), static_cast<size_t>(marker.size())) == 0)
            ends.push_back(padded);
    }
    const qint64 lostMarker = fileSize - marker.size();
    if (lostMarker > at && lostMarker % kSector == 0 && zerosFrom <= lostMarker)
        ends.push_back(lostMarker);
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    return ends;
}

qint64 BoxReadableEnd::tornHeadAcrossSector(qint64 at, uint32_t length) const
{
    // The bytes of the length field before the boundary read as zeros, the
    // ones after it do not (a length of 0 is the zero-head rule's).
    const qint64 fileSize = m_file.size;
    const uint32_t lowBytes = lengthBytesBeforeBoundary(at);
    if (length == 0 || lowBytes == 0 || fileSize - at < 4 || (length & lowBytes) != 0)
        return -1;
    // The frame's true length is the one its field reads plus what the zeros
    // hid. It ends where the writes after it begin: at a frame header (the
    // next write, or the empty batch marker that ends a write on a sector
    // boundary), where the last write ends (lastWriteEnds), or, less likely,
    // on a sector boundary that reads zeros (the sector of that marker and
    // the next write's head lost as well). Each such end is checksummed, the
    // likely ones first; the bytes checksummed after the first are bounded
    // by the search budget.
    const qint64 first = std::max(at + qint64(length) + 1, at + 10);
    const qint64 last = std::min(at + qint64(length) + qint64(lowBytes), fileSize);
    if (first > last)
        return -1;
    std::vector<qint64> ends;
    for (const qint64 end : lastWriteEnds(at)) {
        if (end >= first && end <= last)
            ends.push_back(end);
    }
    FileWindow scan(m_file, fileSize, 1 << 20);
    constexpr qint64 kSkipSpan = 64 * 1024;
    for (qint64 end = first; end <= std::min(last, fileSize - 10); ++end) {
        const qint64 spanEnd = std::min({last, fileSize - 10, end + kSkipSpan - 1});
        const char* span = scan.bytes(end, spanEnd + 10 - end);
        if (!span)
            return -1; // unreadable: taken as damage
        end = firstFittingLength(span, end, spanEnd, fileSize);
        if (end > spanEnd) {
            end = spanEnd;
            continue;
        }
        const char* head = scan.bytes(end, std::min<qint64>(11, fileSize - end));
        if (head && plausibleFrame(head, end, fileSize, m_file.encrypted) != 0)
            ends.push_back(end);
    }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    const size_t likely = ends.size();
    for (qint64 end = (first + kSector - 1) / kSector * kSector; end <= last; end += kSector) {
        const qint64 n = std::min<qint64>(4, fileSize - end);
        const char* p = n > 0 ? scan.bytes(end, n) : nullptr;
        if (p && std::all_of(p, p + n, [](char c) { return c == 0; })
            && !std::binary_search(ends.begin(), ends.begin() + static_cast<std::ptrdiff_t>(likely), end))
            ends.push_back(end);
    }
    qint64 checksummed = 0;
    for (const qint64 end : ends) {
        const qint64 whole = end - at;
        if (checksummed > 0 && checksummed + whole > kFrameSearchBudget)
            return -1;
        checksummed += whole;
        if (checksumMatches(at, uint32_t(whole), true).value_or(false))
            return end;
    }
    return -1;
}

bool BoxReadableEnd::tornHeadWithLostSector(qint64 at, uint32_t length) const
{
    // The bytes of the length field before the boundary read as zeros, the
    // ones after it do not (a length of 0 is the zero-head rule's).
    const qint64 boundary = (at / kSector + 1) * kSector;
    const qint64 fileSize = m_file.size;
    const uint32_t lowBytes = lengthBytesBeforeBoundary(at);
    if (length == 0 || lowBytes == 0 || fileSize - at < 11 || (length & lowBytes) != 0)
        return false;
    FileWindow window(m_file, fileSize, kSector);
    const char* first = window.bytes(at, 11);
    if (!first)
        return false;
    char head[11];
    memcpy(head, first, sizeof head);
    // The lengths that end the frame where the last write may end, that the
    // field's bytes after the boundary agree with (longer than it reads: the
    // zeros hid bytes that were not) and with which its header begins a
    // frame.
    std::vector<qint64> ends;
    for (const qint64 end : lastWriteEnds(at)) {
        const qint64 whole = end - at;
        if (whole <= qint64(length) || whole > qint64(UINT32_MAX) || (uint32_t(whole) & ~lowBytes) != length)
            continue;
        const auto own = static_cast<uint32_t>(whole);
        memcpy(head, &own, 4);
        if (plausibleFrame(head, at, end, m_file.encrypted) == own)
            ends.push_back(end);
    }
    if (ends.empty())
        return false;
    // A sector of the frame read back as zeros: its last one, from a
    // boundary to its end, or a whole one from the boundary on (looked for
    // once, below the furthest end).
    const auto zeros = [](const char* p, qint64 n) {
        return p && std::all_of(p, p + n, [](char c) { return c == 0; });
    };
    for (const qint64 end : ends) {
        const qint64 lastSector = std::max(boundary, (end - 1) / kSector * kSector);
        if (zeros(window.bytes(lastSector, end - lastSector), end - lastSector))
            return true;
    }
    FileWindow scan(m_file, ends.back(), 128 * kSector);
    for (qint64 s = boundary; s + kSector <= ends.back(); s += kSector) {
        const char* p = scan.bytes(s, kSector);
        if (!p)
            return false; // unreadable: taken as damage
        if (zeros(p, kSector))
            return true; // inside the frame with the furthest end
    }
    return false;
}

bool BoxReadableEnd::lostSectorInLengthField(qint64 at, uint32_t length) const
{
    // The bytes of the length field after the boundary read as zeros, as
    // does the sector they begin, up to the frame's end.
    const qint64 sectorEnd = (at / kSector + 1) * kSector;
    const uint32_t lowBytes = lengthBytesBeforeBoundary(at);
    if (lowBytes == 0 || m_file.size - at < 4 || (length & ~lowBytes) != 0)
        return false;
    // The frame is the last write: it ends where lastWriteEnds says, with a
    // length longer than its first bytes can hold (a shorter one reads whole)
    // that agrees with them.
    for (const qint64 end : lastWriteEnds(at)) {
        const qint64 whole = end - at;
        if (whole <= qint64(lowBytes) || whole > qint64(UINT32_MAX) || (uint32_t(whole) & lowBytes) != length)
            continue;
        if (nonZeroEnd(sectorEnd, std::min(sectorEnd + kSector, end)) == sectorEnd)
            return true;
    }
    return false;
}

bool BoxReadableEnd::checksOutEndingAt(qint64 at, uint32_t length, const std::vector<qint64>& ends) const
{
    // Only a length with which the frame's header could begin a frame of
    // this box is checksummed. One pass over the frame's bytes serves every
    // end: the checksum of its bytes after the length field runs on from end
    // to end, and the one of each length is joined to it.
    const qint64 fileSize = m_file.size;
    FileWindow window(m_file, fileSize, 1 << 20);
    char head[11];
    const qint64 headLength = std::min<qint64>(sizeof head, fileSize - at);
    const char* first = headLength >= 10 ? window.bytes(at, headLength) : nullptr;
    if (!first)
        return false;
    memcpy(head, first, static_cast<size_t>(headLength));
    uLong body = 0; // over [at + 4, done)
    qint64 done = at + 4;
    for (const qint64 end : ends) {
        const qint64 whole = end - at;
        if (whole < 10 || whole > qint64(UINT32_MAX) || whole == qint64(length) || end > fileSize)
            continue;
        const auto own = static_cast<uint32_t>(whole);
        memcpy(head, &own, 4);
        if (plausibleFrame(head, at, end, m_file.encrypted) != own)
            continue;
        for (qint64 n; (n = std::min<qint64>(end - 4 - done, 1 << 20)) > 0; done += n) {
            const char* p = window.bytes(done, n);
            if (!p)
                return false; // unreadable: taken as not whole
            body = boxCrc32(static_cast<uint32_t>(body), p, static_cast<size_t>(n));
        }
        const uLong crc = crc32_combine(boxCrc32(m_file.seed, &own, 4), body, static_cast<z_off_t>(end - 4 - at - 4));
        const char* stored = window.bytes(end - 4, 4);
        if (stored && static_cast<uint32_t>(crc) == rd32(stored))
            return true;
    }
    return false;
}

std::optional<bool> BoxReadableEnd::checksumMatches(qint64 at, uint32_t length, bool ownLengthField) const
{
    // With `ownLengthField` the frame's first four bytes are taken to hold
    // its length, whatever the file holds there.
    uint32_t crc = m_file.seed;
    qint64 done = 0;
    if (ownLengthField) {
        crc = boxCrc32(crc, &length, 4);
        done = 4;
    }
    if (m_file.inMemory) {
        crc = boxCrc32(crc, m_file.inMemory + at + done, static_cast<size_t>(length - 4 - done));
        return crc == rd32(m_file.inMemory + at + length - 4);
    }
    // Read in pieces: a frame of any size costs one buffer.
    const size_t piece = std::min<size_t>(length, 1 << 20);
    auto buf = std::make_unique_for_overwrite<char[]>(piece);
    const qint64 body = length - 4;
    while (done < body) {
        const size_t want = static_cast<size_t>(std::min<qint64>(static_cast<qint64>(piece), body - done));
        if (preadAll(m_file.fd, buf.get(), want, at + done) != static_cast<ssize_t>(want))
            return std::nullopt;
        crc = boxCrc32(crc, buf.get(), want);
        done += static_cast<qint64>(want);
    }
    char stored[4];
    if (preadAll(m_file.fd, stored, 4, at + body) != 4)
        return std::nullopt;
    return crc == rd32(stored);
}

bool BoxReadableEnd::cutShortBehindLostLengthBytes(qint64 at, uint32_t length) const
{
    // Only a file cut on a sector boundary: a power cut keeps a prefix of
    // the write whole sectors at a time. A frame that ends there with a byte
    // changed is left to the rules above (damage).
    const qint64 fileSize = m_file.size;
    const qint64 boundary = (at / kSector + 1) * kSector;
    const uint32_t lowBytes = lengthBytesBeforeBoundary(at);
    if (fileSize % kSector != 0 || lowBytes == 0 || fileSize - at < 5 || length == 0)
        return false;
    if ((length & lowBytes) == 0) {
        // The bytes before the boundary read as zeros; the length they may
        // hide reaches past the end of the file (one that reads past it
        // already is the plain cut's), and the key type after them is one.
        if (qint64(length) > fileSize - at || qint64(length) + lowBytes <= fileSize - at)
            return false;
        FileWindow window(m_file, fileSize, 8);
        const char* p = window.bytes(at + 4, 1);
        return p && (p[0] == 0 || p[0] == 1);
    }
    // The bytes from the boundary on read as zeros, with the sector they
    // begin (or up to the end of the file).
    return (length & ~lowBytes) == 0 && nonZeroEnd(boundary, std::min(boundary + kSector, fileSize)) == boundary;
}

} // namespace rudo
