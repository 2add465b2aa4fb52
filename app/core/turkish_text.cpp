#include "core/turkish_text.h"

#include <QChar>

namespace rudo {
namespace {
constexpr char16_t kCapitalDottedI = u'\u0130'; // İ
constexpr char16_t kDotlessI = u'\u0131';       // ı
} // namespace

QString turkishLower(const QString& text)
{
    QString s = text;
    s.replace(QChar(kCapitalDottedI), QChar(u'i'));
    s.replace(QChar(u'I'), QChar(kDotlessI));
    return s.toLower();
}

QString turkishUpper(const QString& text)
{
    QString s = text;
    s.replace(QChar(u'i'), QChar(kCapitalDottedI));
    s.replace(QChar(kDotlessI), QChar(u'I'));
    return s.toUpper();
}

QString searchLower(const QString& text)
{
    QString s = turkishLower(text);
    s.replace(QChar(kDotlessI), QChar(u'i'));
    return s;
}

QString foldSearch(const QString& text)
{
    const QString lower = turkishLower(text);
    QString out;
    out.reserve(lower.size());
    bool pendingSpace = false; // a run of separators seen since the last kept character
    const qsizetype n = lower.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t cp = lower.at(i).unicode();
        qsizetype len = 1;
        if (QChar::isHighSurrogate(cp) && i + 1 < n && lower.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(lower.at(i), lower.at(i + 1));
            len = 2;
        }
        switch (cp) {
        case U'\u0131': cp = U'i'; break; // ı
        case U'\u00FC': cp = U'u'; break; // ü
        case U'\u00F6': cp = U'o'; break; // ö
        case U'\u015F': cp = U's'; break; // ş
        case U'\u00E7': cp = U'c'; break; // ç
        case U'\u011F': cp = U'g'; break; // ğ
        case U'\u00E2': cp = U'a'; break; // â
        case U'\u00EE': cp = U'i'; break; // î
        case U'\u00FB': cp = U'u'; break; // û
        default: break;
        }
        if (QChar::isLetterOrNumber(cp)) {
            if (pendingSpace && !out.isEmpty())
                out.append(QChar(u' '));
            pendingSpace = false;
            if (len == 2)
                out.append(lower.mid(i, 2));
            else
                out.append(QChar(char16_t(cp)));
        } else {
            pendingSpace = true;
        }
        i += len - 1;
    }
    return out;
}

} // namespace rudo
