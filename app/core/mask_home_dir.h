#pragma once
#include <QString>

namespace rudo {

// Replaces the user's home directory in a text by "~", so that no recorded or
// shown error reveals it (HOME, then USERPROFILE; both slash forms of the latter).
QString maskHomeDir(const QString& text);

} // namespace rudo
