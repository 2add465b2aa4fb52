#pragma once
// Resetting the whole reference tree (three stores, two repositories, the fill
// cache) for tests that run start-up more than once in one process.

#include "storage/box.h"

#include <QString>
#include <memory>

namespace rudo {

// Closes a box handle of a reference store: through the registry when it is
// the box registered under that name, so the registry forgets it, else directly.
void closeReferenceBox(const QString& name, const std::shared_ptr<Box>& box);

// Closes the lazy boxes, takes the menu view out of the box registry and
// forgets every released state and cache: the ServiceRegistry's reset of the
// reference tree, registered as one entry when the program loads.
void resetReferenceStoresForTests();

} // namespace rudo
