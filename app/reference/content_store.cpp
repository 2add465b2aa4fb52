#include "reference/content_store.h"

#include "storage/box_compaction_rule.h"
#include "reference/reference_stores.h"
#include "reference/content_repository.h"
#include "reference/menu_store.h"
#include "core/serial_queue.h"
#include "core/record_fields.h"
#include "reference/reference_boxes.h"

namespace rudo {

namespace {

struct ContentState {
    bool released = false;
    std::shared_ptr<Box> bulkBox; // non-null: in a bulk job
    std::shared_ptr<Box> lazyBox;
    SerialQueue queue;
};

ContentState& st()
{
    static ContentState s;
    return s;
}

QString boxName() { return kContentBox; }

Box& lazyBox()
{
    auto& s = st();
    if (s.lazyBox && s.lazyBox->isOpen())
        return *s.lazyBox;
    s.lazyBox.reset();
    s.lazyBox = BoxStore::openBox(boxName(), mainBoxOptions(true));
    return *s.lazyBox;
}

void closeLazy()
{
    auto& s = st();
    if (!s.lazyBox)
        return;
    auto box = std::exchange(s.lazyBox, nullptr);
    try {
        closeReferenceBox(boxName(), box);
    } catch (...) {
    }
}

std::optional<Record> mapOrNothing(const std::optional<Record>& value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_object())
        throw RecordTypeError(QStringLiteral("İçerik kaydı bir eşlem değil."));
    return value;
}

} // namespace

bool ContentStore::isReleased() { return st().released; }
bool ContentStore::inBulkJob() { return st().bulkBox != nullptr; }
bool ContentStore::isOpenState() { return !st().released || st().bulkBox != nullptr; }

std::shared_ptr<Box> ContentStore::openBox()
{
    auto& s = st();
    if (s.bulkBox)
        return s.bulkBox;
    if (s.released || !BoxStore::isBoxOpen(boxName()))
        return nullptr;
    return BoxStore::box(boxName());
}

QCoro::Task<> ContentStore::release()
{
    auto& s = st();
    if (s.released || !BoxStore::isBoxOpen(boxName()))
        co_return;
    auto box = BoxStore::box(boxName());
    ContentRepository::reloadFrom(*box);
    s.released = true;
    BoxStore::closeBox(boxName());
}

QCoro::Task<> ContentStore::write(QString id, Record map)
{
    auto& s = st();
    if (isOpenState()) {
        auto box = openBox();
        if (!box)
            box = BoxStore::box(boxName()); // throws the store's "not open" error
        box->put(id, map);
        co_return;
    }
    auto turn = co_await s.queue.acquire();
    lazyBox().put(id, map);
    turn.release();
    ContentRepository::applyWrite(id, map);
}

QCoro::Task<std::optional<Record>> ContentStore::read(QString id)
{
    auto& s = st();
    if (isOpenState()) {
        auto box = openBox();
        if (!box)
            box = BoxStore::box(boxName());
        co_return mapOrNothing(box->get(id));
    }
    auto turn = co_await s.queue.acquire();
    co_return mapOrNothing(lazyBox().get(id));
}

std::optional<Record> ContentStore::readNow(const QString& id)
{
    if (!isOpenState()) {
        const ContentItem* item = ContentRepository::storedItem(id);
        return item ? std::optional<Record>(item->toMap()) : std::nullopt;
    }
    const auto box = openBox();
    if (!box)
        return std::nullopt;
    const auto value = box->get(id);
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

int ContentStore::length()
{
    if (!isOpenState())
        return ContentRepository::boxItemCount();
    auto box = openBox();
    return box ? box->length() : 0;
}

QCoro::Task<> ContentStore::withFullBox(Job job)
{
    co_await MenuStore::withFullBox(std::move(job));
}

QCoro::Task<> ContentStore::withFullBoxContentLevel(Job job)
{
    auto& s = st();
    if (!s.released || s.bulkBox) {
        co_await job();
        co_return;
    }
    auto turn = co_await s.queue.acquire();
    closeLazy();
    auto full = BoxStore::openBox(boxName(), mainBoxOptions(false));
    s.bulkBox = full;
    std::exception_ptr error;
    try {
        co_await job();
    } catch (...) {
        error = std::current_exception();
    }
    std::exception_ptr reloadError;
    try {
        ContentRepository::reloadFrom(*full);
    } catch (...) {
        reloadError = std::current_exception();
    }
    s.bulkBox.reset();
    closeReferenceBox(boxName(), full);
    if (error)
        std::rethrow_exception(error);
    if (reloadError)
        std::rethrow_exception(reloadError);
}

void ContentStore::resetForTests()
{
    auto& s = st();
    closeLazy();
    s.bulkBox.reset();
    s.released = false;
    s.queue.reset();
}

} // namespace rudo
