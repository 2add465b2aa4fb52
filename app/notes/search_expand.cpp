/*
 * Widens a query with equivalent phrases and the substances of brands, and corrects its words
 * against those found in titles. Matching runs on folded forms while results are put together from
 * lowered spellings, so the two must be kept side by side. The vocabulary is filled in its
 * constructor and only read by its other methods. A correction looks up the exact folded form
 * first and measures edit distances only when that fails.
 */
#include "notes/search_expand.h"

#include "core/turkish_text.h"

#include <algorithm>
#include <cstdlib>

namespace rudo {
namespace {

constexpr int kMaxVariants = 6;
constexpr int kMinWordLength = 3;
constexpr int kLongWord = 6; // more folded letters than this: two edits allowed

// Leading, trailing and repeated separators give no empty words, so positions in the list count
// real words only.
QStringList splitWords(QStringView text)
{
    QStringList words;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && isSearchSpace(text[i].unicode()))
            ++i;
        const qsizetype begin = i;
        while (i < n && !isSearchSpace(text[i].unicode()))
            ++i;
        if (i > begin)
            words << text.sliced(begin, i - begin).toString();
    }
    return words;
}

// The first position where `run` occurs as a contiguous run of `words`, or -1.
qsizetype findRun(const QStringList& words, const QStringList& run)
{
    // An empty run must be refused here, since the loop below would report it as found at position
    // 0.
    if (run.isEmpty() || run.size() > words.size())
        return -1;
    for (qsizetype at = 0; at + run.size() <= words.size(); ++at) {
        bool match = true;
        for (qsizetype k = 0; k < run.size() && match; ++k)
            match = words[at + k] == run[k];
        if (match)
            return at;
    }
    return -1;
}

bool isTurkishLetter(char16_t c)
{
    switch (c) {
    case u'ç':
    case u'Ç':
    case u'ğ':
    case u'Ğ':
    case u'ı':
    case u'İ':
    case u'ö':
    case u'Ö':
    case u'ş':
    case u'Ş':
    case u'ü':
    case u'Ü':
    case u'â':
    case u'Â':
    case u'î':
    case u'Î':
    case u'û':
    case u'Û':
        return true;
    default:
        return false;
    }
}

bool isGeneralPunctuation(char16_t c) { return c >= 0x2000 && c <= 0x206F; }

bool isAsciiLetterOrDigit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// The words of a lowered title, 3 or more characters each.
void titleWords(const QString& lowered, QStringList& out)
{
    const qsizetype n = lowered.size();
    // One character outside ASCII, the Turkish letters and general punctuation, such as "é", sends
    // the whole title down the slower path below.
    bool plain = true;
    for (qsizetype i = 0; i < n && plain; ++i) {
        const char16_t c = lowered[i].unicode();
        plain = c < 0x80 || isTurkishLetter(c) || isGeneralPunctuation(c);
    }
    qsizetype i = 0;
    if (plain) {
        while (i < n) {
            // In a plain title a character from 0x80 up is either a Turkish letter or general
            // punctuation, so ruling out the latter is enough. Dashes and curly quotes therefore
            // end a word.
            const auto inWord = [&](char16_t c) {
                return c < 0x80 ? isAsciiLetterOrDigit(c) : !isGeneralPunctuation(c);
            };
            while (i < n && !inWord(lowered[i].unicode()))
                ++i;
            const qsizetype begin = i;
            while (i < n && inWord(lowered[i].unicode()))
                ++i;
            // Also drops the empty run left when a title ends in separators.
            if (i - begin >= kMinWordLength)
                out << lowered.sliced(begin, i - begin);
        }
        return;
    }
    // Any other script: runs of letters and digits of every script.
    const auto codePointAt = [&](qsizetype at, int& width) -> char32_t {
        // A surrogate without its partner is read as a single unit, which is no letter and so
        // separates words.
        const char16_t c = lowered[at].unicode();
        if (QChar::isHighSurrogate(c) && at + 1 < n && QChar::isLowSurrogate(lowered[at + 1].unicode())) {
            width = 2;
            return QChar::surrogateToUcs4(c, lowered[at + 1].unicode());
        }
        width = 1;
        return c;
    };
    while (i < n) {
        int width = 1;
        // The condition sets width for the character it has just tested, and the step then uses
        // it; a pair moves i by two so that it is not cut in half.
        while (i < n && !QChar::isLetterOrNumber(codePointAt(i, width)))
            i += width;
        const qsizetype begin = i;
        while (i < n && QChar::isLetterOrNumber(codePointAt(i, width)))
            i += width;
        if (i - begin >= kMinWordLength)
            out << lowered.sliced(begin, i - begin);
    }
}

