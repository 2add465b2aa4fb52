/*
 * Sends every read and write of content items through one state machine, which works on the full
 * box while that is open and otherwise relies on the cache registered by setCache. Synchronous
 * readers choose between box and cache by isOpenState. Bulk jobs nest the menu, code-list and
 * content levels around the caller's job, and once any of the three stores is released they also
 * take turns in a queue. The cache must be registered before the first release, since its function
 * pointers start out null.
 */
#include "reference/content_store.h"

#include "core/record_fields.h"
#include "core/serial_queue.h"
#include "reference/code_list_store.h"
#include "reference/menu_store.h"
#include "reference/reference_boxes.h"
#include "reference/store_state.h"
#include "storage/box_compaction_rule.h"

namespace rudo {

namespace {

QString contentStoreBoxName() { return kContentBox; }

ContentStore::Cache& contentStoreCache()
{
    static ContentStore::Cache c;
    return c;
}

StoreStateMachine& contentStoreState()
{
    static StoreStateMachine s(contentStoreBoxName(), {.options = mainBoxOptions,
                                                       .load = [](const Box& box) { contentStoreCache().reload(box); },
                                                       .applyWrite =
                                                           [](const QString& id, const std::optional<Record>& map) {
                                                               // Dereferenced unchecked: this store offers no
                                                               // delete, so each write it passes to the machine
                                                               // carries a map. A delete added here would need its
                                                               // own branch.
                                                               contentStoreCache().applyWrite(id, *map);
                                                           },
                                                       .stateChanged = {},
                                                       .makeView = {},
                                                       .decode =
                                                           [](const Box& box) {
                                                               const auto decode = contentStoreCache().decode;
                                                               // Without a registered decoder an empty function is
                                                               // returned, which callers can test, rather than a
                                                               // job that would fail when run.
                                                               return decode ? decode(box) : ContentStore::DecodeJob{};
                                                           }});
    return s;
}

// Bulk jobs after release take turns, first come first served.
SerialQueue& bulkQueue()
{
    static SerialQueue q;
    return q;
}

QCoro::Task<> runAllLevels(ContentStore::Job job)
{
    // The menu level runs first, then the code-list level, then the content level.
    // Named, not a temporary of the co_await expression (GCC 12 may destroy
    // such a temporary twice).
    const ContentStore::Job levels([job] {
        // Each level receives the next one as its job, so the caller's job runs innermost, when
        // all three boxes are open, and the content level ends first and the menu level last. The
        // lambdas copy `job` so that each holds its own across suspensions.
        return CodeListStore::withFullBox(
            ContentStore::Job([job] { return ContentStore::withFullBoxContentLevel(job); }));
    });
    co_await MenuStore::withFullBox(levels);
}

// A stored null counts as absent, but a list, text or number throws, so a damaged value is not
// mistaken for a missing one.
std::optional<Record> mapOrNothing(const std::optional<Record>& value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_object())
        throw RecordTypeError(QStringLiteral("İçerik kaydı bir eşlem değil."));
    return value;
}

} // namespace

void ContentStore::setCache(const Cache& c) { contentStoreCache() = c; }

bool ContentStore::isReleased() { return contentStoreState().isReleased(); }
bool ContentStore::inBulkJob() { return contentStoreState().inBulkJob(); }
bool ContentStore::isOpenState() { return contentStoreState().isOpenState(); }
std::shared_ptr<Box> ContentStore::openBox() { return contentStoreState().openFullBox(); }

QCoro::Task<> ContentStore::release()
{
    contentStoreState().release();
    co_return;
}

QCoro::Task<> ContentStore::write(QString id, Record map)
{
    return contentStoreState().write(std::move(id), std::move(map));
}

QCoro::Task<std::optional<Record>> ContentStore::read(QString id)
{
    const auto value = co_await contentStoreState().read(std::move(id));
    co_return mapOrNothing(value);
}

std::optional<Record> ContentStore::readNow(const QString& id)
{
    if (!isOpenState()) {
        const ContentItem* item = contentStoreCache().item(id);
        // Rebuilt from the typed item, so a key that ContentItem doesn't know is absent here
        // though the open box would still show it.
        return item ? std::optional<Record>(item->toMap()) : std::nullopt;
    }
    const auto box = openBox();
    if (!box)
        return std::nullopt;
    const auto value = box->get(id);
    // Unlike read, a value of the wrong shape gives nothing here instead of throwing.
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

int ContentStore::totalEntries() { return length() + CodeListStore::totalEntries(); }

namespace {
// Has to run inside withFullBox: both boxes are used without a null check, on the strength of the
// bulk job having opened them.
QCoro::Task<> compactJob()
{
    MenuStore::menuBox()->compact();
    BoxStore::box(kContentBox)->compact();
    co_return;
}
} // namespace

QCoro::Task<> ContentStore::compactMainBoxes() { co_await withFullBox(compactJob); }

int ContentStore::length()
{
    if (!isOpenState())
        return contentStoreCache().itemCount();
    auto box = openBox();
    return box ? box->length() : 0;
}

QCoro::Task<> ContentStore::withFullBox(Job job)
{
    // One released store is enough to need a turn: with only the menu store released, the job
    // still goes through the queue.
    if (!MenuStore::isReleased() && !CodeListStore::isReleased() && !isReleased()) {
        co_await runAllLevels(job);
        co_return;
    }
    // A job started while another runs waits until that one has ended.
    auto turn = co_await bulkQueue().acquire();
    // `turn` lives until this coroutine ends, by return or by exception, so the next job starts
    // only after all three levels have finished.
    co_await runAllLevels(job);
}

// Takes no turn and opens only this store's box, so callers outside the nesting want withFullBox
// instead.
QCoro::Task<> ContentStore::withFullBoxContentLevel(Job job) { return contentStoreState().withFullBox(std::move(job)); }

// The registered cache functions stay in place, so a test need not call setCache again.
void ContentStore::resetForTests()
{
    contentStoreState().resetForTests();
    bulkQueue().reset();
}

} // namespace rudo
