#pragma once
// The store of the box "menu_nodes". Until release the box is open in full and
// reads and writes go to it. Release loads the menu cache, closes the box and
// installs a read-only in-memory view in its place in the box registry; later
// writes go one at a time through a serial queue into a lazily opened box and
// then into the cache. A bulk job reopens the full box and reloads the cache.
// The cache belongs to the menu repository, which hands it in through setCache.
#include "reference/menu_node.h"
#include "storage/box.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace rudo {

class MenuStore {
public:
    using Job = std::function<QCoro::Task<>()>;
    // A decode of the box for a pool thread, yielding the step that puts its
    // result into the cache back on the window thread.
    using DecodeJob = std::function<std::function<void()>()>;

    // The menu cache the store fills and the view reads.
    struct Cache {
        // Replaces the cached nodes with the decoded values of a box.
        void (*reload)(const Box& box) = nullptr;
        // Puts one written node map into the cache.
        void (*applyWrite)(const QString& id, const Record& map) = nullptr;
        // The cached nodes in insertion order, and one of them (or null).
        const std::vector<MenuNode>& (*nodes)() = nullptr;
        const MenuNode* (*node)(const QString& id) = nullptr;
        // The reload after a bulk job, decoded off the window thread; called on
        // the window thread with the job's box, which outlives the decode.
        // Null: `reload` runs on the window thread.
        DecodeJob (*decode)(const Box& box) = nullptr;
    };
    static void setCache(const Cache& cache);

    // Loads the menu cache from the open box, installs the view and closes the
    // box. Does nothing when already released or when the box is not open.
    static QCoro::Task<> release();
    // Stores one menu node map under its id (and, after release, in the cache).
    static QCoro::Task<> write(QString id, Record map);
    // The menu level of ContentStore::withFullBox: runs the job with the full
    // menu box open (at once before release and inside a bulk job).
    static QCoro::Task<> withFullBox(Job job);

    static bool isReleased();
    static bool inBulkJob();
    // True before release and during a bulk job: the full box is open.
    static bool isOpenState();
    // The menu box as the rest of the system sees it: the read-only view once
    // release has installed it, otherwise the open "menu_nodes" box (throws
    // StorageError when that is not open).
    static std::shared_ptr<Box> menuBox();
    // The installed view, or null (before release and during a bulk job).
    static std::shared_ptr<Box> view();
    static std::shared_ptr<Box> releasedView() { return view(); }

    // At exit, before the box registry closes every box: closes the lazy box and
    // takes the view (which refuses to be closed) out of the registry.
    static void shutdown();
    // Closes the lazy box, removes the view and forgets every state (tests).
    static void resetForTests();
};

// The read-only stand-in for "menu_nodes" after release: reads the menu cache,
// refuses every write.
class MenuBoxView : public Box {
public:
    explicit MenuBoxView(QString path) : m_path(std::move(path)) {}

    QString name() const override;
    QString path() const override { return m_path; }
    bool isOpen() const override { return true; }
    bool isLazy() const override { return false; }
    std::optional<Record> get(const BoxKey& key) const override;
    bool containsKey(const BoxKey& key) const override;
    std::vector<BoxKey> keys() const override;
    std::vector<Record> values() const override;
    int length() const override;
    // From id to map form, in cache order.
    Record toMap() const;

    int deletedEntries() const override;
    void put(const BoxKey& key, const Record& value) override;
    void putAll(const std::vector<std::pair<BoxKey, Record>>& entries) override;
    void remove(const BoxKey& key) override;
    void removeAll(const std::vector<BoxKey>& keys) override;
    int clear() override;
    void flush() override;
    void compact() override;
    void close() override;
    void deleteFromDisk() override;

    // The error text of an operation the view does not have.
    static QString refusal(const QString& operation);

private:
    [[noreturn]] static void refuse(const char* operation);
    QString m_path;
};

} // namespace rudo
