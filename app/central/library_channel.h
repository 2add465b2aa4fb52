#pragma once
// The outbox of library proposals: each proposal is queued in the central
// cache under "library_outbox" (a list of "/library/submit" bodies, oldest
// first) and sent from there; it leaves the outbox when the service accepts it
// or refuses it for good (status 400).
#include "central/central_cache.h"
#include "reference/library_resource.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <vector>

namespace rudo {

class LibraryChannel {
public:
    static inline const QString kOutboxKey = QStringLiteral("library_outbox");

    LibraryChannel(QString base, std::shared_ptr<CentralCache> cache)
        : m_base(std::move(base)), m_cache(std::move(cache))
    {}

    // Queues the proposal of the user-library item `id` (replacing a queued
    // one of the same id, the new one last) and flushes the outbox. A failing
    // write of the outbox throws StorageError; the link's failures are not raised.
    QCoro::Task<> submitted(QString id, LibraryResource resource) const;
    // Posts the queued proposals in order; the first failure other than a
    // refusal (400) ends the flush and keeps it and the ones after it queued.
    QCoro::Task<> flush() const;
    // The queued proposals: the map elements of the stored list; nothing
    // stored, or a value that is not a list, reads as empty.
    std::vector<Record> outbox() const;

    // The "/library/submit" body of a proposal; sentAt is now, in UTC.
    static Record proposalBody(const QString& id, const LibraryResource& resource);

private:
    QString m_base;
    std::shared_ptr<CentralCache> m_cache;
};

} // namespace rudo
