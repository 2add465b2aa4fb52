#pragma once
// The inline mark-up of notes: note links ("[[bkz:label::i:id]]" or
// "…::m:id") become their trimmed labels with the link positions, and field
// notes ("§§LAB§§" on the first line) split into named fields.
#include <QString>

#include <vector>

class QRegularExpression;

namespace rudo {

// One link in the visible text. Offsets are QString indices (UTF-16 units);
// in a line's own offsets once a caller assigns the link to a line.
struct NoteLink {
    int start = 0;
    int end = 0;   // start plus the label's length
    QString label; // trimmed
    QString ref;   // "i:" + content id or "m:" + menu id, as written

    bool operator==(const NoteLink&) const = default;
};

// The note text with every link replaced by its label, and the links in order.
struct ParsedNoteLinks {
    std::vector<NoteLink> links;
    QString text;
};

// "\[\[bkz:(.+?)::([im]:[A-Za-z0-9_\-]+)\]\]", compiled once; "." never
// matches a line break, so a link never spans lines. Group 1 is the label,
// group 2 the ref.
const QRegularExpression& noteLinkPattern();

// A text without "[[bkz:" comes back unchanged and without links. Mark-up
// that does not match the pattern stays as written.
ParsedNoteLinks parseNoteLinks(const QString& text);

// One field of a field note.
struct NoteField {
    QString name;
    QString value;

    bool operator==(const NoteField&) const = default;
};

// The fields of a field note in order (a name may repeat): a line that is
// exactly "§§LAB§§" is skipped; a line with "|" starts a field (name before
// the first "|", value after it, both trimmed); a non-blank line without "|"
// after a field continues its value on a new line, with its trailing blanks
// removed; anything else is ignored.
std::vector<NoteField> parseFieldNote(const QString& text);

} // namespace rudo
