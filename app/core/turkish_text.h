#pragma once
// Turkish case rules and the folded form on which every search and match is built.
#include <QString>

namespace rudo {

// The whitespace of every search split (the substring index's words and the
// query tokens): U+0009-U+000D, U+0020, U+00A0, U+1680, U+2000-U+200A, U+2028,
// U+2029, U+202F, U+205F, U+3000 and U+FEFF. Neither QChar::isSpace nor "\s"
// has this set, and a token holding a character the index splits at could
// never match.
constexpr bool isSearchSpace(char16_t c)
{
    if (c <= 0x20)
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    if (c < 0xA0)
        return false;
    return c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F
           || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// "İ" -> "i" and "I" -> "ı", then ordinary Unicode lower-casing.
QString turkishLower(const QString& text);

// "i" -> "İ" and "ı" -> "I", then ordinary Unicode upper-casing.
QString turkishUpper(const QString& text);

// The text with its first letter in upper case by turkishUpper, to open a
// sentence with a clause: "ilaç ..." -> "İlaç ...".
QString sentenceStart(const QString& text);

// turkishLower, then "ı" -> "i": the form of the substring indexes of notes and search.
// Each helper here reads the text once and writes one result (none at all when
// lowering changes nothing).
QString searchLower(const QString& text);

// The folded form of every search, filter and duplicate match: Turkish lower case,
// ı ü ö ş ç ğ â î û made plain, every run of characters that are neither letters nor
// digits made one space, trimmed. "B12 Vitamini" -> "b12 vitamini".
QString foldSearch(const QString& text);

// A suffix after a number written in digits; its form follows how the number
// is read aloud.
enum class NumberSuffix {
    possessive,           // "ayın 2'si", "%106'sı", "%45'i", "%110'u", "%3'ü"
    possessiveAccusative, // "cironun ilk %80'ini", "%90'ını"
    dative,               // "%95'e kadar", "%90'a kadar", "%2'ye"
    copula,               // "%40'tır", "%96,5'tir", "%10'dur"
};

// The number, an apostrophe and the suffix in the form that the last word of
// its reading asks for: 106 is read "yüz altı", so "106'sı". Trailing zeros are
// not read: 20 ends in "yirmi", 300 in "yüz", 1.000 in "bin", 3.000.000 in
// "milyon"; 0 is "sıfır". A decimal ends in its part after the separator
// ("12,5" and "12.5" in "beş", "12,50" in "elli", "12,0" in "sıfır"); a dot
// before exactly three digits separates thousands. Anything before the number
// ("%", "-") is kept and not read. A text that does not end in a digit takes
// the form of its own last letters.
QString withNumberSuffix(const QString& number, NumberSuffix suffix);

} // namespace rudo
