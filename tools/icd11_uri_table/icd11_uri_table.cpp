// icd11_uri_table IN OUT
// Converts the ICD-11 code list (shared data icd11/icd11_uri.tsv: UTF-8, LF,
// comment lines beginning with "#", then "code<TAB>uri_suffix") into the gzip
// asset OUT (assets/data/rudo_icd11_uri.tsv.gz). Comment lines are kept (they
// carry the source and licence); every entry must have exactly two columns,
// since a third would become part of the suffix when the program reads it. The
// gzip header carries no time stamp, so the same input gives the same bytes.
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>

#include <zlib.h>

#include <cstdio>

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "icd11_uri_table: %s\n", qPrintable(message));
    return 1;
}

bool gzipTo(const QByteArray& data, QByteArray& out)
{
    z_stream z{};
    // windowBits 15 + 16: a gzip wrapper with a zero time stamp and no name.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    out.resize(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(data.size()))) + 64);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    return rc == Z_STREAM_END;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail(QStringLiteral("kullanım: icd11_uri_table GİRDİ ÇIKTI"));
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("girdi açılamadı: %1").arg(in.fileName()));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(in.readAll());
    if (decoder.hasError())
        return fail(QStringLiteral("girdi geçerli UTF-8 değil"));
    if (text.contains(QLatin1Char('\r')))
        return fail(QStringLiteral("girdide CR var; satır sonları LF olmalı"));

    static const QRegularExpression code(QStringLiteral("^[0-9A-Z][0-9A-Z.]*$"));
    static const QRegularExpression suffix(QStringLiteral("^[0-9]+(/[a-z]+)?$"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString result;
    QSet<QString> codes;
    int comments = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const QString where = QStringLiteral("satır %1: ").arg(i + 1);
        if (line.startsWith(QLatin1Char('#'))) {
            ++comments;
        } else {
            const QStringList f = line.split(QLatin1Char('\t'));
            if (f.size() != 2)
                return fail(where + QStringLiteral("iki sütun yerine %1").arg(f.size()));
            if (!code.match(f[0]).hasMatch())
                return fail(where + QStringLiteral("kod büyük harfli ve boşluksuz değil: ") + f[0]);
            if (!suffix.match(f[1]).hasMatch())
                return fail(where + QStringLiteral("URI eki beklenen biçimde değil: ") + f[1]);
            if (codes.contains(f[0]))
                return fail(where + QStringLiteral("kod ikinci kez geçiyor: ") + f[0]);
            codes.insert(f[0]);
        }
        result += line;
        result += QLatin1Char('\n');
    }
    if (codes.isEmpty())
        return fail(QStringLiteral("girdide kod yok"));

    QByteArray packed;
    if (!gzipTo(result.toUtf8(), packed))
        return fail(QStringLiteral("sıkıştırılamadı"));
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(packed) != packed.size() || !out.flush())
        return fail(QStringLiteral("çıktı yazılamadı: %1").arg(out.fileName()));
    std::printf("%lld kod, %d açıklama satırı, %lld bayt\n", static_cast<long long>(codes.size()), comments,
                static_cast<long long>(packed.size()));
    return 0;
}
