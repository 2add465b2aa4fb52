// eys_tables: converts a maintainer's CSV tables into the reference assets of
// the placement-score screen. See README.md beside this file.
#include "core/turkish_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>

using namespace rudo;

namespace {

// A type of its own lets main turn refused input into a message and exit code 1 without catching
// other exceptions.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void refuse(const QString& what) { throw Refusal(what.toStdString()); }

// A warning goes to stderr only: the run continues and the exit code stays the same.
void warn(const QString& what) { std::fprintf(stderr, "eys_tables: uyarı: %s\n", what.toUtf8().constData()); }

// Index 0 is tier 1. The six counts add up to kDistricts (973); if they did not, no full table
// could pass both checks in districtTable.
const int kTierCounts[6] = {67, 173, 175, 215, 222, 121};
constexpr int kDistricts = 973;

// The number is the one-based line in the raw file, with blank and header lines counted, so that
// messages point to the right place.
struct Line {
    int number;
    QString text;
    QStringList fields;
};

// The non-blank lines of a ";"-separated file, without a leading header line.
QList<Line> readCsv(const QString& path, int fieldCount, const QString& header)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(path + QStringLiteral(": okunamadı"));
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark left here would stick to the first field and keep the header from being
    // recognised.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<Line> lines;
    const QStringList raw = text.split(QLatin1Char('\n'));
    for (int i = 0; i < raw.size(); ++i) {
        // Trimming also removes the carriage return of files with Windows line ends.
        const QString line = raw[i].trimmed();
        if (line.isEmpty())
            continue;
        // A header is skipped only until the first data line is accepted. Spaces are ignored, so
        // "il ; ilçe ; kademe" matches too; further down the same line would be read as data.
        if (lines.isEmpty() && turkishLower(line).remove(QLatin1Char(' ')) == header)
            continue;
        QStringList fields = line.split(QLatin1Char(';'));
        for (QString& f : fields)
            f = f.trimmed();
        // There is no quoting: a semicolon inside a value adds a field, and the line is refused,
        // as is one with an empty field.
        if (fields.size() != fieldCount || fields.contains(QString()))
            refuse(QStringLiteral("%1:%2: satır okunamadı: %3").arg(path).arg(i + 1).arg(line));
        lines.append({i + 1, line, fields});
    }
    return lines;
}

// Turkish alphabetical order: letters by their place in the Turkish alphabet,
// then anything else by code point.
QList<int> collationKey(const QString& text)
{
    // The position in this string is the sort rank: "c" gives 1002 and "ç" 1003, so "ç" follows
    // every "c". A space keeps its code 32 and sorts before the letters, which puts "Ada Bir"
    // ahead of "Adana"; codes from 1000 up are moved past them.
    static const QString alphabet = QStringLiteral("abcçdefgğhıijklmnoöprsştuüvyz");
    QList<int> key;
    for (const QChar c : turkishLower(text)) {
        const qsizetype at = alphabet.indexOf(c);
        key.append(at >= 0 ? 1000 + int(at) : int(c.unicode()) < 1000 ? int(c.unicode()) : 2000 + int(c.unicode()));
    }
    return key;
}

