#include "reference/store_state.h"

#include "core/run_heavy.h"
#include "reference/reference_stores.h"
#include "storage/box_file.h"

#include <QThreadPool>

namespace rudo {

namespace {

struct FullBoxFile {
    QString name;
    QString directory;
    BoxOptions options;
};

std::shared_ptr<Box> openFullBoxFile(const FullBoxFile& file)
{
    return BoxFile::open(file.name, file.directory, file.options);
}

} // namespace

StoreStateMachine::StoreStateMachine(QString boxName, Hooks hooks)
    : m_name(std::move(boxName)), m_hooks(std::move(hooks))
{}

std::shared_ptr<Box> StoreStateMachine::openFullBox() const
{
    if (m_fullBox)
        return m_fullBox;
    if (m_released || !BoxStore::isBoxOpen(m_name))
        return nullptr;
    return BoxStore::box(m_name);
}

std::shared_ptr<Box> StoreStateMachine::openFullBoxOrThrow() const
{
    auto box = openFullBox();
    return box ? box : BoxStore::box(m_name); // throws the store's "not open" error
}

void StoreStateMachine::installView()
{
    if (m_view)
        BoxStore::registerBox(m_name, m_view);
}

void StoreStateMachine::removeView()
{
    if (m_view)
        BoxStore::unregisterBox(m_name);
}

void StoreStateMachine::stateChanged()
{
    if (m_hooks.stateChanged)
        m_hooks.stateChanged();
}

// The registry keeps the view under the box's name, so the lazy box is opened
// while the view is out of the way.
Box& StoreStateMachine::lazyBox()
{
    if (m_lazyBox && m_lazyBox->isOpen())
        return *m_lazyBox;
    m_lazyBox.reset();
    removeView();
    try {
        auto box = BoxStore::openBox(m_name, m_hooks.options(true));
        installView();
        m_lazyBox = box;
    } catch (...) {
        installView();
        throw;
    }
    return *m_lazyBox;
}

void StoreStateMachine::closeLazy()
{
    if (!m_lazyBox)
        return;
    auto box = std::exchange(m_lazyBox, nullptr);
    try {
        closeReferenceBox(m_name, box);
    } catch (...) {
    }
}

void StoreStateMachine::release()
{
    if (m_released || !BoxStore::isBoxOpen(m_name))
        return;
    auto box = BoxStore::box(m_name);
    m_hooks.load(*box);
    if (m_hooks.makeView)
        m_view = m_hooks.makeView(*box);
    m_released = true;
    stateChanged();
    BoxStore::closeBox(m_name);
    installView();
}

QCoro::Task<> StoreStateMachine::write(QString key, std::optional<Record> value)
{
    if (isOpenState()) {
        auto box = openFullBoxOrThrow();
        if (value)
            box->put(key, *value);
        else
            box->remove(key);
        co_return;
    }
    auto turn = co_await m_queue.acquire();
    Box& box = lazyBox();
    if (value)
        box.put(key, *value);
    else
        box.remove(key);
    turn.release();
    m_hooks.applyWrite(key, value);
}

QCoro::Task<std::optional<Record>> StoreStateMachine::read(QString key)
{
    if (isOpenState())
        co_return openFullBoxOrThrow()->get(key);
    auto turn = co_await m_queue.acquire();
    co_return lazyBox().get(key);
}

QCoro::Task<> StoreStateMachine::withFullBox(Job job)
{
    if (isOpenState()) {
        co_await job();
        co_return;
    }
    auto turn = co_await m_queue.acquire();
    closeLazy();
    // The file is read on a worker (a large box takes a second or more); until
    // it is open the caches, and the view if any, answer as before.
    FullBoxFile file{m_name, {}, m_hooks.options(false)};
    file.directory = file.options.directory.isEmpty() ? BoxStore::directory() : file.options.directory;
    QCoro::Task<std::shared_ptr<Box>> opening = runHeavy(&openFullBoxFile, std::move(file), true);
    std::shared_ptr<Box> full = co_await std::move(opening);
    removeView();
    BoxStore::registerBox(m_name, full);
    m_fullBox = full;
    stateChanged();
    std::exception_ptr error;
    try {
        co_await job();
    } catch (...) {
        error = std::current_exception();
    }
    // A reload that fails (the job closed the box) still leaves the bulk state.
    std::exception_ptr reloadError;
    try {
        co_await reloadAfterBulk(full);
    } catch (...) {
        reloadError = std::current_exception();
    }
    m_fullBox.reset();
    stateChanged();
    closeReferenceBox(m_name, full);
    installView();
    if (error)
        std::rethrow_exception(error);
    if (reloadError)
        std::rethrow_exception(reloadError);
}

QCoro::Task<> StoreStateMachine::reloadAfterBulk(std::shared_ptr<Box> full)
{
    // A decode is current when the box's revision did not move while it ran;
    // a box that gives a new revision on every call cannot tell, and is loaded
    // here.
    const bool tracked = full->revision() == full->revision();
    // The worker holds the box too, should this coroutine end before it does.
    const auto runOnWorker = [full](DecodeJob decode) { return decode(); };
    for (int tries = 0; m_hooks.decode && tracked && tries < kDecodeTries; ++tries) {
        const uint64_t revision = full->revision();
        DecodeJob decode = m_hooks.decode(*full);
        if (!decode)
            break;
        // Moved to the worker, so that what the decode holds is let go there;
        // the task is named, not a temporary of the co_await expression.
        QCoro::Task<std::function<void()>> decoding = runHeavy(runOnWorker, std::move(decode), true);
        std::function<void()> apply = co_await std::move(decoding);
        if (!apply)
            break;
        if (full->revision() == revision) {
            apply();
            co_return;
        }
        // A write reached the box meanwhile: the stale result is freed on a worker.
        destroyOnWorker(std::make_shared<std::function<void()>>(std::move(apply)));
    }
    m_hooks.load(*full);
}

void StoreStateMachine::shutdown()
{
    closeLazy();
    if (m_view && BoxStore::isBoxOpen(m_name) && BoxStore::box(m_name) == m_view)
        BoxStore::unregisterBox(m_name);
}

void StoreStateMachine::resetForTests()
{
    shutdown();
    m_fullBox.reset();
    m_view.reset();
    m_released = false;
    m_queue.reset();
}

void destroyOnWorker(std::shared_ptr<void> doomed)
{
    if (doomed)
        QThreadPool::globalInstance()->start([doomed = std::move(doomed)]() mutable { doomed.reset(); });
}

} // namespace rudo
