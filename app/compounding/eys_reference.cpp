#include "compounding/eys_reference.h"

#include "core/asset_store.h"
#include "core/service_registry.h"

#include <algorithm>

namespace rudo {
namespace {

constexpr int kMaxHits = 30;

struct ReferenceState {
    bool overridden = false;
    std::optional<QString> segeText;
    QHash<QString, QString> cutoffTexts;
    std::optional<QList<SegeDistrict>> districts;
    QHash<QString, QList<EysCutoff>> cutoffCache;
    int cutoffParses = 0;
};

ReferenceState& state()
{
    static ReferenceState s;
    static const bool registered = [] {
        ServiceRegistry::add(QStringLiteral("EysReference"), [] { state() = ReferenceState(); });
        return true;
    }();
    Q_UNUSED(registered);
    return s;
}

std::optional<QString> assetText(const QString& path)
{
    const std::optional<QByteArray> bytes = AssetStore::read(path);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

} // namespace

const QList<EysCutoffPeriod>& cutoffPeriods()
{
    static const QList<EysCutoffPeriod> periods{
        {QStringLiteral("2026 yılı 1. dönem"), QStringLiteral("assets/eys/taban_2026_1.txt")},
        {QStringLiteral("12.06.2025 – 11.07.2025 dönemi"), QStringLiteral("assets/eys/taban_2025_06.txt")},
    };
    return periods;
}

QString eysNormalize(const QString& text)
{
    const QString trimmed = text.trimmed();
    QString out;
    out.reserve(trimmed.size());
    bool blank = false;
    for (const QChar c : trimmed) {
        if (c.isSpace()) {
            if (!blank)
                out.append(QLatin1Char(' '));
            blank = true;
            continue;
        }
        blank = false;
        switch (c.unicode()) {
        case u'İ':
            out.append(QLatin1Char('i'));
            break;
        case u'I':
            out.append(QChar(u'ı'));
            break;
        default:
            out.append(c.toLower()); // Ğ Ü Ş Ö Ç lower to their own small letters
        }
    }
    return out;
}

QList<SegeDistrict> parseSegeTable(const QString& text)
{
    QList<SegeDistrict> list;
    for (const QString& rawEntry : text.split(QLatin1Char(';'))) {
        const QString entry = rawEntry.trimmed();
        const qsizetype gt = entry.indexOf(QLatin1Char('>'));
        if (entry.isEmpty() || gt < 0)
            continue;
        const QString province = entry.left(gt).trimmed();
        for (const QString& item : entry.mid(gt + 1).split(QLatin1Char('|'))) {
            const qsizetype colon = item.lastIndexOf(QLatin1Char(':'));
            if (colon < 0)
                continue;
            bool ok = false;
            const int tier = item.mid(colon + 1).trimmed().toInt(&ok);
            if (!ok)
                continue;
            list.append({province, item.left(colon).trimmed(), tier});
        }
    }
    std::stable_sort(list.begin(), list.end(), [](const SegeDistrict& a, const SegeDistrict& b) {
        const QString pa = eysNormalize(a.province);
        const QString pb = eysNormalize(b.province);
        if (pa != pb)
            return pa < pb;
        return eysNormalize(a.name) < eysNormalize(b.name);
    });
    return list;
}

QList<EysCutoff> parseCutoffList(const QString& text)
{
    QList<EysCutoff> list;
    for (const QString& item : text.split(QLatin1Char('|'))) {
        const qsizetype colon = item.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        bool ok = false;
        const double score = item.mid(colon + 1).trimmed().toDouble(&ok);
        if (!ok)
            continue;
        list.append({item.left(colon).trimmed(), score});
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const EysCutoff& a, const EysCutoff& b) { return a.score < b.score; });
    return list;
}

const QList<SegeDistrict>& segeDistricts()
{
    ReferenceState& s = state();
    if (!s.districts) {
        const std::optional<QString> text = s.overridden ? s.segeText
                                                         : assetText(QStringLiteral("assets/eys/sege2022.txt"));
        s.districts = text ? parseSegeTable(*text) : QList<SegeDistrict>();
    }
    return *s.districts;
}

bool segeDistrictsAvailable() { return !segeDistricts().isEmpty(); }

QList<SegeDistrict> searchDistricts(const QString& query)
{
    const QString q = eysNormalize(query);
    if (q.isEmpty())
        return {};
    QList<SegeDistrict> prefix;
    QList<SegeDistrict> inner;
    for (const SegeDistrict& d : segeDistricts()) {
        const QString name = eysNormalize(d.name);
        const QString province = eysNormalize(d.province);
        if (name.startsWith(q) || province.startsWith(q)) {
            prefix.append(d);
            if (prefix.size() == kMaxHits)
                break;
        } else if (name.contains(q) || province.contains(q)) {
            inner.append(d);
        }
    }
    prefix.append(inner);
    if (prefix.size() > kMaxHits)
        prefix.resize(kMaxHits);
    return prefix;
}

const QList<EysCutoff>& cutoffsOf(const EysCutoffPeriod& period)
{
    ReferenceState& s = state();
    const auto cached = s.cutoffCache.constFind(period.label);
    if (cached != s.cutoffCache.constEnd())
        return *cached;
    std::optional<QString> text;
    if (s.overridden) {
        if (s.cutoffTexts.contains(period.label))
            text = s.cutoffTexts.value(period.label);
    } else {
        text = assetText(period.assetPath);
    }
    if (text)
        ++s.cutoffParses;
    return *s.cutoffCache.insert(period.label, text ? parseCutoffList(*text) : QList<EysCutoff>());
}

QList<EysCutoff> placesWithin(const EysCutoffPeriod& period, double score)
{
    QList<EysCutoff> reached;
    for (const EysCutoff& c : cutoffsOf(period))
        if (c.score <= score + 1e-9)
            reached.append(c);
    return reached;
}

void setEysReferenceTextsForTests(const std::optional<QString>& segeTable, const QHash<QString, QString>& cutoffs)
{
    ReferenceState& s = state();
    s = ReferenceState();
    s.overridden = true;
    s.segeText = segeTable;
    s.cutoffTexts = cutoffs;
}

int eysCutoffParseCount() { return state().cutoffParses; }

} // namespace rudo
