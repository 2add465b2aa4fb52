/*
 * Reads the cell values of a legacy .xls workbook from bytes in memory. The compound file layer
 * follows sector chains to extract the workbook stream; that stream is then walked record by
 * record, first for sheet offsets and shared strings, then once per sheet to fill a grid of cells.
 * Raw reads go through a bounds-checked view that throws a private type, and the public functions
 * turn this into a message for the phase that failed. One memory budget is shared by the string
 * table and all the sheets, so the order of reading also decides what is counted first.
 */
#include "core/xls_book.h"

#include "core/read_budget.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace rudo {

namespace {

const QString kNotXls = QStringLiteral("Dosya açılamadı; geçerli bir .xls değil.");
const QString kContentUnreadable = QStringLiteral("Dosya bozuk görünüyor; .xls içeriği okunamadı.");
const QString kSheetsUnreadable = QStringLiteral("Dosya bozuk görünüyor; sayfalar okunamadı.");
// A book whose cells would take more than XlsBook::kMaxBytes: the same words as the XLSX reader's.
const QString kTooBig = QStringLiteral("Dosya açılamadı; içeriği çok büyük.");
const QString kChainLoop = QStringLiteral("Dosya bozuk görünüyor (sektör zinciri döngüde).");
const QString kNoWorkbook = QStringLiteral("Dosyada Excel çalışma kitabı bulunamadı.");
const QString kNoRoot = QStringLiteral("Dosya bozuk görünüyor (kök giriş yok).");
const QString kPassword = QStringLiteral("Dosya parola korumalı; korumayı kaldırıp yeniden kaydedin.");
const QString kSstShort = QStringLiteral("Dosya bozuk görünüyor (dize tablosu eksik).");

// These two values end a chain wherever a sector number is expected. Both lie above the length of
// the sector table that is built below.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFree = 0xFFFFFFFF;
// Bounds the walk through the linked table sectors, whose links could otherwise run in a circle
// without adding an entry.
constexpr int kMaxDifatSectors = 100000;

// A read outside the bytes present; each phase turns it into its own message.
struct OutOfBounds {};

// Little-endian reads over a byte range, each checked against its end.
class Bytes {
public:
    // A view without ownership: the bytes must outlive it and every record taken from it.
    Bytes(const char* data, std::int64_t size) : m_data(reinterpret_cast<const unsigned char*>(data)), m_size(size) {}
    explicit Bytes(const QByteArray& bytes) : Bytes(bytes.constData(), bytes.size()) {}

    std::int64_t size() const { return m_size; }
    const unsigned char* data() const { return m_data; }

