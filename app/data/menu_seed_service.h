#pragma once
// Fills the menu tree from the built-in seed at start-up (nothing to fill yet).
#include <QCoro/QCoroTask>

namespace rudo {

class MenuSeedService {
public:
    static QCoro::Task<> run();
};

} // namespace rudo