std::size_t stringBytes(const QString& s) { return std::size_t(s.capacity()) * sizeof(char16_t) + sizeof(QString); }

} // namespace

const std::vector<QStringList>& synonymGroups()
{
    // Built on the first call and shared afterwards.
    static const std::vector<QStringList> groups = [] {
        // The phrases are split at a bar with one space on each side, so that spacing must be
        // kept. Order matters too: the first phrase of a row found in a query is the one replaced,
        // and earlier rows use up the limit on variants first.
        const char* const table[] = {
            "nsaii | nsaid | steroid olmayan antiinflamatuar",
            "parasetamol | paracetamol | asetaminofen | acetaminophen",
            "aspirin | asetilsalisilik asit",
            "varfarin | warfarin",
            "diyabet | şeker hastalığı | diabetes",
            "hipertansiyon | yüksek tansiyon",
            "kolesterol | hiperlipidemi | dislipidemi",
            "gebelik | hamilelik",
            "emzirme | laktasyon",
            "ppi | proton pompa inhibitörü",
            "ssri | seçici serotonin geri alım inhibitörü",
            "kan sulandırıcı | antikoagülan",
            "ağrı kesici | analjezik",
            "ateş düşürücü | antipiretik",
            "antibiyotik | antimikrobiyal",
            "idrar söktürücü | diüretik",
            "uyku ilacı | hipnotik | sedatif",
            "antidepresan | depresyon ilacı",
            "şeker düşürücü | antidiyabetik",
            "tansiyon ilacı | antihipertansif",
            "omega-3 | omega 3 | balık yağı",
            "d vitamini | vitamin d | kolekalsiferol",
            "b12 | kobalamin | siyanokobalamin",
            "kreatin | creatine",
            "kafein | caffeine",
            "probiyotik | probiotik",
            "kas gevşetici | miyorelaksan",
            "reflü | gerd | gastroözofageal reflü",
            "böbrek yetmezliği | renal yetmezlik | böbrek yetersizliği",
            "karaciğer yetmezliği | hepatik yetmezlik",
            "alerji ilacı | antihistaminik",
            "kortizon | kortikosteroid",
            "bcaa | dallı zincirli amino asit",
            "whey | peynir altı suyu",
            "doz ayarı | doz ayarlaması | doz düzenlemesi",
        };
        std::vector<QStringList> out;
        for (const char* row : table)
            out.push_back(QString::fromUtf8(row).split(QStringLiteral(" | ")));
        return out;
    }();
    return groups;
}

