/*
 * Keeps library proposals in the central cache until the service has answered them. submitted()
 * stores a proposal first and flushes afterwards, so one whose sending fails is still queued for
 * the next flush. The queue lives in the cache alone: a change reads the list, alters it and
 * writes it back whole. Sending follows a snapshot in queue order, while removal reads the list
 * anew.
 */
#include "central/library_channel.h"

#include "central/central_post.h"
#include "core/app_version.h"
#include "core/background_tasks.h"
#include "core/record_fields.h"
#include "core/tr_date.h"
#include "system/http_fetch.h"

namespace rudo {
namespace {

std::vector<Record> readOutbox(const CentralCache& cache)
{
    std::vector<Record> entries;
    const std::optional<Record> stored = cache.value(LibraryChannel::kOutboxKey);
    if (!stored || !stored->is_array())
        return entries;
    // Elements that are not objects are skipped here, so the next rewrite of the list drops them
    // for good.
    for (const Record& entry : *stored)
        if (entry.is_object())
            entries.push_back(entry);
    return entries;
}

void storeOutbox(CentralCache& cache, const std::vector<Record>& entries)
{
    // An empty queue is stored as null, which readOutbox() reads as empty, just like a missing
    // value.
    if (entries.empty()) {
        cache.setValue(LibraryChannel::kOutboxKey, Record());
        return;
    }
    Record list = Record::array();
    for (const Record& entry : entries)
        list.push_back(entry);
    cache.setValue(LibraryChannel::kOutboxKey, list);
}

Record idOf(const Record& entry)
{
    const auto it = entry.find("id");
    return it == entry.end() ? Record() : *it;
}

void removeFromOutbox(CentralCache& cache, const Record& id)
{
    // Reads the list again instead of using the snapshot of the flush, because submitted() may
    // have queued more while a post was awaited; writing the snapshot back would lose those.
    std::vector<Record> rest;
    for (Record& entry : readOutbox(cache))
        if (idOf(entry) != id)
            rest.push_back(std::move(entry));
    storeOutbox(cache, rest);
}

// Holds the cache, never the channel, so it may outlive the one that started it.
QCoro::Task<> flushWith(QString base, std::shared_ptr<CentralCache> cache)
{
    const std::vector<Record> snapshot = readOutbox(*cache);
    for (const Record& entry : snapshot) {
        bool done = false;
        std::optional<QString> refused;
        std::optional<QString> failure;
        try {
            const QString route = QStringLiteral("/library/submit");
            Record body = entry;
            co_await postCentral(base, route, std::move(body));
            done = true;
        } catch (const HttpFetchException& error) {
            if (error.statusCode() == 400)
                refused = error.message();
            else
                failure = error.message();
        } catch (...) {
            failure = exceptionText(std::current_exception());
        }
        if (failure) {
            centralDebug(QStringLiteral("Kütüphane gönderisi iletilemedi, bekliyor: ") + *failure);
            co_return;
        }
        if (refused)
            centralDebug(QStringLiteral("Kütüphane gönderisini sunucu kabul etmedi: ") + *refused);
        // A refused entry is removed too, or it would hold up the ones behind it at every flush.
        // With A, B and C queued, A accepted, B refused with 400 and C failing otherwise, A and B
        // leave the queue and C waits.
        if (done || refused)
            removeFromOutbox(*cache, idOf(entry));
    }
}

} // namespace

Record LibraryChannel::proposalBody(const QString& id, const LibraryResource& resource)
{
    Record body = Record::object();
    body["id"] = id.toStdString();
    body["title"] = resource.displayTitle().toStdString();
    body["type"] = resource.type.toStdString();
    body["authors"] = resource.authors.toStdString();
    body["year"] = resource.year.toStdString();
    body["publisher"] = resource.publisher.toStdString();
    body["summary"] = resource.summary.toStdString();
    body["audience"] = resource.audience.toStdString();
    body["access"] = resource.access.toStdString();
    body["url"] = resource.url.toStdString();
    body["source"] = resource.source.toStdString();
    body["submittedBy"] = resource.submittedBy.toStdString();
    body["rights"] = resource.rights.toStdString();
    body["app"] = appVersion().toStdString();
    // Set when the proposal is queued, not when it is posted: a later flush sends the stored body
    // with this time unchanged.
    body["sentAt"] = fields::isoText(TrClock::now().toUTC()).toStdString();
    return body;
}

std::vector<Record> LibraryChannel::outbox() const { return readOutbox(*m_cache); }

QCoro::Task<> LibraryChannel::submitted(QString id, LibraryResource resource) const
{
    std::vector<Record> entries;
    const Record key = id.toStdString();
    // Submitting B again while A, B, C are queued gives A, C, B.
    for (Record& entry : readOutbox(*m_cache))
        if (idOf(entry) != key)
            entries.push_back(std::move(entry));
    entries.push_back(proposalBody(id, resource));
    storeOutbox(*m_cache, entries);
    co_await flush();
}

QCoro::Task<> LibraryChannel::flush() const { return flushWith(m_base, m_cache); }

} // namespace rudo
