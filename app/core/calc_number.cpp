/*
 * Converts between typed text and numbers, and rounds decimals half away from zero. The parsers
 * give none for text they cannot read completely. fixedDecimals does the rounding on the exact
 * decimal digits of the double; trimmedDecimals shortens its text and roundHalfAway reads that
 * text back, so all three agree on every tie. shortestDecimal does not round to a set number of
 * places.
 */
#include "core/calc_number.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace rudo {

std::optional<double> parseCalcNumber(const QString& text)
{
    QString t = text.trimmed();
    // "1,5" reads 1.5, but "1.250,5" turns into "1.250.5", where the parse stops at the second
    // point and the whole text is refused.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const QByteArray bytes = t.toUtf8();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    // from_chars takes a minus but no plus sign.
    if (first != last && *first == '+') {
        ++first;
        // Without this check "+-5" would read as -5 once the plus is skipped.
        if (first != last && (*first == '-' || *first == '+'))
            return std::nullopt;
    }
    if (first == last)
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // from_chars stops quietly at the first character it cannot use and accepts "inf" and "nan",
    // so both the end and the value are checked.
    if (ec != std::errc() || end != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> parseWholeNumber(const QString& text)
{
    bool ok = false;
    // toInt clears ok for an empty text, a fraction such as "1.5" and a value beyond the range of
    // int.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString shortestDecimal(double x)
{
    // The longest fixed form of a double is about 330 characters (5e-324).
    std::array<char, 512> buf{};
    // Without a precision, to_chars writes the fewest digits that read back as the same double;
    // the fixed form keeps an exponent out.
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed);
    if (ec != std::errc())
        return QString::number(x);
    QString s = QString::fromLatin1(buf.data(), end - buf.data());
    // A whole number keeps one decimal: 3 gives "3.0". Infinity and NaN stay as they are.
    if (std::isfinite(x) && !s.contains(QLatin1Char('.')))
        s += QStringLiteral(".0");
    return s;
}

QString fixedDecimals(double x, int k)
{
    if (!std::isfinite(x))
        return shortestDecimal(x);
    k = std::max(k, 0);
    const double a = std::fabs(x);
    // The exact decimal expansion of |x|: a double m·2^(e-53) with m < 2^53 has
    // at most 53-e fractional digits, and none has more than 1074.
    int exponent = 0;
    std::frexp(a, &exponent);
    // For 0.125 the exponent is -2, so 55 digits are written and none is lost. From 2^52 upwards a
    // double has no fraction and the count is 0.
    const int exactDigits = std::clamp(53 - exponent, 0, 1074);
    std::array<char, 1500> buf{};
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::fixed, exactDigits);
    if (ec != std::errc())
        return QString::number(x, 'f', k);
    const std::string exact(buf.data(), end);
    const std::size_t dot = exact.find('.');
    const std::string whole = exact.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? std::string() : exact.substr(dot + 1);

    // The kept digits, then away from zero when the first dropped digit is 5 or
    // more (a dropped 5 alone is the exact tie).
    std::string digits = whole + fraction.substr(0, std::min<std::size_t>(k, fraction.size()));
    digits.append(std::size_t(k) > fraction.size() ? k - fraction.size() : 0, '0');
    // 0.125 with k = 2 keeps "012", and the dropped 5 makes it "013", so "0.13". With k = 1, 9.96
    // keeps "99"; the carry runs off the front and gives "100", so "10.0".
    if (std::size_t(k) < fraction.size() && fraction[k] >= '5') {
        int i = int(digits.size()) - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0)
            ++digits[i];
        else
            digits.insert(digits.begin(), '1');
    }
    // A carry can only lengthen the whole part, so the last k digits are still the fraction.
    std::string out = digits.substr(0, digits.size() - k);
    if (k > 0)
        out += '.' + digits.substr(digits.size() - k);
    // A value rounded to nothing loses its sign: -0.004 with k = 2 gives "0.00".
    const bool zero = std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
    if (x < 0 && !zero)
        out.insert(out.begin(), '-');
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString trimmedDecimals(double x, int maxDecimals)
{
    QString text = fixedDecimals(x, maxDecimals);
    // The point is checked first because without it the zeros belong to the number: "100" must not
    // become "1".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

double roundHalfAway(double x, int k)
{
    if (!std::isfinite(x))
        return x;
    // The result is the double nearest to the rounded text: -2.5 with k = 0 gives "-3" and so -3.
    const QByteArray text = fixedDecimals(x, k).toLatin1();
    double value = x;
    std::from_chars(text.constData(), text.constData() + text.size(), value);
    return value;
}

} // namespace rudo
