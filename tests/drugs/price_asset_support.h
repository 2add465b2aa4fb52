#pragma once
// Built-in price assets for tests: text lines gzip-compressed into a test asset
// folder that the asset store is pointed at.
#include "common/test_support.h"
#include "core/asset_store.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <zlib.h>

namespace rudo::test {

inline QByteArray gzipBytes(const QByteArray& data)
{
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(data.size()))) + 32, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// Writes the bytes as the built-in price asset of a test asset folder and points
// the asset store at it.
inline void installPriceAsset(const QByteArray& fileBytes)
{
    const QString root = tempDir() + QStringLiteral("/assets");
    QDir().mkpath(root + QStringLiteral("/data"));
    QFile f(root + QStringLiteral("/data/rudo_prices.ndjson.gz"));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(fileBytes);
    f.close();
    AssetStore::setRootOverride(root);
}

// The asset from its text lines, gzip-compressed.
inline void installPriceLines(const QByteArray& text) { installPriceAsset(gzipBytes(text)); }

} // namespace rudo::test
