/*
 * Searches menu titles, content titles and note bodies, and keeps the indexes this needs in one
 * process-wide set of caches. A search first brings the menu and content sides up to date, then
 * matches all tokens against the titles, orders and cuts the hits, and asks the note index for
 * items not already found by title. The smart search adds synonym variants and, if nothing was
 * found, one spelling correction. The same indexes can be prepared ahead in three steps: plan on
 * the caches, build from the job alone, install into the caches.
 */
#include "notes/global_search.h"

#include "core/service_registry.h"
#include "core/turkish_text.h"

#include <algorithm>

namespace rudo {
namespace {

// What one title counts in SearchIndexPlan::weight(), where note text counts by its length.
constexpr qint64 kTitleWeight = 32;
// Contents with this review status are ordered after the others.
const QString kUnverified = QStringLiteral("dogrulanmadi");

// Tells whether the id is that of a hidden branch's top menu itself; the menus below it are
// collected in the excluded set.
bool isHiddenBranchId(const QString& id)
{
    for (const HiddenSearchBranch& branch : kHiddenSearchBranches) {
        if (id == QStringView(branch.id))
            return true;
    }
    return false;
}

// The key of the lists a vocabulary was built from: the list objects
// themselves (kept, so that an address is never reused under the key) and
// their sizes.
struct ListsKey {
    // Holding the lists here keeps them alive as long as the key. The sizes are stored beside them
    // so that a list which grew or shrank in place also makes the key differ.
    MenuList menus;
    ContentList contents;
    std::size_t menuCount = 0;
    std::size_t contentCount = 0;

    static ListsKey of(const MenuList& menus, const ContentList& contents)
    {
        return {menus, contents, menus ? menus->size() : 0, contents ? contents->size() : 0};
    }
    bool operator==(const ListsKey& o) const
    {
        return menus == o.menus && contents == o.contents && menuCount == o.menuCount && contentCount == o.contentCount;
    }
};

// The process-wide caches of the search; GUI thread only.
struct SearchCaches {
    // Menu side of the title cache.
    MenuList menus;
    // Holds one document per menu, at the same position as in the list, so an index hit is also a
    // list position.
    SubstringIndex menuIndex = SubstringIndex::empty();
    // When an id repeats, the last entry wins, since each insert replaces the earlier one.
    QHash<QString, MenuNode> menuById;
    // Ids of the menus below the hidden branches; the walk starts at a branch's children, not at
    // its top menu.
    QSet<QString> excluded;
    // Per menu id: shown in results (not excluded, no unpublished menu on its
    // chain); a content item's menu decides whether the item is shown.
    QHash<QString, bool> menuShown;
    // The same per menu position in the list.
    std::vector<char> menuShownAt;
    quint64 menuGeneration = 0; // counts the menu sides put in place
    // Content side.
    ContentList contents;
    // Like the menu index, by position in the content list.
    SubstringIndex contentIndex = SubstringIndex::empty();
    // Per content position: the first position with the same id, or nothing
    // at all when every id is distinct (the usual case).
    std::vector<int32_t> contentIdGroups;
    quint64 contentGeneration = 0;
    // Per content position: filed under a menu that is shown; current for the
    // two generations below.
    std::vector<char> contentShownAt;
    // The generations of the two sides from which contentShownAt was computed; if either has moved
    // on, the flags are stale.
    quint64 shownMenuGeneration = 0;
    quint64 shownContentGeneration = 0;

    NoteSearchIndex noteIndex;

    // Built when a search finds nothing or when a plan installs it; valid only for the lists in
    // vocabularyKey.
    std::optional<SearchVocabulary> vocabulary;
    ListsKey vocabularyKey;

