#include "core/turkish_text.h"

#include <QChar>

#include <algorithm>

namespace rudo {
namespace {
constexpr char16_t kCapitalDottedI = u'\u0130'; // İ
constexpr char16_t kDotlessI = u'\u0131';       // ı

// How a character is lowered: Turkish rules for the I's, otherwise the
// ordinary Unicode lower case (the only special case that lengthens a
// character, "İ", is handled here first).
enum class Fold { turkish, search };

template <Fold F>
char32_t lowerCodePoint(char32_t cp)
{
    if (cp < 0x80) {
        if (cp >= u'A' && cp <= u'Z') {
            if (cp == u'I')
                return F == Fold::search ? U'i' : char32_t(kDotlessI);
            return cp + (u'a' - u'A');
        }
        return cp;
    }
    if (cp == kCapitalDottedI)
        return U'i';
    if (cp == kDotlessI)
        return F == Fold::search ? U'i' : cp;
    return QChar::toLower(cp);
}

// The whole text lowered in one pass: no copy at all when nothing changes,
// one output buffer otherwise.
template <Fold F>
QString lowerText(const QString& text)
{
    const char16_t* src = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    qsizetype first = 0;
    for (; first < n; ++first) {
        const char16_t c = src[first];
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z')
                break;
            continue;
        }
        if (QChar::isSurrogate(c))
            break; // decoded below
        if (lowerCodePoint<F>(c) != c)
            break;
    }
    if (first == n)
        return text;

    QString out;
    out.resize(n);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    std::copy(src, src + first, dst);
    qsizetype w = first;
    auto put = [&](char32_t cp) {
        const qsizetype need = QChar::requiresSurrogates(cp) ? 2 : 1;
        if (w + need > out.size()) { // a lowered character wider than its source
            out.resize(out.size() + need);
            dst = reinterpret_cast<char16_t*>(out.data());
        }
        if (need == 2) {
            dst[w++] = QChar::highSurrogate(cp);
            dst[w++] = QChar::lowSurrogate(cp);
        } else {
            dst[w++] = char16_t(cp);
        }
    };
    for (qsizetype i = first; i < n; ++i) {
        const char16_t c = src[i];
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
            put(lowerCodePoint<F>(QChar::surrogateToUcs4(c, src[i + 1])));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            put(c); // a lone surrogate stays as it is
        } else {
            put(lowerCodePoint<F>(c));
        }
    }
    out.truncate(w);
    return out;
}
} // namespace

QString turkishLower(const QString& text) { return lowerText<Fold::turkish>(text); }

QString turkishUpper(const QString& text)
{
    QString s = text;
    s.replace(QChar(u'i'), QChar(kCapitalDottedI));
    s.replace(QChar(kDotlessI), QChar(u'I'));
    return s.toUpper();
}

QString sentenceStart(const QString& text) { return text.isEmpty() ? text : turkishUpper(text.left(1)) + text.mid(1); }

QString searchLower(const QString& text) { return lowerText<Fold::search>(text); }

QString foldSearch(const QString& text)
{
    // Written straight into a buffer of the text's length: a folded text is
    // never longer, save for a character whose lower case needs a surrogate
    // pair (the buffer grows then). ASCII, most of every list, takes the short way.
    const char16_t* src = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    QString out;
    out.resize(n);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    qsizetype w = 0;
    bool pendingSpace = false; // a run of separators seen since the last kept character
    for (qsizetype i = 0; i < n; ++i) {
        char32_t cp = src[i];
        if (cp < 0x80) {
            if (cp >= u'A' && cp <= u'Z')
                cp += u'a' - u'A'; // 'I' folds to 'i' as well
            else if (!((cp >= u'a' && cp <= u'z') || (cp >= u'0' && cp <= u'9'))) {
                pendingSpace = true;
                continue;
            }
            if (pendingSpace && w > 0)
                dst[w++] = u' ';
            pendingSpace = false;
            dst[w++] = char16_t(cp);
            continue;
        }
        if (QChar::isHighSurrogate(cp) && i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
            cp = QChar::surrogateToUcs4(char16_t(cp), src[i + 1]);
            ++i;
        }
        cp = lowerCodePoint<Fold::turkish>(cp);
        switch (cp) {
        case U'\u0131':
            cp = U'i';
            break; // ı
        case U'\u00FC':
            cp = U'u';
            break; // ü
        case U'\u00F6':
            cp = U'o';
            break; // ö
        case U'\u015F':
            cp = U's';
            break; // ş
        case U'\u00E7':
            cp = U'c';
            break; // ç
        case U'\u011F':
            cp = U'g';
            break; // ğ
        case U'\u00E2':
            cp = U'a';
            break; // â
        case U'\u00EE':
            cp = U'i';
            break; // î
        case U'\u00FB':
            cp = U'u';
            break; // û
        default:
            break;
        }
        if (!QChar::isLetterOrNumber(cp)) {
            pendingSpace = true;
            continue;
        }
        const qsizetype need = (pendingSpace && w > 0 ? 1 : 0) + (QChar::requiresSurrogates(cp) ? 2 : 1);
        if (w + need > out.size()) {
            out.resize(w + need + (n - i));
            dst = reinterpret_cast<char16_t*>(out.data());
        }
        if (pendingSpace && w > 0)
            dst[w++] = u' ';
        pendingSpace = false;
        if (QChar::requiresSurrogates(cp)) {
            dst[w++] = QChar::highSurrogate(cp);
            dst[w++] = QChar::lowSurrogate(cp);
        } else {
            dst[w++] = char16_t(cp);
        }
    }
    out.truncate(w);
    return out;
}

