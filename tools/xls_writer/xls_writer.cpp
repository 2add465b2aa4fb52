/*
 * Builds Excel 97 (BIFF8) workbooks in memory and wraps them in an OLE compound file. The small
 * builders each return one complete record, and the caller joins cell records into the cells of a
 * sheet. workbookStream puts the globals in front of the sheets and fills in their offsets, and
 * compoundFile then spreads the streams over sectors. They share no state; all integers are
 * written low byte first, whatever the host's byte order.
 */
#include "xls_writer.h"

#include <algorithm>
#include <cstring>

namespace rudo::xlsw {

namespace {
// Marks of the compound file format: end of a chain, unused entry, and sectors occupied by the FAT
// and by the DIFAT.
constexpr std::uint32_t kEnd = 0xFFFFFFFE;
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr int kMaxRecordData = 8224;

QByteArray cellHead(int row, int column, std::uint16_t xf = 15)
{
    return u16(std::uint16_t(row)) + u16(std::uint16_t(column)) + u16(xf);
}

// One character above U+00FF makes the whole string two bytes per character: "ç" (U+00E7) still
// fits in one, "ş" (U+015F) does not.
bool needsWide(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
}

// Writes bare characters, without length or option byte. The narrow form keeps only the low byte,
// so it is lossless only where needsWide is false.
QByteArray chars(const QString& text, int from, int count, bool wide)
{
    QByteArray out;
    for (int i = from; i < from + count; ++i) {
        if (wide)
            out += u16(text[i].unicode());
        else
            out += char(text[i].unicode() & 0xFF);
    }
    return out;
}

// Overwrites bytes in place; the buffer must already reach at + 3.
void put32(QByteArray& b, std::int64_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[qsizetype(at + i)] = char((v >> (8 * i)) & 0xFF);
}
void put16(QByteArray& b, std::int64_t at, std::uint16_t v)
{
    b[qsizetype(at)] = char(v & 0xFF);
    b[qsizetype(at + 1)] = char(v >> 8);
}

// Rounds up for a >= 0 and b > 0: 513 bytes need 2 sectors of 512, 0 bytes need none.
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }
} // namespace

QByteArray u16(std::uint16_t v) { return QByteArray(1, char(v & 0xFF)) + char(v >> 8); }

QByteArray u32(std::uint32_t v)
{
    QByteArray b(4, '\0');
    put32(b, 0, v);
    return b;
}

QByteArray f64(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    QByteArray b(8, '\0');
    for (int i = 0; i < 8; ++i)
        b[i] = char((bits >> (8 * i)) & 0xFF);
    return b;
}

// The length field counts the data without the four bytes of type and length, and has 16 bits, so
// longer data must be split by the caller.
QByteArray record(std::uint16_t type, const QByteArray& data)
{
    return u16(type) + u16(std::uint16_t(data.size())) + data;
}

QByteArray bof(std::uint16_t substream)
{
    return record(0x0809, u16(0x0600) + u16(substream) + u16(0x0DBB) + u16(0x07CC) + u32(0) + u32(0x06));
}

QByteArray eof() { return record(0x000A, {}); }

// The length is in characters, not bytes. The caller chooses the width; needsWide is not consulted
// here.
QByteArray cellString(const QString& text, bool wide)
{
    return u16(std::uint16_t(text.size())) + char(wide ? 1 : 0) + chars(text, 0, int(text.size()), wide);
}

// The index is the zero-based position of the text in the shared string table.
QByteArray labelSst(int row, int column, std::uint32_t index)
{
    return record(0x00FD, cellHead(row, column) + u32(index));
}

QByteArray label(int row, int column, const QString& text, bool wide)
{
    return record(0x0204, cellHead(row, column) + cellString(text, wide));
}

QByteArray number(int row, int column, double value) { return record(0x0203, cellHead(row, column) + f64(value)); }

