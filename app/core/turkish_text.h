#pragma once
// Turkish case rules and the folded form on which every search and match is built.
#include <QString>

namespace rudo {

// "İ" -> "i" and "I" -> "ı", then ordinary Unicode lower-casing.
QString turkishLower(const QString& text);

// "i" -> "İ" and "ı" -> "I", then ordinary Unicode upper-casing.
QString turkishUpper(const QString& text);

// turkishLower, then "ı" -> "i": the form of the substring indexes of notes and search.
QString searchLower(const QString& text);

// The folded form of every search, filter and duplicate match: Turkish lower case,
// ı ü ö ş ç ğ â î û made plain, every run of characters that are neither letters nor
// digits made one space, trimmed. "B12 Vitamini" -> "b12 vitamini".
QString foldSearch(const QString& text);

} // namespace rudo
