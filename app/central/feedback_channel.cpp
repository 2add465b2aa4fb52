/*
 * Saves feedback on the device and, through the HTTP channel, posts it to a central address and
 * fetches the replies. Sending stores an item first and then tries to deliver it, so a failed post
 * leaves it pending for a later sync. A sync delivers the pending items one by one, then asks for
 * replies to those delivered but not yet answered. Delivery and reply errors end as debug messages
 * rather than exceptions. Callers get the published channel or, without one, a local channel made
 * on demand.
 */
#include "central/feedback_channel.h"

#include "central/central_post.h"
#include "core/app_errors.h"
#include "core/app_version.h"
#include "core/background_tasks.h"
#include "core/record_fields.h"
#include "core/service_registry.h"
#include "core/tr_date.h"
#include "system/http_fetch.h"

#include <QStringList>

#include <memory>

namespace rudo {
namespace {

// Not owned: whoever publishes a channel must withdraw it before destroying it, or instance()
// would return a dangling pointer.
FeedbackChannel* g_published = nullptr;

std::unique_ptr<LocalFeedbackChannel>& localChannel()
{
    static std::unique_ptr<LocalFeedbackChannel> channel;
    return channel;
}

QString currentErrorText() { return exceptionText(std::current_exception()); }

// The "/feedback" body of an item: "sentAt" is its creation time, so a resend
// carries the same id and time.
Record feedbackBody(const FeedbackItem& item)
{
    Record body = Record::object();
    body["id"] = item.id.toStdString();
    body["category"] = feedbackCategoryName(item.category).toStdString();
    body["context"] = item.contextLabel.toStdString();
    body["message"] = item.message.toStdString();
    body["sender"] = item.username.toStdString();
    body["app"] = appVersion().toStdString();
    body["sentAt"] = fields::isoText(item.createdAt.toUTC()).toStdString();
    return body;
}

// Posts one item and marks it delivered; the delivery time, or nothing when
// anything failed (the item stays pending). Holds no channel, so it may
// outlive the one that started it.
QCoro::Task<std::optional<QDateTime>> deliver(QString base, FeedbackItem item)
{
    std::optional<QString> failure;
    try {
        const QString route = QStringLiteral("/feedback");
        Record body = feedbackBody(item);
        co_await postCentral(base, route, std::move(body));
        const QDateTime at = TrClock::now();
        // The mark is written inside the try. If that write fails, the item still counts as
        // pending although the post succeeded, and a later sync sends it again under the same id.
        FeedbackRepository().markDelivered(item.id, at);
        co_return at;
    } catch (...) {
        // The text is taken here because the current exception exists only inside the handler.
        failure = currentErrorText();
    }
    centralDebug(QStringLiteral("Geri bildirim iletilemedi, bekliyor: ") + failure.value_or(QString()));
    co_return std::nullopt;
}

// Stores the replies of an answer to "/feedback/replies" for the ids asked
// for. A "repliedBy" that is present but not a text ends the processing.
void storeReplies(const Record& answer, const QStringList& asked)
{
    if (!answer.is_object())
        return;
    const auto replies = answer.find("replies");
    if (replies == answer.end() || !replies->is_array())
        return;
    const FeedbackRepository repository;
    for (const Record& element : *replies) {
        if (!element.is_object())
            continue;
        const auto id = element.find("id");
        const auto reply = element.find("reply");
        if (id == element.end() || !id->is_string() || reply == element.end() || !reply->is_string())
            continue;
        const QString itemId = QString::fromStdString(id->get<std::string>());
        // Replies to ids outside the request are ignored, so an answer cannot change other items.
        if (!asked.contains(itemId))
            continue;
        QString repliedBy = QStringLiteral("RUDO");
        if (const auto by = element.find("repliedBy"); by != element.end() && !by->is_null()) {
            // The throw ends in the handler of syncWith(). Replies stored earlier in this loop
            // stay, and items still unanswered are asked for again in the next sync.
            if (!by->is_string())
                throw FormatError(QStringLiteral("Yanıttaki \"repliedBy\" metin değil."));
            repliedBy = QString::fromStdString(by->get<std::string>());
        }
        repository.reply(itemId, QString::fromStdString(reply->get<std::string>()), repliedBy);
    }
}

QCoro::Task<> syncWith(QString base)
{
    const FeedbackRepository repository;
    const std::vector<FeedbackItem> items = repository.all();
    for (const FeedbackItem& item : items) {
        if (item.deliveredAt)
            continue;
        const std::optional<QDateTime> delivered = co_await deliver(base, item);
        // The first failure ends the whole sync. With three items pending and the second failing,
        // the third is not tried and no replies are requested.
        if (!delivered)
            co_return;
    }
    std::optional<QString> failure;
    try {
        QStringList ids;
        // The repository is read again because the list above was taken before the deliveries and
        // lacks their new marks.
        for (const FeedbackItem& item : repository.all())
            if (item.deliveredAt && !item.isAnswered())
                ids.append(item.id);
        // Without an item waiting for a reply no request is made.
        if (ids.isEmpty())
            co_return;
        Record list = Record::array();
        for (const QString& id : ids)
            list.push_back(id.toStdString());
        Record body = Record::object();
        body["ids"] = std::move(list);
        const QString route = QStringLiteral("/feedback/replies");
        const Record answer = co_await postCentral(base, route, std::move(body));
        storeReplies(answer, ids);
    } catch (...) {
        failure = currentErrorText();
    }
    if (failure)
        centralDebug(QStringLiteral("Geri bildirim yanıtları alınamadı: ") + *failure);
}

} // namespace

std::vector<FeedbackItem> FeedbackChannel::mine(const QString& userId, FeedbackCategory category) const
{
    std::vector<FeedbackItem> out;
    for (FeedbackItem& item : m_repository.forUser(userId))
        if (item.category == category)
            out.push_back(std::move(item));
    return out;
}

FeedbackChannel* FeedbackChannel::instance()
{
    if (g_published)
        return g_published;
    if (!localChannel()) {
        localChannel() = std::make_unique<LocalFeedbackChannel>();
        // Dropping destroys the local channel, so a pointer obtained earlier is no longer valid;
        // the next call of instance() makes and registers a new one.
        const auto drop = [] { localChannel().reset(); };
        ServiceRegistry::add(QStringLiteral("FeedbackChannel.local"), drop, drop);
    }
    return localChannel().get();
}

void FeedbackChannel::setInstance(FeedbackChannel* channel)
{
    const auto withdrawAll = [] { g_published = nullptr; };
    ServiceRegistry::add(QStringLiteral("FeedbackChannel"), withdrawAll, withdrawAll);
    // Passing null returns instance() to the local channel.
    g_published = channel;
}

void FeedbackChannel::withdraw(const FeedbackChannel* channel)
{
    // The comparison keeps a channel that has already been replaced from withdrawing its
    // successor.
    if (g_published == channel)
        g_published = nullptr;
}

QCoro::Task<FeedbackItem> LocalFeedbackChannel::send(FeedbackCategory category, QString contextLabel, QString message,
                                                     QString userId, QString username)
{
    co_return m_repository.add(category, contextLabel, message, userId, username);
}

QCoro::Task<FeedbackItem> HttpFeedbackChannel::send(FeedbackCategory category, QString contextLabel, QString message,
                                                    QString userId, QString username)
{
    // Stored before any network work; an exception from this step reaches the caller, unlike a
    // failed delivery.
    FeedbackItem item = m_repository.add(category, contextLabel, message, userId, username);
    // Address and item are copied before suspending, and no member is used afterwards, so the
    // channel may be destroyed while the post is still running.
    const QString base = m_base;
    const FeedbackItem stored = item;
    // Stays empty when the delivery failed, which tells the caller that the returned item is
    // pending.
    item.deliveredAt = co_await deliver(base, stored);
    co_return item;
}

QCoro::Task<> HttpFeedbackChannel::sync() const { return syncWith(m_base); }

bool HttpFeedbackChannel::isSetUp() const { return !isSourceAddressUnset(m_base + QStringLiteral("/feedback")); }

} // namespace rudo
