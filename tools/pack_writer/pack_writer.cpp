/*
 * Compresses text into one gzip stream while it is being written, either to a file or to a buffer
 * in memory. Headers, records and lines end up in raw(), which counts the text bytes and passes
 * them to deflateBytes(), where deflate runs and its output is stored. The calls share one zlib
 * state, so the text comes out in call order. finish() closes the stream; a write or a second
 * finish() after it throws std::logic_error.
 */
#include "pack_writer.h"

#include <QFile>
#include <stdexcept>
#include <zlib.h>

namespace rudo {

struct PackWriter::State {
    z_stream z{};
    bool finished = false;
    QByteArray memory;
    std::unique_ptr<QFile> file;
};

PackWriter::PackWriter(Options options) : d(std::make_unique<State>()), m_options(options)
{
    // 16 + MAX_WBITS: a gzip wrapper.
    if (deflateInit2(&d->z, options.level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
}

// The delegated constructor has completed before the file is opened, so a failed open still runs
// the destructor, which frees the deflate state.
PackWriter::PackWriter(const QString& path, Options options) : PackWriter(options)
{
    d->file = std::make_unique<QFile>(path);
    if (!d->file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
}

PackWriter::~PackWriter() { deflateEnd(&d->z); }

void PackWriter::deflateBytes(QByteArrayView bytes, int flush)
{
    if (d->finished)
        throw std::logic_error("PackWriter already finished");
    d->z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    d->z.avail_in = static_cast<uInt>(bytes.size());
    char out[64 * 1024];
    // A full buffer can mean that more output is waiting, so 100 KB of output takes two passes: 64
    // KB, then 36 KB with room left.
    do {
        d->z.next_out = reinterpret_cast<Bytef*>(out);
        d->z.avail_out = sizeof out;
        const int ret = deflate(&d->z, flush);
        if (ret == Z_STREAM_ERROR)
            throw std::runtime_error("deflate failed");
        const qsizetype n = qsizetype(sizeof out) - qsizetype(d->z.avail_out);
        if (d->file) {
            if (d->file->write(out, n) != n)
                throw std::runtime_error("pack file write failed");
        } else {
            d->memory.append(out, n);
        }
    } while (d->z.avail_out == 0 || d->z.avail_in > 0);
}

void PackWriter::raw(QByteArrayView bytes)
{
    m_textBytes += bytes.size();
    deflateBytes(bytes, Z_NO_FLUSH);
}

void PackWriter::line(std::string_view text)
{
    const char* end = m_options.lineEnd == LineEnd::crlf ? "\r\n" : m_options.lineEnd == LineEnd::cr ? "\r" : "\n";
    if (m_options.blankLines) {
        raw(QByteArrayView(end));
        raw(QByteArrayView(" \t "));
        raw(QByteArrayView(end));
    }
    raw(QByteArrayView(text.data(), qsizetype(text.size())));
    raw(QByteArrayView(end));
}

void PackWriter::record(std::string_view kind, const Json& value, qsizetype lineChars)
{
    Json line = Json::object();
    line["k"] = std::string(kind);
    line["v"] = value;
    std::string text = line.dump();
    if (lineChars > 0) {
        // Padding is counted in UTF-16 units without the line end: {"k":"m","v":1} has 15, so
        // lineChars 20 inserts 5 blanks, each one byte and one unit.
        const qsizetype chars = QString::fromUtf8(text.data(), qsizetype(text.size())).size();
        if (chars > lineChars)
            throw std::invalid_argument("record line longer than asked");
        // Blanks before the closing brace leave the decoded value unchanged.
        text.insert(text.size() - 1, size_t(lineChars - chars), ' ');
    }
    this->line(text);
}

QByteArray PackWriter::finish()
{
    deflateBytes({}, m_options.cutShort ? Z_SYNC_FLUSH : Z_FINISH);
    d->finished = true;
    if (d->file) {
        if (!d->file->flush())
            throw std::runtime_error("pack file write failed");
        d->file->close();
        return {};
    }
    return std::move(d->memory);
}

} // namespace rudo
