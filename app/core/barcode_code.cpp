/*
 * Reads scanned or typed package codes and derives the numbers to look a package up by.
 * gs1Elements removes the reader's prefix, turns bracketed identifiers into separators and walks
 * the text; gs1Gtin picks the GTIN from the result. barcodeCandidates runs both on a cleaned text
 * and falls back to the bare digits when no 14-digit GTIN comes out.
 */
#include "core/barcode_code.h"

#include <algorithm>

namespace rudo {

namespace {

constexpr int kMaxSteps = 50;

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// "(NN)" anywhere becomes a separator and NN; one separator at the start is then dropped.
QString unbracket(const QString& text)
{
    // "(01)08691234567890(17)270101" becomes "01", the fourteen digits, a separator and
    // "17270101". The separator put before each identifier also ends a variable-length value in
    // front of it.
    QString out;
    out.reserve(text.size());
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('(') && i + 3 < text.size() && isAsciiDigit(text.at(i + 1))
            && isAsciiDigit(text.at(i + 2)) && text.at(i + 3) == QLatin1Char(')')) {
            out.append(QChar(kGs1Separator)).append(text.at(i + 1)).append(text.at(i + 2));
            i += 3;
            any = true;
        } else {
            out.append(text.at(i));
        }
    }
    // Without brackets the text stays untouched, even with a separator at its start; the walk
    // skips that one.
    if (!any)
        return text;
    if (out.startsWith(QChar(kGs1Separator)))
        out.remove(0, 1);
    return out;
}

} // namespace

std::vector<Gs1Element> gs1Elements(const QString& text)
{
    QString s = text.trimmed();
    // This must come before unbracket, which drops a separator only at the very start of the text.
    if (s.size() >= 3 && s.at(0) == QLatin1Char(']') && isAsciiLetter(s.at(1)) && isAsciiDigit(s.at(2)))
        s.remove(0, 3);
    s = unbracket(s);

    std::vector<Gs1Element> out;
    qsizetype pos = 0;
    for (int step = 0; step < kMaxSteps && s.size() - pos >= 2; ++step) {
        if (s.at(pos) == QChar(kGs1Separator)) {
            ++pos;
            continue;
        }
        const QString ai = s.mid(pos, 2);
        pos += 2;
        const qsizetype left = s.size() - pos;
        // These lengths are fixed, so the value needs no separator after it; one that follows
        // anyway is skipped as a step of its own.
        if (ai == QLatin1String("01") || ai == QLatin1String("17")) {
            const int length = ai == QLatin1String("01") ? 14 : 6;
            if (left < length) {
                out.push_back({ai, {}, true});
                break;
            }
            out.push_back({ai, s.mid(pos, length), false});
            pos += length;
        } else if (ai == QLatin1String("10") || ai == QLatin1String("21")) {
            // Without a separator the value runs to the end of the text, taking in whatever
            // identifiers follow it.
            qsizetype end = s.indexOf(QChar(kGs1Separator), pos);
            const qsizetype next = end < 0 ? s.size() : end + 1;
            if (end < 0)
                end = s.size();
            out.push_back({ai, s.mid(pos, end - pos).trimmed(), false});
            pos = next;
        } else {
            // The length of an unknown element cannot be told, so nothing after it can be read;
            // the elements found so far are kept.
            break;
        }
    }
    return out;
}

QString gs1Gtin(const std::vector<Gs1Element>& elements)
{
    QString gtin;
    for (const Gs1Element& e : elements)
        if (e.ai == QLatin1String("01"))
            gtin = e.value; // a cut element leaves it empty
    return gtin;
}

QStringList barcodeCandidates(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};

    // Control characters other than the separator are noise a reader may add.
    QString clean;
    clean.reserve(trimmed.size());
    for (const QChar c : trimmed)
        if (c.unicode() > 31 || c == QChar(kGs1Separator))
            clean.append(c);
    // A plain "012345678905" also begins with "01", but only ten characters follow where fourteen
    // are needed. The element is cut, the GTIN stays empty and the digits are used below.
    const QString gtin = gs1Gtin(gs1Elements(clean));
    if (gtin.size() == 14 && std::all_of(gtin.begin(), gtin.end(), isAsciiDigit)) {
        // "08691234567890" gives "8691234567890" and then itself; a GTIN without the leading zero
        // is listed once.
        QStringList out{gtin.startsWith(QLatin1Char('0')) ? gtin.mid(1) : gtin};
        if (!out.contains(gtin))
            out << gtin;
        return out;
    }

    QString digits;
    for (const QChar c : trimmed)
        if (isAsciiDigit(c))
            digits.append(c);
    // The digits are gathered from the whole text, so spaces, dashes and letters between them do
    // not matter.
    if (digits.size() < 8)
        return {};
    QStringList out{digits};
    if (digits.size() == 12)
        out << QLatin1Char('0') + digits;
    if (digits.size() == 14 && digits.startsWith(QLatin1Char('0')))
        out << digits.mid(1);
    return out;
}

} // namespace rudo
