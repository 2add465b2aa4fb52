#include "drugs/recall_watcher.h"

#include "core/service_registry.h"

namespace rudo {

RecallWatcher& RecallWatcher::instance()
{
    static RegisteredService<RecallWatcher> watcher(QStringLiteral("RecallWatcher"));
    return watcher.get([] { return new RecallWatcher; });
}

void RecallWatcher::start() { m_started = true; }

} // namespace rudo
