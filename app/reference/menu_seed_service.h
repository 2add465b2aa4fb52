#pragma once
// Makes sure, once per installation, that a fixed set of sub-menus exists under
// the existing root menus, and records what it did in "be_settings".
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

namespace rudo {

struct MenuSeedResult {
    int createdCount = 0;
    QStringList missingRoots;
    friend bool operator==(const MenuSeedResult&, const MenuSeedResult&) = default;
};

class MenuSeedService {
public:
    // The key of the stored result in "be_settings".
    static QString markerKey();
    // Seeds the missing sub-menus unless a stored result exists (then yields it).
    static QCoro::Task<MenuSeedResult> run();
    // The stored result; nothing when absent or not a map.
    static std::optional<MenuSeedResult> lastResult();
};

} // namespace rudo
