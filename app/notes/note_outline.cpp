#include "notes/note_outline.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace rudo {
namespace {

constexpr int kMinLines = 120;
constexpr int kMaxHeadingLength = 120;
constexpr std::size_t kMaxEntries = 300;

// A line of a printed table of contents: dot leaders and a page number.
const QRegularExpression& tocLine()
{
    static const QRegularExpression re(QStringLiteral(R"(\.{4,}\s*\d*\s*$)"));
    return re;
}
// Unicode word boundaries: with ASCII ones "KILAVUZ EKLERİ" could never end
// in a boundary, its last letter counting as no word character.
const QRegularExpression& part()
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*(\d+\.\s*KISIM|KILAVUZ EKLERİ)\b)"),
                                       QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}
const QRegularExpression& chapter()
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*(BÖLÜM\s+\d+|EK\s*-\s*\d+|[A-ZÇĞİÖŞÜ]+\s+BÖLÜM)\b)"));
    return re;
}
const QRegularExpression& numbered()
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d+\.\d+(?:\.\d+)*(?:\.[A-ZÇĞİÖŞÜ])?)\s*[-–—]\s*(\S.*)$)"));
    return re;
}
const QRegularExpression& article()
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*((?:Ek|Geçici)?\s*MADDE\s+\d+))"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}
const QRegularExpression& allCaps()
{
    static const QRegularExpression re(QStringLiteral(R"(^[A-ZÇĞİÖŞÜ0-9][A-ZÇĞİÖŞÜ0-9\s\-/\.,()]{4,60}$)"));
    return re;
}
const QRegularExpression& clause()
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*((?:\(\d{1,2}\)|[a-zçğıöşü]\)|\d{1,2}\)))\s+(\S[^;]{2,70}))"));
    return re;
}

// The heading level of a trimmed line, or -1 when it is no heading.
int headingLevel(const QString& line)
{
    if (part().match(line).hasMatch())
        return 0;
    if (chapter().match(line).hasMatch())
        return 1;
    if (const QRegularExpressionMatch m = numbered().match(line); m.hasMatch())
        return std::clamp(static_cast<int>(m.capturedView(1).count(u'.')), 1, 3);
    if (article().match(line).hasMatch())
        return 2;
    if (allCaps().match(line).hasMatch())
        return 1;
    return -1;
}

// The headings in line order, the first `limit` of them.
std::vector<NoteOutlineEntry> headingScan(const QStringList& lines, std::size_t limit)
{
    std::vector<NoteOutlineEntry> out;
    // Every line that gets this far is remembered, heading or not, so only the
    // first occurrence of a text can become a heading.
    QSet<QString> seen;
    for (qsizetype i = 0; i < lines.size() && out.size() < limit; ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.size() > kMaxHeadingLength)
            continue;
        if (tocLine().match(line).hasMatch())
            continue;
        const QString lower = line.toLower();
        if (seen.contains(lower))
            continue;
        seen.insert(lower);
        const int level = headingLevel(line);
        if (level >= 0)
            out.push_back({static_cast<int>(i), line, level});
    }
    return out;
}

// The numbered clauses in line order, the first `limit` of them.
std::vector<NoteOutlineEntry> clauseScan(const QStringList& lines, std::size_t limit)
{
    std::vector<NoteOutlineEntry> out;
    QSet<QString> seen;
    for (qsizetype i = 0; i < lines.size() && out.size() < limit; ++i) {
        const QStringView raw = lines.at(i);
        qsizetype from = 0;
        while (from < raw.size() && raw.at(from).isSpace())
            ++from;
        if (from == raw.size())
            continue;
        const QRegularExpressionMatch m = clause().match(raw.sliced(from));
        if (!m.hasMatch())
            continue;
        const QString title = m.captured(1) + u' ' + m.capturedView(2).trimmed().toString();
        const QString lower = title.toLower();
        if (seen.contains(lower))
            continue;
        seen.insert(lower);
        out.push_back({static_cast<int>(i), title, 1});
    }
    return out;
}

} // namespace

std::vector<NoteOutlineEntry> buildNoteOutline(const QStringList& lines)
{
    if (lines.size() < kMinLines)
        return {};
    std::vector<NoteOutlineEntry> out = headingScan(lines, kMaxEntries);
    if (out.size() >= 2)
        return out;
    return clauseOutline(lines);
}

bool hasNoteOutline(const QStringList& lines)
{
    // The scans run in line order, so their first two entries are those of
    // the full outline: two found settle it.
    return lines.size() >= kMinLines && (headingScan(lines, 2).size() >= 2 || clauseScan(lines, 2).size() >= 2);
}

std::vector<NoteOutlineEntry> clauseOutline(const QStringList& lines)
{
    std::vector<NoteOutlineEntry> out = clauseScan(lines, kMaxEntries);
    if (out.size() < 2)
        return {};
    return out;
}

} // namespace rudo
