#pragma once
// The global search: one query over the whole reference — menus and content
// items by title, notes and stored documents by their text — with hidden and
// unpublished branches left out. The title indexes, the shared note body index
// and the spelling vocabulary are process-wide caches used on the GUI thread;
// they are rebuilt in place by a search, or built ahead on a worker thread
// (search_warmup) from a plan whose parts are installed on the GUI thread.
#include "core/substring_index.h"
#include "notes/note_search.h"
#include "notes/search_expand.h"
#include "reference/content_item.h"
#include "reference/menu_node.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace rudo {

using MenuList = std::shared_ptr<const std::vector<MenuNode>>;

inline constexpr int kMaxMenuHits = 40;
inline constexpr int kMaxContentHits = 80;
inline constexpr int kMaxBodyHits = 60;
// Parent walks (hidden chain, breadcrumb) look at most this many menus.
inline constexpr int kMaxParentSteps = 64;
// Builds of at least this weight run on a worker thread.
inline constexpr qint64 kBackgroundBuildWeight = 400000;

// The one branch hidden from search: id → title (the title is only a label).
struct HiddenSearchBranch {
    const char16_t* id;
    const char16_t* title;
};
inline constexpr HiddenSearchBranch kHiddenSearchBranches[] = {
    {u"b5a4e422-f6a1-4da3-9888-b295805d65b6", u"SGK Etken Madde Kod Listesi (03.01.2011)"},
};

struct GlobalSearchResult {
    QStringList tokens;                  // the tokens searched (after a merge, their union)
    std::vector<MenuNode> menus;         // at most 40, by title
    std::vector<ContentItem> contents;   // at most 80, unverified last, then by title
    std::vector<NoteSearchHit> bodyHits; // at most 60, best first
    bool moreTitles = false;             // more than 40 menus or more than 80 contents matched
    bool moreBodies = false;             // more than 60 body hits matched
    QHash<QString, MenuNode> menuById;   // every menu, for breadcrumbs
    std::optional<QString> hint;         // a line above the results

    bool isEmpty() const { return menus.empty() && contents.empty() && bodyHits.empty(); }
    // The titles from the root down to that menu joined with " › " (at most the
    // 64 nearest menus; a missing id ends the walk), or an empty text.
    QString breadcrumbFor(const std::optional<QString>& menuId) const;
};

// Searches menus and contents by title and note/document texts by body.
// A query of one character, or of one-character words only, gives the empty
// result. `documentTexts` maps a stored document's id to its extracted text.
GlobalSearchResult searchAll(const ContentList& contents, const MenuList& menus, const QString& query,
                             const DocumentTexts& documentTexts = {});

// searchAll of the query, widened with its synonym and brand variants; when
// nothing is found, the query with its spelling corrected. A hint tells which.
GlobalSearchResult searchAllSmart(const BrandMap& brands, const ContentList& contents,
                                  const DocumentTexts& documentTexts, const MenuList& menus, const QString& query);

// A's hits, then what B adds (by id; a body hit also not among A's contents);
// A itself when B adds nothing. The merged result has no hint.
GlobalSearchResult mergeSearchResults(const GlobalSearchResult& a, const GlobalSearchResult& b);
GlobalSearchResult withHint(GlobalSearchResult result, const QString& hint);

// At least 3 characters: an ASCII capital A–Z, then two ASCII digits (ATC or
// ICD codes such as "A10BA02").
bool isCodeTitle(const QString& title);

// What a build needs: titles in list order, what to rebuild and the note
// texts; a plain value that may cross to a worker thread.
struct SearchIndexJob {
    std::vector<QString> menuTitles;
    std::vector<QString> contentTitles;
    std::vector<QString> contentIds; // in list order; filled when the contents are rebuilt
    bool rebuildMenus = false;
    bool rebuildContents = false;
    bool rebuildVocabulary = false;
    std::optional<NoteIndexSource> noteSource;
};

// What a build gives back.
struct SearchIndexParts {
    std::optional<SubstringIndex> menuIndex;
    std::optional<SubstringIndex> contentIndex;
    // With the content index: per content position, the first position with
    // the same id (empty when no id repeats).
    std::vector<int32_t> contentIdGroups;
    std::optional<NoteIndexData> noteData;
    std::optional<SearchVocabulary> vocabulary;
};

struct SearchIndexPlan {
    SearchIndexJob job;
    MenuList menus;
    ContentList contents;
    NoteSearchIndex* noteIndex = nullptr; // the index to install into
    std::optional<NoteIndexPlan> notePlan;

    // The build cost: the note texts' length plus 32 per title.
    qint64 weight() const;
    // Puts the parts built from the job in place; GUI thread only.
    void install(SearchIndexParts parts);
};

// Nothing when every index is current for these lists.
std::optional<SearchIndexPlan> planSearchIndexes(const ContentList& contents, const DocumentTexts& documentTexts,
                                                 const MenuList& menus);
// Builds the parts of a job; touches no shared state, so it runs on any thread.
SearchIndexParts buildSearchIndexParts(const SearchIndexJob& job);

// The shared note body index of the application.
NoteSearchIndex& sharedNoteIndex();

// The brand map of a reimbursed-drug list: each drug whose name's first word
// (folded, 4 or more letters, no digit) is not a form of its single active
// substance maps that word to the lowered substance; the first drug wins.
// Cached while the same list object of the same size is passed.
template <typename DrugList>
const BrandMap& brandToSubstance(const std::shared_ptr<DrugList>& drugs);

namespace detail {
// The cached brand map for that list and size, or null.
const BrandMap* cachedBrandMap(const std::shared_ptr<const void>& list, std::size_t size);
const BrandMap& storeBrandMap(const std::shared_ptr<const void>& list, std::size_t size, BrandMap map);
void addBrandEntry(BrandMap& map, const QString& name, const std::optional<QString>& substance);
} // namespace detail

template <typename DrugList>
const BrandMap& brandToSubstance(const std::shared_ptr<DrugList>& drugs)
{
    const std::size_t size = drugs ? drugs->size() : 0;
    if (const BrandMap* cached = detail::cachedBrandMap(drugs, size))
        return *cached;
    BrandMap map;
    if (drugs) {
        for (const auto& drug : *drugs)
            detail::addBrandEntry(map, drug.name, drug.activeSubstance);
    }
    return detail::storeBrandMap(drugs, size, std::move(map));
}

} // namespace rudo
