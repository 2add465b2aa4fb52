#include "drugs/interaction_index.h"

#include "core/service_registry.h"
#include "reference/content_repository.h"
#include "reference/menu_repository.h"

namespace rudo {

InteractionIndex& InteractionIndex::instance()
{
    static RegisteredService<InteractionIndex> service(QStringLiteral("InteractionIndex"));
    return service.get([] {
        return new InteractionIndex([] { return Sources{MenuRepository::allList(), ContentRepository::allList()}; });
    });
}

InteractionIndex::InteractionIndex(SourceFn source) : m_source(std::move(source)) {}

const std::vector<InteractionRule>& InteractionIndex::rules()
{
    try {
        Sources src = m_source();
        const std::size_t menuCount = src.menus ? src.menus->size() : 0;
        const std::size_t contentCount = src.contents ? src.contents->size() : 0;
        const long long key = static_cast<long long>(menuCount) * 100003 + static_cast<long long>(contentCount);
        // The key alone misses an edit that keeps both counts; the lists are new
        // objects after every change, so their identity is part of the key.
        if (m_key >= 0 && key == m_key && src.menus == m_menus && src.contents == m_contentList)
            return m_rules;
        static const std::vector<MenuNode> noMenus;
        static const std::vector<ContentItem> noContents;
        const auto& menus = src.menus ? *src.menus : noMenus;
        const auto& contents = src.contents ? *src.contents : noContents;
        std::vector<InteractionRule> rules = buildInteractionRules(menus, contents);
        QHash<QString, ContentItem> byId;
        byId.reserve(qsizetype(contents.size()));
        for (const ContentItem& item : contents)
            byId.insert(item.id, item);
        m_rules = std::move(rules);
        m_contents = std::move(byId);
        m_menus = std::move(src.menus);
        m_contentList = std::move(src.contents);
        m_key = key;
    } catch (...) {
        // Previous rules stay; the key is unchanged, so the next call tries again.
    }
    return m_rules;
}

std::optional<ContentItem> InteractionIndex::noteFor(const InteractionRule& rule)
{
    rules();
    const auto it = m_contents.constFind(rule.noteId);
    if (it == m_contents.cend())
        return std::nullopt;
    return *it;
}

} // namespace rudo
