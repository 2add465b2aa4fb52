#pragma once
// The table of contents of a long note, recognised from the shapes of its
// lines (parts, chapters, numbered sections, articles, all-capital titles),
// with numbered clauses as the fallback when too few headings are found.
#include <QString>
#include <QStringList>

#include <vector>

namespace rudo {

struct NoteOutlineEntry {
    int line = 0; // index into the note's lines
    QString title;
    int level = 0; // 0 (outermost) to 3

    bool operator==(const NoteOutlineEntry&) const = default;
};

// The headings of the visible lines (links already replaced by their labels)
// in line order. Notes of fewer than 120 lines have none; at most 300 entries.
std::vector<NoteOutlineEntry> buildNoteOutline(const QStringList& lines);

// Whether buildNoteOutline of the lines is non-empty, read from the lines up to
// its second entry (a viewer shows its contents button before the outline is
// needed).
bool hasNoteOutline(const QStringList& lines);

// The outline of numbered clauses ("(2) …", "b) …", "3) …") at level 1, each
// title cut before its first ";"; empty unless it holds at least 2 entries.
// Used by buildNoteOutline only.
std::vector<NoteOutlineEntry> clauseOutline(const QStringList& lines);

} // namespace rudo
