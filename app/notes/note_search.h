#pragma once
// Readable text of a stored note for searching and quoting.
#include <QString>

namespace rudo {

// The note's lines without the marker lines of embedded lab and drug blocks
// ("§§LAB§§", "§§ILACDB§§") and without empty lines, joined by line breaks.
QString plainNoteText(const QString& noteText);

} // namespace rudo
