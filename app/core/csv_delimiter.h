#pragma once
// Guessing the field delimiter of a CSV text.
#include <QChar>
#include <QStringView>

namespace rudo {

struct CsvDelimiter {
    QChar delimiter = QLatin1Char(',');
    bool skipFirstLine = false; // the first line was a "sep=" line
};

// A first line "sep=" and one character sets that delimiter (and is skipped).
// Otherwise comma, semicolon, tab and vertical bar compete, only those present:
// over the first ten lines (empty lines count but add nothing) each scores its
// count in every line holding it, plus 2 for every such line whose count
// equals the previous such line's; the highest wins, a tie goes to the earlier
// candidate, and comma is taken when none occurs.
CsvDelimiter detectCsvDelimiter(QStringView text);

} // namespace rudo
