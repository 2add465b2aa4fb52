/*
 * Keeps the drug list in memory and answers lookups from it. A read runs through readList, which
 * decodes the box records, then derive, which builds the index and the lookup tables, and install,
 * which puts the result in place. The first two touch no member, so they can run on a worker;
 * install belongs on the repository's own thread. The lookup tables hold positions into the vector
 * owned by the index, so all of them are replaced together. Once a list is loaded, its box can be
 * closed and lookups go on from memory.
 */
#include "drugs/paid_drug_repository.h"

#include "core/barcode_code.h"
#include "core/record_fields.h"
#include "core/service_registry.h"
#include "storage/box_file.h"
#include "storage/box_files.h"
#include "storage/safe_decode.h"

#include <QCoroFuture>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace rudo {

PaidDrugRepository& PaidDrugRepository::instance()
{
    static RegisteredService<PaidDrugRepository> repository(QStringLiteral("PaidDrugRepository"));
    return repository.get([] { return new PaidDrugRepository; });
}

// A worker's result is moved out here, so m_pending is cleared first: a coroutine waiting on the
// same read then finds it gone and does not install the emptied list.
void PaidDrugRepository::ensureLoaded()
{
    if (m_loaded)
        return;
    // A read under way on a worker is waited for rather than done twice.
    if (m_pending) {
        // result() blocks the calling thread until the worker is done. A null result means that
        // read failed, and control falls through to load().
        const std::shared_ptr<ReadList> read = m_pending->result();
        m_pending.reset();
        if (read) {
            install(std::move(*read));
            return;
        }
    }
    load();
}

// The comparison is strict: 2000 records are read on the calling thread, 2001 on a worker.
bool PaidDrugRepository::wantsBackgroundRead() const
{
    return !m_loaded && BoxStore::isBoxOpen(kPaidDrugsBox)
           && BoxStore::box(kPaidDrugsBox)->length() > kBackgroundReadRecords;
}

// When the box is closed after a release, neither branch runs, so the list and its loaded flag
// stay as they are.
void PaidDrugRepository::load()
{
    if (BoxStore::isBoxOpen(kPaidDrugsBox)) {
        const std::shared_ptr<Box> meta = BoxStore::isBoxOpen(kPaidDrugMetaBox) ? BoxStore::box(kPaidDrugMetaBox)
                                                                                : std::shared_ptr<Box>();
        install(std::move(*readList(BoxStore::box(kPaidDrugsBox), meta)));
    } else if (!m_released) {
        // install sets m_loaded, so the flag is cleared after it and not before; otherwise the
        // empty list would count as loaded and later calls would not try the box again.
        install(derive({}, std::nullopt));
        m_loaded = false;
    }
}

namespace {

// The read of the open boxes on a pool thread; nothing when it failed (the
// box was closed meanwhile, say), and the caller then reads on its own thread.
template <typename Read>
auto startRead(Read read, std::shared_ptr<Box> drugs, std::shared_ptr<Box> meta)
{
    // The lambda holds its own shared pointers, which keep both Box objects alive until the read
    // ends. The explicit return type is needed because the two returns, a shared pointer and
    // nullptr, would not deduce to one type.
    return QtConcurrent::run([read, drugs, meta]() -> decltype(read(drugs, meta)) {
        try {
            return read(drugs, meta);
        } catch (...) {
            return nullptr;
        }
    });
}

} // namespace

// With a list loaded or the box closed there is nothing to decode in the background, so this
// finishes without suspending unless a read has to be waited for in ensureLoaded.
QCoro::Task<> PaidDrugRepository::ensureLoadedInBackground()
{
    if (m_loaded || !BoxStore::isBoxOpen(kPaidDrugsBox)) {
        ensureLoaded();
        co_return;
    }
    if (!m_pending) {
        std::shared_ptr<Box> drugs = BoxStore::box(kPaidDrugsBox);
        std::shared_ptr<Box> meta = BoxStore::isBoxOpen(kPaidDrugMetaBox) ? BoxStore::box(kPaidDrugMetaBox)
                                                                          : std::shared_ptr<Box>();
        m_pending = startRead(&PaidDrugRepository::readList, std::move(drugs), std::move(meta));
        // The number tells reads apart. If a waiter of read 1 resumes after ensureLoaded has taken
        // read 1 and read 2 has begun, it sees 2 instead of 1 and leaves the new read alone.
        ++m_pendingId;
    }
    // A copy of the future, sharing its result, because m_pending may be reset while this
    // coroutine is suspended.
    QFuture<std::shared_ptr<ReadList>> pending = *m_pending;
    const quint64 id = m_pendingId;
    std::shared_ptr<ReadList> read = co_await pending;
    // The first waiter installs; a load that ran meanwhile (an install of a
    // new pack) is newer and stays. (Looked up again: the registry may have
    // replaced the repository while the read ran.)
    PaidDrugRepository& repository = instance();
    if (repository.m_pending && repository.m_pendingId == id) {
        repository.m_pending.reset();
        if (!repository.m_loaded) {
            if (read)
                repository.install(std::move(*read));
            else
                repository.ensureLoaded();
        }
    }
}