    std::uint8_t u8(std::int64_t at) const
    {
        need(at, 1);
        return m_data[at];
    }
    std::uint16_t u16(std::int64_t at) const
    {
        need(at, 2);
        return std::uint16_t(m_data[at] | (m_data[at + 1] << 8));
    }
    std::uint32_t u32(std::int64_t at) const
    {
        need(at, 4);
        return std::uint32_t(m_data[at]) | (std::uint32_t(m_data[at + 1]) << 8) | (std::uint32_t(m_data[at + 2]) << 16)
               | (std::uint32_t(m_data[at + 3]) << 24);
    }
    double f64(std::int64_t at) const
    {
        need(at, 8);
        std::uint64_t bits = 0;
        // Goes from the highest byte down, so the result does not depend on the machine's byte
        // order. The bits are then copied into the double, since the source may be unaligned.
        for (int i = 7; i >= 0; --i)
            bits = (bits << 8) | m_data[at + i];
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

private:
    void need(std::int64_t at, std::int64_t n) const
    {
        // Written as a subtraction so that a huge offset cannot overflow. With 10 bytes, a 4-byte
        // read may start at 6 at the latest; at 8 it throws.
        if (at < 0 || n > m_size || at > m_size - n)
            throw OutOfBounds{};
    }

    const unsigned char* m_data;
    std::int64_t m_size;
};

// ---------------------------------------------------------------------------
// The compound file.

class CompoundFile {
public:
    // Builds the complete sector table up front, so that chain() can follow any chain by index.
    // The file is held by reference and must outlive this object.
    explicit CompoundFile(const QByteArray& file) : m_file(file), m_bytes(file)
    {
        const int sectorShift = m_bytes.u16(30);
        const int miniShift = m_bytes.u16(32);
        // Sizes outside the format's range would divide by zero or overflow.
        if (sectorShift < 7 || sectorShift > 16 || miniShift < 1 || miniShift > sectorShift)
            throw OutOfBounds{};
        // The header stores sizes as powers of two: a shift of 9 means 512-byte sectors, a shift
        // of 6 means 64-byte mini sectors.
        m_sectorSize = std::int64_t(1) << sectorShift;
        m_miniSize = std::int64_t(1) << miniShift;
        const std::uint32_t fatCount = m_bytes.u32(44);
        m_firstDirectory = m_bytes.u32(48);
        m_miniCutoff = m_bytes.u32(56);
        m_firstMiniFat = m_bytes.u32(60);
        const std::uint32_t firstDifat = m_bytes.u32(68);
        // The FAT can never need more sectors than the file has.
        if (std::int64_t(fatCount) > m_bytes.size() / m_sectorSize)
            throw OutOfBounds{};

        std::vector<std::uint32_t> fatSectors;
        // The header has room for 109 table sector numbers, from byte 76 to byte 511. Free slots
        // are passed over and do not count towards fatCount.
        for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i) {
            const std::uint32_t s = m_bytes.u32(76 + 4 * i);
            if (s != kFree)
                fatSectors.push_back(s);
        }
        const std::int64_t perSector = m_sectorSize / 4;
        std::uint32_t difat = firstDifat;
        for (int visited = 0; fatSectors.size() < fatCount && visited < kMaxDifatSectors; ++visited) {
            if (difat == kEndOfChain || difat == kFree)
                break;
            const std::int64_t start = sectorStart(difat);
            // The last word of each such sector links to the next one. A 512-byte sector has 128
            // words, so 127 are entries and word 127 is the link.
            for (std::int64_t j = 0; j < perSector - 1 && fatSectors.size() < fatCount; ++j) {
                const std::uint32_t s = m_bytes.u32(start + 4 * j);
                if (s != kFree)
                    fatSectors.push_back(s);
            }
            difat = m_bytes.u32(start + 4 * (perSector - 1));
        }

        // fatCount was checked against the file size, so this reservation cannot exceed what the
        // file itself could hold. Entry n of the table names the sector that follows sector n,
        // which makes the order of fatSectors essential.
        m_fat.reserve(fatSectors.size() * size_t(perSector));
        for (std::uint32_t s : fatSectors) {
            const std::int64_t start = sectorStart(s);
            for (std::int64_t j = 0; j < perSector; ++j)
                m_fat.push_back(m_bytes.u32(start + 4 * j));
        }
        // A chain of distinct sectors inside the file cannot be longer than this.
        m_sectorsInFile = std::max<std::int64_t>(0, (m_bytes.size() + m_sectorSize - 1) / m_sectorSize - 1);
    }

    // The bytes of the chain from start, cut to size when given.
    QByteArray chain(std::uint32_t start, std::optional<std::int64_t> size = std::nullopt) const
    {
        QByteArray out;
        const std::int64_t fatEntries = std::int64_t(m_fat.size());
        // Past this many sectors the chain must repeat one: the loop the FAT-length
        // test below would report, found before the bytes taken outgrow the file.
        const std::int64_t repeatBound = std::min(fatEntries, m_sectorsInFile);
        std::int64_t taken = 0;
        std::uint32_t n = start;
        // A number outside the table ends the chain like a regular end mark, so a damaged chain
        // gives the bytes found so far.
        while (n != kEndOfChain && n != kFree && std::int64_t(n) < fatEntries) {
            if (taken > repeatBound)
                throw XlsException(kChainLoop);
            const std::int64_t at = sectorStart(n);
            // A sector that begins past the file's end also stops the walk quietly, and one that
            // is cut off by the end gives the part present.
            if (at >= m_bytes.size())
                break;
            const std::int64_t len = std::min(m_sectorSize, m_bytes.size() - at);
            out.append(m_file.constData() + at, len);
            ++taken;
            n = m_fat[size_t(n)];
        }
        // Sectors are taken whole, so the bytes after the stream's real end are cut off here. A
        // chain shorter than size stays short.
        if (size && out.size() > *size)
            out.truncate(qsizetype(*size));
        return out;
    }

