#pragma once
// The pages that lower areas open by key (widgets/page_builders.h): every
// screen of an upper area that the home grid, the tool search or a hub opens
// is registered here, under its class name.

namespace rudo {

void registerAppPages();

} // namespace rudo
