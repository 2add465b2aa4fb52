#pragma once
// The store of the box "content_items", and the bulk-job operation over the
// three reference boxes. States: open (before release: the full box is open),
// released (caches in memory, writes through a serial queue into a lazily
// opened box) and bulk (inside withFullBox: the full box is open again). The
// content cache belongs to the content repository, handed in through setCache.
#include "reference/content_item.h"
#include "storage/box.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace rudo {

class ContentStore {
public:
    using Job = std::function<QCoro::Task<>()>;
    // A decode of the box for a pool thread, yielding the step that puts its
    // result into the cache back on the window thread.
    using DecodeJob = std::function<std::function<void()>()>;

    // The content cache the store fills and reads after release.
    struct Cache {
        // Replaces the cached items with the decoded values of a box.
        void (*reload)(const Box& box) = nullptr;
        // Puts one written item map into the cache.
        void (*applyWrite)(const QString& id, const Record& map) = nullptr;
        // The cached item with that id (or null), and the number of cached items.
        const ContentItem* (*item)(const QString& id) = nullptr;
        int (*itemCount)() = nullptr;
        // The reload after a bulk job, decoded off the window thread; called on
        // the window thread with the job's box, which outlives the decode.
        // Null: `reload` runs on the window thread.
        DecodeJob (*decode)(const Box& box) = nullptr;
    };
    static void setCache(const Cache& cache);

    // Loads the content cache from the open box and closes it. Does nothing when
    // already released or when the box is not open.
    static QCoro::Task<> release();
    // Stores one content item map under its id (and, after release, in the cache).
    static QCoro::Task<> write(QString id, Record map);
    // The stored map of one item, or nothing. Throws RecordTypeError when the
    // stored value is not a map.
    static QCoro::Task<std::optional<Record>> read(QString id);
    // The stored map of one item at once, for synchronous readers: the open box's
    // value before release and during a bulk job, afterwards the map form of the
    // cached item (the cache takes every stored write). Nothing when absent or
    // not a map.
    static std::optional<Record> readNow(const QString& id);
    // The number of stored content items (code-list entries not included).
    static int length();
    // Content items plus code-list entries.
    static int totalEntries();

    // Runs a job with "menu_nodes", "code_lists" and "content_items" open in full,
    // then reloads the three caches (decoding the boxes on a worker) and closes
    // the boxes again, also when the job fails; the job's error reaches the caller. Before release the job runs at
    // once on the open boxes; afterwards a job started while another runs waits
    // until that one has ended (first come, first served), so a job must never
    // await a bulk job of its own.
    static QCoro::Task<> withFullBox(Job job);
    template <typename T>
    static QCoro::Task<T> withFullBox(std::function<QCoro::Task<T>()> job);
    // Compacts the menu and content boxes inside a bulk job (so it waits for a
    // running one, such as a pack install).
    static QCoro::Task<> compactMainBoxes();

    static bool isReleased();
    static bool inBulkJob();
    // True before release and during a bulk job.
    static bool isOpenState();
    // The open full box: the bulk job's during one, the registry's before
    // release; null when there is none.
    static std::shared_ptr<Box> openBox();

    // The content level of withFullBox (menu and code-list levels run first).
    static QCoro::Task<> withFullBoxContentLevel(Job job);

    static void resetForTests();

private:
    template <typename T>
    static QCoro::Task<> keepResult(std::function<QCoro::Task<T>()> job, std::optional<T>* out)
    {
        out->emplace(co_await job());
    }
};

template <typename T>
QCoro::Task<T> ContentStore::withFullBox(std::function<QCoro::Task<T>()> job)
{
    std::optional<T> result;
    std::optional<T>* out = &result;
    const Job keep([job, out] { return keepResult<T>(job, out); });
    co_await withFullBox(keep);
    co_return std::move(*result);
}

} // namespace rudo
