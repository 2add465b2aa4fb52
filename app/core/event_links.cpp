/*
 * Keeps the event page addresses in one process-wide map that holds only ids with a non-blank
 * address; a lookup that finds nothing gives the empty default.
 */
#include "core/event_links.h"

#include "core/service_registry.h"

#include <QHash>

namespace rudo {
namespace {
QHash<QString, QString>& eventUrlOverrides()
{
    static QHash<QString, QString> values;
    return values;
}
} // namespace

const QStringList& EventLinks::eventIds()
{
    static const QStringList ids{
        QStringLiteral("cphi-milan-2026"),
        QStringLiteral("tip-eczacilik-kongresi-2026"),
        QStringLiteral("farmasotik-kimya-kongresi-2026"),
        QStringLiteral("tuked-2027"),
        QStringLiteral("fip-kuala-lumpur-2027"),
    };
    return ids;
}

QString EventLinks::url(const QString& eventId)
{
    // The defaults are empty: no official address has been verified.
    return eventUrlOverrides().value(eventId);
}

// The id is not checked against eventIds(): an address set for another id is stored and returned
// too.
void EventLinks::setUrl(const QString& eventId, const QString& url)
{
    ServiceRegistry::add(QStringLiteral("EventLinks"), [] { eventUrlOverrides().clear(); });
    const QString value = url.trimmed();
    // A text of spaces trims to empty, so it removes the entry.
    if (value.isEmpty())
        eventUrlOverrides().remove(eventId);
    else
        eventUrlOverrides().insert(eventId, value);
}

} // namespace rudo
