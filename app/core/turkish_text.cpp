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

} // namespace rudo
