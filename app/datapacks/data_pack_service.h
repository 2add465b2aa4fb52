#pragma once
// The data-pack service. No data pack is built in yet: there are no extra roots,
// the built-in pack is never due and the automatic update has nothing to do.
#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <optional>

namespace rudo {

class DataPackService {
public:
    static DataPackService& instance();
    // The root menu ids of the extra packs of the built-in manifest.
    QCoro::Task<QSet<QString>> loadExtraRoots();
    // Whether the built-in data pack should be installed now.
    QCoro::Task<bool> shouldAutoInstallBundled();
    // Whether the menu is the root of an extra pack of the built-in manifest.
    bool isExtraRoot(const std::optional<QString>& menuId) const;
};

class DataPackAutoUpdate {
public:
    // Never fails.
    static QCoro::Task<> run();
};

} // namespace rudo
