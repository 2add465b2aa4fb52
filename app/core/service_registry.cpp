#include "core/service_registry.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <vector>

namespace rudo {
namespace {
struct Entry {
    QString name;
    ServiceRegistry::Action reset;
    ServiceRegistry::Action shutdown;
};

struct Registry {
    std::mutex mutex;
    std::vector<Entry> entries; // oldest first
};

Registry& registry()
{
    static Registry r;
    return r;
}

// The actions run outside the lock: an action may create (and so register)
// another service.
std::vector<Entry> snapshot()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.entries;
}

// Runs the chosen action of every entry, newest first; every entry gets its
// turn even when an earlier one fails, and the first failure is passed on.
void runNewestFirst(const std::vector<Entry>& entries, ServiceRegistry::Action Entry::*action,
                    const QStringList& keep = {})
{
    std::exception_ptr first;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const auto& run = (*it).*action;
        if (!run || keep.contains(it->name))
            continue;
        try {
            run();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}
} // namespace

void ServiceRegistry::add(const QString& name, Action reset, Action shutdown)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    const bool known = std::any_of(r.entries.begin(), r.entries.end(), [&](const Entry& e) { return e.name == name; });
    if (!known)
        r.entries.push_back(Entry{name, std::move(reset), std::move(shutdown)});
}

QStringList ServiceRegistry::names()
{
    QStringList out;
    for (const Entry& e : snapshot())
        out.append(e.name);
    return out;
}

void ServiceRegistry::shutdown()
{
    std::vector<Entry> ending;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        ending.swap(r.entries);
    }
    runNewestFirst(ending, &Entry::shutdown);
}

void ServiceRegistry::resetForTests(const QStringList& keep) { runNewestFirst(snapshot(), &Entry::reset, keep); }

bool ServiceRegistry::reset(const QString& name)
{
    for (const Entry& e : snapshot()) {
        if (e.name == name) {
            if (e.reset)
                e.reset();
            return true;
        }
    }
    return false;
}

} // namespace rudo
