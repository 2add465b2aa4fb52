#pragma once
// Writes Excel 97–2003 files for the tests and the benchmark: BIFF8 records,
// a workbook stream of globals and worksheets, and the compound file around it
// (header, FAT with DIFAT sectors when needed, directory, mini stream). Shapes
// that a reader must cope with are made by the caller: any record can be put
// anywhere, the shared string table is given as its raw pieces, and the
// layout of the compound file is returned so that single bytes can be damaged.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace rudo::xlsw {

QByteArray u16(std::uint16_t v);
QByteArray u32(std::uint32_t v);
QByteArray f64(double v);

// One record: type, size, data.
QByteArray record(std::uint16_t type, const QByteArray& data);

// Beginning of a substream: 0x0005 globals, 0x0010 worksheet, 0x0020 chart.
QByteArray bof(std::uint16_t substream);
QByteArray eof();
// A cell string (count, option byte, characters), 16-bit when wide.
QByteArray cellString(const QString& text, bool wide);

QByteArray labelSst(int row, int column, std::uint32_t index);
QByteArray label(int row, int column, const QString& text, bool wide = false);
QByteArray number(int row, int column, double value);
QByteArray rk(int row, int column, std::uint32_t rkValue);
QByteArray mulRk(int row, int firstColumn, const std::vector<std::uint32_t>& rkValues);
QByteArray boolErr(int row, int column, std::uint8_t value, bool isError);
// A formula whose cached result is a number.
QByteArray formulaNumber(int row, int column, double value);
// A formula with a special result: 0 string (a STRING record follows), 1 boolean, 2 error.
QByteArray formulaSpecial(int row, int column, std::uint8_t resultType, std::uint8_t value = 0);
QByteArray stringRecord(const QString& text, bool wide = false);
QByteArray filePass();

// The shared string table of these strings (8-bit when every character fits,
// else 16-bit) in one SST record.
QByteArray sharedStringTable(const std::vector<QString>& strings);
// The shared string table given as raw pieces: the first in the SST record,
// each further one in a CONTINUE record.
QByteArray sharedStringPieces(const std::vector<QByteArray>& pieces);
// The unique-string count as the table starts it: total, then unique.
QByteArray sstHeader(std::uint32_t total, std::uint32_t unique);

struct SheetSpec {
    QByteArray cells;        // the records between the sheet's BOF and EOF
    std::uint8_t type = 0;   // 0 worksheet, 1 macro sheet, 2 chart, 6 module
    std::uint8_t hidden = 0; // 0 visible, 1 hidden
};

// Globals (BOF, one BOUNDSHEET per sheet, the extra records, EOF), then each
// sheet as BOF, its records and EOF.
QByteArray workbookStream(const std::vector<SheetSpec>& sheets, const QByteArray& globalsExtra = {});

struct CfbStream {
    QString name;
    QByteArray data;
};

// Sector shifts below 9 are not written.
struct CfbOptions {
    int sectorShift = 9;
    int miniShift = 6;
    std::uint32_t miniCutoff = 4096;
};

struct CfbFile {
    QByteArray bytes;
    int sectorSize = 512;
    std::vector<std::uint32_t> fatSectors; // in FAT order
    std::uint32_t directoryStart = 0;
    std::vector<std::uint32_t> streamStarts; // per stream: its first sector (regular) or mini sector
    std::vector<bool> inMiniStream;

    // Byte offset of sector n.
    std::int64_t sectorOffset(std::uint32_t n) const { return (std::int64_t(n) + 1) * sectorSize; }
    // Byte offset of the FAT entry of sector n.
    std::int64_t fatEntryOffset(std::uint32_t n) const;
    // Byte offset of directory entry i (0 is the root).
    std::int64_t directoryEntryOffset(int i) const { return sectorOffset(directoryStart) + 128 * i; }
    void setU32(std::int64_t at, std::uint32_t v);
    void setU16(std::int64_t at, std::uint16_t v);
};

CfbFile compoundFile(const std::vector<CfbStream>& streams, const CfbOptions& options = {});

// A one-sheet .xls file of these cell records in a "Workbook" stream.
QByteArray xlsFile(const QByteArray& cells, const QByteArray& globalsExtra = {});

} // namespace rudo::xlsw