    // The brand list is held so that its address cannot be reused by another list while it serves
    // as the key of the map.
    std::shared_ptr<const void> brandList;
    std::size_t brandSize = 0;
    std::optional<BrandMap> brandMap;
};

RegisteredService<SearchCaches>& cachesHolder()
{
    static RegisteredService<SearchCaches> holder(QStringLiteral("GlobalSearchCaches"));
    return holder;
}

// Search, planning, installing and the brand map all come through here and so share one set of
// caches.
SearchCaches& caches()
{
    return cachesHolder().get([] { return new SearchCaches; });
}

std::size_t listSize(const MenuList& menus) { return menus ? menus->size() : 0; }
std::size_t listSize(const ContentList& contents) { return contents ? contents->size() : 0; }

// Current means the same list object and as many indexed documents as the list has entries. Titles
// changed in place at equal size are not noticed, so changed data has to come as a new list.
bool menuSideCurrent(const SearchCaches& c, const MenuList& menus)
{
    return c.menus == menus && std::size_t(c.menuIndex.docCount) == listSize(menus);
}

bool contentSideCurrent(const SearchCaches& c, const ContentList& contents)
{
    return c.contents == contents && std::size_t(c.contentIndex.docCount) == listSize(contents);
}

// Titles are lowered by searchLower() before indexing; the document number is the title's
// position.
SubstringIndex buildTitleIndex(const std::vector<QString>& titles)
{
    return SubstringIndex::build(int(titles.size()), [&](int i) { return searchLower(titles[std::size_t(i)]); });
}

std::vector<QString> menuTitles(const MenuList& menus)
{
    std::vector<QString> titles;
    if (menus) {
        titles.reserve(menus->size());
        for (const MenuNode& m : *menus)
            titles.push_back(m.title);
    }
    return titles;
}

// Per position: the first position holding the same id; empty when no id repeats.
std::vector<int32_t> idGroups(const std::vector<QString>& ids)
{
    // For the ids a, b, a the groups are 0, 1, 0; for a, b, c nothing repeats and the result is
    // empty, which the caller reads as each position being its own group.
    QHash<QString, int32_t> first;
    first.reserve(qsizetype(ids.size()));
    std::vector<int32_t> groups(ids.size());
    bool repeated = false;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto it = first.constFind(ids[i]);
        if (it == first.constEnd()) {
            first.insert(ids[i], int32_t(i));
            groups[i] = int32_t(i);
        } else {
            groups[i] = *it;
            repeated = true;
        }
    }
    if (!repeated)
        groups.clear();
    return groups;
}

std::vector<QString> contentIdList(const ContentList& contents)
{
    std::vector<QString> ids;
    if (contents) {
        ids.reserve(contents->size());
        for (const ContentItem& c : *contents)
            ids.push_back(c.id);
    }
    return ids;
}

std::vector<QString> contentTitles(const ContentList& contents)
{
    std::vector<QString> titles;
    if (contents) {
        titles.reserve(contents->size());
        for (const ContentItem& c : *contents)
            titles.push_back(c.title);
    }
    return titles;
}

// Whether a menu or one of its ancestors (at most 64 menus, up to a missing id
// or a root) is unpublished; remembered per start id for one search.
class HiddenChains {
public:
    // Keeps a reference, so the map must outlive this object and be complete before the first
    // question.
    explicit HiddenChains(const QHash<QString, MenuNode>& byId) : m_byId(byId) {}