std::shared_ptr<PaidDrugRepository::ReadList> PaidDrugRepository::readList(const std::shared_ptr<Box>& drugs,
                                                                           const std::shared_ptr<Box>& metaBox)
{
    std::vector<PaidDrug> list;
    // A negative length would turn into a huge size_t, hence the floor of 0.
    list.reserve(size_t(std::max(0, drugs->length())));
    int bad = 0;
    // Skipped records leave no gap: of five records with the third unreadable, four drugs remain
    // at positions 0 to 3. A position in the list is therefore not a position in the box.
    const auto take = [&](const Record& value) {
        if (!value.is_object()) {
            ++bad;
            return;
        }
        try {
            list.push_back(PaidDrug::fromMap(value));
        } catch (...) {
            ++bad;
        }
    };
    // Each record is decoded once and converted at once; the box engine hands
    // them over one at a time where it can.
    if (const auto* file = dynamic_cast<const BoxFile*>(drugs.get()))
        file->forEachValue([&](Record&& value) { take(value); });
    else
        for (const Record& value : drugs->values())
            take(value);

    std::optional<PaidDrugMeta> meta;
    int badMeta = 0;
    if (metaBox) {
        if (const auto stored = metaBox->get(QStringLiteral("meta"))) {
            try {
                // Throwing here sends a meta record of the wrong shape through the same handler as
                // one whose fields do not convert.
                if (!stored->is_object())
                    throw RecordTypeError(QStringLiteral("Liste künyesi bir harita değil."));
                meta = PaidDrugMeta::fromMap(*stored);
            } catch (const RecordTypeError&) {
                badMeta = 1;
            }
        }
    }
    auto out = std::make_shared<ReadList>(derive(std::move(list), std::move(meta)));
    out->fromBoxes = true;
    out->metaBoxOpen = metaBox != nullptr;
    out->badDrugs = bad;
    out->badMeta = badMeta;
    return out;
}

