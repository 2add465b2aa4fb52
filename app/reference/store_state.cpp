#include "reference/store_state.h"

#include "reference/reference_stores.h"

namespace rudo {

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
    removeView();
    std::shared_ptr<Box> full;
    try {
        full = BoxStore::openBox(m_name, m_hooks.options(false));
    } catch (...) {
        installView();
        throw;
    }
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
        m_hooks.load(*full);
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

} // namespace rudo
