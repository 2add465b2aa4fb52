#include "calculators/organ_function.h"

#include "core/service_registry.h"
#include "core/turkish_text.h"
#include "notes/note_search.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rudo {
namespace {

constexpr int kMinNoteLength = 200;
constexpr int kMinSentenceLength = 20;
constexpr int kMaxSentences = 3;
constexpr int kMaxHits = 10;

const std::array<QLatin1StringView, 8> kOrganWords{
    QLatin1StringView("bobrek"),     QLatin1StringView("renal"),          QLatin1StringView("klirens"),
    QLatin1StringView("egfr"),       QLatin1StringView("karaciger"),      QLatin1StringView("hepatik"),
    QLatin1StringView("child pugh"), QLatin1StringView("organ yetmezlig")};
const std::array<QLatin1StringView, 9> kDoseWords{
    QLatin1StringView("doz"),     QLatin1StringView("azalt"), QLatin1StringView("kontrendike"),
    QLatin1StringView("ayar"),    QLatin1StringView("kacin"), QLatin1StringView("dikkat"),
    QLatin1StringView("sinirla"), QLatin1StringView("dusur"), QLatin1StringView("artir")};

template <std::size_t N>
bool containsAny(const QString& text, const std::array<QLatin1StringView, N>& words)
{
    return std::any_of(words.begin(), words.end(), [&](QLatin1StringView w) { return text.contains(w); });
}

// Non-overlapping occurrences, stopping once enough are found.
int countUpTo(const QString& haystack, const QString& needle, int limit)
{
    int count = 0;
    qsizetype from = 0;
    while (count < limit) {
        const qsizetype at = haystack.indexOf(needle, from);
        if (at < 0)
            break;
        ++count;
        from = at + needle.size();
    }
    return count;
}

// Cuts after ".", "!" or "?" followed by white space, and at runs of line
// breaks; the cut white space is dropped, the end mark stays.
QStringList sentencesOf(const QString& text)
{
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        qsizetype cutEnd = -1;
        qsizetype sentenceEnd = i;
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            cutEnd = i;
            while (cutEnd < n && (text.at(cutEnd) == QLatin1Char('\n') || text.at(cutEnd) == QLatin1Char('\r')))
                ++cutEnd;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?')) && i + 1 < n
                   && text.at(i + 1).isSpace()) {
            sentenceEnd = i + 1;
            cutEnd = i + 1;
            while (cutEnd < n && text.at(cutEnd).isSpace())
                ++cutEnd;
        }
        if (cutEnd < 0) {
            ++i;
            continue;
        }
        out << text.mid(start, sentenceEnd - start);
        start = cutEnd;
        i = cutEnd;
    }
    if (start < n)
        out << text.mid(start);
    return out;
}

int labPoints(double value, double twoFrom, double twoTo, bool higherIsWorse)
{
    if (std::isnan(value))
        return 3;
    if (value >= twoFrom && value <= twoTo)
        return 2;
    const bool above = value > twoTo;
    return above == higherIsWorse ? 3 : 1;
}

// The drug's key word: the first folded piece of 4 or more characters, or nothing.
QString drugKey(const QString& drugText)
{
    for (const QString& piece : foldSearch(drugText).split(QLatin1Char(' ')))
        if (piece.size() >= 4)
            return piece;
    return {};
}

bool isLongNote(const ContentItem& item) { return item.noteText && item.noteText->size() >= kMinNoteLength; }

// The sentences of a long note that speak of organ impairment and dosing and
// (unless the title names the drug) name the drug; at most kMaxSentences.
QStringList organSentences(const QString& plain, const QString& key, bool titleHit)
{
    QStringList taken;
    for (const QString& sentence : sentencesOf(plain)) {
        const QString folded = foldSearch(sentence);
        if (folded.size() < kMinSentenceLength || !containsAny(folded, kOrganWords) || !containsAny(folded, kDoseWords)
            || (!titleHit && !folded.contains(key)))
            continue;
        taken << sentence.trimmed();
        if (taken.size() == kMaxSentences)
            break;
    }
    return taken;
}

// Those with more sentences first, at most kMaxHits.
QList<OrganNoteHit> ranked(QList<OrganNoteHit> hits)
{
    std::stable_sort(hits.begin(), hits.end(), [](const OrganNoteHit& a, const OrganNoteHit& b) {
        return a.sentences.size() > b.sentences.size();
    });
    if (hits.size() > kMaxHits)
        hits.resize(kMaxHits);
    return hits;
}

template <typename Items>
QList<OrganNoteHit> findNotes(const QString& drugText, const Items& items)
{
    const QString key = drugKey(drugText);
    QList<OrganNoteHit> hits;
    if (key.isEmpty())
        return hits;

    for (const ContentItem& item : items) {
        if (!isLongNote(item))
            continue;
        const QString plain = plainNoteText(*item.noteText);
        const bool titleHit = foldSearch(item.title).contains(key);
        if (!titleHit && countUpTo(foldSearch(plain), key, 2) < 2)
            continue;
        const QStringList taken = organSentences(plain, key, titleHit);
        if (!taken.isEmpty())
            hits.append(OrganNoteHit{item, taken});
    }
    return ranked(std::move(hits));
}

} // namespace

