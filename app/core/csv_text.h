#pragma once
// A CSV decoder: the text's records as lists of text fields.
#include <QChar>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace rudo {

// Splits the text into records of fields at `delimiter`. A field that starts
// with a double quote runs to its closing quote and may hold the delimiter,
// line breaks and doubled quotes (one quote each); text after the closing quote
// up to the next delimiter is kept. A record ends at LF, CR or CR LF. A leading
// byte order mark is skipped, and a record whose fields are all empty is dropped.
std::vector<QStringList> parseCsv(QStringView text, QChar delimiter);

} // namespace rudo
