#pragma once
// A registry of cache-clearing callbacks that the menu and content
// repositories join when they build their caches.
#include <QList>

namespace rudo {

class TrashRepository {
public:
    using CacheClearer = void (*)();
    // A callback added twice is held once.
    static void registerCache(CacheClearer clearer);
    static const QList<CacheClearer>& caches();
};

} // namespace rudo
