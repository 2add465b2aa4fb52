/*
 * Turns a marked note text into a link in one pass over its lines; a missing text counts as one
 * without the marker.
 */
#include "drugs/drug_db_link.h"

#include <QStringList>

namespace rudo {

std::optional<DrugDbLink> parseDrugDbLink(const std::optional<QString>& noteText)
{
    if (!noteText || !noteText->startsWith(kDrugDbLinkMarker))
        return std::nullopt;
    static const QString kPrescriptionKey = QStringLiteral("recete=");
    DrugDbLink link;
    QStringList description;
    const QStringList lines = noteText->split(QLatin1Char('\n'));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(kPrescriptionKey)) {
            const QString rest = line.mid(kPrescriptionKey.size()).trimmed();
            // A bare "recete=" neither clears an earlier value nor reaches the description.
            if (!rest.isEmpty())
                link.prescriptionType = rest;
            continue;
        }
        description << line;
    }
    link.description = description.join(QLatin1Char('\n'));
    return link;
}

} // namespace rudo