QString scoreText(double v)
{
    // Four fixed decimals guarantee a point, so stripping zeros cannot eat into the whole part:
    // 100 becomes "100.0000", then "100." and finally "100", while 12.5 ends as "12.5".
    QString s = QString::number(v, 'f', 4);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

void writeText(const QString& dir, const QString& name, const QString& text)
{
    QFile file(dir + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        refuse(file.fileName() + QStringLiteral(": yazılamadı"));
}

// Builds one string of the form PROVINCE>district:tier|district:tier, with "; " between provinces.
// Bad rows and wrong totals are refused, while names that the optional JSON table does not know
// only cause warnings.
QString districtTable(const QString& path, bool partial, const QString& ilIlcePath)
{
    struct District {
        QString name;
        int tier;
    };
    QMap<QString, QList<District>> provinces; // upper-case names in code-point order
    QSet<QString> seen;
    int perTier[6] = {};
    for (const Line& line : readCsv(path, 3, QStringLiteral("il;ilçe;kademe"))) {
        bool ok = false;
        const int tier = line.fields[2].toInt(&ok);
        if (!ok || tier < 1 || tier > 6)
            refuse(QStringLiteral("%1:%2: kademe 1-6 arasında olmalı: %3").arg(path).arg(line.number).arg(line.text));
        const QString province = turkishUpper(line.fields[0]);
        // The province is upper-cased but the district is compared as written. The same district
        // name may occur in two provinces, but not twice in one.
        const QString key = province + QLatin1Char('>') + line.fields[1];
        if (seen.contains(key))
            refuse(QStringLiteral("%1:%2: ilçe iki kez var: %3").arg(path).arg(line.number).arg(line.text));
        seen.insert(key);
        provinces[province].append({line.fields[1], tier});
        ++perTier[tier - 1];
    }
    // A partial table skips only the totals; the checks on each row above have already run.
    if (!partial) {
        if (seen.size() != kDistricts)
            refuse(QStringLiteral("%1: %2 ilçe var, %3 olmalı (eksik tablo için --allow-partial)")
                       .arg(path)
                       .arg(seen.size())
                       .arg(kDistricts));
        for (int t = 0; t < 6; ++t)
            if (perTier[t] != kTierCounts[t])
                refuse(QStringLiteral("%1: %2. kademede %3 ilçe var, %4 olmalı")
                           .arg(path)
                           .arg(t + 1)
                           .arg(perTier[t])
                           .arg(kTierCounts[t]));
    }
    if (!ilIlcePath.isEmpty()) {
        QFile file(ilIlcePath);
        if (!file.open(QIODevice::ReadOnly))
            refuse(ilIlcePath + QStringLiteral(": okunamadı"));
        const QJsonObject known = QJsonDocument::fromJson(file.readAll()).object();
        QHash<QString, QSet<QString>> names;
        // The JSON maps each province to an array of district names. Its keys get the same
        // upper-casing as the CSV, or the lookups below would miss.
        for (auto it = known.begin(); it != known.end(); ++it)
            for (const QJsonValue& v : it.value().toArray())
                names[turkishUpper(it.key())].insert(v.toString());
        for (auto it = provinces.cbegin(); it != provinces.cend(); ++it) {
            if (!names.contains(it.key())) {
                warn(QStringLiteral("il tabloda yok: ") + it.key());
                continue;
            }
            // A district named "Merkez" is accepted without a lookup.
            for (const District& d : it.value())
                if (d.name != QStringLiteral("Merkez") && !names[it.key()].contains(d.name))
                    warn(QStringLiteral("ilçe il tablosunda yok: ") + it.key() + QStringLiteral(" ") + d.name);
        }
    }
    QStringList entries;
    for (auto it = provinces.begin(); it != provinces.end(); ++it) {
        // The stable sort keeps CSV order within a tier: B:3, A:1, C:3 becomes A:1, B:3, C:3.
        std::stable_sort(it->begin(), it->end(), [](const District& a, const District& b) { return a.tier < b.tier; });
        QStringList items;
        for (const District& d : *it)
            items << d.name + QLatin1Char(':') + QString::number(d.tier);
        entries << it.key() + QLatin1Char('>') + items.join(QLatin1Char('|'));
    }
    return entries.join(QStringLiteral("; "));
}

QString cutoffList(const QString& path, bool partial, int expected)
{
    struct Place {
        QString name;
        double score;
    };
    QList<Place> places;
    QSet<QString> seen;
    for (const Line& line : readCsv(path, 2, QStringLiteral("yer;puan"))) {
        QString number = line.fields[1];
        // A decimal comma is accepted, but a thousands separator is not: "1.234,5" turns into
        // "1.234.5", which fails to parse.
        number.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double score = number.toDouble(&ok);
        if (!ok || !std::isfinite(score) || score < 0)
            refuse(QStringLiteral("%1:%2: puan okunamadı: %3").arg(path).arg(line.number).arg(line.text));
        // The bar separates the entries of the result, so a name containing one would split into
        // two.
        if (line.fields[0].contains(QLatin1Char('|')))
            refuse(QStringLiteral("%1:%2: yer adında \"|\" olamaz: %3").arg(path).arg(line.number).arg(line.text));
        if (seen.contains(line.fields[0]))
            refuse(QStringLiteral("%1:%2: yer iki kez var: %3").arg(path).arg(line.number).arg(line.text));
        seen.insert(line.fields[0]);
        places.append({line.fields[0], score});
    }
    if (!partial && places.size() != expected)
        refuse(QStringLiteral("%1: %2 yer var, %3 olmalı (eksik liste için --allow-partial)")
                   .arg(path)
                   .arg(places.size())
                   .arg(expected));
    // Names with equal keys, such as two that differ only in case, keep their CSV order.
    std::stable_sort(places.begin(), places.end(),
                     [](const Place& a, const Place& b) { return collationKey(a.name) < collationKey(b.name); });
    QStringList items;
    for (const Place& p : places)
        items << p.name + QLatin1Char(':') + scoreText(p.score);
    return items.join(QLatin1Char('|'));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString out, sege, first, second, ilIlce;
    bool partial = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the next argument as the option's value and moves the loop index past it, so that
        // it is not read as an option itself. A repeated option overwrites the earlier value.
        const auto value = [&](QString& target) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "eys_tables: %s needs a file\n", a.toUtf8().constData());
                std::exit(2);
            }
            target = args[++i];
        };
        if (a == QStringLiteral("--out"))
            value(out);
        else if (a == QStringLiteral("--sege"))
            value(sege);
        else if (a == QStringLiteral("--taban-2026-1"))
            value(first);
        else if (a == QStringLiteral("--taban-2025-06"))
            value(second);
        else if (a == QStringLiteral("--il-ilce"))
            value(ilIlce);
        else if (a == QStringLiteral("--allow-partial"))
            partial = true;
        else {
            std::fprintf(stderr, "eys_tables: unknown argument %s (see tools/eys_tables/README.md)\n",
                         a.toUtf8().constData());
            return 2;
        }
    }
    // The JSON table alone is not enough: it only serves to check the district table, so at least
    // one CSV must be given.
    if (out.isEmpty() || (sege.isEmpty() && first.isEmpty() && second.isEmpty())) {
        std::fprintf(stderr, "usage: eys_tables --out DIR [--sege CSV] [--taban-2026-1 CSV] [--taban-2025-06 CSV] "
                             "[--il-ilce JSON] [--allow-partial]\n");
        return 2;
    }
    try {
        // Everything is read and checked before anything is written.
        QList<std::pair<QString, QString>> files;
        if (!sege.isEmpty())
            files.append({QStringLiteral("sege2022.txt"), districtTable(sege, partial, ilIlce)});
        if (!first.isEmpty())
            files.append({QStringLiteral("taban_2026_1.txt"), cutoffList(first, partial, 135)});
        if (!second.isEmpty())
            files.append({QStringLiteral("taban_2025_06.txt"), cutoffList(second, partial, 118)});
        // Runs after all tables have passed, so refused input creates no directory.
        if (!QDir().mkpath(out))
            refuse(out + QStringLiteral(": klasör oluşturulamadı"));
        // Each path is printed once its file is written; if a later file fails, the earlier ones
        // stay in place.
        for (const auto& [name, text] : files) {
            writeText(out, name, text);
            std::printf("%s\n", (out + QLatin1Char('/') + name).toUtf8().constData());
        }
    } catch (const Refusal& e) {
        // Exit code 1 means refused data or a file error, while 2 is used for a wrong command
        // line.
        std::fprintf(stderr, "eys_tables: %s\n", e.what());
        return 1;
    }
    return 0;
}
