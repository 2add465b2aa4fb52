#pragma once
// Typed reads of record map fields. A field of the wrong type raises
// RecordTypeError, which the safe decoding of whole boxes skips and counts.
#include "core/app_errors.h"
#include "core/record.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <stdexcept>

namespace rudo {

// A stored value whose shape is not the expected one.
class RecordTypeError : public AppError {
public:
    using AppError::AppError;
};

namespace fields {

// A required text field.
QString requireText(const Record& map, const char* key);
// A text or null field; missing reads as null.
std::optional<QString> optText(const Record& map, const char* key);
// An integer field; missing or null reads as fallback.
int intOr(const Record& map, const char* key, int fallback);
// A boolean field; missing or null reads as fallback.
bool boolOr(const Record& map, const char* key, bool fallback);
// A number field (whole or floating) as a double; missing or null reads as fallback.
double numberOr(const Record& map, const char* key, double fallback);
// A number or null field; missing reads as null.
std::optional<double> optNumber(const Record& map, const char* key);
// A date-time text field: missing or null reads as nothing, a text that does
// not parse as nothing too; a value that is no text raises RecordTypeError.
std::optional<QDateTime> optDateTime(const Record& map, const char* key);

// A text or null value as a record value.
Record textOrNull(const std::optional<QString>& text);
inline Record text(const QString& t) { return t.toStdString(); }
// A record value read as text, or nothing when it is not a text.
std::optional<QString> asText(const Record& value);

// ISO-8601 text of a time: date, "T", time with milliseconds; "Z" for UTC,
// no zone designator for a local time (other offsets are written as UTC).
QString isoText(const QDateTime& time);
// Parses an ISO-8601 date or date-time; an invalid QDateTime when it is not one.
QDateTime parseIso(const QString& text);

// While one is alive on a thread, parseIso there gives a text equal to the one
// it read last the value it gave then, without converting it again. A local
// time costs Qt a look at the system's time zone (tzset, a stat of its file)
// for each value it makes, and the records of one bulk decode often share a
// time (a pack's items carry its build time). The scope bounds how long a
// remembered value stands in for a fresh one: one decode, not a later change
// of the time zone. Scopes nest; the innermost is used.
class IsoParseMemo {
public:
    IsoParseMemo();
    ~IsoParseMemo();
    IsoParseMemo(const IsoParseMemo&) = delete;
    IsoParseMemo& operator=(const IsoParseMemo&) = delete;

private:
    friend QDateTime parseIso(const QString& text);
    IsoParseMemo* m_outer;
    QString m_text;
    QDateTime m_value;
    bool m_filled = false;
};

} // namespace fields
} // namespace rudo