// rkValue is already encoded: bit 0 means divided by 100, bit 1 means integer, and the upper 30
// bits hold the value. The integer 5 is 5 * 4 + 2 = 22.
QByteArray rk(int row, int column, std::uint32_t rkValue)
{
    return record(0x027E, cellHead(row, column) + u32(rkValue));
}

// Row and first column are stored once, then a format and value per cell, then the last column:
// three values from column 2 end with 4. The list needs at least one value, or the last column
// falls before the first.
QByteArray mulRk(int row, int firstColumn, const std::vector<std::uint32_t>& rkValues)
{
    QByteArray data = u16(std::uint16_t(row)) + u16(std::uint16_t(firstColumn));
    for (std::uint32_t v : rkValues)
        data += u16(15) + u32(v);
    data += u16(std::uint16_t(firstColumn + int(rkValues.size()) - 1));
    return record(0x00BD, data);
}

QByteArray boolErr(int row, int column, std::uint8_t value, bool isError)
{
    return record(0x0205, cellHead(row, column) + char(value) + char(isError ? 1 : 0));
}

// Only the cached result is stored; the final zero is the length of the formula expression, which
// is therefore empty.
QByteArray formulaNumber(int row, int column, double value)
{
    return record(0x0006, cellHead(row, column) + f64(value) + u16(0) + u32(0) + u16(0));
}

// 0xFFFF in the top two bytes tells a reader that the eight result bytes are not a double; byte 0
// then gives the type and byte 2 the value. For a string result the text follows in a
// stringRecord.
QByteArray formulaSpecial(int row, int column, std::uint8_t resultType, std::uint8_t value)
{
    QByteArray result(8, '\0');
    result[0] = char(resultType);
    result[2] = char(value);
    result[6] = char(0xFF);
    result[7] = char(0xFF);
    return record(0x0006, cellHead(row, column) + result + u16(0) + u32(0) + u16(0));
}

QByteArray stringRecord(const QString& text, bool wide) { return record(0x0207, cellString(text, wide)); }

// FILEPASS marks a workbook as encrypted. The 52 bytes are constant filler, and nothing here
// encrypts the other records.
QByteArray filePass() { return record(0x002F, u16(1) + QByteArray(52, '\x11')); }

QByteArray sstHeader(std::uint32_t total, std::uint32_t unique) { return u32(total) + u32(unique); }

// The first piece becomes the SST record and must start with sstHeader; the others become CONTINUE
// records. Where to split is the caller's decision.
QByteArray sharedStringPieces(const std::vector<QByteArray>& pieces)
{
    QByteArray out;
    for (size_t i = 0; i < pieces.size(); ++i)
        out += record(i == 0 ? 0x00FC : 0x003C, pieces[i]);
    return out;
}

// Strings keep their order and duplicates stay, so a string's position in the list is its index
// for labelSst.
QByteArray sharedStringTable(const std::vector<QString>& strings)
{
    std::vector<QByteArray> pieces;
    QByteArray current = sstHeader(std::uint32_t(strings.size()), std::uint32_t(strings.size()));
    for (const QString& s : strings) {
        const bool wide = needsWide(s);
        const int width = wide ? 2 : 1;
        const QByteArray head = u16(std::uint16_t(s.size())) + char(wide ? 1 : 0);
        // A string header never splits, and keeps its first character with it.
        if (current.size() + head.size() + (s.isEmpty() ? 0 : width) > kMaxRecordData) {
            // The new piece starts with a string header, so it takes no extra option byte, unlike
            // a piece that resumes in mid-string.
            pieces.push_back(current);
            current.clear();
        }
        current += head;
        int done = 0;
        while (done < s.size()) {
            // The division keeps a wide character whole: with 8223 bytes used, one byte is left,
            // room is 0 and the piece closes one byte short.
            const int room = int((kMaxRecordData - current.size()) / width);
            if (room == 0) {
                pieces.push_back(current);
                current = QByteArray(1, char(wide ? 1 : 0)); // the continuation's option byte
                continue;
            }
            const int n = std::min(room, int(s.size()) - done);
            current += chars(s, done, n, wide);
            done += n;
        }
    }
    // Pushed even without strings, so an empty list still gives a table with its header.
    pieces.push_back(current);
    return sharedStringPieces(pieces);
}