    // Looks through the directory for the workbook and the root entry, then reads the workbook
    // from ordinary sectors or, when it is small, from the mini sectors kept inside the root's own
    // stream.
    QByteArray workbookStream() const
    {
        struct Entry {
            std::uint32_t start = 0;
            std::int64_t size = 0;
        };
        std::optional<Entry> root;
        std::optional<Entry> workbook;

        const QByteArray directory = chain(m_firstDirectory);
        const Bytes dir(directory);
        // Directory entries are 128 bytes each; a shorter remainder at the end is ignored.
        for (std::int64_t at = 0; at + 128 <= dir.size(); at += 128) {
            const int nameLength = dir.u16(at + 64);
            if (nameLength < 2 || nameLength > 64)
                continue;
            // The stored length is in bytes and includes the two-byte terminator: "Workbook" has
            // length 18, and (18 - 2) / 2 = 8 characters.
            const int units = (nameLength - 2) / 2;
            QString name(units, Qt::Uninitialized);
            for (int i = 0; i < units; ++i)
                name[i] = QChar(dir.u16(at + 2 * i));
            const int type = dir.u8(at + 66);
            const Entry entry{dir.u32(at + 116), std::int64_t(dir.u32(at + 120))};
            if (type == 5) {
                root = entry;
            } else if (type == 2) {
                // "Workbook" wins over "Book" in whichever order they appear, because the second
                // name is taken only while nothing has been found.
                if (name == QLatin1String("Workbook"))
                    workbook = entry;
                else if (name == QLatin1String("Book") && !workbook)
                    workbook = entry;
            }
        }
        if (!workbook)
            throw XlsException(kNoWorkbook);
        // With a cutoff of 4096, a stream of 4096 bytes lies in ordinary sectors and one of 4095
        // in mini sectors.
        if (workbook->size >= std::int64_t(m_miniCutoff))
            return chain(workbook->start, workbook->size);
        if (!root)
            throw XlsException(kNoRoot);

        // For mini streams the root entry's chain is the container and a separate chain holds the
        // links. Both are read in full before the walk.
        const QByteArray container = chain(root->start, root->size);
        const QByteArray miniFat = chain(m_firstMiniFat);
        const Bytes fat(miniFat);
        const std::int64_t containerSectors = container.size() / m_miniSize;
        QByteArray out;
        std::int64_t taken = 0;
        std::uint32_t n = workbook->start;
        // The conditions guarantee that both the link of n and its whole mini sector are present,
        // so the reads below stay in range. A broken link ends the stream early without an error.
        while (n != kEndOfChain && n != kFree && fat.size() >= 4 * std::int64_t(n) + 4 && taken <= fat.size()
               && container.size() >= m_miniSize * (std::int64_t(n) + 1)) {
            // The result is cut to the stream's size: more is never needed, and
            // a looping mini chain stops once it has visited more sectors than
            // the container holds.
            if (out.size() >= workbook->size || taken > containerSectors)
                break;
            // Mini sectors are counted from the container's first byte, with no header to pass
            // over: number 3 of 64 bytes starts at 192.
            out.append(container.constData() + m_miniSize * n, qsizetype(m_miniSize));
            ++taken;
            n = fat.u32(4 * std::int64_t(n));
        }
        if (out.size() > workbook->size)
            out.truncate(qsizetype(workbook->size));
        return out;
    }

private:
    // The header takes up the place of one sector, so sector 0 starts at 512 and sector 2 at 1536
    // when sectors have 512 bytes. 64-bit arithmetic keeps the largest number from overflowing.
    std::int64_t sectorStart(std::uint32_t n) const { return (std::int64_t(n) + 1) * m_sectorSize; }

    const QByteArray& m_file;
    Bytes m_bytes;
    std::int64_t m_sectorSize = 512;
    std::int64_t m_miniSize = 64;
    std::uint32_t m_firstDirectory = 0;
    std::uint32_t m_miniCutoff = 4096;
    std::uint32_t m_firstMiniFat = kEndOfChain;
    std::vector<std::uint32_t> m_fat;
    std::int64_t m_sectorsInFile = 0;
};

// ---------------------------------------------------------------------------
// The shared string table, spread over the SST record and its CONTINUE records.

class Chunked {
public:
    // Joins the pieces into one sequence for numbers and skips, while the string reader below
    // works piece by piece because the boundaries matter to it.
    explicit Chunked(std::vector<Bytes> pieces) : m_pieces(std::move(pieces)) {}

