#pragma once
// Note links as plain text.
#include <QString>

namespace rudo {

// The text with every note link "[[bkz:LABEL::REF]]" (REF: "i:" or "m:" and
// letters, digits, "_" or "-") replaced by its label, trimmed. Text without
// "[[bkz:" comes back unchanged.
QString stripNoteLinks(const QString& text);

} // namespace rudo
