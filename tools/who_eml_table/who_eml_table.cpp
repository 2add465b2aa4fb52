// who_eml_table IN OUT
// Checks the essential-medicines table (shared data who_eml/who_eml_atc.txt:
// UTF-8, LF, one line per ATC code "ATC|name|section|AWaRe", sorted by code)
// and, when every line is sound, copies it unchanged to OUT
// (assets/data/who_eml.txt). Prints the counts it found.
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>

#include <cstdio>

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "who_eml_table: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail(QStringLiteral("kullanım: who_eml_table GİRDİ ÇIKTI"));
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("girdi açılamadı: %1").arg(in.fileName()));
    const QByteArray bytes = in.readAll();
    // A stateless decoder counts a character cut off at the end of the data as an error instead of
    // keeping it for a next call, so hasError after this one decode covers the whole file.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return fail(QStringLiteral("girdi geçerli UTF-8 değil"));
    if (text.contains(QLatin1Char('\r')))
        return fail(QStringLiteral("girdide CR var; satır sonları LF olmalı"));
    // This also rejects an empty file, and it ensures that the last piece of the split below is
    // empty, so removeLast drops no data.
    if (!text.endsWith(QLatin1Char('\n')))
        return fail(QStringLiteral("girdi satır sonuyla bitmiyor"));

    static const QRegularExpression atc(QStringLiteral("^[A-Z][0-9]{2}[A-Z]{2}[0-9]{2}$"));
    // value() gives an empty string for any other section, so a line outside these three must
    // leave its fourth field empty.
    const QMap<QString, QString> groupOfSection = {
        {QStringLiteral("Access group antibiotics"), QStringLiteral("Access")},
        {QStringLiteral("Watch group antibiotics"), QStringLiteral("Watch")},
        {QStringLiteral("Reserve group antibiotics"), QStringLiteral("Reserve")},
    };
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.removeLast(); // after the final line feed
    QString previous;
    QSet<QString> sections;
    QMap<QString, int> groups;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const QString where = QStringLiteral("satır %1: ").arg(i + 1);
        const QStringList f = line.split(QLatin1Char('|'));
        if (f.size() != 4)
            return fail(where + QStringLiteral("dört alan yerine %1").arg(f.size()));
        if (!atc.match(f[0]).hasMatch())
            return fail(where + QStringLiteral("ATC kodu yedi karakter değil: ") + f[0]);
        // The strict comparison rejects a repeated code as well as one out of order; previous is
        // empty on the first line only, as the pattern lets no empty code through.
        if (!previous.isEmpty() && f[0] <= previous)
            return fail(where + QStringLiteral("kodlar sıralı ve tekil değil: ") + f[0]);
        previous = f[0];
        // Name and section only: the group may be empty, and split still returns it as the fourth
        // field.
        for (int k = 1; k < 3; ++k)
            if (f[k].trimmed().isEmpty() || f[k] != f[k].trimmed())
                return fail(where + QStringLiteral("ad ya da bölüm boş veya boşlukla çevrili"));
        if (f[3] != groupOfSection.value(f[2]))
            return fail(where + QStringLiteral("AWaRe grubu bölümle uyuşmuyor: ") + f[3]);
        sections.insert(f[2]);
        groups[f[3].isEmpty() ? QStringLiteral("(boş)") : f[3]] += 1;
    }

    // OUT is opened only after every line has passed, so bad input leaves an existing file as it
    // was.
    QFile out(QString::fromLocal8Bit(argv[2]));
    // The input bytes are written, not the decoded text; flush brings out write errors that
    // buffering would otherwise hide until the file closes.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush())
        return fail(QStringLiteral("çıktı yazılamadı: %1").arg(out.fileName()));
    std::printf("%lld satır, %lld bölüm;", static_cast<long long>(lines.size()),
                static_cast<long long>(sections.size()));
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        std::printf(" %s %d", qPrintable(it.key()), it.value());
    std::printf("\n");
    return 0;
}