namespace {

bool isSeparatorOfNumber(QChar c) { return c == u'.' || c == u','; }

// The last word of the reading of a run of digits: the word of its last
// non-zero digit, by that digit's place ("sıfır" when every digit is 0).
QString lastWordOfDigits(const QString& digits)
{
    static const char16_t* const ones[] = {u"",    u"bir",  u"iki",  u"üç",    u"dört",
                                           u"beş", u"altı", u"yedi", u"sekiz", u"dokuz"};
    static const char16_t* const tens[] = {u"",     u"on",     u"yirmi",  u"otuz",   u"kırk",
                                           u"elli", u"altmış", u"yetmiş", u"seksen", u"doksan"};
    static const char16_t* const scales[] = {u"bin", u"milyon", u"milyar", u"trilyon", u"katrilyon", u"kentilyon"};
    constexpr int scaleCount = int(sizeof(scales) / sizeof(scales[0]));
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const int digit = digits.at(i).digitValue();
        if (digit <= 0)
            continue;
        const qsizetype place = digits.size() - 1 - i;
        if (place == 0)
            return QString::fromUtf16(ones[digit]);
        if (place == 1)
            return QString::fromUtf16(tens[digit]);
        if (place == 2)
            return QStringLiteral("yüz");
        return QString::fromUtf16(scales[std::min<qsizetype>(place / 3, scaleCount) - 1]);
    }
    return QStringLiteral("sıfır");
}

// The last word of the reading of the number at the end of the text, or
// nothing when the text does not end in a digit.
QString lastWordOfNumber(const QString& text)
{
    qsizetype start = text.size();
    while (start > 0 && (text.at(start - 1).isDigit() || isSeparatorOfNumber(text.at(start - 1))))
        --start;
    const QString token = text.mid(start);
    if (token.isEmpty() || !token.back().isDigit())
        return {};
    qsizetype sep = token.size() - 1;
    while (sep >= 0 && !isSeparatorOfNumber(token.at(sep)))
        --sep;
    if (sep < 0)
        return lastWordOfDigits(token);
    const QString last = token.mid(sep + 1);
    const bool wholeZeros = std::all_of(last.begin(), last.end(), [](QChar c) { return c == u'0'; });
    if (!wholeZeros || token.at(sep) == u',' || last.size() != 3)
        return lastWordOfDigits(last);
    // Whole thousands: read on to the left, up to a decimal comma.
    return lastWordOfDigits(token.mid(token.lastIndexOf(u',') + 1).remove(u'.'));
}

} // namespace

QString withNumberSuffix(const QString& number, NumberSuffix suffix)
{
    QString word = lastWordOfNumber(number);
    if (word.isEmpty())
        word = turkishLower(number);
    static const QString vowels = QStringLiteral("aıoueiöü");
    QChar vowel = u'e';
    for (qsizetype i = word.size() - 1; i >= 0; --i)
        if (vowels.contains(word.at(i))) {
            vowel = word.at(i);
            break;
        }
    const bool endsInVowel = !word.isEmpty() && vowels.contains(word.back());
    const bool endsVoiceless = !word.isEmpty() && QStringLiteral("fstkçşhp").contains(word.back());
    // Four-way harmony (ı i u ü) and two-way harmony (a e) with the last vowel.
    const bool back = QStringLiteral("aıou").contains(vowel);
    const bool rounded = QStringLiteral("ouöü").contains(vowel);
    const QChar high = back ? (rounded ? u'u' : u'ı') : (rounded ? u'ü' : u'i');
    const QChar low = back ? u'a' : u'e';
    QString form;
    switch (suffix) {
    case NumberSuffix::possessive:
        form = (endsInVowel ? QStringLiteral("s") : QString()) + high;
        break;
    case NumberSuffix::possessiveAccusative:
        form = (endsInVowel ? QStringLiteral("s") : QString()) + high + u'n' + high;
        break;
    case NumberSuffix::dative:
        form = (endsInVowel ? QStringLiteral("y") : QString()) + low;
        break;
    case NumberSuffix::copula:
        form = QString(QChar(endsVoiceless ? u't' : u'd')) + high + u'r';
        break;
    }
    return number + u'\'' + form;
}

} // namespace rudo
