/*
 * Keeps one process-wide list of cache clearers, in order of registration.
 */
#include "reference/trash_repository.h"

namespace rudo {

namespace {
QList<TrashRepository::CacheClearer>& registry()
{
    // Built on first use, so a registration during static initialisation finds it ready.
    static QList<TrashRepository::CacheClearer> list;
    return list;
}
} // namespace

void TrashRepository::registerCache(CacheClearer clearer)
{
    if (clearer && !registry().contains(clearer))
        registry().append(clearer);
}

const QList<TrashRepository::CacheClearer>& TrashRepository::caches() { return registry(); }

} // namespace rudo
