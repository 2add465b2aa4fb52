#include "core/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace rudo {
namespace {
QString invalidMessage() { return QStringLiteral("Geçersiz gzip verisi: dosya bozuk ya da gzip biçiminde değil."); }
QString cutShortMessage() { return QStringLiteral("Gzip verisi eksik: dosya yarıda kesilmiş."); }
QString emptyMessage() { return QStringLiteral("Gzip verisi boş."); }
} // namespace

struct GunzipStream::State {
    z_stream z{};
    bool ready = false;    // inflateInit2 succeeded
    bool inMember = false; // inside a member: its header, body or trailer
    bool failed = false;
    int members = 0; // members decoded to their end
};

GunzipStream::GunzipStream() : d(std::make_unique<State>())
{
    // 16 + MAX_WBITS: the gzip wrapper only (no zlib or raw deflate).
    if (inflateInit2(&d->z, 16 + MAX_WBITS) != Z_OK)
        throw GzipError(QStringLiteral("Gzip çözücü başlatılamadı."));
    d->ready = true;
}

GunzipStream::~GunzipStream()
{
    if (d->ready)
        inflateEnd(&d->z);
}

QByteArray GunzipStream::feed(QByteArrayView piece)
{
    if (d->failed)
        throw GzipError(invalidMessage());
    QByteArray out;
    const char* next = piece.data();
    qsizetype left = piece.size();
    constexpr qsizetype kOutChunk = 64 * 1024;
    char buffer[kOutChunk];

    while (left > 0) {
        if (!d->inMember) {
            // The next member starts here (zlib checks its header).
            if (d->members > 0 && inflateReset(&d->z) != Z_OK) {
                d->failed = true;
                throw GzipError(invalidMessage());
            }
            d->inMember = true;
        }
        const uInt take = uInt(std::min<qsizetype>(left, std::numeric_limits<uInt>::max()));
        d->z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(next));
        d->z.avail_in = take;
        int ret = Z_OK;
        do {
            d->z.next_out = reinterpret_cast<Bytef*>(buffer);
            d->z.avail_out = uInt(kOutChunk);
            ret = inflate(&d->z, Z_NO_FLUSH);
            if (ret == Z_DATA_ERROR || ret == Z_NEED_DICT || ret == Z_MEM_ERROR || ret == Z_STREAM_ERROR) {
                d->failed = true;
                throw GzipError(invalidMessage());
            }
            out.append(buffer, kOutChunk - qsizetype(d->z.avail_out));
            // Z_BUF_ERROR: no progress possible until more input arrives.
        } while (ret == Z_OK && (d->z.avail_in > 0 || d->z.avail_out == 0));

        const qsizetype used = qsizetype(take - d->z.avail_in);
        next += used;
        left -= used;
        if (ret == Z_STREAM_END) {
            d->inMember = false;
            ++d->members;
        } else if (d->z.avail_in == 0) {
            // Consumed all of this slice inside a member; go on with the rest.
            continue;
        } else if (ret == Z_BUF_ERROR && used == 0) {
            // Defensive: zlib made no progress on available input.
            d->failed = true;
            throw GzipError(invalidMessage());
        }
    }
    return out;
}

void GunzipStream::finish()
{
    if (d->failed)
        throw GzipError(invalidMessage());
    if (d->inMember)
        throw GzipError(cutShortMessage());
    if (d->members == 0)
        throw GzipError(emptyMessage());
}

QByteArray gunzip(QByteArrayView data, qsizetype maxBytes)
{
    // Small input pieces bound what one feed can produce (deflate expands at
    // most about 1032:1), so the output never grows far past the cap.
    constexpr qsizetype kPiece = 4 * 1024;
    GunzipStream stream;
    QByteArray out;
    for (qsizetype at = 0; at < data.size(); at += kPiece) {
        out.append(stream.feed(data.sliced(at, std::min(kPiece, data.size() - at))));
        if (out.size() > maxBytes)
            throw GzipError(QStringLiteral("Gzip verisi izin verilen boyutu aşıyor."));
    }
    stream.finish();
    return out;
}

QByteArray gzip(QByteArrayView data, int level)
{
    z_stream z{};
    // 16 + MAX_WBITS: a gzip header and trailer around the deflate stream.
    if (deflateInit2(&z, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw GzipError(QStringLiteral("Gzip sıkıştırıcı başlatılamadı."));
    QByteArray out;
    constexpr qsizetype kOutChunk = 64 * 1024;
    char buffer[kOutChunk];
    const char* next = data.data();
    qsizetype left = data.size();
    int ret = Z_OK;
    do {
        const uInt take = uInt(std::min<qsizetype>(left, std::numeric_limits<uInt>::max()));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(next));
        z.avail_in = take;
        const int flush = take == left ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = uInt(kOutChunk);
            ret = deflate(&z, flush);
            if (ret == Z_STREAM_ERROR) {
                deflateEnd(&z);
                throw GzipError(QStringLiteral("Gzip sıkıştırması başarısız."));
            }
            out.append(buffer, kOutChunk - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
        next += take;
        left -= take;
    } while (ret != Z_STREAM_END);
    deflateEnd(&z);
    return out;
}

QByteArray gunzip(QByteArrayView data)
{
    GunzipStream stream;
    QByteArray out = stream.feed(data);
    stream.finish();
    return out;
}

} // namespace rudo
