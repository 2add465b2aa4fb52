/*
 * Copies the text piece by piece and puts the trimmed label in place of each complete link.
 */
#include "notes/strip_note_links.h"

#include <QRegularExpression>

namespace rudo {

QString stripNoteLinks(const QString& text)
{
    if (!text.contains(QLatin1String("[[bkz:")))
        return text;
    // The lazy label ends at the first "::" that a valid reference and "]]" follow, so "a::b::i:5"
    // gives "a::b".
    static const QRegularExpression link(QStringLiteral(R"(\[\[bkz:(.*?)::([im]:[A-Za-z0-9_-]+)\]\])"));
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    auto it = link.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += m.capturedView(1).trimmed();
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

} // namespace rudo
