/*
 * Keeps one table from page key to builder function for the whole process, created on first use.
 * pageByKey defers the lookup, so it can be called before the page is registered; without builder
 * or fallback its result is null.
 */
#include "widgets/page_builders.h"

#include "core/service_registry.h"

#include <QHash>

namespace rudo {
namespace {

QHash<QString, PageBuilder>& builders()
{
    static QHash<QString, PageBuilder> table;
    static const bool registered = [] {
        // Tests start with no pages registered; a test that needs one registers it.
        ServiceRegistry::add(QStringLiteral("PageBuilders"), [] { table.clear(); });
        return true;
    }();
    (void)registered;
    return table;
}

} // namespace

void setPageBuilder(const QString& key, PageBuilder build) { builders().insert(key, std::move(build)); }

PageBuilder pageBuilder(const QString& key) { return builders().value(key); }

QStringList pageKeys() { return builders().keys(); }

PageBuilder pageByKey(const QString& key, PageBuilder fallback)
{
    return [key, fallback = std::move(fallback)]() -> QWidget* {
        // This local copy stays valid even if the builder replaces its own table entry while it
        // runs.
        if (const PageBuilder build = pageBuilder(key))
            return build();
        return fallback ? fallback() : nullptr;
    };
}

} // namespace rudo
