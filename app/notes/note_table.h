#pragma once
// Tables recognised in field notes: runs of like fields (each value a few
// "Key: value" lines with the same keys) and runs of bullet rows ("• Key: a —
// Key2: b") inside one value. Nothing is stored; recognition never fails.
#include "notes/note_links.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QRegularExpression;

namespace rudo {

struct NoteTable {
    QStringList header;
    std::vector<QStringList> rows; // a row may be shorter or longer than the header

    bool operator==(const NoteTable&) const = default;
};

// One unit of the field list: a field on its own or a table made of fields.
struct FieldSegment {
    std::optional<NoteField> field;
    std::optional<NoteTable> table;
};

// One piece of a field's value: text lines (unchanged) or a bullet-row table.
struct ValueBlock {
    std::optional<QStringList> lines;
    std::optional<NoteTable> table;
};

// "^([^:\n]{2,35}):\s+(.+)$" — a key, a colon, white space and a value.
const QRegularExpression& notePairPattern();
// "\s+—\s+(?=[^:—\n]{2,35}:\s)" — the em dash between two pairs of a bullet row.
const QRegularExpression& notePairSplitPattern();

// Runs of 3 or more fields whose values give pairs with the same keys become
// tables headed "Konu" and the keys; every other field stays a field.
std::vector<FieldSegment> segmentFields(const std::vector<NoteField>& fields);
// Runs of 3 or more bullet rows with the same keys become tables headed by
// the keys; the lines around them become text blocks (blank lines included).
std::vector<ValueBlock> splitValueBlocks(const QString& value);
bool fieldsHaveTables(const std::vector<NoteField>& fields);

} // namespace rudo