    // Climbs from the start id through the parents until it meets an unpublished menu, a missing
    // id, a root or the step limit. The limit also ends a cycle of parents, which then counts as
    // not hidden. Only the answer for the start id is remembered, not those for the menus passed
    // on the way.
    bool hidden(const QString& startId)
    {
        const auto known = m_memo.constFind(startId);
        if (known != m_memo.constEnd())
            return *known;
        bool hidden = false;
        std::optional<QString> id = startId;
        for (int steps = 0; id && steps < kMaxParentSteps; ++steps) {
            const auto it = m_byId.constFind(*id);
            if (it == m_byId.constEnd())
                break;
            if (!it->isPublished) {
                hidden = true;
                break;
            }
            id = it->parentId;
        }
        m_memo.insert(startId, hidden);
        return hidden;
    }

private:
    const QHash<QString, MenuNode>& m_byId;
    QHash<QString, bool> m_memo;
};

// Puts a menu title index in place with the lookup and the hidden set of its list.
void setMenuSide(SearchCaches& c, const MenuList& menus, SubstringIndex index)
{
    c.menus = menus;
    c.menuIndex = std::move(index);
    c.menuById.clear();
    c.excluded.clear();
    c.menuShown.clear();
    c.menuShownAt.clear();
    ++c.menuGeneration;
    if (!menus)
        return;
    c.menuById.reserve(qsizetype(menus->size()));
    // Positions of the child menus by parent id, in list order; needed because a menu stores only
    // its parent.
    QHash<QString, std::vector<int>> children;
    for (int i = 0; i < int(menus->size()); ++i) {
        const MenuNode& m = (*menus)[std::size_t(i)];
        c.menuById.insert(m.id, m);
        if (m.parentId)
            children[*m.parentId].push_back(i);
    }
    // Everything below the hidden branch, depth first; the set itself stops a
    // stored cycle.
    for (const HiddenSearchBranch& branch : kHiddenSearchBranches) {
        std::vector<int> stack;
        const auto top = children.constFind(QString::fromUtf16(branch.id));
        // Pushed in reverse, because the stack is emptied from the back: the first child is
        // visited first.
        if (top != children.constEnd())
            stack.assign(top->rbegin(), top->rend());
        while (!stack.empty()) {
            const MenuNode& m = (*menus)[std::size_t(stack.back())];
            stack.pop_back();
            if (c.excluded.contains(m.id))
                continue;
            c.excluded.insert(m.id);
            const auto below = children.constFind(m.id);
            if (below != children.constEnd())
                stack.insert(stack.end(), below->rbegin(), below->rend());
        }
    }
    // Built only now that menuById is filled.
    HiddenChains chains(c.menuById);
    c.menuShown.reserve(qsizetype(menus->size()));
    // A menu is shown if it is neither below a hidden branch nor under an unpublished menu, itself
    // included.
    for (const MenuNode& m : *menus)
        c.menuShown.insert(m.id, !c.excluded.contains(m.id) && !chains.hidden(m.id));
    // A repeated id is shown as its last entry says, as in the lookup above.
    c.menuShownAt.reserve(menus->size());
    for (const MenuNode& m : *menus)
        c.menuShownAt.push_back(char(c.menuShown.value(m.id, false)));
}

// Raises the generation but leaves the shown flags to ensureContentShown(), which also needs the
// menu side.
void setContentSide(SearchCaches& c, const ContentList& contents, SubstringIndex index, std::vector<int32_t> groups)
{
    c.contents = contents;
    c.contentIndex = std::move(index);
    c.contentIdGroups = std::move(groups);
    ++c.contentGeneration;
}

// A menu not in the list ends its chain there: what is filed under it is shown.
bool filedVisibly(const SearchCaches& c, const QString& menuId)
{
    // The first test is needed because a hidden branch's top menu is not in the excluded set:
    // without it, contents filed directly under that menu would be found.
    return !isHiddenBranchId(menuId) && c.menuShown.value(menuId, true);
}

// Brings the per-content shown flags up to date with both sides.
void ensureContentShown(SearchCaches& c)
{
    // Cheap when nothing changed, so each search can call it. A new menu list alone is enough to
    // recompute the flags, as the visibility of a content comes from its menu.
    if (c.shownMenuGeneration == c.menuGeneration && c.shownContentGeneration == c.contentGeneration)
        return;
    c.contentShownAt.clear();
    if (c.contents) {
        c.contentShownAt.reserve(c.contents->size());
        for (const ContentItem& item : *c.contents)
            c.contentShownAt.push_back(char(filedVisibly(c, item.menuNodeId)));
    }
    c.shownMenuGeneration = c.menuGeneration;
    c.shownContentGeneration = c.contentGeneration;
}

void ensureMenuSide(SearchCaches& c, const MenuList& menus)
{
    if (!menuSideCurrent(c, menus))
        setMenuSide(c, menus, buildTitleIndex(menuTitles(menus)));
}

void ensureContentSide(SearchCaches& c, const ContentList& contents)
{
    if (!contentSideCurrent(c, contents))
        setContentSide(c, contents, buildTitleIndex(contentTitles(contents)), idGroups(contentIdList(contents)));
}

// The documents of the index that hold every token.
std::vector<char> matchAll(SubstringIndex& index, const QStringList& tokens)
{
    // Starts with all documents marked and lets each token strike out those without it. With
    // counts 1, 0, 2 for one token and 0, 3, 1 for another, only the third document stays. No
    // tokens would match everything, so the caller returns before that.
    std::vector<char> match(std::size_t(index.docCount), 1);
    for (const QString& token : tokens) {
        const std::vector<uint8_t>& counts = index.counts(token);
        for (std::size_t i = 0; i < match.size(); ++i)
            match[i] = char(match[i] && counts[i] != 0);
    }
    return match;
}

} // namespace

