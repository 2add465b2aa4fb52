#pragma once
// Writes a data-pack file: gzip-compressed UTF-8 text with one JSON object per
// line, a header line first, then record lines {"k": kind, "v": value}. Options
// shape the file the way a reader must cope with: CR LF or CR line ends, blank
// lines, lines of an exact length, a stored (uncompressed) gzip body and a gzip
// stream that ends too early.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

namespace rudo {

class PackWriter {
public:
    using Json = nlohmann::ordered_json;

    enum class LineEnd { lf, crlf, cr };

    struct Options {
        LineEnd lineEnd = LineEnd::lf;
        // Before every line an empty line and a line of blanks and a tab.
        bool blankLines = false;
        // The zlib level; 0 stores the text, so that each compressed byte of the
        // body carries one text byte.
        int level = 6;
        // The gzip stream stops after the last line without its final block and
        // trailer (every line stays readable; the stream is cut short).
        bool cutShort = false;
    };

    // Into memory: finish() yields the file's bytes.
    explicit PackWriter(Options options);
    PackWriter() : PackWriter(Options{}) {}
    // Into a file; throws std::runtime_error when it cannot be written.
    PackWriter(const QString& path, Options options);
    ~PackWriter();
    PackWriter(const PackWriter&) = delete;
    PackWriter& operator=(const PackWriter&) = delete;

    void header(const Json& header) { line(header.dump()); }
    // One record line; with `lineChars` the line is filled with blanks inside
    // the object up to exactly that many characters (UTF-16 code units).
    void record(std::string_view kind, const Json& value, qsizetype lineChars = 0);
    // A line as it stands (not necessarily JSON), with its line end.
    void line(std::string_view text);
    // Bytes as they stand, without a line end.
    void raw(QByteArrayView bytes);

    // Ends the stream (unless it is to be cut short) and yields the gzip bytes
    // in memory mode, nothing in file mode.
    QByteArray finish();

    // The text bytes written so far.
    qint64 textBytes() const { return m_textBytes; }

private:
    void deflateBytes(QByteArrayView bytes, int flush);

    struct State;
    std::unique_ptr<State> d;
    Options m_options;
    qint64 m_textBytes = 0;
};

} // namespace rudo
