#pragma once
// Long prose of a field value in paragraphs: one per sentence, with a leading
// term such as «Doz:» set apart.
#include <QString>

#include <optional>
#include <vector>

namespace rudo {

struct FormattedParagraph {
    std::optional<QString> lead; // the term with its colon, e.g. "Doz:"
    QString text;

    bool operator==(const FormattedParagraph&) const = default;
};

// Splits at white space after "." before a capital (A–Z, ÇĞİÖŞÜ) or a digit;
// trims and drops empty pieces; a piece that starts with a short capitalised
// term, a colon and white space gets that term as its lead.
std::vector<FormattedParagraph> autoFormatParagraphs(const QString& text);

} // namespace rudo