QList<OrganNoteHit> findOrganFunctionNotes(const QString& drugText, const QList<ContentItem>& items)
{
    return findNotes(drugText, items);
}

QList<OrganNoteHit> findOrganFunctionNotes(const QString& drugText,
                                           const std::shared_ptr<const std::vector<ContentItem>>& items)
{
    return items ? findNotes(drugText, *items) : QList<OrganNoteHit>();
}

OrganNoteIndex::OrganNoteIndex(const std::shared_ptr<const std::vector<ContentItem>>& items) : m_items(items)
{
    if (!items)
        return;
    for (size_t i = 0; i < items->size(); ++i) {
        const ContentItem& item = (*items)[i];
        if (!isLongNote(item))
            continue;
        m_notes.push_back(int32_t(i));
        m_titles.push_back(foldSearch(item.title));
    }
    // The folded text holds letters and digits in words parted by single
    // spaces, and a key holds no space: the index's words are the text's
    // words, and a key's matches in the text are its matches in them.
    m_texts = SubstringIndex::build(int(m_notes.size()), [&](int k) {
        return foldSearch(plainNoteText(*(*items)[size_t(m_notes[size_t(k)])].noteText));
    });
}

bool OrganNoteIndex::isFor(const std::shared_ptr<const std::vector<ContentItem>>& items) const
{
    return items && !m_items.owner_before(items) && !items.owner_before(m_items);
}

QList<OrganNoteHit> OrganNoteIndex::find(const QString& drugText,
                                         const std::shared_ptr<const std::vector<ContentItem>>& items)
{
    const QString key = drugKey(drugText);
    QList<OrganNoteHit> hits;
    if (key.isEmpty() || !isFor(items))
        return hits;
    // Held at 255 and per word at 15, a count of two or more is still two or
    // more, and a count below kMaxSentences is exact.
    const std::vector<uint8_t>& counts = m_texts.counts(key);
    // Hits by their number of sentences. Once kMaxHits hits have `floor` or
    // more sentences, a later note with no more than `floor` cannot be among
    // the first kMaxHits (on equal numbers the earlier note stays ahead).
    std::array<int, kMaxSentences + 1> bySentences{};
    int floor = 0;
    for (size_t k = 0; k < m_notes.size(); ++k) {
        const bool titleHit = m_titles[k].contains(key);
        if (!titleHit && counts[k] < 2)
            continue;
        // Without the title, each sentence taken holds the key: no more
        // sentences than the key's matches in the note.
        const int most = titleHit ? kMaxSentences : std::min<int>(kMaxSentences, counts[k]);
        if (most <= floor)
            continue;
        const ContentItem& item = (*items)[size_t(m_notes[k])];
        QStringList taken = organSentences(plainNoteText(*item.noteText), key, titleHit);
        if (taken.isEmpty())
            continue;
        ++bySentences[size_t(taken.size())];
        hits.append(OrganNoteHit{item, std::move(taken)});
        int atLeast = 0;
        for (int n = kMaxSentences; n > floor; --n) {
            atLeast += bySentences[size_t(n)];
            if (atLeast >= kMaxHits) {
                floor = n;
                break;
            }
        }
    }
    return ranked(std::move(hits));
}

std::size_t OrganNoteIndex::memoryBytes() const
{
    std::size_t bytes = m_notes.capacity() * sizeof(int32_t) + m_titles.capacity() * sizeof(QString)
                        + m_texts.memoryBytes();
    for (const QString& title : m_titles)
        bytes += size_t(title.capacity()) * sizeof(QChar);
    return bytes;
}

namespace {

std::shared_ptr<OrganNoteIndex>& keptIndex()
{
    static std::shared_ptr<OrganNoteIndex> index = [] {
        ServiceRegistry::add(QStringLiteral("OrganNoteIndex"), [] { keptIndex().reset(); });
        return std::shared_ptr<OrganNoteIndex>();
    }();
    return index;
}

} // namespace

std::shared_ptr<OrganNoteIndex> sharedOrganNoteIndex(const std::shared_ptr<const std::vector<ContentItem>>& items)
{
    const std::shared_ptr<OrganNoteIndex>& index = keptIndex();
    return index && index->isFor(items) ? index : nullptr;
}

void keepSharedOrganNoteIndex(std::shared_ptr<OrganNoteIndex> index) { keptIndex() = std::move(index); }

ChildPughResult childPugh(double albumin, Ascites ascites, double bilirubin, Encephalopathy encephalopathy, double inr)
{
    const int score = labPoints(bilirubin, 2, 3, true) + labPoints(albumin, 2.8, 3.5, false)
                      + labPoints(inr, 1.7, 2.3, true) + 1 + static_cast<int>(ascites) + 1
                      + static_cast<int>(encephalopathy);
    const QString grade = score <= 6 ? QStringLiteral("A") : score <= 9 ? QStringLiteral("B") : QStringLiteral("C");
    return {score, grade};
}

} // namespace rudo
