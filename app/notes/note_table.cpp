/*
 * Finds tables in note text by parsing "Key: value" pairs and joining neighbours whose key lists
 * are equal. One parser reads pairs from the lines of a whole field, the other from a single
 * bullet line, and each feeds its own grouping function. Both groupings stretch a run from the
 * current position while the keys match, make it a table from three rows on, and otherwise pass
 * the first element through and start again at the next.
 */
#include "notes/note_table.h"

#include <QRegularExpression>

namespace rudo {

namespace {

using Pairs = std::vector<std::pair<QString, QString>>;

// The key ends at the first colon and white space must follow it: "Doz: 1:2" gives "Doz" and
// "1:2", while "10:30" is no pair.
std::optional<std::pair<QString, QString>> pairOf(const QString& piece)
{
    const QRegularExpressionMatch m = notePairPattern().match(piece);
    if (!m.hasMatch())
        return std::nullopt;
    return std::pair{m.captured(1).trimmed(), m.captured(2).trimmed()};
}

// All or nothing: one non-blank line that is no pair rejects the whole value, so free text beside
// the pairs keeps a field out of a table.
std::optional<Pairs> pairsOfLines(const QString& value)
{
    Pairs pairs;
    for (const QString& line : value.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        auto pair = pairOf(trimmed);
        if (!pair)
            return std::nullopt;
        pairs.push_back(std::move(*pair));
    }
    if (pairs.size() < 2)
        return std::nullopt;
    return pairs;
}

QStringList keysOf(const Pairs& pairs)
{
    QStringList keys;
    for (const auto& p : pairs)
        keys << p.first;
    return keys;
}

QStringList valuesOf(const Pairs& pairs)
{
    QStringList values;
    for (const auto& p : pairs)
        values << p.second;
    return values;
}

std::optional<Pairs> bulletPairs(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QChar(0x2022)))
        return std::nullopt;
    const QString rest = trimmed.mid(1).trimmed();
    Pairs pairs;
    // A dash splits only where a key and colon follow, so "• Doz: 5 mg — tok — Süre: 3 gün" gives
    // two pairs and "5 mg — tok" stays one value.
    for (const QString& piece : rest.split(notePairSplitPattern())) {
        auto pair = pairOf(piece.trimmed());
        if (!pair)
            return std::nullopt;
        pairs.push_back(std::move(*pair));
    }
    if (pairs.size() < 2)
        return std::nullopt;
    return pairs;
}

} // namespace

const QRegularExpression& notePairPattern()
{
    static const QRegularExpression re(QStringLiteral("^([^:\\n]{2,35}):\\s+(.+)$"));
    return re;
}

const QRegularExpression& notePairSplitPattern()
{
    static const QRegularExpression re(QString::fromUtf8("\\s+—\\s+(?=[^:—\\n]{2,35}:\\s)"));
    return re;
}

std::vector<FieldSegment> segmentFields(const std::vector<NoteField>& fields)
{
    std::vector<FieldSegment> segments;
    std::size_t i = 0;
    while (i < fields.size()) {
        const auto first = pairsOfLines(fields[i].value);
        if (first) {
            const QStringList keys = keysOf(*first);
            std::vector<QStringList> rows;
            std::size_t j = i;
            for (; j < fields.size(); ++j) {
                const auto pairs = pairsOfLines(fields[j].value);
                // Keys must agree in order and exact spelling. The run starts at i itself, so it
                // holds at least one row.
                if (!pairs || keysOf(*pairs) != keys)
                    break;
                // The field's name fills the "Konu" column, which makes each row as wide as the
                // header.
                rows.push_back(QStringList{fields[j].name} + valuesOf(*pairs));
            }
            if (rows.size() >= 3) {
                segments.push_back(
                    {std::nullopt, NoteTable{QStringList{QStringLiteral("Konu")} + keys, std::move(rows)}});
                i = j;
                continue;
            }
        }
        // A short run gives up only its first field. With keys A, A, B, B, B the two A fields pass
        // singly and the B fields still form a table.
        segments.push_back({fields[i], std::nullopt});
        ++i;
    }
    return segments;
}

std::vector<ValueBlock> splitValueBlocks(const QString& value)
{
    const QStringList lines = value.split(QLatin1Char('\n'));
    std::vector<ValueBlock> blocks;
    QStringList pending;
    qsizetype i = 0;
    while (i < lines.size()) {
        const auto first = bulletPairs(lines[i]);
        if (first) {
            const QStringList keys = keysOf(*first);
            std::vector<QStringList> rows;
            qsizetype j = i;
            for (; j < lines.size(); ++j) {
                const auto pairs = bulletPairs(lines[j]);
                if (!pairs || keysOf(*pairs) != keys)
                    break;
                rows.push_back(valuesOf(*pairs));
            }
            if (rows.size() >= 3) {
                // Text gathered so far must go out before the table, or the blocks would lose the
                // order of the lines.
                if (!pending.isEmpty()) {
                    blocks.push_back({pending, std::nullopt});
                    pending.clear();
                }
                blocks.push_back({std::nullopt, NoteTable{keys, std::move(rows)}});
                i = j;
                continue;
            }
        }
        pending << lines[i];
        ++i;
    }
    if (!pending.isEmpty())
        blocks.push_back({pending, std::nullopt});
    return blocks;
}

bool fieldsHaveTables(const std::vector<NoteField>& fields)
{
    // Both groupings are needed: a table across fields does not show in a single value, nor bullet
    // rows in the field list.
    for (const FieldSegment& s : segmentFields(fields))
        if (s.table)
            return true;
    for (const NoteField& f : fields)
        for (const ValueBlock& b : splitValueBlocks(f.value))
            if (b.table)
                return true;
    return false;
}

} // namespace rudo
