#include "central/central_services.h"

#include "core/service_registry.h"

#include <memory>

namespace rudo {
namespace {
FeedbackChannel* g_feedback = nullptr;
std::unique_ptr<CentralServices>& running()
{
    static std::unique_ptr<CentralServices> services;
    return services;
}

void stopCentralServices() { running().reset(); }
} // namespace

FeedbackChannel* FeedbackChannel::instance() { return g_feedback; }
void FeedbackChannel::setInstance(FeedbackChannel* channel)
{
    const auto withdraw = [] { g_feedback = nullptr; };
    ServiceRegistry::add(QStringLiteral("FeedbackChannel"), withdraw, withdraw);
    g_feedback = channel;
}

QCoro::Task<CentralServices*> CentralServices::start()
{
    auto& services = running();
    if (!services) {
        services = std::make_unique<CentralServices>();
        ServiceRegistry::add(QStringLiteral("CentralServices"), stopCentralServices, stopCentralServices);
    }
    co_return services.get();
}

CentralServices* CentralServices::instance() { return running().get(); }

QCoro::Task<> CentralServices::syncAll() { co_return; }

QCoro::Task<> LibraryChannel::submitted(QString, LibraryResource) { co_return; }

QCoro::Task<> CaseCandidateService::autoCheck() { co_return; }

QCoro::Task<> CannedReplyRepository::seedDefaultsIfEmpty() { co_return; }

} // namespace rudo