    std::uint8_t u8()
    {
        skipEmpty();
        if (m_piece >= m_pieces.size())
            throw XlsException(kSstShort);
        return m_pieces[m_piece].data()[m_pos++];
    }
    std::uint16_t u16()
    {
        // The low byte is read in a statement of its own: the operands of | have no fixed order,
        // and each u8() moves the position. u32() does the same with its halves.
        const std::uint16_t lo = u8();
        return std::uint16_t(lo | (u8() << 8));
    }
    std::uint32_t u32()
    {
        const std::uint32_t lo = u16();
        return lo | (std::uint32_t(u16()) << 16);
    }
    // Running out of data is no error here, unlike in u8(), so a last string whose trailing data
    // is missing is still kept.
    void skip(std::int64_t count)
    {
        while (count > 0) {
            skipEmpty();
            if (m_piece >= m_pieces.size())
                return;
            const std::int64_t step = std::min(count, m_pieces[m_piece].size() - m_pos);
            m_pos += step;
            count -= step;
        }
    }
    bool atEnd()
    {
        skipEmpty();
        return m_piece >= m_pieces.size();
    }

    // For the string reader: the piece in use and where in it.
    bool pieceUsedUp() const { return m_piece < m_pieces.size() && m_pos >= m_pieces[m_piece].size(); }
    bool nextPiece()
    {
        ++m_piece;
        m_pos = 0;
        return m_piece < m_pieces.size();
    }
    bool atPieceStart() const { return m_pos == 0; }
    // This, here() and advance() do not check for a current piece; the caller has to rule out
    // exhausted() first.
    std::int64_t leftInPiece() const { return m_pieces[m_piece].size() - m_pos; }
    const unsigned char* here() const { return m_pieces[m_piece].data() + m_pos; }
    void advance(std::int64_t n) { m_pos += n; }
    bool exhausted() const { return m_piece >= m_pieces.size(); }

private:
    void skipEmpty()
    {
        // A loop rather than a single step, since several empty pieces may follow one another.
        while (m_piece < m_pieces.size() && m_pos >= m_pieces[m_piece].size()) {
            ++m_piece;
            m_pos = 0;
        }
    }