QByteArray workbookStream(const std::vector<SheetSpec>& sheets, const QByteArray& globalsExtra)
{
    QByteArray globals = bof(0x0005);
    std::vector<std::int64_t> offsetSlots; // where each BOUNDSHEET keeps its stream offset
    for (size_t i = 0; i < sheets.size(); ++i) {
        const QByteArray name = "Sheet" + QByteArray::number(qulonglong(i + 1));
        // The record is appended next; skipping its type and length gives the place of the zero
        // offset that is filled in later.
        offsetSlots.push_back(globals.size() + 4);
        globals += record(0x0085,
                          u32(0) + char(sheets[i].hidden) + char(sheets[i].type) + char(name.size()) + char(0) + name);
    }
    globals += globalsExtra;
    globals += eof();

    QByteArray body;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const std::uint16_t kind = sheets[i].type == 2 ? 0x0020 : (sheets[i].type == 6 ? 0x0006 : 0x0010);
        // The globals must have their final size by now, since offsets count from the start of the
        // stream. With one sheet and no extra records they take 20 + 18 + 4 bytes, so the sheet
        // starts at 42.
        put32(globals, offsetSlots[i], std::uint32_t(globals.size() + body.size()));
        body += bof(kind) + sheets[i].cells + eof();
    }
    return globals + body;
}

std::int64_t CfbFile::fatEntryOffset(std::uint32_t n) const
{
    const std::uint32_t perSector = std::uint32_t(sectorSize / 4);
    return sectorOffset(fatSectors.at(n / perSector)) + 4 * (n % perSector);
}

void CfbFile::setU32(std::int64_t at, std::uint32_t v) { put32(bytes, at, v); }
void CfbFile::setU16(std::int64_t at, std::uint16_t v) { put16(bytes, at, v); }

