/*
 * Reads typed fields from a JSON record and converts times to and from ISO text. The field readers
 * throw a RecordTypeError that names the key when the type is wrong; missing and null are accepted
 * by all of them but requireText. optDateTime goes through optText and parseIso, and parseIso asks
 * the thread's innermost IsoParseMemo before it converts a text.
 */
#include "core/record_fields.h"

#include <QTimeZone>

namespace rudo::fields {

namespace {
QString wrongType(const char* key, const char* expected)
{
    return QStringLiteral("Alan \"%1\" %2 değil.").arg(QString::fromUtf8(key), QString::fromUtf8(expected));
}
} // namespace

QString requireText(const Record& map, const char* key)
{
    auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        throw RecordTypeError(wrongType(key, "metin"));
    return QString::fromStdString(it->get_ref<const std::string&>());
}

std::optional<QString> optText(const Record& map, const char* key)
{
    auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw RecordTypeError(wrongType(key, "metin"));
    return QString::fromStdString(it->get_ref<const std::string&>());
}

int intOr(const Record& map, const char* key, int fallback)
{
    auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return fallback;
    // A floating value is refused even when it is whole: 3 is read, 3.0 raises the error.
    if (!it->is_number_integer())
        throw RecordTypeError(wrongType(key, "tam sayı"));
    return it->get<int>();
}

bool boolOr(const Record& map, const char* key, bool fallback)
{
    auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return fallback;
    if (!it->is_boolean())
        throw RecordTypeError(wrongType(key, "evet/hayır"));
    return it->get<bool>();
}

double numberOr(const Record& map, const char* key, double fallback) { return optNumber(map, key).value_or(fallback); }

std::optional<double> optNumber(const Record& map, const char* key)
{
    auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    if (!it->is_number())
        throw RecordTypeError(wrongType(key, "sayı"));
    return it->get<double>();
}

std::optional<QDateTime> optDateTime(const Record& map, const char* key)
{
    const std::optional<QString> text = optText(map, key);
    if (!text)
        return std::nullopt;
    const QDateTime parsed = parseIso(*text);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

Record textOrNull(const std::optional<QString>& t) { return t ? Record(t->toStdString()) : Record(nullptr); }

std::optional<QString> asText(const Record& value)
{
    if (!value.is_string())
        return std::nullopt;
    return QString::fromStdString(value.get_ref<const std::string&>());
}

QString isoText(const QDateTime& time)
{
    // Only a plain local time is written without a designator. Everything else goes through UTC,
    // so 12:00 at +03:00 is written as 09:00:00.000Z.
    if (time.timeSpec() == Qt::LocalTime)
        return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

namespace {

// The innermost memo of this thread, linked to the outer ones through m_outer; null when no scope
// is open, and parseIso then converts each text afresh.
thread_local IsoParseMemo* t_isoParseMemo = nullptr;

QDateTime parseIsoText(const QString& text)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return {};
    // Qt reads at most milliseconds: cut longer fractions (microseconds) to three digits.
    const qsizetype dot = s.indexOf(QLatin1Char('.'), 19);
    // Index 19 is just past "2024-01-02T03:04:05". With ".123456" behind it, end becomes 26 and
    // the three characters from index 23 are cut, which leaves ".123"; a zone designator after the
    // digits stays.
    if (dot >= 0) {
        qsizetype end = dot + 1;
        while (end < s.size() && s.at(end).isDigit() && s.at(end).unicode() < 128)
            ++end;
        if (end - dot - 1 > 3)
            s.remove(dot + 4, end - dot - 4);
    }
    // A space between date and time is accepted as "T".
    if (s.size() > 10 && s.at(10) == QLatin1Char(' '))
        s[10] = QLatin1Char('T');
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        // Text that does not read as a date-time but does as a date becomes the start of that day
        // in local time, which is not 00:00 where a clock change skips midnight.
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (d.isValid())
            dt = d.startOfDay();
    }
    return dt;
}

} // namespace

// Puts itself in front of the memo in force, which the destructor puts back. Scopes must therefore
// end in reverse order and on the thread that opened them, as local variables do.
IsoParseMemo::IsoParseMemo() : m_outer(t_isoParseMemo) { t_isoParseMemo = this; }

IsoParseMemo::~IsoParseMemo() { t_isoParseMemo = m_outer; }

QDateTime parseIso(const QString& text)
{
    IsoParseMemo* memo = t_isoParseMemo;
    // The raw text is compared, before any trimming. An invalid result is remembered as well,
    // hence m_filled rather than a test of the value.
    if (memo && memo->m_filled && memo->m_text == text)
        return memo->m_value;
    QDateTime parsed = parseIsoText(text);
    if (memo) {
        memo->m_text = text;
        memo->m_value = parsed;
        memo->m_filled = true;
    }
    return parsed;
}

} // namespace rudo::fields
