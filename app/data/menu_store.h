#pragma once
// The store of the box menu_nodes. Its release into a memory cache and the
// serial write queue are not built yet: the box stays open and is read directly.
#include "platform/box.h"

#include <QCoro/QCoroTask>
#include <memory>

namespace rudo {

class MenuStore {
public:
    // Moves the menus into memory and closes the box (nothing yet).
    static QCoro::Task<> release();
    // The read-only in-memory view once released; nullptr until then.
    static std::shared_ptr<Box> releasedView();
};

} // namespace rudo
