#pragma once
// The merged events calendar: the built-in events, the remote ones cached from
// the data-pack manifest and the ones saved on this device, merged by id (a
// remote event overrides a built-in one, a local one both) and sorted by start.
// Nothing is held in memory: every read decodes the stored lists again.
#include "central/pharma_event.h"

#include <QSet>
#include <QString>

#include <vector>

namespace rudo {

// The five built-in events, in their order (their pages from EventLinks).
std::vector<PharmaEvent> bundledEvents();

class EventsService {
public:
    static constexpr int kMaxLocalEvents = 300;
    static const QString kLocalFullMessage; // "En çok 300 yerel etkinlik tutulabilir."

    static EventsService& instance();

    // The cached events of the manifest; none when the box is closed or the
    // stored text is not a JSON list (nothing is reported).
    std::vector<PharmaEvent> remote() const;
    // The events saved on this device, in the order of their last save.
    std::vector<PharmaEvent> local() const;
    QSet<QString> localIds() const;
    // Built-in, remote and local merged by id, sorted by start, then by title
    // in UTF-16 code-unit order.
    std::vector<PharmaEvent> all() const;

    // Stores the event as a local one (replacing a local event of the same id,
    // moved to the end). Throws FormatError when the event breaks a rule or the
    // list would exceed 300 (nothing stored), StorageError when the write
    // fails. Nothing is written while be_settings is closed.
    void saveLocal(const PharmaEvent& event);
    // Drops every local event of the id and rewrites the list.
    void deleteLocal(const QString& id);

private:
    EventsService() = default;
};

} // namespace rudo
