/*
 * Passes content records straight to and from the box.
 */
#include "data/content_store.h"

namespace rudo {
namespace {
const QString kContentBox = QStringLiteral("content_items");
}

QCoro::Task<> ContentStore::release() { co_return; }

std::optional<Record> ContentStore::read(const QString& id)
{
    // A closed box gives nothing instead of being opened here.
    return BoxStore::isBoxOpen(kContentBox) ? BoxStore::box(kContentBox)->get(id) : std::nullopt;
}

QCoro::Task<> ContentStore::write(QString id, Record record)
{
    // The box must already be open: unlike read() and length(), nothing checks it here.
    BoxStore::box(kContentBox)->put(id, record);
    co_return;
}

int ContentStore::length() { return BoxStore::isBoxOpen(kContentBox) ? BoxStore::box(kContentBox)->length() : 0; }

// Taking job by value keeps the callable alive while its coroutine is suspended.
QCoro::Task<> ContentStore::withFullBox(std::function<QCoro::Task<>()> job) { co_await job(); }

} // namespace rudo
