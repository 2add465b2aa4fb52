/*
 * Builds synthetic Turkish-like notes and the query tokens to search them with. Word forms are
 * made first, from random syllables and suffixes, and shuffled so that a form's place in the list
 * is its frequency rank. Zipf then picks ranks for the running text, which prose and fieldNote
 * turn into note bodies. One Draw passes through the whole build, so adding, removing or moving a
 * draw changes everything generated after it. Query tokens use a separate Draw and leave the notes
 * unaffected.
 */
#include "search_corpus.h"

#include "core/turkish_text.h"

#include <QSet>

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <random>

namespace rudo::bench {
namespace {

// Deterministic draws from the raw generator output (the standard
// distributions differ between libraries).
class Draw {
public:
    explicit Draw(uint32_t seed) : m_gen(seed) {}
    // 0 … n-1
    int below(int n) { return int((uint64_t(m_gen()) * uint64_t(n)) >> 32); }
    // [0, 1)
    double unit() { return m_gen() / 4294967296.0; }
    // Takes one number from the generator whatever the outcome, so a chance that is
    // short-circuited away shifts the later draws.
    bool chance(double p) { return unit() < p; }

private:
    // The C++ standard fixes this engine's output for a given seed. Multiplying by n and keeping
    // the upper 32 bits scales it down: an output of 2147483648 with n = 10 gives 5.
    std::mt19937 m_gen;
};

const char16_t* const kConsonants[] = {u"b", u"c", u"ç", u"d", u"f", u"g", u"ğ", u"h", u"k", u"l",
                                       u"m", u"n", u"p", u"r", u"s", u"ş", u"t", u"v", u"y", u"z"};
const char16_t* const kVowels[] = {u"a", u"e", u"ı", u"i", u"o", u"ö", u"u", u"ü"};
const char16_t* const kSuffixes[] = {
    u"",     u"lar",  u"ler",   u"ın",    u"in",   u"un",   u"ün",   u"da",   u"de",   u"dan", u"den", u"ı",  u"i",
    u"ya",   u"ye",   u"larda", u"lerde", u"ları", u"leri", u"dır",  u"dir",  u"sı",   u"si",  u"la",  u"le", u"ki",
    u"daki", u"deki", u"yla",   u"yle",   u"nın",  u"nin",  u"lık",  u"lik",  u"sız",  u"siz", u"ca",  u"ce", u"tır",
    u"tir",  u"ına",  u"ine",   u"ını",   u"ini",  u"ında", u"inde", u"ması", u"mesi", u"lı",  u"li"};
// Real words of the reference, spread among the ranks so that queries find them.
const char16_t* const kTerms[] = {
    u"amoksisilin", u"parasetamol", u"metformin", u"ibuprofen", u"hipertansiyon", u"böbrek",    u"karaciğer",
    u"gebelik",     u"doz",         u"tablet",    u"şurup",     u"kapsül",        u"etkileşim", u"kontrendikasyon",
    u"yan",         u"etki",        u"kreatinin", u"eGFR",      u"İlaç",          u"reçete",    u"hasta",
    u"günde",       u"mg",          u"kg",        u"çocuk"};
const char16_t* const kLabNames[] = {u"Hemoglobin", u"Lökosit",  u"Trombosit", u"Kreatinin", u"Üre", u"ALT",     u"AST",
                                     u"Sodyum",     u"Potasyum", u"Glukoz",    u"HbA1c",     u"TSH", u"Ferritin"};
const char16_t* const kUnits[] = {u"g/dL", u"mg/dL", u"mmol/L", u"U/L", u"10³/µL", u"%", u"ng/mL", u"mIU/L"};

QString piece(const char16_t* text) { return QString::fromUtf16(text); }

// Returns a little over 60,000 forms, indexed by frequency rank. The fixed rank limits used
// further down, up to 20,000, rely on that size.
QStringList makeWordForms(Draw& draw)
{
    QSet<QString> seen;
    QStringList forms;
    constexpr int kStems = 6000;
    constexpr int kFormsPerStem = 10;
    constexpr int kSuffixCount = int(std::size(kSuffixes));
    // The size is tested between stems only, so the list may pass the target by a few forms. Stems
    // are drawn until it is reached, however many that takes.
    while (forms.size() < kStems * kFormsPerStem) {
        QString stem;
        const int syllables = 1 + draw.below(3);
        for (int s = 0; s < syllables; ++s) {
            // The first syllable always opens with a consonant, and no chance is drawn for it.
            if (s == 0 || draw.chance(0.8))
                stem += piece(kConsonants[draw.below(int(std::size(kConsonants)))]);
            stem += piece(kVowels[draw.below(int(std::size(kVowels)))]);
            if (draw.chance(0.45))
                stem += piece(kConsonants[draw.below(int(std::size(kConsonants)))]);
        }
        if (seen.contains(stem))
            continue;
        // The bare stem goes into seen but not into forms, so the empty suffix adds nothing.
        seen.insert(stem);
        const int first = draw.below(kSuffixCount);
        for (int k = 0; k < kFormsPerStem; ++k) {
            // A step of 7 through the 50 suffixes does not repeat within ten forms: from 45 it
            // goes to 2, 9, 16. A suffix count divisible by 7 could bring repeats, which the test
            // below would drop.
            const QString form = stem + piece(kSuffixes[(first + k * 7) % kSuffixCount]);
            if (!seen.contains(form)) {
                seen.insert(form);
                forms << form;
            }
        }
    }
    // Frequency ranks: a shuffled order, with the real terms placed among them.
    for (int i = int(forms.size()) - 1; i > 0; --i)
        forms.swapItemsAt(i, draw.below(i + 1));
    // The gaps widen by about 1.3 each time: 40, 59, 83, 114. The terms thus run from frequent to
    // rare, and the limit keeps the insert position inside the list.
    int rank = 40;
    for (const char16_t* term : kTerms) {
        forms.insert(rank, piece(term));
        rank = std::min<int>(rank * 13 / 10 + 7, int(forms.size()));
    }
    return forms;
}

// Zipf's law over the ranks (exponent 1).
class Zipf {
public:
    // Builds the cumulative shares. For n = 3 the sums 1, 1.5 and 1.833 become 0.545, 0.818 and 1.
    // The last is a value divided by itself, so exactly 1; n must be at least 1.
    explicit Zipf(int n)
    {
        m_cdf.resize(std::size_t(n));
        double sum = 0;
        for (int r = 0; r < n; ++r) {
            sum += 1.0 / (r + 1);
            m_cdf[std::size_t(r)] = sum;
        }
        for (double& c : m_cdf)
            c /= sum;
    }
    // Finds the first share not below u: with the three ranks above, 0.6 gives rank 1. As u stays
    // under 1, the search ends inside the list.
    int rank(Draw& draw) const
    {
        const double u = draw.unit();
        return int(std::lower_bound(m_cdf.begin(), m_cdf.end(), u) - m_cdf.begin());
    }

private:
    std::vector<double> m_cdf;
};

QString capitalized(const QString& word) { return turkishUpper(word.left(1)) + word.mid(1); }

QString prose(Draw& draw, const Zipf& zipf, const QStringList& forms, int length, int noteIndex)
{
    QString text;
    text.reserve(length + 200);
    int sentencesInParagraph = 0;
    // Checked between sentences, so a note ends on a whole sentence and may run somewhat over the
    // length.
    while (text.size() < length) {
        const int words = 6 + draw.below(11);
        for (int w = 0; w < words; ++w) {
            QString word = forms[std::min<int>(zipf.rank(draw), int(forms.size()) - 1)];
            if (w == 0)
                word = capitalized(word);
            // The second chance is drawn only if the first fails. A dose replaces the word
            // altogether and is a multiple of 5 from 5 to 1000: a draw of 19 gives "100 mg".
            if (draw.chance(0.02))
                word = QLatin1Char('(') + word + QLatin1Char(')');
            else if (draw.chance(0.03))
                word = QString::number(5 * (1 + draw.below(200))) + QStringLiteral(" mg");
            // Left out after the last word, where the closing mark follows.
            if (w + 1 < words && draw.chance(0.08))
                word += QLatin1Char(draw.chance(0.8) ? ',' : ';');
            if (w > 0)
                text += QLatin1Char(' ');
            text += word;
            // The link target has the id format of makeSearchCorpus: note 3 at word 4 points to 3
            // * 7 + 4 = 25, "n00025".
            if (draw.chance(0.004)) {
                text += QStringLiteral(" [[bkz:%1 %2::i:n%3]]")
                            .arg(capitalized(forms[draw.below(2000)]), forms[draw.below(2000)])
                            .arg((noteIndex * 7 + w) % 50000, 5, 10, QLatin1Char('0'));
            }
        }
        text += QLatin1Char(draw.chance(0.95) ? '.' : '?');
        // The limit is drawn anew for each sentence: a paragraph ends after the third with a
        // chance of one in three, after the fourth with two in three, and after the fifth for
        // certain.
        if (++sentencesInParagraph >= 3 + draw.below(3)) {
            sentencesInParagraph = 0;
            text += QStringLiteral("\n\n");
            if (draw.chance(0.05))
                text += QStringLiteral("[[resim:sekil%1.png::Şekil %2 %3]]\n")
                            .arg(draw.below(900))
                            .arg(1 + draw.below(9))
                            .arg(forms[draw.below(3000)]);
        } else {
            text += QLatin1Char(' ');
        }
    }
    return text;
}

QString fieldNote(Draw& draw, const QStringList& forms, const Zipf& zipf, int length)
{
    QString text = QStringLiteral("§§LAB§§\n");
    while (text.size() < length) {
        // The lower bound is 0 to 49 and the upper 50 to 449, so a range never runs backwards.
        text += QStringLiteral("%1 | %2-%3 %4\n")
                    .arg(piece(kLabNames[draw.below(int(std::size(kLabNames)))]))
                    .arg(draw.below(50))
                    .arg(50 + draw.below(400))
                    .arg(piece(kUnits[draw.below(int(std::size(kUnits)))]));
        if (draw.chance(0.3))
            text += capitalized(forms[std::min<int>(zipf.rank(draw), int(forms.size()) - 1)]) + QStringLiteral(" | ")
                    + forms[std::min<int>(zipf.rank(draw), int(forms.size()) - 1)] + QLatin1Char('\n');
    }
    return text;
}

} // namespace

SearchCorpus makeSearchCorpus(int noteCount, int noteLength, uint32_t seed)
{
    // The note count does not influence the draws, so a smaller corpus with the same seed and
    // length holds the first notes of a larger one.
    Draw draw(seed);
    SearchCorpus corpus;
    corpus.wordForms = makeWordForms(draw);
    // Made after the real terms are in the list, so that they have ranks of their own.
    const Zipf zipf(int(corpus.wordForms.size()));
    corpus.notes.reserve(std::size_t(noteCount));
    const QDateTime created(QDate(2026, 1, 1), QTime(9, 0));
    for (int i = 0; i < noteCount; ++i) {
        ContentItem item;
        item.id = QStringLiteral("n%1").arg(i, 5, 10, QLatin1Char('0'));
        // Forty notes share a menu: note 85 goes to "m2" with sort order 5.
        item.menuNodeId = QStringLiteral("m%1").arg(i / 40);
        item.type = ContentType::note;
        item.sortOrder = i % 40;
        item.createdAt = created;
        // From half the length to just under one and a half: 1000 to 2999 for 2000.
        const int length = noteLength / 2 + draw.below(noteLength);
        item.noteText = draw.chance(0.05) ? fieldNote(draw, corpus.wordForms, zipf, length)
                                          : prose(draw, zipf, corpus.wordForms, length, i);
        item.title = capitalized(corpus.wordForms[draw.below(5000)]) + QLatin1Char(' ')
                     + corpus.wordForms[draw.below(20000)] + QStringLiteral(" %1").arg(i);
        corpus.notes.push_back(std::move(item));
    }
    return corpus;
}

QStringList searchCorpusTokens(const SearchCorpus& corpus, int count, uint32_t seed)
{
    Draw draw(seed);
    QStringList tokens;
    const int forms = int(corpus.wordForms.size());
    // Runs until enough different tokens are found, so the corpus must be able to supply them.
    // Raising the form count to a power between 0 and 1 spreads ranks evenly by magnitude: with
    // 60,025 forms, 0.5 gives 245 and 0.75 about 3,800.
    while (tokens.size() < count) {
        // Ranks spread over the whole list: frequent, middling and rare forms.
        const int rank = std::min(forms - 1, int(std::pow(double(forms), draw.unit())));
        const QString form = searchLower(corpus.wordForms[rank]);
        if (form.size() < 3)
            continue;
        const int length = std::min<int>(int(form.size()), 3 + draw.below(5));
        // The piece may start anywhere it fits, so many tokens lie inside a word: 5 characters of
        // 8 can start at 0 to 3.
        const QString token = form.mid(draw.below(int(form.size()) - length + 1), length);
        if (!tokens.contains(token))
            tokens << token;
    }
    return tokens;
}

} // namespace rudo::bench
