/*
 * Matches a typed query against the titles and keywords of a tool table that is installed at run
 * time. searchTools fetches the table through the installed source and hands it to searchToolsIn,
 * which filters by feature and then by token.
 */
#include "notes/tool_search.h"

#include "accounts/user_access.h"
#include "core/service_registry.h"
#include "core/turkish_text.h"

#include <QRegularExpression>

namespace rudo {
namespace {

// A function-local static, so the source exists, empty, from the first call on, whatever the order
// of static initialisation.
ToolTableSource& tableSource()
{
    static ToolTableSource source;
    return source;
}

QString haystack(const ToolSearchEntry& entry)
{
    return foldSearch(entry.title + QLatin1Char(' ') + entry.keywords.join(QLatin1Char(' ')));
}

} // namespace

std::vector<ToolSearchEntry> searchToolsIn(const std::vector<ToolSearchEntry>& table, const QString& query,
                                           bool loggedIn)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList tokens;
    for (const QString& piece : foldSearch(query).split(blanks, Qt::SkipEmptyParts))
        if (piece.size() >= 2)
            tokens << piece;
    std::vector<ToolSearchEntry> found;
    // A query of blanks or single characters finds nothing instead of matching every tool.
    if (tokens.isEmpty())
        return found;
    const UserAccess& access = UserAccess::instance();
    for (const ToolSearchEntry& entry : table) {
        if (!loggedIn && !access.isEnabledFor(entry.feature, false))
            continue;
        const QString hay = haystack(entry);
        bool all = true;
        for (const QString& token : tokens)
            if (!hay.contains(token)) {
                all = false;
                break;
            }
        if (!all)
            continue;
        found.push_back(entry);
        if (int(found.size()) >= kMaxToolResults)
            break;
    }
    return found;
}

std::vector<ToolSearchEntry> searchTools(const QString& query, bool loggedIn)
{
    if (!tableSource())
        return {};
    return searchToolsIn(tableSource()(), query, loggedIn);
}

void setToolTableSource(ToolTableSource source)
{
    tableSource() = std::move(source);
    // A reset puts an empty function back, which searchTools reads as having no table.
    ServiceRegistry::add(QStringLiteral("ToolSearchTable"), [] { tableSource() = {}; });
}

} // namespace rudo