    std::vector<Bytes> m_pieces;
    size_t m_piece = 0;
    std::int64_t m_pos = 0;
};

std::vector<QString> readSharedStrings(std::vector<Bytes> pieces, ReadBudget& budget)
{
    Chunked in(std::move(pieces));
    std::vector<QString> strings;
    in.u32(); // total count
    const std::uint32_t unique = in.u32();
    // The count comes from the file and is not used to reserve memory. A number larger than the
    // data supports just ends at atEnd().
    for (std::uint32_t i = 0; i < unique; ++i) {
        if (in.atEnd())
            break;
        const int count = in.u16();
        const std::uint8_t options = in.u8();
        bool wide = options & 0x01;
        // Both lengths come before the characters, but the data they measure comes after them.
        // They are remembered here and passed over once the text is read.
        const int runs = (options & 0x08) ? in.u16() : 0;
        const std::int64_t extended = (options & 0x04) ? std::int64_t(in.u32()) : 0;

        // Filled to full length at once and written through one pointer. Characters the data no
        // longer supplies stay as null characters.
        QString text(count, QChar(0));
        QChar* out = text.data();
        int read = 0;
        while (read < count) {
            if (in.exhausted())
                break;
            // The boundary is crossed by hand instead of through u8(), which would step over it
            // unnoticed and miss the width byte that follows.
            if (in.pieceUsedUp()) {
                if (!in.nextPiece())
                    break;
                continue; // an empty piece is passed over the same way
            }
            // Characters carried on into another piece start with a new option byte, so one string
            // may change between 8-bit and 16-bit halfway.
            if (in.atPieceStart() && read > 0)
                wide = in.u8() & 0x01;
            const std::int64_t width = wide ? 2 : 1;
            const std::int64_t whole = in.leftInPiece() / width;
            // A single byte left over in 16-bit mode cannot form a character; it is dropped so
            // that the next pass moves to the following piece.
            if (whole == 0) {
                in.advance(in.leftInPiece());
                continue;
            }
            // With 10 wide characters wanted and 12 bytes left, 6 are taken here; the other 4
            // follow after the next piece's option byte.
            const int n = int(std::min<std::int64_t>(whole, count - read));
            const unsigned char* p = in.here();
            if (wide) {
                for (int k = 0; k < n; ++k)
                    out[read + k] = QChar(char16_t(p[2 * k] | (p[2 * k + 1] << 8)));
            } else {
                for (int k = 0; k < n; ++k)
                    out[read + k] = QChar(char16_t(p[k]));
            }
            in.advance(n * width);
            read += n;
        }
        // Two runs and 10 extended bytes skip 4 * 2 + 10 = 18 bytes, which puts the reader at the
        // next string's count.
        in.skip(4 * std::int64_t(runs) + extended);
        budget.text(text);
        // Taken before the push, so that the budget can account for the growth of the vector as
        // well as for the text.
        const size_t capacity = strings.capacity();
        strings.push_back(std::move(text));
        budget.grown(strings, capacity);
    }
    return strings;
}

// ---------------------------------------------------------------------------
// Records.

struct RecordRef {
    int type = 0;
    Bytes data{nullptr, 0};
    std::int64_t next = 0; // offset of the record after it
};

// The record at offset, or nothing when fewer than 4 bytes remain or it would
// run past the stream's end.
std::optional<RecordRef> recordAt(const Bytes& stream, std::int64_t at)
{
    if (at < 0 || stream.size() - at < 4)
        return std::nullopt;
    const int type = stream.u16(at);
    const int size = stream.u16(at + 2);
    if (stream.size() - at - 4 < size)
        return std::nullopt;
    // At offset 100 with size 8 the data starts at 104 and the next record at 112. The offset
    // grows by at least 4, so loops over records come to an end.
    return RecordRef{type, Bytes(reinterpret_cast<const char*>(stream.data()) + at + 4, size), at + 4 + size};
}

// The cell string form: count, option byte, then 8- or 16-bit characters up to
// the record's end.
QString cellString(const Bytes& data, std::int64_t at)
{
    // Too short for a count and an option byte gives an empty text. Later shortage ends the text
    // at the last complete character, whatever count says.
    if (data.size() - at < 3)
        return {};
    const int count = data.u16(at);
    const bool wide = data.u8(at + 2) & 0x01;
    std::int64_t pos = at + 3;
    QString text;
    text.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (wide) {
            if (data.size() - pos < 2)
                break;
            text.append(QChar(char16_t(data.u16(pos))));
            pos += 2;
        } else {
            if (data.size() - pos < 1)
                break;
            text.append(QChar(char16_t(data.u8(pos))));
            pos += 1;
        }
    }
    return text;
}

// The cells of one sheet, written into their rows as they are read. Every row
// and cell slot made (reserved ones too) and every text of its own counts
// against the book's budget, so that no file, however many sheets it lists or
// however far apart its cells lie, takes more than XlsBook::kMaxBytes.
class SheetGrid {
public:
    explicit SheetGrid(ReadBudget& budget) : m_budget(budget) {}

    // A text from the shared string table is shared, not copied: it counts
    // only when the table is read.
    void set(int row, int column, XlsCell value, bool ownText = true)
    {
        const size_t r = size_t(row);
        const size_t c = size_t(column);
        if (r >= m_rows.size()) {
            const size_t capacity = m_rows.capacity();
            // Rows appear up to the one asked for: setting row 5 in an empty sheet makes six, the
            // first five without cells.
            m_rows.resize(r + 1);
            m_budget.grown(m_rows, capacity);
        }
        XlsBook::Row& cells = m_rows[r];
        if (c >= cells.size()) {
            const size_t capacity = cells.capacity();
            // Rows of one sheet tend to be as wide as the one before.
            if (capacity == 0 && m_width > c + 1)
                cells.reserve(m_width);
            cells.resize(c + 1);
            m_budget.grown(cells, capacity);
            m_width = std::max(m_width, c + 1);
        }
        // The text is looked at before value is moved into the cell. A text that is later replaced
        // is not taken off the budget here.
        if (const QString* text = std::get_if<QString>(&value); text && ownText)
            m_budget.text(*text);
        // A later value of the same cell replaces the earlier one.
        cells[c] = std::move(value);
    }

