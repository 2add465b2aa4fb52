#pragma once
// The central services: the link to the maker's central service with its two
// channels (feedback, library proposals).
#include "central/feedback_channel.h"
#include "central/library_channel.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace rudo {

// Owns the two channels of the central link. The service is contacted only at
// start-up (syncAll), right after a new feedback item and right after a new
// library proposal; there is no timer.
class CentralServices {
public:
    // Opens the central cache, builds the channels over CentralSite::base()
    // and publishes the instance, registered with the ServiceRegistry (a reset
    // or the exit ends it). A second call yields the running instance.
    static QCoro::Task<CentralServices*> start();
    // The running instance, or nullptr before start.
    static CentralServices* instance();

    CentralServices(QString base, std::shared_ptr<CentralCache> cache);
    ~CentralServices();

    HttpFeedbackChannel* feedbackChannel() { return &m_feedback; }
    LibraryChannel* libraryChannel() { return &m_library; }
    // The feedback sync to its end, then the library flush. Never fails.
    QCoro::Task<> syncAll() const;

private:
    std::shared_ptr<CentralCache> m_cache;
    HttpFeedbackChannel m_feedback;
    LibraryChannel m_library;
};

} // namespace rudo
