#pragma once
// The store of the box code_lists. Its memory cache is not built yet.
#include <QCoro/QCoroTask>

namespace rudo {

class CodeListStore {
public:
    // Moves the code lists into memory and closes the box (nothing yet).
    static QCoro::Task<> release();
    // The number of code-list entries of all menus (none counted yet).
    static int totalEntries();
};

} // namespace rudo
