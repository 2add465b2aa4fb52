#pragma once
// Building the search indexes ahead of the first search: a large reference is
// indexed once on a worker thread and the parts installed on the GUI thread;
// a small one is left to the first search, which builds in place.
#include "core/completer.h"
#include "notes/global_search.h"

#include <functional>
#include <optional>

namespace rudo {

// The build of a job's parts (buildSearchIndexParts unless a test passes its own).
using SearchIndexBuilder = std::function<SearchIndexParts(const SearchIndexJob&)>;

// The running build for these lists, or nothing when no background build is
// needed (everything current, or a weight below 400,000 that the next search
// builds in place). A second call for the same lists while the build runs
// gives the same build. A failed build installs nothing and is recorded; its
// completer still completes, and the next search rebuilds what is stale.
std::optional<Completer<>> prepareSearchIndexes(const ContentList& contents, const DocumentTexts& documentTexts,
                                                const MenuList& menus,
                                                const SearchIndexBuilder& build = buildSearchIndexParts);

// The same over the reference's menus and contents and the stored documents'
// search texts.
std::optional<Completer<>> prepareAppSearchIndexes();

} // namespace rudo
