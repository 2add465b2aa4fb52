#include "notes/note_links.h"

#include <QRegularExpression>
#include <QStringView>

namespace rudo {
namespace {

const QString kLinkOpening = QStringLiteral("[[bkz:");
const QString kFieldMarker = QStringLiteral("§§LAB§§");

// The line with its trailing white space removed.
QStringView trimmedRight(QStringView line)
{
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace())
        --end;
    return line.first(end);
}

// The text with every unpaired surrogate replaced by U+FFFD (same length).
QString withoutLoneSurrogates(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

} // namespace

const QRegularExpression& noteLinkPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(\[\[bkz:(.+?)::([im]:[A-Za-z0-9_\-]+)\]\])"));
    return pattern;
}

ParsedNoteLinks parseNoteLinks(const QString& text)
{
    ParsedNoteLinks out;
    if (!text.contains(kLinkOpening)) {
        out.text = text;
        return out;
    }
    out.text.reserve(text.size());
    qsizetype last = 0;
    // The expression matches nothing in invalid UTF-16 (a lone surrogate), so
    // it runs over a copy with such units replaced one for one: positions stay
    // the same, and every piece is taken from the text itself.
    const QString subject = text.isValidUtf16() ? text : withoutLoneSurrogates(text);
    auto it = noteLinkPattern().globalMatch(subject);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out.text += QStringView(text).sliced(last, m.capturedStart() - last);
        NoteLink link;
        link.label = text.sliced(m.capturedStart(1), m.capturedLength(1)).trimmed();
        link.ref = m.captured(2);
        link.start = static_cast<int>(out.text.size());
        link.end = link.start + static_cast<int>(link.label.size());
        out.text += link.label;
        out.links.push_back(std::move(link));
        last = m.capturedEnd();
    }
    out.text += QStringView(text).sliced(last);
    return out;
}

std::vector<NoteField> parseFieldNote(const QString& text)
{
    std::vector<NoteField> fields;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        if (line == kFieldMarker)
            continue;
        const qsizetype bar = line.indexOf(u'|');
        if (bar >= 0) {
            fields.push_back({line.first(bar).trimmed().toString(), line.sliced(bar + 1).trimmed().toString()});
        } else if (!fields.empty() && !line.trimmed().isEmpty()) {
            QString& value = fields.back().value;
            value += u'\n';
            value += trimmedRight(line);
        }
    }
    return fields;
}

} // namespace rudo