QStringList synonymVariants(const QString& query, const BrandMap& brands)
{
    // Words and their folded forms share their indexes: a position found in the folded list is
    // used to cut the list of lowered words.
    const QStringList words = splitWords(turkishLower(query.trimmed()));
    QStringList folded;
    folded.reserve(words.size());
    for (const QString& w : words)
        folded << foldSearch(w);

    QStringList variants;
    // Puts middle in place of length words starting at at. For "yüksek tansiyon tedavisi" with at
    // 0, length 2 and "hipertansiyon" the result is "hipertansiyon tedavisi". Repeated variants
    // and those past the limit are dropped without notice.
    const auto add = [&](qsizetype at, qsizetype length, const QStringList& middle) {
        QStringList parts = words.mid(0, at);
        parts += middle;
        parts += words.mid(at + length);
        const QString variant = parts.join(u' ').trimmed();
        if (variant.isEmpty() || variants.contains(variant) || variants.size() >= kMaxVariants)
            return;
        variants << variant;
    };

    for (const QStringList& group : synonymGroups()) {
        for (qsizetype p = 0; p < group.size(); ++p) {
            // The group's phrases are folded here just as the query was, so a query typed without
            // Turkish letters can still match them.
            const QStringList run = foldSearch(group[p]).split(u' ', Qt::SkipEmptyParts);
            const qsizetype at = findRun(folded, run);
            if (at < 0)
                continue;
            for (qsizetype other = 0; other < group.size(); ++other) {
                if (other != p)
                    add(at, run.size(), turkishLower(group[other]).split(u' ', Qt::SkipEmptyParts));
            }
            // One phrase per group is replaced, and only at its first occurrence.
            break;
        }
    }
    // Brands come after the synonyms, so they get only the places still free. Each brand word
    // gives a variant of its own with the other words unchanged, and a brand that equals its
    // substance is skipped.
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const auto it = brands.constFind(folded[i]);
        if (it != brands.constEnd() && *it != folded[i])
            add(i, 1, it->split(u' ', Qt::SkipEmptyParts));
    }
    return variants;
}

int editDistance(QStringView a, QStringView b, int limit)
{
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    // Three rows replace the full table: previous belongs to one character of a less than current,
    // before to two less. The swap case reaches back that far.
    std::vector<int> before(std::size_t(m + 1)), previous(std::size_t(m + 1)), current(std::size_t(m + 1));
    for (qsizetype j = 0; j <= m; ++j)
        previous[std::size_t(j)] = int(j);
    if (limit < 0)
        return limit + 1;
    for (qsizetype i = 1; i <= n; ++i) {
        current[0] = int(i);
        int rowMin = current[0];
        for (qsizetype j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            int v = std::min(
                {previous[std::size_t(j)] + 1, current[std::size_t(j - 1)] + 1, previous[std::size_t(j - 1)] + cost});
            // Two neighbours in reverse order cost one edit, so "ab" and "ba" are 1 apart instead
            // of 2. The guards keep before from being read until it holds a real row.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                v = std::min(v, before[std::size_t(j - 2)] + 1);
            current[std::size_t(j)] = v;
            rowMin = std::min(rowMin, v);
        }
        // Later rows cannot fall below this minimum. A swap does jump over a row, but the skipped
        // row holds a value no higher than the swap's own result.
        if (rowMin > limit)
            return limit + 1;
        // Moves the finished row into previous and the one before it into before; the oldest
        // becomes scratch space and is overwritten in the next round.
        std::swap(before, previous);
        std::swap(previous, current);
    }
    // This can exceed limit + 1 when the last row still had a low cell: "ab" and "abcde" with
    // limit 1 give 3. Callers should test for more than the limit, not for one exact value.
    return previous[std::size_t(m)];
}

// Gathers words by folded form in order of first sight, counting each spelling, and then reduces
// each form to one entry. Titles with "şeker" twice and "seker" once give a single entry with
// count 3 and the word "şeker".
SearchVocabulary::SearchVocabulary(const std::vector<QString>& titles)
{
    struct Spellings {
        QString folded;
        std::vector<std::pair<QString, int>> counts; // in order of first sight
    };
    std::vector<Spellings> forms;
    QHash<QString, int> formOf;
    QHash<QString, QString> foldOf; // spelling → folded form
    QStringList words;
    for (const QString& title : titles) {
        words.clear();
        titleWords(turkishLower(title), words);
        for (const QString& word : words) {
            // Remembers the fold of each spelling, so a word repeated across titles is folded
            // once.
            auto fold = foldOf.constFind(word);
            if (fold == foldOf.constEnd())
                fold = foldOf.insert(word, foldSearch(word));
            // Entries must have a folded form of at least one character, because suggest reads the
            // first one without a check.
            if (fold->isEmpty())
                continue;
            auto form = formOf.constFind(*fold);
            if (form == formOf.constEnd()) {
                form = formOf.insert(*fold, int(forms.size()));
                forms.push_back({*fold, {}});
            }
            auto& counts = forms[std::size_t(*form)].counts;
            auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == word; });
            if (it == counts.end())
                counts.emplace_back(word, 1);
            else
                ++it->second;
        }
    }
    m_entries.reserve(forms.size());
    m_byFolded.reserve(qsizetype(forms.size()));
    for (Spellings& form : forms) {
        Entry entry{form.folded, 0, {}};
        int best = 0;
        for (const auto& [spelling, count] : form.counts) {
            entry.count += count;
            // The strict comparison lets the spelling seen first win a tie.
            if (count > best) {
                best = count;
                entry.word = spelling;
            }
        }
        // The index is taken before the entry is appended, so it names the place the entry is
        // about to get.
        m_byFolded.insert(entry.folded, int(m_entries.size()));
        m_entries.push_back(std::move(entry));
    }
}

