#pragma once
// Resetting the whole reference tree (three stores, two repositories, the fill
// cache) for tests that run start-up more than once in one process.

namespace rudo {

// Closes the lazy boxes, takes the menu view out of the box registry and
// forgets every released state and cache.
void resetReferenceStoresForTests();

} // namespace rudo
