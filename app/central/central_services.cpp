#include "central/central_services.h"

#include "core/central_site.h"
#include "core/service_registry.h"

#include <memory>

namespace rudo {
namespace {
std::unique_ptr<CentralServices>& running()
{
    static std::unique_ptr<CentralServices> services;
    return services;
}

void stopCentralServices() { running().reset(); }

// Holds no service object, so it may outlive the one that started it.
QCoro::Task<> syncAllWith(HttpFeedbackChannel feedback, LibraryChannel library)
{
    co_await feedback.sync();
    co_await library.flush();
}
} // namespace

CentralServices::CentralServices(QString base, std::shared_ptr<CentralCache> cache)
    : m_cache(std::move(cache)), m_feedback(base), m_library(base, m_cache)
{}

CentralServices::~CentralServices() { FeedbackChannel::withdraw(&m_feedback); }

QCoro::Task<CentralServices*> CentralServices::start()
{
    if (!running()) {
        std::shared_ptr<CentralCache> cache = co_await BoxCentralCache::open();
        // A second start that raced this one keeps the first instance.
        if (!running()) {
            running() = std::make_unique<CentralServices>(CentralSite::base(), std::move(cache));
            ServiceRegistry::add(QStringLiteral("CentralServices"), stopCentralServices, stopCentralServices);
        }
    }
    co_return running().get();
}

CentralServices* CentralServices::instance() { return running().get(); }

QCoro::Task<> CentralServices::syncAll() const { return syncAllWith(m_feedback, m_library); }

} // namespace rudo