// Counts every kind of sector first, then numbers them, then writes the bytes. The sectors lie in
// the order FAT, DIFAT, directory, mini FAT, mini stream container, regular streams.
CfbFile compoundFile(const std::vector<CfbStream>& streams, const CfbOptions& options)
{
    const std::int64_t ss = std::int64_t(1) << options.sectorShift;
    const std::int64_t mini = std::int64_t(1) << options.miniShift;
    const std::int64_t perSector = ss / 4;

    CfbFile out;
    out.sectorSize = int(ss);

    // The mini stream container and each stream's place.
    QByteArray container;
    // -1 means not in the mini stream. Empty streams keep it too, and end up with no sectors and
    // kEnd as their start.
    std::vector<std::int64_t> miniStart(streams.size(), -1);
    std::vector<std::int64_t> miniCount(streams.size(), 0);
    for (size_t i = 0; i < streams.size(); ++i) {
        const QByteArray& data = streams[i].data;
        if (data.size() >= std::int64_t(options.miniCutoff) || data.isEmpty())
            continue;
        miniStart[i] = container.size() / mini;
        miniCount[i] = ceilDiv(data.size(), mini);
        container += data;
        // Padding starts the next stream on a mini sector boundary and keeps the divisions of the
        // container size by mini exact.
        container += QByteArray(qsizetype(miniCount[i] * mini - data.size()), '\0');
    }
    const std::int64_t miniSectors = container.size() / mini;
    const std::int64_t miniFatSectors = ceilDiv(miniSectors * 4, ss);
    const std::int64_t containerSectors = ceilDiv(container.size(), ss);
    const std::int64_t dirSectors = ceilDiv(std::int64_t(streams.size() + 1) * 128, ss);
    std::vector<std::int64_t> regularCount(streams.size(), 0);
    std::int64_t regularSectors = 0;
    for (size_t i = 0; i < streams.size(); ++i) {
        if (miniStart[i] < 0) {
            regularCount[i] = ceilDiv(streams[i].data.size(), ss);
            regularSectors += regularCount[i];
        }
    }
    const std::int64_t dataSectors = dirSectors + miniFatSectors + containerSectors + regularSectors;
    std::int64_t f = 1;
    std::int64_t d = 0;
    // The FAT also needs entries for its own and the DIFAT's sectors, so the smallest sufficient
    // size is searched. With 128 entries per sector, 127 data sectors need one FAT sector, but 128
    // need two.
    for (;; ++f) {
        // The header lists 109 FAT sectors; a DIFAT sector lists the rest, less one slot for the
        // link to the next.
        d = f > 109 ? ceilDiv(f - 109, perSector - 1) : 0;
        if (f * perSector >= dataSectors + f + d)
            break;
    }
    const std::int64_t total = f + d + dataSectors;
    std::vector<std::uint32_t> fat(size_t(f * perSector), kFree);
    std::int64_t next = 0;
    for (std::int64_t i = 0; i < f; ++i) {
        out.fatSectors.push_back(std::uint32_t(next));
        fat[size_t(next++)] = kFatSector;
    }
    std::vector<std::uint32_t> difat;
    for (std::int64_t i = 0; i < d; ++i) {
        difat.push_back(std::uint32_t(next));
        fat[size_t(next++)] = kDifatSector;
    }
    // Reserves consecutive sectors and links them: three from sector 5 give 5 to 6, 6 to 7, 7 to
    // end, and return 5. The copies below rely on this lack of gaps.
    const auto chain = [&](std::int64_t count) -> std::uint32_t {
        if (count == 0)
            return kEnd;
        const std::int64_t start = next;
        for (std::int64_t i = 0; i < count; ++i)
            fat[size_t(start + i)] = i + 1 < count ? std::uint32_t(start + i + 1) : kEnd;
        next += count;
        return std::uint32_t(start);
    };
    out.directoryStart = chain(dirSectors);
    const std::uint32_t miniFatStart = chain(miniFatSectors);
    const std::uint32_t containerStart = chain(containerSectors);
    std::vector<std::uint32_t> regularStart(streams.size(), kEnd);
    for (size_t i = 0; i < streams.size(); ++i) {
        if (miniStart[i] < 0)
            regularStart[i] = chain(regularCount[i]);
    }

    // Sector 0 begins after the header, which fills a whole sector when sectors are larger than
    // 512 bytes.
    const std::int64_t headerSize = std::max<std::int64_t>(512, ss);
    QByteArray& bytes = out.bytes;
    bytes = QByteArray(qsizetype(headerSize + total * ss), '\0');
    std::memcpy(bytes.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    put16(bytes, 24, 0x003E);
    put16(bytes, 26, ss == 512 ? 3 : 4);
    put16(bytes, 28, 0xFFFE);
    put16(bytes, 30, std::uint16_t(options.sectorShift));
    put16(bytes, 32, std::uint16_t(options.miniShift));
    put32(bytes, 44, std::uint32_t(f));
    put32(bytes, 48, out.directoryStart);
    put32(bytes, 56, options.miniCutoff);
    put32(bytes, 60, miniFatStart);
    put32(bytes, 64, std::uint32_t(miniFatSectors));
    put32(bytes, 68, difat.empty() ? kEnd : difat.front());
    put32(bytes, 72, std::uint32_t(d));
    for (int i = 0; i < 109; ++i)
        put32(bytes, 76 + 4 * i, i < f ? out.fatSectors[size_t(i)] : kFree);

    const auto at = [&](std::uint32_t sector) { return headerSize + std::int64_t(sector) * ss; };
    for (std::int64_t k = 0; k < d; ++k) {
        const std::int64_t base = at(difat[size_t(k)]);
        for (std::int64_t j = 0; j < perSector - 1; ++j) {
            const std::int64_t index = 109 + k * (perSector - 1) + j;
            put32(bytes, base + 4 * j, index < f ? out.fatSectors[size_t(index)] : kFree);
        }
        put32(bytes, base + 4 * (perSector - 1), k + 1 < d ? difat[size_t(k + 1)] : kEnd);
    }
    for (std::int64_t i = 0; i < f; ++i) {
        const std::int64_t base = at(out.fatSectors[size_t(i)]);
        for (std::int64_t j = 0; j < perSector; ++j)
            put32(bytes, base + 4 * j, fat[size_t(i * perSector + j)]);
    }

    // Directory: the root, then the streams as a chain of right siblings.
    const std::int64_t dirBase = at(out.directoryStart);
    // Covers unused entries too. All ones means no sibling or child here, while a zero would refer
    // to entry 0, the root.
    for (std::int64_t e = 0; e < dirSectors * ss / 128; ++e) {
        put32(bytes, dirBase + 128 * e + 68, kFree);
        put32(bytes, dirBase + 128 * e + 72, kFree);
        put32(bytes, dirBase + 128 * e + 76, kFree);
    }
    const auto entry = [&](int index, const QString& name, std::uint8_t type, std::uint32_t start, std::uint32_t size) {
        const std::int64_t base = dirBase + 128 * index;
        for (int i = 0; i < name.size() && i < 31; ++i)
            put16(bytes, base + 2 * i, name[i].unicode());
        // The size is in bytes and includes the terminating zero, already present in the zeroed
        // buffer: "Workbook" gives 18.
        put16(bytes, base + 64, std::uint16_t((std::min<int>(int(name.size()), 31) + 1) * 2));
        bytes[qsizetype(base + 66)] = char(type);
        bytes[qsizetype(base + 67)] = char(1);
        put32(bytes, base + 116, start);
        put32(bytes, base + 120, size);
    };
    // The root's start and size describe the mini stream container.
    entry(0, QStringLiteral("Root Entry"), 5, container.isEmpty() ? kEnd : containerStart,
          std::uint32_t(container.size()));
    if (!streams.empty())
        put32(bytes, dirBase + 76, 1);
    for (size_t i = 0; i < streams.size(); ++i) {
        const bool isMini = miniStart[i] >= 0;
        // A mini sector number counts inside the container, a regular one in the file, so
        // streamStarts must be read together with inMiniStream.
        const std::uint32_t start = isMini ? std::uint32_t(miniStart[i]) : regularStart[i];
        entry(int(i) + 1, streams[i].name, 2, start, std::uint32_t(streams[i].data.size()));
        if (i + 1 < streams.size())
            put32(bytes, dirBase + 128 * std::int64_t(i + 1) + 72, std::uint32_t(i + 2));
        out.streamStarts.push_back(start);
        out.inMiniStream.push_back(isMini);
    }

    // Mini FAT and container.
    if (miniFatSectors > 0) {
        std::vector<std::uint32_t> miniFat(size_t(miniFatSectors * perSector), kFree);
        for (size_t i = 0; i < streams.size(); ++i) {
            for (std::int64_t k = 0; k < miniCount[i]; ++k)
                miniFat[size_t(miniStart[i] + k)] = k + 1 < miniCount[i] ? std::uint32_t(miniStart[i] + k + 1) : kEnd;
        }
        for (std::int64_t k = 0; k < std::int64_t(miniFat.size()); ++k)
            put32(bytes, at(miniFatStart + std::uint32_t(k / perSector)) + 4 * (k % perSector), miniFat[size_t(k)]);
        std::memcpy(bytes.data() + at(containerStart), container.constData(), size_t(container.size()));
    }
    for (size_t i = 0; i < streams.size(); ++i) {
        // An empty stream has kEnd as its start, which is no position in the buffer.
        if (miniStart[i] < 0 && !streams[i].data.isEmpty())
            std::memcpy(bytes.data() + at(regularStart[i]), streams[i].data.constData(),
                        size_t(streams[i].data.size()));
    }
    return out;
}

QByteArray xlsFile(const QByteArray& cells, const QByteArray& globalsExtra)
{
    return compoundFile({{QStringLiteral("Workbook"), workbookStream({{cells}}, globalsExtra)}}).bytes;
}

} // namespace rudo::xlsw
