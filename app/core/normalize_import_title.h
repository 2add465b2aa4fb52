#pragma once
#include <QString>

namespace rudo {

// The form in which titles and hint answers are matched: trimmed, lower-cased by
// the Turkish rule, every run of white space made one space.
QString normalizeImportTitle(const QString& text);

} // namespace rudo
