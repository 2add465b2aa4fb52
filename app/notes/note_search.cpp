#include "notes/note_search.h"

#include <QStringList>

namespace rudo {

QString plainNoteText(const QString& noteText)
{
    QStringList kept;
    for (const QString& line : noteText.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed == QStringLiteral("§§LAB§§") || trimmed == QStringLiteral("§§ILACDB§§"))
            continue;
        kept << line;
    }
    return kept.join(QLatin1Char('\n'));
}

} // namespace rudo
