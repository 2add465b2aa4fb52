#pragma once
// The central services (feedback, library proposals). Their channels
// and outboxes are not built yet: starting publishes an instance that has
// nothing to deliver.
#include "reference/library_resource.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

namespace rudo {

class FeedbackChannel {
public:
    // The process-wide feedback channel, or nullptr. Publishing one registers
    // it with the ServiceRegistry, whose reset takes it back.
    static FeedbackChannel* instance();
    static void setInstance(FeedbackChannel* channel);
};

class LibraryChannel {
public:
    // Hands a stored library submission over for the central service. The
    // outbox is not built yet: nothing is queued or sent.
    QCoro::Task<> submitted(QString itemId, LibraryResource resource);
};

class CentralServices {
public:
    // Opens the central cache, builds the channels and publishes the instance,
    // registered with the ServiceRegistry (a reset or the exit ends it).
    static QCoro::Task<CentralServices*> start();
    // The running instance, or nullptr before start.
    static CentralServices* instance();

    FeedbackChannel* feedbackChannel() { return &m_feedback; }
    LibraryChannel* libraryChannel() { return &m_library; }
    // Delivers the pending feedback and flushes the library outbox.
    QCoro::Task<> syncAll();

private:
    FeedbackChannel m_feedback;
    LibraryChannel m_library;
};

class CaseCandidateService {
public:
    // Scans for new court decisions when a scan is due; never fails.
    static QCoro::Task<> autoCheck();
};

class CannedReplyRepository {
public:
    // Writes the default canned replies into an empty box. Their full list
    // belongs to the central services and is not here yet; since defaults go
    // only into an empty box, a partial list would stay for good, so nothing
    // is written.
    static QCoro::Task<> seedDefaultsIfEmpty();
};

} // namespace rudo
