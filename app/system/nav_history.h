#pragma once
// The navigation history's visit hook: every recorded visit is first handed
// to it (start-up points it at the usage records).
#include <QString>

#include <functional>

namespace rudo {

class NavHistory {
public:
    using VisitHook = std::function<void(const QString& reference)>;
    static void setVisitHook(VisitHook hook);
    static const VisitHook& visitHook();
};

} // namespace rudo
