#include "calculators/organ_function.h"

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
    QLatin1StringView("bobrek"),    QLatin1StringView("renal"),    QLatin1StringView("klirens"),
    QLatin1StringView("egfr"),      QLatin1StringView("karaciger"), QLatin1StringView("hepatik"),
    QLatin1StringView("child pugh"), QLatin1StringView("organ yetmezlig")};
const std::array<QLatin1StringView, 9> kDoseWords{
    QLatin1StringView("doz"),    QLatin1StringView("azalt"),   QLatin1StringView("kontrendike"),
    QLatin1StringView("ayar"),   QLatin1StringView("kacin"),   QLatin1StringView("dikkat"),
    QLatin1StringView("sinirla"), QLatin1StringView("dusur"),  QLatin1StringView("artir")};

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

template <typename Items>
QList<OrganNoteHit> findNotes(const QString& drugText, const Items& items)
{
    QString key;
    for (const QString& piece : foldSearch(drugText).split(QLatin1Char(' '))) {
        if (piece.size() >= 4) {
            key = piece;
            break;
        }
    }
    QList<OrganNoteHit> hits;
    if (key.isEmpty())
        return hits;

    for (const ContentItem& item : items) {
        if (!item.noteText || item.noteText->size() < kMinNoteLength)
            continue;
        const QString plain = plainNoteText(*item.noteText);
        const bool titleHit = foldSearch(item.title).contains(key);
        if (!titleHit && countUpTo(foldSearch(plain), key, 2) < 2)
            continue;
        QStringList taken;
        for (const QString& sentence : sentencesOf(plain)) {
            const QString folded = foldSearch(sentence);
            if (folded.size() < kMinSentenceLength || !containsAny(folded, kOrganWords)
                || !containsAny(folded, kDoseWords) || (!titleHit && !folded.contains(key)))
                continue;
            taken << sentence.trimmed();
            if (taken.size() == kMaxSentences)
                break;
        }
        if (!taken.isEmpty())
            hits.append(OrganNoteHit{item, taken});
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const OrganNoteHit& a, const OrganNoteHit& b) { return a.sentences.size() > b.sentences.size(); });
    if (hits.size() > kMaxHits)
        hits.resize(kMaxHits);
    return hits;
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

ChildPughResult childPugh(double albumin, Ascites ascites, double bilirubin, Encephalopathy encephalopathy, double inr)
{
    const int score = labPoints(bilirubin, 2, 3, true) + labPoints(albumin, 2.8, 3.5, false)
                      + labPoints(inr, 1.7, 2.3, true) + 1 + static_cast<int>(ascites) + 1
                      + static_cast<int>(encephalopathy);
    const QString grade = score <= 6 ? QStringLiteral("A") : score <= 9 ? QStringLiteral("B") : QStringLiteral("C");
    return {score, grade};
}

} // namespace rudo
