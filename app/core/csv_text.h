#pragma once
// A CSV decoder: the text's records as lists of text fields.
#include <QByteArrayView>
#include <QChar>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

namespace rudo {

// Splits the text into records of fields at `delimiter`. A field that starts
// with a double quote runs to its closing quote and may hold the delimiter,
// line breaks and doubled quotes (one quote each); text after the closing quote
// up to the next delimiter is kept. A record ends at LF, CR or CR LF. A leading
// byte order mark is skipped, and a record whose fields are all empty is dropped.
std::vector<QStringList> parseCsv(QStringView text, QChar delimiter);

// The same records handed one by one to `onRecord` as views of their fields,
// valid only during the call (most point into the text), for readers that keep
// the fields in a form of their own without a copy of each.
void forEachCsvRecord(QStringView text, QChar delimiter,
                      const std::function<void(const std::vector<QStringView>& fields)>& onRecord);

// The same over UTF-8 bytes, with the fields as byte views, for readers that
// decode only the fields they keep. A leading UTF-8 byte order mark is skipped.
void forEachCsvRecordUtf8(QByteArrayView bytes, char delimiter,
                          const std::function<void(const std::vector<QByteArrayView>& fields)>& onRecord);

} // namespace rudo
