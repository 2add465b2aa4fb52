// kub_index_asset: builds the built-in KÜB/KT index asset from a JSON file.
//   kub_index_asset INPUT [-o OUTPUT]
// INPUT is UTF-8 JSON in the layout of the index (see drugs/kub_repository.h):
// an object with "ilac" (barcode → [row, kind?]), "kub" (rows of cells: name,
// -, extra, KÜB date, KT date, KÜB address, KT address), "kaynak",
// "kaynakTarihi" and the optional "inceleme", "eslesen", "ilacSayisi".
// The file is read exactly as the application reads the asset; a file the
// application would treat as empty (bad JSON, a member of the wrong type, no
// barcode) stops the tool and nothing is written. Barcodes whose entry finds no
// row, and document addresses the application would refuse (not https on the
// agency's host), are counted on stderr.
// OUTPUT (default assets/data/rudo_kub.json.gz) gets the JSON, compact and
// gzip-compressed.
#include "core/mask_home_dir.h"
#include "drugs/kub_repository.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <zlib.h>

using namespace rudo;

namespace {

int usage()
{
    fputs("kullanım:\n  kub_index_asset GİRDİ [-o ÇIKTI]\n", stderr);
    return 2;
}

int failWith(const QString& message)
{
    fprintf(stderr, "kub_index_asset: %s\n", maskHomeDir(message).toUtf8().constData());
    return 1;
}

QByteArray gzipBytes(const QByteArray& data)
{
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))) + 64, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    QString input;
    QString output = QStringLiteral("assets/data/rudo_kub.json.gz");
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("-o") && i + 1 < args.size())
            output = args[++i];
        else if (input.isEmpty() && !args[i].startsWith(QLatin1Char('-')))
            input = args[i];
        else
            return usage();
    }
    if (input.isEmpty())
        return usage();

    QFile in(input);
    if (!in.open(QIODevice::ReadOnly))
        return failWith(QStringLiteral("%1 okunamadı: %2").arg(input, in.errorString()));
    const QByteArray json = in.readAll();

    KubIndeksi index;
    try {
        index = KubIndeksi::fromJson(json);
    } catch (const AppError& e) {
        return failWith(e.message());
    }
    if (index.isEmpty())
        return failWith(QStringLiteral("Dizinde hiç barkod yok (\"ilac\" boş)."));

    int withoutRow = 0;
    int refused = 0;
    for (const QString& barcode : index.barcodes()) {
        const auto belge = index.forBarcode(barcode);
        if (!belge) {
            ++withoutRow;
            continue;
        }
        for (const auto& address : {belge->kubUrl, belge->ktUrl}) {
            if (address && !KubRepository::belgeAdresiMi(*address))
                ++refused;
        }
    }
    if (withoutRow > 0)
        fprintf(stderr, "kub_index_asset: %d barkodun satırı yok (kart gösterilmez).\n", withoutRow);
    if (refused > 0)
        fprintf(stderr, "kub_index_asset: %d belge adresi TİTCK'nın https adresi değil (indirilmez).\n", refused);

    const QByteArray compact = QByteArray::fromStdString(
        nlohmann::ordered_json::parse(json.begin(), json.end()).dump());
    const QByteArray packed = gzipBytes(compact);
    if (packed.isEmpty())
        return failWith(QStringLiteral("Sıkıştırma başarısız."));
    QDir().mkpath(QFileInfo(output).absolutePath());
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) || file.write(packed) != packed.size() || !file.commit())
        return failWith(QStringLiteral("%1 yazılamadı: %2").arg(output, file.errorString()));
    fprintf(stderr, "kub_index_asset: %lld barkod, %lld satır yazıldı.\n", static_cast<long long>(index.barcodeCount()),
            static_cast<long long>(index.rowCount()));
    return 0;
}
