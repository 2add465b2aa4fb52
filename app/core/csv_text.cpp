#include "core/csv_text.h"

namespace rudo {

std::vector<QStringList> parseCsv(QStringView text, QChar delimiter)
{
    const QChar quote(u'"');
    const QChar cr(u'\r');
    const QChar lf(u'\n');
    std::vector<QStringList> records;
    QStringList fields;
    bool anyText = false;

    const qsizetype n = text.size();
    qsizetype i = 0;
    if (n > 0 && text[0] == QChar(0xFEFF))
        i = 1;

    const auto endRecord = [&] {
        if (anyText)
            records.push_back(std::move(fields));
        fields = QStringList();
        anyText = false;
    };
    const auto addField = [&](QString field) {
        anyText = anyText || !field.isEmpty();
        fields.append(std::move(field));
    };

    if (i >= n)
        return records;
    for (;;) {
        // One field starts at i.
        QString field;
        if (i < n && text[i] == quote) {
            ++i;
            for (;;) {
                const qsizetype close = text.indexOf(quote, i);
                if (close < 0) { // no closing quote: the rest of the text
                    field += text.mid(i);
                    i = n;
                    break;
                }
                field += text.mid(i, close - i);
                if (close + 1 < n && text[close + 1] == quote) {
                    field += quote;
                    i = close + 2;
                    continue;
                }
                i = close + 1;
                break;
            }
            const qsizetype start = i;
            while (i < n && text[i] != delimiter && text[i] != cr && text[i] != lf)
                ++i;
            if (i > start)
                field += text.mid(start, i - start);
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != delimiter && text[i] != cr && text[i] != lf)
                ++i;
            field = text.mid(start, i - start).toString();
        }
        addField(std::move(field));

        if (i >= n) {
            endRecord();
            break;
        }
        const QChar c = text[i++];
        if (c == delimiter)
            continue;
        if (c == cr && i < n && text[i] == lf)
            ++i;
        endRecord();
        if (i >= n)
            break;
    }
    return records;
}

} // namespace rudo