// Walks up from the menu and puts each parent's title in front, so the path reads from the top
// down. It stops quietly at an id not in the map or at the step limit, and then gives the part
// found; no id gives an empty string.
QString GlobalSearchResult::breadcrumbFor(const std::optional<QString>& menuId) const
{
    QStringList titles;
    std::optional<QString> id = menuId;
    for (int steps = 0; id && steps < kMaxParentSteps; ++steps) {
        const auto it = menuById.constFind(*id);
        if (it == menuById.constEnd())
            break;
        titles.prepend(it->title);
        id = it->parentId;
    }
    return titles.join(QStringLiteral(" › "));
}

// The index used by the searches here, so work done on it elsewhere serves them as well.
NoteSearchIndex& sharedNoteIndex() { return caches().noteIndex; }

// True for a capital A to Z followed by two ASCII digits, whatever comes after: "J45.0" is one,
// "Ağrı" is not. The length test comes first because three characters are read.
bool isCodeTitle(const QString& title)
{
    if (title.size() < 3)
        return false;
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    return title[0] >= u'A' && title[0] <= u'Z' && digit(title[1]) && digit(title[2]);
}

namespace {

// The spelling vocabulary of all menu titles and the content titles that are
// not code titles.
SearchVocabulary buildVocabulary(const std::vector<QString>& menuTitles, const std::vector<QString>& contentTitles)
{
    std::vector<QString> titles = menuTitles;
    titles.reserve(menuTitles.size() + contentTitles.size());
    for (const QString& title : contentTitles) {
        if (!isCodeTitle(title))
            titles.push_back(title);
    }
    return SearchVocabulary(titles);
}

// searchAll; `notesChecked` tells whether the note index was already checked
// against these lists in this same call of searchAllSmart (the check reads
// every item), and is set once it has been.
GlobalSearchResult searchAllOnce(const ContentList& contents, const MenuList& menus, const QString& query,
                                 const DocumentTexts& documentTexts, bool& notesChecked)
{
    GlobalSearchResult result;
    // A query of one character, not counting outer white space, gives an empty result before any
    // cache is touched.
    if (query.trimmed().size() <= 1)
        return result;
    const QStringList tokens = searchTokens(query);
    if (tokens.isEmpty())
        return result;

    SearchCaches& c = caches();
    // Both sides must be in place before the shown flags, which are computed from the two
    // together.
    ensureMenuSide(c, menus);
    ensureContentSide(c, contents);
    ensureContentShown(c);
    result.tokens = tokens;
    // QHash shares its data until one side is changed, so this copy is cheap, and the result keeps
    // its own lookup when the caches later move to another list.
    result.menuById = c.menuById;

    // Positions of the menus that hold all tokens and may be shown, in list order.
    std::vector<int> menuHits;
    if (menus) {
        const std::vector<char> match = matchAll(c.menuIndex, tokens);
        for (std::size_t i = 0; i < match.size(); ++i) {
            if (match[i] && c.menuShownAt[i])
                menuHits.push_back(int(i));
        }
    }
    std::vector<int> contentHits;
    if (contents) {
        const std::vector<char> match = matchAll(c.contentIndex, tokens);
        for (std::size_t i = 0; i < match.size(); ++i) {
            if (match[i] && c.contentShownAt[i])
                contentHits.push_back(int(i));
        }
    }

    // Only the first 40 menus and 80 contents are kept: order those, with the
    // list position as the last key, so the order is that of a stable sort.
    const std::size_t menuKeep = std::min(menuHits.size(), std::size_t(kMaxMenuHits));
    // Only the first menuKeep entries end up ordered. The rest stay in the vector in no set order,
    // because their number is still needed for moreTitles.
    std::partial_sort(menuHits.begin(), menuHits.begin() + qsizetype(menuKeep), menuHits.end(), [&](int a, int b) {
        const QString& ta = (*menus)[std::size_t(a)].title;
        const QString& tb = (*menus)[std::size_t(b)].title;
        return ta != tb ? ta < tb : a < b;
    });
    // 1 puts an unverified content behind every other one, whatever its title.
    const auto rank = [&](int i) { return (*contents)[std::size_t(i)].reviewStatus == kUnverified ? 1 : 0; };
    const std::size_t contentKeep = std::min(contentHits.size(), std::size_t(kMaxContentHits));
    std::partial_sort(contentHits.begin(), contentHits.begin() + qsizetype(contentKeep), contentHits.end(),
                      [&](int a, int b) {
                          const int ra = rank(a);
                          const int rb = rank(b);
                          if (ra != rb)
                              return ra < rb;
                          const QString& ta = (*contents)[std::size_t(a)].title;
                          const QString& tb = (*contents)[std::size_t(b)].title;
                          return ta != tb ? ta < tb : a < b;
                      });

    // Every item found by title (not only the first 80) stays out of the body
    // hits, and so does any other item with the same id: marked per id group.
    const auto group = [&](std::size_t position) {
        return c.contentIdGroups.empty() ? position : std::size_t(c.contentIdGroups[position]);
    };
    // Sized for the whole list, since the note search asks by list position.
    std::vector<char> foundByTitle(contents ? contents->size() : 0, 0);
    for (int i : contentHits)
        foundByTitle[group(std::size_t(i))] = 1;
    // One hit more than the limit is asked for: if it comes, there are more bodies than shown, and
    // it is cut off again below. The filter drops items already found by title and items under a
    // menu that is not shown. The last argument asks for the check against the lists only if this
    // call chain has not done it yet.
    std::vector<NoteSearchHit> hits = c.noteIndex.searchAt(
        contents, tokens, documentTexts,
        [&](std::size_t position) { return !foundByTitle[group(position)] && c.contentShownAt[position]; },
        std::size_t(kMaxBodyHits) + 1, !notesChecked);
    notesChecked = true;

    // The kept menus and contents are copied out of the lists, so the result can be used without
    // them.
    std::vector<MenuNode> foundMenus;
    foundMenus.reserve(menuKeep);
    for (std::size_t k = 0; k < menuKeep; ++k)
        foundMenus.push_back((*menus)[std::size_t(menuHits[k])]);
    std::vector<ContentItem> foundContents;
    foundContents.reserve(contentKeep);
    for (std::size_t k = 0; k < contentKeep; ++k)
        foundContents.push_back((*contents)[std::size_t(contentHits[k])]);

    // Compares the full number of hits, not the kept ones: 41 menu hits set it, 40 do not.
    result.moreTitles = menuHits.size() > std::size_t(kMaxMenuHits)
                        || contentHits.size() > std::size_t(kMaxContentHits);
    result.moreBodies = hits.size() > std::size_t(kMaxBodyHits);
    hits.resize(std::min(hits.size(), std::size_t(kMaxBodyHits)));
    result.menus = std::move(foundMenus);
    result.contents = std::move(foundContents);
    result.bodyHits = std::move(hits);
    return result;
}

} // namespace

