#pragma once
// A QString from a UTF-8 literal, under the short names the tests use for it.
#include <QString>

inline QString u8(const char* s) { return QString::fromUtf8(s); }
inline QString qs(const char* s) { return QString::fromUtf8(s); }
inline QString q(const char* s) { return QString::fromUtf8(s); }