// The pointer leads into the entry list and holds until the vocabulary is assigned to, moved from
// or destroyed.
const SearchVocabulary::Entry* SearchVocabulary::find(const QString& folded) const
{
    const auto it = m_byFolded.constFind(folded);
    return it == m_byFolded.constEnd() ? nullptr : &m_entries[std::size_t(*it)];
}

// Tries the exact folded form, then the nearest entry within the edit limit. Words under three
// characters get no suggestion, as nearly everything that short is one edit from something else.
std::optional<QString> SearchVocabulary::suggest(const QString& word) const
{
    const QString lowered = turkishLower(word);
    if (lowered.size() < kMinWordLength)
        return std::nullopt;
    const QString folded = foldSearch(lowered);
    if (folded.isEmpty())
        return std::nullopt;
    if (const Entry* known = find(folded)) {
        // A known word may still need its Turkish letters, which the title
        // index does not fold (seker → şeker).
        if (searchLower(known->word) != searchLower(lowered))
            return known->word;
        // A word the titles know is left as it is and never traded for a more frequent neighbour.
        return std::nullopt;
    }
    // Six folded letters still allow one edit only; the seventh brings the second.
    const int limit = folded.size() > kLongWord ? 2 : 1;
    const Entry* best = nullptr;
    int bestDistance = limit + 1;
    for (const Entry& entry : m_entries) {
        // Cheap tests before the costly one: the distance is at least the difference in length.
        // The first letter must agree, so a slip there is not corrected.
        if (std::abs(entry.folded.size() - folded.size()) > limit || entry.folded[0] != folded[0])
            continue;
        const int d = editDistance(folded, entry.folded, limit);
        if (d > limit)
            continue;
        // The nearest entry wins, then the more frequent one: at distance 1, a count of 5 beats a
        // count of 2. Equal counts keep the entry seen first in the titles.
        if (d < bestDistance || (d == bestDistance && best && entry.count > best->count)) {
            best = &entry;
            bestDistance = d;
        }
    }
    if (!best)
        return std::nullopt;
    return best->word;
}

// Words are corrected one by one without regard to their neighbours. If at least one changes, the
// whole query comes back lowered and with single spaces, including the words left alone.
std::optional<QString> SearchVocabulary::correctQuery(const QString& query) const
{
    QStringList words = splitWords(turkishLower(query.trimmed()));
    bool changed = false;
    for (QString& word : words) {
        const std::optional<QString> s = suggest(word);
        if (s && *s != word) {
            word = *s;
            changed = true;
        }
    }
    if (!changed)
        return std::nullopt;
    return words.join(u' ');
}

std::size_t SearchVocabulary::memoryBytes() const
{
    std::size_t bytes = m_entries.capacity() * sizeof(Entry);
    // The string objects are already inside sizeof(Entry), so their own size is taken off again
    // and only the character buffers are added. The hash keys share the buffers of the folded
    // forms and are therefore not counted twice.
    for (const Entry& e : m_entries)
        bytes += stringBytes(e.folded) - sizeof(QString) + stringBytes(e.word) - sizeof(QString);
    // The hash: one node per entry (key and value) plus its span bookkeeping.
    bytes += std::size_t(m_byFolded.capacity()) * (sizeof(QString) + sizeof(int) + 2);
    return bytes;
}

} // namespace rudo