PaidDrugRepository::ReadList PaidDrugRepository::derive(std::vector<PaidDrug> drugs, std::optional<PaidDrugMeta> meta)
{
    ReadList out;
    out.meta = std::move(meta);
    out.index = std::make_shared<const PaidDrugIndex>(std::move(drugs));
    // The list is taken from the index because drugs has been moved from. Every position stored
    // below refers to this vector.
    const std::vector<PaidDrug>& list = out.index->drugs();
    // A flag stored in the meta wins even when it is false; the drugs are scanned only when the
    // meta or its flag is absent.
    out.reimbursementData = out.meta && out.meta->reimbursementData
                                ? *out.meta->reimbursementData
                                : std::any_of(list.begin(), list.end(), [](const PaidDrug& d) { return d.inEk4a; });
    out.byBarcode.reserve(qsizetype(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        const PaidDrug& d = list[i];
        // insert replaces an earlier value, so if positions 3 and 7 share a barcode, the lookup
        // gives 7. The old barcodes behave the same way.
        out.byBarcode.insert(d.barcode, int(i));
        for (const QString& old : d.oldBarcodes)
            out.byOldBarcode.insert(old, int(i));
        if (d.equivalentGroup)
            out.byGroup[*d.equivalentGroup].push_back(int(i));
    }
    return out;
}

// Replaces the whole list at once. The previous index is freed here unless someone still holds a
// pointer from index(), and references from all() end with it.
void PaidDrugRepository::install(ReadList&& list)
{
    // A list read from the boxes reports its skipped records; the empty list
    // of a closed box reports nothing.
    if (list.fromBoxes) {
        CorruptRecords::report(kPaidDrugsBox, list.badDrugs);
        if (list.metaBoxOpen)
            CorruptRecords::report(kPaidDrugMetaBox, list.badMeta);
    }
    m_loaded = true;
    m_released = false;
    m_meta = std::move(list.meta);
    m_index = std::move(list.index);
    m_reimbursementData = list.reimbursementData;
    m_byBarcode = std::move(list.byBarcode);
    m_byOldBarcode = std::move(list.byOldBarcode);
    m_byGroup = std::move(list.byGroup);
}

QCoro::Task<> PaidDrugRepository::releaseBox()
{
    // A pack install writing the box releases it itself when done: the list
    // read after the first screen may end meanwhile, and must not close the
    // box under it.
    if (PaidDrugBoxWriting::active())
        co_return;
    if (m_loaded && !isEmpty() && BoxStore::isBoxOpen(kPaidDrugsBox)) {
        BoxStore::closeBox(kPaidDrugsBox);
        // This flag makes load() keep the list in memory instead of replacing it with an empty one
        // while the box is closed.
        m_released = true;
    }
    co_return;
}

namespace {
// A count rather than a flag, so that with two writers alive the end of one still leaves active()
// true. It is a plain int, so writers and releaseBox must stay on one thread.
int g_boxWriters = 0;
} // namespace

PaidDrugBoxWriting::PaidDrugBoxWriting() { ++g_boxWriters; }
PaidDrugBoxWriting::~PaidDrugBoxWriting() { --g_boxWriters; }
bool PaidDrugBoxWriting::active() { return g_boxWriters > 0; }

QCoro::Task<std::shared_ptr<Box>> PaidDrugRepository::openBox()
{
    std::shared_ptr<Box> box = BoxStore::isBoxOpen(kPaidDrugsBox) ? BoxStore::box(kPaidDrugsBox)
                                                                  : openPlainBox(kPaidDrugsBox);
    // Reached only when opening did not throw, so a failed attempt leaves the recorded error in
    // place.
    instance().setOpenError(std::nullopt);
    co_return box;
}

const std::vector<PaidDrug>& PaidDrugRepository::all() const
{
    // A static empty vector gives callers a valid reference before the first load.
    static const std::vector<PaidDrug> none;
    return m_index ? m_index->drugs() : none;
}

std::shared_ptr<const PaidDrugIndex> PaidDrugRepository::index() const
{
    return m_index ? m_index : std::make_shared<const PaidDrugIndex>();
}

QStringList PaidDrugRepository::categories() const
{
    QSet<QString> seen;
    for (const PaidDrug& d : all())
        seen.insert(d.category);
    // A QSet has no fixed order, so the sort is what makes the result repeatable.
    QStringList out(seen.begin(), seen.end());
    std::sort(out.begin(), out.end());
    return out;
}

QStringList PaidDrugRepository::prescriptionTypes() const
{
    QSet<QString> seen;
    for (const PaidDrug& d : all())
        if (d.prescriptionType)
            seen.insert(*d.prescriptionType);
    QStringList out(seen.begin(), seen.end());
    std::sort(out.begin(), out.end());
    return out;
}

// The drug is left out by barcode, so it need not come from this list. The results are copies and
// outlast a reload; equal names keep their box order.
std::vector<PaidDrug> PaidDrugRepository::equivalents(const PaidDrug& drug) const
{
    std::vector<PaidDrug> out;
    if (!drug.equivalentGroup)
        return out;
    const auto it = m_byGroup.constFind(*drug.equivalentGroup);
    if (it == m_byGroup.constEnd())
        return out;
    for (const int i : *it)
        if (all()[size_t(i)].barcode != drug.barcode)
            out.push_back(all()[size_t(i)]);
    std::stable_sort(out.begin(), out.end(), [](const PaidDrug& a, const PaidDrug& b) { return a.name < b.name; });
    return out;
}

std::optional<PaidDrug> PaidDrugRepository::lookupBarcode(const QString& code) const
{
    for (const QString& candidate : barcodeCandidates(code)) {
        // 0 is a valid position, so -1 stands for not found. An old barcode matching an earlier
        // candidate wins over a current barcode matching a later one.
        int i = m_byBarcode.value(candidate, -1);
        if (i < 0)
            i = m_byOldBarcode.value(candidate, -1);
        if (i >= 0)
            return all()[size_t(i)];
    }
    return std::nullopt;
}

} // namespace rudo
