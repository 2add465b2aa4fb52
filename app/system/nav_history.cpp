/*
 * Keeps two lists of reference texts, recent visits and favourites, newest first, in the settings
 * box. Each change reads the whole list, edits it in memory and writes it back, so separate
 * NavHistory objects over one box see each other's changes. The visit hook is shared by the whole
 * process and does not belong to any one object.
 */
#include "system/nav_history.h"

#include "core/service_registry.h"
#include "storage/box.h"
#include "system/system_boxes.h"

namespace rudo {
namespace {
constexpr const char* kRecentsKey = "nav_recents";
constexpr const char* kFavoritesKey = "nav_favorites";

NavHistory::VisitHook& hookSlot()
{
    static NavHistory::VisitHook hook;
    return hook;
}

// An element that is not a string is shown as its JSON text, so a stored 7 reads as "7".
QString elementText(const Record& value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}
} // namespace

void NavHistory::setVisitHook(VisitHook hook)
{
    // The closure given to the registry empties the slot, so nothing the hook captured is called
    // once it has run.
    ServiceRegistry::add(QStringLiteral("NavHistory"), [] { hookSlot() = nullptr; });
    hookSlot() = std::move(hook);
}
const NavHistory::VisitHook& NavHistory::visitHook() { return hookSlot(); }

NavHistory::NavHistory(std::shared_ptr<Box> settings) : m_settings(std::move(settings)) {}

// A stored value that is not a list (written by something else, or damaged)
// reads as empty rather than failing every screen that shows the history; the
// next write replaces it.
QStringList NavHistory::readList(const char* key) const
{
    QStringList out;
    const auto value = m_settings->get(QString::fromLatin1(key));
    if (!value || !value->is_array())
        return out;
    out.reserve(static_cast<qsizetype>(value->size()));
    for (const Record& element : *value)
        out << elementText(element);
    return out;
}

void NavHistory::writeList(const char* key, const QStringList& list)
{
    Record array = Record::array();
    for (const QString& text : list)
        array.push_back(text.toStdString());
    m_settings->put(QString::fromLatin1(key), array);
}

QStringList NavHistory::recents() const { return readList(kRecentsKey); }
QStringList NavHistory::favorites() const { return readList(kFavoritesKey); }

void NavHistory::recordVisit(const QString& reference)
{
    if (const VisitHook& hook = visitHook())
        hook(reference);
    QStringList list = recents();
    if (!list.isEmpty() && list.first() == reference)
        return;
    // Removing before prepending moves a known place instead of doubling it: visiting c in a, b, c
    // gives c, a, b.
    list.removeAll(reference);
    list.prepend(reference);
    if (list.size() > kMaxRecents)
        list.resize(kMaxRecents);
    writeList(kRecentsKey, list);
}

bool NavHistory::isFavorite(const QString& reference) const { return favorites().contains(reference); }

bool NavHistory::toggleFavorite(const QString& reference)
{
    QStringList list = favorites();
    const bool removed = list.removeAll(reference) > 0;
    if (!removed) {
        list.prepend(reference);
        // At the limit, a new star pushes out the one at the end, which was added longest ago.
        if (list.size() > kMaxFavorites)
            list.resize(kMaxFavorites);
    }
    writeList(kFavoritesKey, list);
    return !removed;
}

void NavHistory::clearRecents() { m_settings->remove(QString::fromLatin1(kRecentsKey)); }

NavHistory appNavHistory() { return NavHistory(BoxStore::box(kSettingsBox)); }

} // namespace rudo