    XlsBook::Sheet take() { return std::move(m_rows); }

private:
    XlsBook::Sheet m_rows;
    size_t m_width = 0;
    ReadBudget& m_budget;
};

// Reads records from the sheet's offset to its closing record. The shared strings must be complete
// by now, since cells refer to them by index; an offset outside the stream gives an empty sheet.
XlsBook::Sheet readSheet(const Bytes& stream, std::int64_t offset, const std::vector<QString>& shared,
                         ReadBudget& budget)
{
    SheetGrid grid(budget);
    int depth = 0;
    // A formula cell waiting for its STRING record.
    bool waiting = false;
    int waitingRow = 0;
    int waitingColumn = 0;
    std::int64_t at = offset;
    while (const auto rec = recordAt(stream, at)) {
        at = rec->next;
        const Bytes& d = rec->data;
        // The sheet's own opening record brings depth to 1. An embedded block raises it to 2, and
        // its cell records are then left out by the depth test further down.
        if (rec->type == 0x0809) {
            ++depth;
            continue;
        }
        if (rec->type == 0x000A) {
            // Closes an embedded block and goes on with the sheet; at depth 1 the sheet itself is
            // finished.
            if (depth >= 2) {
                --depth;
                continue;
            }
            break;
        }
        if (rec->type == 0x0207) {
            // Handled before the depth and length tests, as this record has no row or column and
            // belongs to the remembered formula cell. Without a waiting formula it is ignored.
            if (waiting) {
                grid.set(waitingRow, waitingColumn, cellString(d, 0));
                waiting = false;
            }
            continue;
        }
        // The row, the column and two more bytes open the cell records, and each case checks the
        // length it needs beyond that. A record that is too short leaves its cell unset.
        if (depth != 1 || d.size() < 6)
            continue;
        const int row = d.u16(0);
        const int column = d.u16(2);
        switch (rec->type) {
        case 0x00FD:
            if (d.size() >= 10) {
                const std::uint32_t index = d.u32(6);
                // An index outside the table still makes the cell, but leaves it empty.
                if (index < shared.size())
                    grid.set(row, column, shared[index], false);
                else
                    grid.set(row, column, std::monostate{});
            }
            break;
        case 0x0204:
            grid.set(row, column, cellString(d, 6));
            break;
        case 0x0203:
            if (d.size() >= 14)
                grid.set(row, column, d.f64(6));
            break;
        case 0x027E:
            if (d.size() >= 10)
                grid.set(row, column, XlsBook::rkValue(d.u32(6)));
            break;
        case 0x00BD:
            // Several neighbouring cells in one record: 4 bytes of position, 6 per cell with the
            // value in the last 4, and 2 at the end. A length of 24 gives e = 4, 10 and 16, so
            // three cells.
            for (std::int64_t e = 4, c = column; e + 6 <= d.size() - 2; e += 6, ++c)
                grid.set(row, int(c), XlsBook::rkValue(d.u32(e + 2)));
            break;
        case 0x0205:
            // A non-zero byte 7 means the value is no boolean, and the cell is not set. Booleans
            // are stored as the numbers 1 and 0.
            if (d.size() >= 8 && d.u8(7) == 0)
                grid.set(row, column, d.u8(6) ? 1.0 : 0.0);
            break;
        case 0x0006:
            if (d.size() >= 14) {
                // The result fills bytes 6 to 13. With the top two bytes 0xFFFF it would be NaN as
                // a double, so that pattern marks a result that is not a number and byte 6 tells
                // its kind.
                if (d.u16(12) == 0xFFFF) {
                    const int kind = d.u8(6);
                    if (kind == 0) {
                        // The text comes in a later record, so the position is kept until then.
                        // Kinds other than 0 and 1 leave the cell unset.
                        waiting = true;
                        waitingRow = row;
                        waitingColumn = column;
                    } else if (kind == 1) {
                        grid.set(row, column, d.u8(8) ? 1.0 : 0.0);
                    }
                } else {
                    grid.set(row, column, d.f64(6));
                }
            }
            break;
        default:
            break;
        }
    }
    return grid.take();
}

