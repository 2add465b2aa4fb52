#include "datapacks/data_pack_service.h"

#include "core/service_registry.h"

namespace rudo {

DataPackService& DataPackService::instance()
{
    static RegisteredService<DataPackService> service(QStringLiteral("DataPackService"));
    return service.get([] { return new DataPackService; });
}

QCoro::Task<QSet<QString>> DataPackService::loadExtraRoots() { co_return QSet<QString>(); }

QCoro::Task<bool> DataPackService::shouldAutoInstallBundled() { co_return false; }

bool DataPackService::isExtraRoot(const std::optional<QString>&) const { return false; }

QCoro::Task<> DataPackAutoUpdate::run() { co_return; }

} // namespace rudo
