/*
 * Parses a pipe-separated index of pharmacopoeia entries and serves it as a list, a word search
 * and a match from a drug's substance text to monograph titles. For a match, turkFarmakopesiFor()
 * splits the text and eslestir() looks up each part at three levels of strictness. Titles and
 * substances get their keys from the same sozcukler() and anahtar(), so a change to either
 * function moves both sides together. All lookups share one static Index that is replaced when the
 * table's generation changes, so references into it must not be kept across such a change.
 */
#include "drugs/turk_farmakopesi.h"

#include "core/turkish_text.h"
#include "drugs/drug_tables.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <array>

namespace rudo {
namespace {

// The parsed index with the folded search text of every entry and the three
// lookup maps (monographs only).
struct Index {
    quint64 generation = 0;
    bool parsed = false;
    std::vector<TfKayit> kayitlar;
    // Runs parallel to kayitlar: the same position means the same entry, so both must grow
    // together.
    std::vector<QString> aramaMetinleri; // folded titles and TF number, per entry
    bool mapsBuilt = false;
    // The values are positions in kayitlar, valid only as long as that vector is not rebuilt.
    std::array<QHash<QString, std::vector<qsizetype>>, 3> maps; // by TfEslesme
};

Index& index()
{
    static Index idx;
    const quint64 generation = drugTableGeneration(DrugTable::turkFarmakopesi);
    if (idx.parsed && idx.generation == generation)
        return idx;
    // Replacing the whole object also resets mapsBuilt, so maps with positions from the old table
    // cannot survive.
    idx = Index{};
    const QStringList lines = drugTableText(DrugTable::turkFarmakopesi).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList f = line.split(QLatin1Char('|'));
        if (f.size() < 7)
            continue;
        TfKayit k;
        // A code other than TFM and TFA makes the entry a monograph.
        k.tur = f[0] == QLatin1String("TFM")   ? TfTur::majistral
                : f[0] == QLatin1String("TFA") ? TfTur::genel
                                               : TfTur::monograf;
        k.tfNo = f[1];
        k.turkce = f[2];
        k.ingilizce = f[3];
        k.latince = f[4];
        k.kaynak = f[5];
        // Splitting an empty text would give a list with one empty item instead of an empty list.
        if (!f[6].isEmpty())
            k.yayinYerleri = f[6].split(QLatin1Char(';'));
        // The search text must be built before the entry is moved into the vector below.
        idx.aramaMetinleri.push_back(
            foldSearch(QStringList{k.turkce, k.ingilizce, k.latince, k.tfNo}.join(QLatin1Char(' '))));
        idx.kayitlar.push_back(std::move(k));
    }
    idx.generation = generation;
    idx.parsed = true;
    return idx;
}

// Maps one folded word to the spelling used for keys. The replacement is not looked up again, so
// each value must already be the final form, and salt names must agree with saltWords().
const QHash<QString, QString>& synonyms()
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("hcl"), QStringLiteral("hidroklorur")},
        {QStringLiteral("hidroklorid"), QStringLiteral("hidroklorur")},
        {QStringLiteral("hbr"), QStringLiteral("hidrobromur")},
        {QStringLiteral("hidrobromid"), QStringLiteral("hidrobromur")},
        {QStringLiteral("bromid"), QStringLiteral("bromur")},
        {QStringLiteral("klorid"), QStringLiteral("klorur")},
        {QStringLiteral("iyodid"), QStringLiteral("iyodur")},
        {QStringLiteral("na"), QStringLiteral("sodyum")},
        {QStringLiteral("dekstroz"), QStringLiteral("glukoz")},
        {QStringLiteral("glikoz"), QStringLiteral("glukoz")},
        {QStringLiteral("anhidr"), QStringLiteral("susuz")},
        {QStringLiteral("anhidrat"), QStringLiteral("susuz")},
        {QStringLiteral("anhidroz"), QStringLiteral("susuz")},
    };
    return map;
}

