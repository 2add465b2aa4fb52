#include "central/central_services.h"

#include <memory>

namespace rudo {
namespace {
FeedbackChannel* g_feedback = nullptr;
std::unique_ptr<CentralServices>& running()
{
    static std::unique_ptr<CentralServices> services;
    return services;
}
} // namespace

FeedbackChannel* FeedbackChannel::instance() { return g_feedback; }
void FeedbackChannel::setInstance(FeedbackChannel* channel) { g_feedback = channel; }

QCoro::Task<CentralServices*> CentralServices::start()
{
    auto& services = running();
    if (!services)
        services = std::make_unique<CentralServices>();
    co_return services.get();
}

CentralServices* CentralServices::instance() { return running().get(); }

QCoro::Task<> CentralServices::syncAll() { co_return; }

QCoro::Task<> CaseCandidateService::autoCheck() { co_return; }

QCoro::Task<> RemoteNoticeService::refresh() { co_return; }

QCoro::Task<> CannedReplyRepository::seedDefaultsIfEmpty() { co_return; }

} // namespace rudo
