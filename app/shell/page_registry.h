#pragma once
// The pages that lower areas open by key (widgets/page_builders.h): every
// screen of an upper area that the home grid, the tool search or a hub opens
// is registered here, under its key of widgets/page_keys.h. Home cards owned by upper areas
// (the stale pharmacy-data reminder) are hooked in here as well.

namespace rudo {

void registerAppPages();

} // namespace rudo