// The words are compared after sozcukler() has run, so they must stand here in its output form:
// "asetonid" arrives as "asetonit", and an entry ending in "d" would never match.
const QSet<QString>& saltWords()
{
    static const QSet<QString> set = [] {
        QSet<QString> s;
        for (const char* w :
             {"hidroklorur", "hidrobromur", "sodyum",     "potasyum",   "kalsiyum",     "magnezyum", "lityum",
              "disodyum",    "monosodyum",  "dipotasyum", "sulfat",     "fosfat",       "maleat",    "tartarat",
              "bitartarat",  "mesilat",     "besilat",    "asetat",     "sitrat",       "fumarat",   "suksinat",
              "bromur",      "klorur",      "nitrat",     "oksalat",    "laktat",       "glukonat",  "dekanoat",
              "enantat",     "palmitat",    "stearat",    "propiyonat", "dipropiyonat", "valerat",   "butirat",
              "asetonit",    "trometamol",  "tosilat",    "esilat",     "edisilat",     "izetionat", "hidrojen",
              "dihidrojen"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return set;
}

// The ending covers forms such as "monohidrat" and "dihidrat"; "susuz" is what the synonyms make
// of "anhidr" and its variants.
bool hidratMi(const QString& word) { return word.endsWith(QLatin1String("hidrat")) || word == QLatin1String("susuz"); }

// The words of a title: parenthesised parts blanked, folded, phrases and
// synonyms replaced, "l"/"d"/"dl" dropped, a final "d" of a long word read as "t".
QStringList sozcukler(const QString& title)
{
    static const QRegularExpression parens(QStringLiteral("\\([^)]*\\)"));
    QString text = title;
    text.replace(parens, QStringLiteral(" "));
    text = foldSearch(text);
    // These phrases span several words, so they are replaced after folding, which gives them one
    // spelling, and before the text is split.
    text.replace(QStringLiteral("dibazik potasyum fosfat"), QStringLiteral("dipotasyum fosfat"));
    text.replace(QStringLiteral("monobazik potasyum fosfat"), QStringLiteral("potasyum dihidrojen fosfat"));
    text.replace(QStringLiteral("bikarbonat"), QStringLiteral("hidrojen karbonat"));
    QStringList words;
    for (QString word : text.split(QLatin1Char(' '))) {
        if (word.isEmpty() || word == QLatin1String("l") || word == QLatin1String("d") || word == QLatin1String("dl"))
            continue;
        // Synonyms come before the change of the final letter: "hidroklorid" would otherwise
        // become "hidroklorit" and miss its entry in the map.
        word = synonyms().value(word, word);
        if (word.size() >= 4 && word.endsWith(QLatin1Char('d')))
            word[word.size() - 1] = QLatin1Char('t');
        words << word;
    }
    return words;
}

// The key of a title at a level; empty when it has none.
QString anahtar(const QStringList& words, TfEslesme level)
{
    // The words of "amlodipin besilat monohidrat" give that whole text at tam, "amlodipin besilat"
    // at hidrat and "amlodipin" at tuz.
    if (level == TfEslesme::tam)
        return words.join(QLatin1Char(' '));
    QStringList kept;
    bool longWord = false;
    for (const QString& w : words) {
        if (hidratMi(w))
            continue;
        if (level == TfEslesme::tuz && saltWords().contains(w))
            continue;
        kept << w;
        longWord = longWord || w.size() >= 5;
    }
    // Without salt words too little may remain to identify a substance, so one remaining word
    // needs at least five letters. "sodyum klorur" loses both words here and has no key at this
    // level, but still has one at the other two.
    if (level == TfEslesme::tuz && !longWord)
        return {};
    return kept.join(QLatin1Char(' '));
}

// Ordered from strictest to loosest, which eslestir() relies on. The values also serve as
// positions in Index::maps, so a new level needs a larger array there too.
constexpr std::array<TfEslesme, 3> kLevels = {TfEslesme::tam, TfEslesme::hidrat, TfEslesme::tuz};

// Built apart from index(), so listing and searching the entries do not pay for the maps.
Index& indexWithMaps()
{
    Index& idx = index();
    if (idx.mapsBuilt)
        return idx;
    for (qsizetype i = 0; i < static_cast<qsizetype>(idx.kayitlar.size()); ++i) {
        const TfKayit& k = idx.kayitlar[static_cast<std::size_t>(i)];
        if (k.tur != TfTur::monograf || k.turkce.isEmpty())
            continue;
        const QStringList words = sozcukler(k.turkce);
        for (const TfEslesme level : kLevels) {
            const QString key = anahtar(words, level);
            // Several monographs can share a key, above all once salts are dropped, so each key
            // holds a list. Empty keys are left out, as they would join unrelated titles.
            if (!key.isEmpty())
                idx.maps[static_cast<std::size_t>(level)][key].push_back(i);
        }
    }
    idx.mapsBuilt = true;
    return idx;
}

// The substance text itself, then the content of each parenthesised part.
QStringList adaylar(const QString& substance)
{
    static const QRegularExpression parens(QStringLiteral("\\(([^)]*)\\)"));
    // "X (Y)" gives the candidates "X (Y)" and "Y"; sozcukler() later blanks the parenthesis in
    // the first, so both names are tried separately.
    QStringList out{substance};
    auto it = parens.globalMatch(substance);
    while (it.hasNext()) {
        const QString inner = it.next().captured(1).trimmed();
        if (!inner.isEmpty())
            out << inner;
    }
    return out;
}

std::optional<TfIlacEslesmesi> eslestir(const QString& substance)
{
    const Index& idx = indexWithMaps();
    const QStringList candidates = adaylar(substance);
    std::vector<QStringList> words;
    for (const QString& c : candidates)
        words.push_back(sozcukler(c));
    // The level is the outer loop, so an exact match of a parenthesised name beats a match of the
    // main text that needs its salt dropped. Within a level the main text comes first.
    for (const TfEslesme level : kLevels) {
        const auto& map = idx.maps[static_cast<std::size_t>(level)];
        for (const QStringList& w : words) {
            const QString key = anahtar(w, level);
            if (key.isEmpty())
                continue;
            const auto found = map.constFind(key);
            if (found == map.constEnd() || found->empty())
                continue;
            // The phrase reported is the whole part, even when only its parenthesised name
            // matched.
            TfIlacEslesmesi match{substance.trimmed(), level, {}};
            for (const qsizetype i : *found)
                match.kayitlar.push_back(idx.kayitlar[static_cast<std::size_t>(i)]);
            return match;
        }
    }
    return std::nullopt;
}

} // namespace

QString tfTurKodu(TfTur tur)
{
    switch (tur) {
    case TfTur::monograf:
        return QStringLiteral("TFB");
    case TfTur::majistral:
        return QStringLiteral("TFM");
    case TfTur::genel:
        return QStringLiteral("TFA");
    }
    return {};
}

QString tfTurEtiketi(TfTur tur)
{
    switch (tur) {
    case TfTur::monograf:
        return QStringLiteral("Monograf");
    case TfTur::majistral:
        return QStringLiteral("Majistral monograf");
    case TfTur::genel:
        return QStringLiteral("Genel bölüm / yöntem");
    }
    return {};
}

QString kaynakAdi(const QString& kaynak)
{
    const QString k = kaynak.trimmed();
    if (k.isEmpty())
        return {};
    qsizetype run = 0;
    // The whole run of leading capitals is compared, so "EP-01/2017:2589" has the prefix "EP",
    // while a longer run such as "EPX" is not taken for it.
    while (run < k.size() && k[run] >= QLatin1Char('A') && k[run] <= QLatin1Char('Z'))
        ++run;
    QString name;
    if (run > 0) {
        const QString prefix = k.left(run);
        if (prefix == QLatin1String("EP"))
            name = QStringLiteral("Avrupa Farmakopesi");
        else if (prefix == QLatin1String("USP"))
            name = QStringLiteral("ABD Farmakopesi (USP)");
        else if (prefix == QLatin1String("BP"))
            name = QStringLiteral("İngiliz Farmakopesi (BP)");
        else if (prefix == QLatin1String("NF"))
            name = QStringLiteral("ABD Ulusal Formüleri (NF)");
        else if (prefix == QLatin1String("TF"))
            name = QStringLiteral("Türk Farmakopesi (özgün)");
        else if (prefix == QLatin1String("IP"))
            name = QStringLiteral("Uluslararası Farmakope");
        else
            name = k;
    } else {
        // A reference without a prefix counts as European when it starts with two digits, a slash,
        // four digits and a colon, as "01/2011:1881" does.
        static const QRegularExpression european(QStringLiteral("^[0-9]{2}/[0-9]{4}:"));
        name = european.match(k).hasMatch() ? QStringLiteral("Avrupa Farmakopesi") : k;
    }
    // The reference is appended only when it says more than the name: "USP" is all prefix, and an
    // unknown reference is already its own name.
    if (run == k.size() || name == k)
        return name;
    return name + QStringLiteral(" · ") + k;
}

const std::vector<TfKayit>& turkFarmakopesiKayitlari() { return index().kayitlar; }

std::vector<TfKayit> turkFarmakopesiAra(const QString& query, std::optional<TfTur> tur)
{
    // An empty query gives no words, so the test below holds for each entry and the whole kind is
    // returned.
    const QStringList words = foldSearch(query).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const Index& idx = index();
    std::vector<TfKayit> out;
    for (std::size_t i = 0; i < idx.kayitlar.size(); ++i) {
        const TfKayit& k = idx.kayitlar[i];
        if (tur && k.tur != *tur)
            continue;
        const QString& text = idx.aramaMetinleri[i];
        bool all = true;
        // Words match anywhere in the text, also inside a longer word: "sodyum" finds "disodyum".
        for (const QString& w : words)
            if (!text.contains(w)) {
                all = false;
                break;
            }
        if (all)
            out.push_back(k);
    }
    return out;
}

std::vector<TfIlacEslesmesi> turkFarmakopesiFor(const std::optional<QString>& etkinMadde)
{
    if (!etkinMadde || etkinMadde->trimmed().isEmpty())
        return {};
    static const QRegularExpression separators(QStringLiteral("\\s*[+,;/]\\s*"));
    std::vector<TfIlacEslesmesi> out;
    // Shared by all parts of the text, so "A + B" lists an entry that both match under A only.
    QSet<QString> reported;
    for (const QString& part : etkinMadde->split(separators)) {
        if (part.trimmed().isEmpty())
            continue;
        std::optional<TfIlacEslesmesi> match = eslestir(part);
        if (!match)
            continue;
        // An entry is known by its TF number followed by its Turkish title.
        std::vector<TfKayit> kept;
        for (TfKayit& k : match->kayitlar)
            if (!reported.contains(k.tfNo + k.turkce))
                kept.push_back(std::move(k));
        // Dropping a part whose entries were all listed before keeps the rule that a match has at
        // least one entry.
        if (kept.empty())
            continue;
        // The keys are taken from kept, because the entries in the match have been moved from.
        for (const TfKayit& k : kept)
            reported.insert(k.tfNo + k.turkce);
        match->kayitlar = std::move(kept);
        out.push_back(std::move(*match));
    }
    return out;
}

} // namespace rudo
