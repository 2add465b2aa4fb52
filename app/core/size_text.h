#pragma once
// The size of a file, a pack or a backup as the user reads it, the same on
// every screen.
#include <QString>

namespace rudo {

// Under 1 MB (bytes that round to fewer than 1024 KB) in whole kilobytes, at
// least "1 KB" for anything that is not empty ("0 KB" for none or a negative
// count); from there in megabytes with at most one decimal, a decimal comma and
// no trailing ",0": 300 → "1 KB", 204800 → "200 KB", 1572864 → "1,5 MB",
// 26214400 → "25 MB".
QString fileSizeText(qint64 bytes);

} // namespace rudo