// Works in two passes: the records up to the first closing one give offsets and strings, and then
// each sheet is read. Sheets cannot be read as they are listed, because the string table may come
// after the list.
std::vector<XlsBook::Sheet> readSheets(const QByteArray& streamBytes)
{
    const Bytes stream(streamBytes);
    ReadBudget budget(XlsBook::kMaxBytes);
    std::vector<std::int64_t> sheetOffsets;
    std::vector<QString> shared;
    std::int64_t at = 0;
    while (const auto rec = recordAt(stream, at)) {
        at = rec->next;
        if (rec->type == 0x002F)
            throw XlsException(kPassword);
        if (rec->type == 0x0085) {
            // Entries whose byte 5 is not 0 are left out. The others keep the order in which they
            // are listed.
            if (rec->data.size() >= 6 && rec->data.u8(5) == 0)
                sheetOffsets.push_back(rec->data.u32(0));
        } else if (rec->type == 0x00FC) {
            std::vector<Bytes> pieces{rec->data};
            // Collects the continuation records directly behind the table and moves at along, so
            // the outer loop resumes after the last of them.
            while (const auto next = recordAt(stream, at)) {
                if (next->type != 0x003C)
                    break;
                pieces.push_back(next->data);
                at = next->next;
            }
            shared = readSharedStrings(std::move(pieces), budget);
        } else if (rec->type == 0x000A) {
            break;
        }
    }
    std::vector<XlsBook::Sheet> sheets;
    for (std::int64_t offset : sheetOffsets) {
        // One budget serves all sheets, so a file that lists the same offset many times pays for
        // each reading.
        const size_t capacity = sheets.capacity();
        sheets.push_back(readSheet(stream, offset, shared, budget));
        budget.grown(sheets, capacity);
    }
    return sheets;
}

} // namespace

// The signature belongs to compound files in general, so true does not yet mean a workbook;
// workbookStream() finds that out.
bool looksLikeXls(const QByteArray& bytes)
{
    static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    return bytes.size() > 8 && std::memcmp(bytes.constData(), kSignature, 8) == 0;
}

QDateTime excelSerialToDate(double serial)
{
    // Rules out NaN, infinities and far-off values before the conversion to an integer, and gives
    // an invalid date for them.
    if (!std::isfinite(serial) || std::abs(serial) > 3.0e6)
        return {};
    // The fraction, which is the time of day, is dropped: 1.75 gives the same day as 1. floor also
    // rounds negative values down, so -0.5 belongs to day -1.
    return QDate(1899, 12, 30).addDays(qint64(std::floor(serial))).startOfDay();
}

// Unpacks a number stored in 32 bits, whose two lowest bits are flags: bit 1 for an integer, bit 0
// for a division by 100. The value 49383 has both set, so 49383 >> 2 = 12345 and the result is
// 123.45.
double XlsBook::rkValue(std::uint32_t rk)
{
    double value;
    if (rk & 0x02) {
        // The signed shift drops the flags and keeps the sign.
        value = double(std::int32_t(rk) >> 2);
    } else {
        // Otherwise the 30 upper bits are the top of a double whose remaining bits are 0:
        // 0x3FF00000 gives 1.0, and 0x3FF00001 gives 0.01.
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    if (rk & 0x01)
        value /= 100;
    return value;
}

QByteArray XlsBook::workbookStream(const QByteArray& bytes)
{
    if (!looksLikeXls(bytes))
        throw XlsException(kNotXls);
    try {
        return CompoundFile(bytes).workbookStream();
    } catch (const XlsException&) {
        throw;
    } catch (...) {
        throw XlsException(kContentUnreadable);
    }
}

XlsBook XlsBook::read(const QByteArray& bytes)
{
    // Must stay alive while the sheets are read, because the records are views into it. The
    // finished cells own their values.
    const QByteArray stream = workbookStream(bytes);
    XlsBook book;
    try {
        book.sheets = readSheets(stream);
    } catch (const XlsException&) {
        throw;
    } catch (const ReadBudget::Exceeded&) {
        throw XlsException(kTooBig);
    } catch (...) {
        throw XlsException(kSheetsUnreadable);
    }
    return book;
}

// Returns a copy of the first sheet that has any rows, passing over empty ones, or no rows when
// all are empty.
std::vector<XlsBook::Row> XlsBook::firstRows() const
{
    for (const Sheet& sheet : sheets) {
        if (!sheet.empty())
            return sheet;
    }
    return {};
}

} // namespace rudo
