#pragma once
// Code titles ("A10BA02 - Metformin") split into code and text, so that lists
// can show the code apart from its text.
#include <QString>
#include <optional>

namespace rudo {

struct CodeAndText {
    QString code;
    QString text;
    friend bool operator==(const CodeAndText&, const CodeAndText&) = default;
};

// The code and text of a list title, for showing the code apart; nothing when
// the title carries no code of a known form.
std::optional<CodeAndText> splitCodeTitle(const QString& title);

} // namespace rudo