GlobalSearchResult searchAll(const ContentList& contents, const MenuList& menus, const QString& query,
                             const DocumentTexts& documentTexts)
{
    // A single search has no earlier check to rely on, so the note index is checked each time.
    bool notesChecked = false;
    return searchAllOnce(contents, menus, query, documentTexts, notesChecked);
}

namespace {

// mergeSearchResults, telling whether B added anything.
GlobalSearchResult mergeResults(const GlobalSearchResult& a, const GlobalSearchResult& b, bool& added)
{
    QSet<QString> menuIds;
    QSet<QString> contentIds;
    QSet<QString> hitIds;
    for (const MenuNode& m : a.menus)
        menuIds.insert(m.id);
    for (const ContentItem& item : a.contents)
        contentIds.insert(item.id);
    for (const NoteSearchHit& h : a.bodyHits)
        hitIds.insert(h.item.id);

    GlobalSearchResult merged;
    merged.menus = a.menus;
    merged.contents = a.contents;
    merged.bodyHits = a.bodyHits;
    added = false;
    for (const MenuNode& m : b.menus) {
        if (!menuIds.contains(m.id)) {
            menuIds.insert(m.id);
            merged.menus.push_back(m);
            added = true;
        }
    }
    for (const ContentItem& item : b.contents) {
        if (!contentIds.contains(item.id)) {
            contentIds.insert(item.id);
            merged.contents.push_back(item);
            added = true;
        }
    }
    for (const NoteSearchHit& h : b.bodyHits) {
        // By now contentIds also holds the contents taken from B, so a body hit of B is dropped if
        // its item was found by title in either result.
        if (!hitIds.contains(h.item.id) && !contentIds.contains(h.item.id)) {
            hitIds.insert(h.item.id);
            merged.bodyHits.push_back(h);
            added = true;
        }
    }
    // With nothing new, A is returned as it is, without B's tokens or its flags for more hits.
    if (!added)
        return a;

    merged.tokens = a.tokens;
    for (const QString& token : b.tokens) {
        if (!merged.tokens.contains(token))
            merged.tokens << token;
    }
    // Must come before the cuts below, which would hide the overflow. With 30 menus from A and 20
    // new ones from B, 50 exceeds the limit of 40: moreTitles is set and 40 are kept.
    merged.moreTitles = a.moreTitles || b.moreTitles || merged.menus.size() > std::size_t(kMaxMenuHits)
                        || merged.contents.size() > std::size_t(kMaxContentHits);
    merged.moreBodies = a.moreBodies || b.moreBodies || merged.bodyHits.size() > std::size_t(kMaxBodyHits);
    merged.menus.resize(std::min(merged.menus.size(), std::size_t(kMaxMenuHits)));
    merged.contents.resize(std::min(merged.contents.size(), std::size_t(kMaxContentHits)));
    merged.bodyHits.resize(std::min(merged.bodyHits.size(), std::size_t(kMaxBodyHits)));
    // An empty A may come from a query that was never searched and so has no lookup; B's is taken
    // then.
    merged.menuById = a.menuById.isEmpty() ? b.menuById : a.menuById;
    return merged;
}

} // namespace

