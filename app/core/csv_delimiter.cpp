/*
 * Cuts the start of the text into lines, looks for a "sep=" line, and otherwise scores four
 * candidate characters on those lines.
 */
#include "core/csv_delimiter.h"

#include <QList>

namespace rudo {

CsvDelimiter detectCsvDelimiter(QStringView text)
{
    // A byte order mark left in place would hide a "sep=" at the start.
    if (text.startsWith(QChar(0xFEFF)))
        text = text.mid(1);
    QList<QStringView> lines;
    qsizetype start = 0;
    while (lines.size() < 11 && start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        QStringView line = text.mid(start, end - start);
        // Without this, "sep=;" before CR LF would be six characters long and fail the length test
        // below.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        lines.append(line);
        start = end + 1;
    }
    if (!lines.isEmpty() && lines.first().startsWith(QLatin1String("sep=")) && lines.first().size() == 5)
        return {lines.first().at(4), true};

    const QChar candidates[] = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char('|')};
    CsvDelimiter best;
    int bestScore = -1;
    for (QChar c : candidates) {
        // This looks at the whole text: a candidate found only after the tenth line scores 0,
        // which still beats the initial -1.
        if (!text.contains(c))
            continue;
        int score = 0;
        int previous = -1;
        for (qsizetype i = 0; i < lines.size() && i < 10; ++i) {
            const int count = static_cast<int>(lines[i].count(c));
            if (count == 0)
                continue;
            // For the lines "a;b;c" and "1,5;2;3" the semicolon scores 2 + 2 + 2 = 6 and the comma
            // 1.
            score += count;
            if (count == previous)
                score += 2;
            previous = count;
        }
        if (score > bestScore) {
            bestScore = score;
            best.delimiter = c;
        }
    }
    return best;
}

} // namespace rudo
