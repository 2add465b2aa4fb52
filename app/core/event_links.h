#pragma once
// The web pages of the built-in professional events: one address per event id,
// each a setting kept in this one place. No address has been checked against
// the events' official sites yet, so every default is empty and a built-in
// event carries no page until a maintainer sets a checked https address.
#include <QString>
#include <QStringList>

namespace rudo {

class EventLinks {
public:
    // The ids of the built-in events that have a page setting, in their order.
    static const QStringList& eventIds();
    // The page address in force for the event id; empty without one.
    static QString url(const QString& eventId);
    // Sets the address of an event (trimmed); an empty text restores the
    // default. Tests and the settings change it; the registry's reset puts the
    // defaults back.
    static void setUrl(const QString& eventId, const QString& url);
};

} // namespace rudo
