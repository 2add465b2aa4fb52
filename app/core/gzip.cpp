#include "core/gzip.h"

#include <zlib.h>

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

QByteArray gunzip(QByteArrayView data)
{
    GunzipStream stream;
    QByteArray out = stream.feed(data);
    stream.finish();
    return out;
}

} // namespace rudo
