/*
 * One template walks the text once, field by field, for both UTF-16 and UTF-8 input, and hands
 * over each record as views. A field is copied only when its characters are not one unbroken
 * stretch of the input; such copies live until the record's callback returns. parseCsv sits on top
 * and turns the views into strings of its own.
 */
#include "core/csv_text.h"

#include <algorithm>
#include <type_traits>

namespace rudo {

std::vector<QStringList> parseCsv(QStringView text, QChar delimiter)
{
    std::vector<QStringList> records;
    forEachCsvRecord(text, delimiter, [&records](const std::vector<QStringView>& fields) {
        QStringList record;
        record.reserve(qsizetype(fields.size()));
        // The views die when the callback returns, so each field is copied here.
        for (QStringView f : fields)
            record.append(f.toString());
        records.push_back(std::move(record));
    });
    return records;
}

namespace {

// The splitter over UTF-16 text or UTF-8 bytes: delimiters, quotes and line
// breaks are the same single units in both.
template <typename View, typename Owned, typename Unit>
void splitRecords(View text, Unit delimiter, const std::function<void(const std::vector<View>& fields)>& onRecord)
{
    const Unit quote(u'"');
    const Unit cr(u'\r');
    const Unit lf(u'\n');
    std::vector<View> fields;
    // Quoted fields that had to be rebuilt (doubled quotes, text after the
    // closing quote); the views point at their characters, which stay where
    // they are while the strings move.
    std::vector<Owned> rebuilt;
    // Tells whether the current record has a non-empty field; a blank line or ";;" leaves it false
    // and is not delivered.
    bool anyText = false;

    const Unit* p = text.data();
    const qsizetype n = text.size();
    qsizetype i = 0;
    // The byte order mark is one unit in UTF-16 but three bytes in UTF-8.
    if constexpr (std::is_same_v<Unit, QChar>) {
        if (n > 0 && p[0] == QChar(0xFEFF))
            i = 1;
    } else {
        if (n >= 3 && p[0] == '\xEF' && p[1] == '\xBB' && p[2] == '\xBF')
            i = 3;
    }
    // The main loop reads p[i] before any bounds check, so it must not start on an empty text or a
    // lone byte order mark.
    if (i >= n)
        return;

    // Quotes are not looked at here, so in an unquoted field such as ab"c they stay ordinary
    // characters.
    const auto endOfField = [&](qsizetype at) {
        while (at < n && p[at] != delimiter && p[at] != cr && p[at] != lf)
            ++at;
        return at;
    };
    const auto indexOfQuote = [&](qsizetype from) -> qsizetype {
        const Unit* found = std::find(p + from, p + n, quote);
        return found == p + n ? -1 : found - p;
    };
    // The callback has to run before the clearing, since fields may point into the strings held by
    // rebuilt.
    const auto endRecord = [&] {
        if (anyText)
            onRecord(fields);
        fields.clear();
        rebuilt.clear();
        anyText = false;
    };

    for (;;) {
        // One field starts at i.
        View field;
        if (p[i] == quote) {
            ++i;
            Owned built;
            // While this holds, start and length describe the field within the input; once it
            // turns false, built holds the field's text instead.
            bool plain = true; // the field is one stretch of the text
            qsizetype start = i;
            qsizetype length = 0;
            for (;;) {
                const qsizetype close = indexOfQuote(i);
                if (close < 0) { // no closing quote: the rest of the text
                    // An opening quote as the very last character gives start = n and length 0,
                    // hence an empty field.
                    if (plain)
                        length = n - start;
                    else
                        built.append(p + i, n - i);
                    i = n;
                    break;
                }
                // A doubled quote: for "a""b" the first pass puts a and one quote into built and
                // moves i to b; the next pass finds the closing quote and appends b, giving a"b.
                if (close + 1 < n && p[close + 1] == quote) {
                    if (plain) {
                        built = Owned(p + start, close - start);
                        plain = false;
                    } else {
                        built.append(p + i, close - i);
                    }
                    built.append(quote);
                    i = close + 2;
                    continue;
                }
                if (plain)
                    length = close - start;
                else
                    built.append(p + i, close - i);
                i = close + 1;
                break;
            }
            // Text behind the closing quote joins the field, so "ab"cd reads as abcd; this forces
            // a copy because the quote lies between the two parts.
            const qsizetype tail = i;
            i = endOfField(i);
            if (i > tail) {
                if (plain) {
                    built = Owned(p + start, length);
                    plain = false;
                }
                built.append(p + tail, i - tail);
            }
            if (plain) {
                field = View(p + start, length);
            } else {
                // The string must be in rebuilt before the view is taken, as the view has to
                // outlive built.
                rebuilt.push_back(std::move(built));
                field = View(rebuilt.back());
            }
        } else {
            const qsizetype start = i;
            i = endOfField(i);
            field = View(p + start, i - start);
        }
        anyText = anyText || !field.isEmpty();
        fields.push_back(field);

        // A last record without a line break is delivered here.
        if (i >= n) {
            endRecord();
            break;
        }
        const Unit c = p[i++];
        if (c == delimiter) {
            // "a;" has two fields. Going round again instead would read p[n], past the end.
            if (i >= n) { // a delimiter at the very end: one more, empty field
                fields.push_back(View());
                endRecord();
                break;
            }
            continue;
        }
        if (c == cr && i < n && p[i] == lf)
            ++i;
        endRecord();
        // A line break at the very end starts no further record.
        if (i >= n)
            break;
    }
}

} // namespace

void forEachCsvRecord(QStringView text, QChar delimiter,
                      const std::function<void(const std::vector<QStringView>& fields)>& onRecord)
{
    splitRecords<QStringView, QString, QChar>(text, delimiter, onRecord);
}

void forEachCsvRecordUtf8(QByteArrayView bytes, char delimiter,
                          const std::function<void(const std::vector<QByteArrayView>& fields)>& onRecord)
{
    splitRecords<QByteArrayView, QByteArray, char>(bytes, delimiter, onRecord);
}

} // namespace rudo