GlobalSearchResult mergeSearchResults(const GlobalSearchResult& a, const GlobalSearchResult& b)
{
    bool added = false;
    return mergeResults(a, b, added);
}

// Takes the result by value, so a caller can move a large result in.
GlobalSearchResult withHint(GlobalSearchResult result, const QString& hint)
{
    result.hint = hint;
    return result;
}

// Searches the query itself, then merges in the synonym variants one after another, each onto the
// result so far. If that leaves nothing, the query is corrected once and searched again; the
// synonyms of the corrected query are not tried.
GlobalSearchResult searchAllSmart(const BrandMap& brands, const ContentList& contents,
                                  const DocumentTexts& documentTexts, const MenuList& menus, const QString& query)
{
    // The lists cannot change during this call: the note index is checked
    // against them once.
    bool notesChecked = false;
    GlobalSearchResult result = searchAllOnce(contents, menus, query, documentTexts, notesChecked);
    QStringList used;
    for (const QString& variant : synonymVariants(query, brands)) {
        GlobalSearchResult more = searchAllOnce(contents, menus, variant, documentTexts, notesChecked);
        if (more.isEmpty())
            continue;
        bool added = false;
        GlobalSearchResult merged = mergeResults(result, more, added);
        // A variant that found only known items is not named in the hint.
        if (!added)
            continue;
        used << variant;
        result = std::move(merged);
    }
    if (!used.isEmpty())
        result = withHint(std::move(result),
                          QStringLiteral("Eş anlamlılar da arandı: ") + used.join(QStringLiteral(", ")));
    // Correction is for queries without any hit; one hit, even through a synonym, ends the search
    // here.
    if (!result.isEmpty())
        return result;

    SearchCaches& c = caches();
    const ListsKey key = ListsKey::of(menus, contents);
    // Built at the first search that needs it and kept until the lists change, since it goes
    // through all the titles.
    if (!c.vocabulary || !(c.vocabularyKey == key)) {
        c.vocabulary = buildVocabulary(menuTitles(menus), contentTitles(contents));
        c.vocabularyKey = key;
    }
    const std::optional<QString> corrected = c.vocabulary->correctQuery(query);
    if (!corrected)
        return result;
    // If the corrected query finds nothing either, the empty result is returned without a hint.
    GlobalSearchResult fixed = searchAllOnce(contents, menus, *corrected, documentTexts, notesChecked);
    if (fixed.isEmpty())
        return result;
    // For "parasetmol" corrected to "parasetamol" this reads: "parasetmol" için sonuç yok;
    // "parasetamol" arandı.
    const QString hint = u'"' + query.trimmed() + QStringLiteral("\" için sonuç yok; \"") + *corrected
                         + QStringLiteral("\" arandı.");
    return withHint(std::move(fixed), hint);
}

