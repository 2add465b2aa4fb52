#include "datapacks/data_pack_service.h"

namespace rudo {

DataPackService& DataPackService::instance()
{
    static DataPackService service;
    return service;
}

QCoro::Task<QSet<QString>> DataPackService::loadExtraRoots() { co_return QSet<QString>(); }

QCoro::Task<bool> DataPackService::shouldAutoInstallBundled() { co_return false; }

QCoro::Task<> DataPackAutoUpdate::run() { co_return; }

} // namespace rudo
