#include "drugs/recall_watcher.h"

namespace rudo {

RecallWatcher& RecallWatcher::instance()
{
    static RecallWatcher watcher;
    return watcher;
}

void RecallWatcher::start() { m_started = true; }

} // namespace rudo
