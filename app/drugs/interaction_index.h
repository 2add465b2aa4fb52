#pragma once
// The process-wide cache of the interaction rules read from the reference's
// notes, with the notes they came from. Rebuilt lazily when the menu or content
// list changes; nothing is persisted.
#include "drugs/interaction_checker.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace rudo {

class InteractionIndex {
public:
    using MenuList = std::shared_ptr<const std::vector<MenuNode>>;
    using ContentList = std::shared_ptr<const std::vector<ContentItem>>;
    struct Sources {
        MenuList menus;
        ContentList contents;
    };
    using SourceFn = std::function<Sources()>;

    // Over MenuRepository::allList() and ContentRepository::allList().
    static InteractionIndex& instance();

    // An index over other lists (the instance reads the repositories).
    explicit InteractionIndex(SourceFn source);

    // The current rules; rebuilt when either list is a new object or a count
    // changed. A failure keeps the previous rules (or none) and retries next time.
    const std::vector<InteractionRule>& rules();
    // The note the rule was read from; nothing when it is no longer in the index.
    std::optional<ContentItem> noteFor(const InteractionRule& rule);

private:
    SourceFn m_source;
    std::vector<InteractionRule> m_rules;
    QHash<QString, ContentItem> m_contents;
    // The lists the cache was built from (held, so their identity stays unique).
    MenuList m_menus;
    ContentList m_contentList;
    long long m_key = -1;
};

} // namespace rudo
