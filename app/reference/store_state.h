#pragma once
// The life of one reference store's box, shared by the menu, content and
// code-list stores:
//   open      before release the full box is open in the box registry and reads
//             and writes go to it;
//   released  release has filled the store's caches from the box and closed it;
//             disk jobs run one at a time through a serial queue on a lazily
//             opened box, and each write then reaches the caches;
//   bulk      inside withFullBox the full box is open again until the job ends,
//             then the caches are reloaded from it and it closes. Its file is
//             read on a worker, and the reload decodes it on one where the
//             store gives a decode hook, so that a large box never holds the
//             window thread; readers keep the caches as they were meanwhile.
// A store may have a read-only view that stands in for its box in the registry
// once released; the view steps aside whenever the store opens the box itself.
#include "core/serial_queue.h"
#include "storage/box.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace rudo {

class StoreStateMachine {
public:
    using Job = std::function<QCoro::Task<>()>;
    // A decode for a pool thread, yielding the step that puts its result into
    // the caches back on the calling thread.
    using DecodeJob = std::function<std::function<void()>()>;

    struct Hooks {
        // The options of the lazy box (true) and of the full box of a bulk job.
        BoxOptions (*options)(bool lazy) = nullptr;
        // Fills the caches from the full box: at release and after a bulk job.
        std::function<void(const Box& box)> load;
        // Takes one write that reached the lazy box into the caches (nothing:
        // the key was removed).
        std::function<void(const QString& key, const std::optional<Record>& value)> applyWrite;
        // After release and on entering and leaving a bulk job (may be empty).
        std::function<void()> stateChanged;
        // The read-only stand-in for the released box (may be empty: no view).
        std::function<std::shared_ptr<Box>(const Box& box)> makeView;
        // The reload after a bulk job in three steps, so that a large box is
        // not decoded on the window thread: called on the calling thread with
        // the job's box (which outlives the decode), it yields the decode; that
        // runs on a pool thread, reads nothing but the box and what it was
        // handed (data no other thread changes meanwhile), and yields the step
        // that puts the result into the caches back on the calling thread, in
        // about constant time. Until then readers keep the caches as they
        // were. Empty, or yielding an empty job or step: `load` runs on the
        // calling thread instead.
        std::function<DecodeJob(const Box& box)> decode;
    };

    StoreStateMachine(QString boxName, Hooks hooks);

    bool isReleased() const { return m_released; }
    bool inBulkJob() const { return m_fullBox != nullptr; }
    // True before release and during a bulk job: the full box is open.
    bool isOpenState() const { return !m_released || inBulkJob(); }
    // The open full box: the bulk job's during one, the registry's before
    // release; null when there is none.
    std::shared_ptr<Box> openFullBox() const;
    // The installed view, or null (before release and during a bulk job).
    std::shared_ptr<Box> view() const { return inBulkJob() ? nullptr : m_view; }

    // Loads the caches from the open box and closes it (installing the view).
    // Does nothing when already released or when the box is not open.
    void release();
    // Stores a value under a key (removes the key for nothing): at once in the
    // open state, else in turn on the lazy box and then in the caches.
    QCoro::Task<> write(QString key, std::optional<Record> value);
    // The stored value of a key, read the same way as write writes.
    QCoro::Task<std::optional<Record>> read(QString key);
    // Runs a job with the full box open, then reloads the caches and closes the
    // box again, also when the job fails; the job's error reaches the caller
    // before a reload error. In the open state the job runs at once.
    QCoro::Task<> withFullBox(Job job);

    // How often the reload after a bulk job decodes the box on a worker before
    // it loads it on the calling thread: each write that reaches the box while
    // a decode runs makes that decode stale.
    static constexpr int kDecodeTries = 3;

    // At exit, before the box registry closes every box: closes the lazy box and
    // takes the view (which refuses to be closed) out of the registry.
    void shutdown();
    // Shuts down and forgets every state (tests).
    void resetForTests();

private:
    // The open full box, or the registry's error for a box that is not open.
    std::shared_ptr<Box> openFullBoxOrThrow() const;
    // Fills the caches from the bulk job's box (see Hooks::decode).
    QCoro::Task<> reloadAfterBulk(std::shared_ptr<Box> full);
    Box& lazyBox();
    void closeLazy();
    void installView();
    void removeView();
    void stateChanged();

    QString m_name;
    Hooks m_hooks;
    bool m_released = false;
    std::shared_ptr<Box> m_lazyBox;
    std::shared_ptr<Box> m_fullBox; // non-null: in a bulk job
    std::shared_ptr<Box> m_view;
    SerialQueue m_queue;
};

// Hands a value to a pool thread to be destroyed there: a large cache that a
// reload replaced is freed without holding the window thread.
void destroyOnWorker(std::shared_ptr<void> doomed);

} // namespace rudo
