#include "core/csv_text.h"

namespace rudo {

std::vector<QStringList> parseCsv(QStringView text, QChar delimiter)
{
    std::vector<QStringList> records;
    forEachCsvRecord(text, delimiter, [&records](const std::vector<QStringView>& fields) {
        QStringList record;
        record.reserve(qsizetype(fields.size()));
        for (QStringView f : fields)
            record.append(f.toString());
        records.push_back(std::move(record));
    });
    return records;
}

void forEachCsvRecord(QStringView text, QChar delimiter,
                      const std::function<void(const std::vector<QStringView>& fields)>& onRecord)
{
    const QChar quote(u'"');
    const QChar cr(u'\r');
    const QChar lf(u'\n');
    std::vector<QStringView> fields;
    // Quoted fields that had to be rebuilt (doubled quotes, text after the
    // closing quote); the views point at their characters, which stay where
    // they are while the strings move.
    std::vector<QString> rebuilt;
    bool anyText = false;

    const qsizetype n = text.size();
    qsizetype i = 0;
    if (n > 0 && text[0] == QChar(0xFEFF))
        i = 1;
    if (i >= n)
        return;

    const auto endOfField = [&](qsizetype at) {
        while (at < n && text[at] != delimiter && text[at] != cr && text[at] != lf)
            ++at;
        return at;
    };
    const auto endRecord = [&] {
        if (anyText)
            onRecord(fields);
        fields.clear();
        rebuilt.clear();
        anyText = false;
    };

    for (;;) {
        // One field starts at i.
        QStringView field;
        if (text[i] == quote) {
            ++i;
            QString built;
            bool plain = true; // the field is one stretch of the text
            qsizetype start = i;
            qsizetype length = 0;
            for (;;) {
                const qsizetype close = text.indexOf(quote, i);
                if (close < 0) { // no closing quote: the rest of the text
                    if (plain)
                        length = n - start;
                    else
                        built += text.mid(i);
                    i = n;
                    break;
                }
                if (close + 1 < n && text[close + 1] == quote) {
                    if (plain) {
                        built = text.mid(start, close - start).toString();
                        plain = false;
                    } else {
                        built += text.mid(i, close - i);
                    }
                    built += quote;
                    i = close + 2;
                    continue;
                }
                if (plain)
                    length = close - start;
                else
                    built += text.mid(i, close - i);
                i = close + 1;
                break;
            }
            const qsizetype tail = i;
            i = endOfField(i);
            if (i > tail) {
                if (plain) {
                    built = text.mid(start, length).toString();
                    plain = false;
                }
                built += text.mid(tail, i - tail);
            }
            if (plain) {
                field = text.mid(start, length);
            } else {
                rebuilt.push_back(std::move(built));
                field = rebuilt.back();
            }
        } else {
            const qsizetype start = i;
            i = endOfField(i);
            field = text.mid(start, i - start);
        }
        anyText = anyText || !field.isEmpty();
        fields.push_back(field);

        if (i >= n) {
            endRecord();
            break;
        }
        const QChar c = text[i++];
        if (c == delimiter) {
            if (i >= n) { // a delimiter at the very end: one more, empty field
                fields.push_back(QStringView());
                endRecord();
                break;
            }
            continue;
        }
        if (c == cr && i < n && text[i] == lf)
            ++i;
        endRecord();
        if (i >= n)
            break;
    }
}

} // namespace rudo