// Compares each cache with the lists and returns nothing if all are current. Otherwise the job
// gets copies of the titles, so that building needs neither the caches nor the lists, while the
// plan keeps the lists for install().
std::optional<SearchIndexPlan> planSearchIndexes(const ContentList& contents, const DocumentTexts& documentTexts,
                                                 const MenuList& menus)
{
    SearchCaches& c = caches();
    SearchIndexPlan plan;
    plan.job.rebuildMenus = !menuSideCurrent(c, menus);
    plan.job.rebuildContents = !contentSideCurrent(c, contents);
    plan.job.rebuildVocabulary = !c.vocabulary || !(c.vocabularyKey == ListsKey::of(menus, contents));
    plan.notePlan = c.noteIndex.plan(contents, documentTexts);
    if (!plan.job.rebuildMenus && !plan.job.rebuildContents && !plan.job.rebuildVocabulary && !plan.notePlan)
        return std::nullopt;
    // Copied even if only one part is stale; the vocabulary needs both lists of titles.
    plan.job.menuTitles = menuTitles(menus);
    plan.job.contentTitles = contentTitles(contents);
    // Ids serve only to group repeated contents, so they are copied only for a new content side.
    if (plan.job.rebuildContents)
        plan.job.contentIds = contentIdList(contents);
    if (plan.notePlan)
        plan.job.noteSource = plan.notePlan->source;
    plan.menus = menus;
    plan.contents = contents;
    // Remembered so that install() can tell whether the note plan still belongs to the index in
    // the caches.
    plan.noteIndex = &c.noteIndex;
    return plan;
}

// A rough measure of the work: 50000 characters of notes with 100 menus and 400 contents give
// 50000 + 32 × 500 = 66000. Without a note source just the titles count.
qint64 SearchIndexPlan::weight() const
{
    const qint64 notes = job.noteSource ? job.noteSource->totalLength : 0;
    return notes + kTitleWeight * qint64(job.menuTitles.size() + job.contentTitles.size());
}

// Reads nothing but the job and touches no cache. A part that is not due stays unset, and
// install() then leaves its cache as it is.
SearchIndexParts buildSearchIndexParts(const SearchIndexJob& job)
{
    SearchIndexParts parts;
    if (job.rebuildMenus)
        parts.menuIndex = buildTitleIndex(job.menuTitles);
    if (job.rebuildContents) {
        parts.contentIndex = buildTitleIndex(job.contentTitles);
        parts.contentIdGroups = idGroups(job.contentIds);
    }
    if (job.noteSource)
        parts.noteData = buildNoteIndexData(*job.noteSource);
    if (job.rebuildVocabulary)
        parts.vocabulary = buildVocabulary(job.menuTitles, job.contentTitles);
    return parts;
}

// Puts the finished parts in place together with the lists they were planned from, not with
// whatever lists are in use by now. Like the caches themselves, it belongs on the GUI thread.
void SearchIndexPlan::install(SearchIndexParts parts)
{
    SearchCaches& c = caches();
    if (parts.menuIndex)
        setMenuSide(c, menus, std::move(*parts.menuIndex));
    if (parts.contentIndex)
        setContentSide(c, contents, std::move(*parts.contentIndex), std::move(parts.contentIdGroups));
    // The note data needs its plan and the very index it was planned on; otherwise it is dropped.
    // The plan is moved out and then reset, so it cannot be installed twice.
    if (parts.noteData && notePlan && noteIndex == &c.noteIndex) {
        noteIndex->install(std::move(*notePlan), std::move(*parts.noteData));
        notePlan.reset();
    }
    if (parts.vocabulary) {
        c.vocabulary = std::move(*parts.vocabulary);
        // The key names the lists the vocabulary was built from, so a search with other lists
        // builds its own.
        c.vocabularyKey = ListsKey::of(menus, contents);
    }
    // The per-item shown flags now rather than in the first search.
    if (menuSideCurrent(c, menus) && contentSideCurrent(c, contents))
        ensureContentShown(c);
}

namespace detail {

// Returns null unless both the list object and its size match. The pointer leads into the cache
// and holds until storeBrandMap() replaces the map.
const BrandMap* cachedBrandMap(const std::shared_ptr<const void>& list, std::size_t size)
{
    const SearchCaches& c = caches();
    if (c.brandMap && c.brandList == list && c.brandSize == size)
        return &*c.brandMap;
    return nullptr;
}

// Replaces key and map together and returns the stored map, so the caller need not look it up
// again.
const BrandMap& storeBrandMap(const std::shared_ptr<const void>& list, std::size_t size, BrandMap map)
{
    SearchCaches& c = caches();
    c.brandList = list;
    c.brandSize = size;
    c.brandMap = std::move(map);
    return *c.brandMap;
}

// Adds the first word of a product name as a synonym for its substance, if the pair is useful.
// "Ornekol 500 mg" with "Parasetamol" gives the key "ornekol" and the value "parasetamol". Entries
// without a substance are skipped.
void addBrandEntry(BrandMap& map, const QString& name, const std::optional<QString>& substance)
{
    if (!substance || substance->trimmed().isEmpty())
        return;
    // These characters separate several substances; such a product is no synonym for a single one.
    for (const QChar c : {u'+', u',', u';', u'/'}) {
        if (substance->contains(c))
            return;
    }
    const QString trimmedName = name.trimmed();
    // Finds the end of the first word; an empty name gives an empty brand, which the length test
    // below rejects.
    qsizetype end = 0;
    while (end < trimmedName.size() && !isSearchSpace(trimmedName[end].unicode()))
        ++end;
    const QString brand = foldSearch(trimmedName.first(end));
    const QString foldedSubstance = foldSearch(*substance);
    const QString substanceWord = foldedSubstance.section(u' ', 0, 0);
    // Words under four characters are too short to stand for a product or a substance.
    if (brand.size() < 4 || substanceWord.size() < 4)
        return;
    if (std::any_of(brand.begin(), brand.end(), [](QChar c) { return c.isDigit(); }))
        return;
    // If one word begins with the other, as "paraset" and "parasetamol" do, the pair is left out.
    if (brand.startsWith(substanceWord) || substanceWord.startsWith(brand))
        return;
    // The first entry for a brand stays, so the order in which products are added decides between
    // repeats. The key is folded, while the value is only lowered and keeps its Turkish letters.
    if (!map.contains(brand))
        map.insert(brand, turkishLower(*substance).trimmed());
}

} // namespace detail

} // namespace rudo
