#include "core/serial_queue.h"
#include "reference/reference_boxes.h"
#include "tree_test_support.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <chrono>

using namespace rudo;
using namespace rudo::test;

namespace {

const std::string kBulkError = "iş bozuldu";

QCoro::Task<> queuedJob(SerialQueue* queue, QStringList* log, QString name, int ms, bool fail)
{
    auto turn = co_await queue->acquire();
    log->append(name + QString::fromLatin1(" start"));
    if (ms > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
    log->append(name + QString::fromLatin1(" end"));
    if (fail)
        throw std::runtime_error(kBulkError);
}

QCoro::Task<> settle(QCoro::Task<> a, QCoro::Task<> b, QCoro::Task<> c)
{
    for (QCoro::Task<>* t : {&a, &b, &c}) {
        try {
            co_await std::move(*t);
        } catch (...) {
        }
    }
}

int nestedRuns = 0;

QCoro::Task<> nestedJob()
{
    ++nestedRuns;
    co_return;
}

QCoro::Task<int> answer42() { co_return 42; }

struct BulkProbe {
    std::optional<QCoro::Task<>> second;
    bool secondWaited = false;
    bool menuBoxIsView = true;
    bool writesSeenInBoxAtOnce = false;
    int cachedItemsDuringJob = -1;
};

QString qs(const char* text) { return QString::fromUtf8(text); }

QCoro::Task<> failingBulkJob(BulkProbe* probe)
{
    probe->menuBoxIsView = MenuStore::menuBox() == MenuStore::view();
    MenuNode m3;
    m3.id = qs("m3");
    m3.title = qs("Yeni");
    co_await MenuStore::write(m3.id, m3.toMap());
    ContentItem c;
    c.id = qs("i2");
    c.menuNodeId = qs("m1");
    c.title = qs("İkinci");
    c.createdAt = QDateTime::currentDateTime();
    co_await ContentStore::write(c.id, c.toMap());
    const QString groupId = qs("g2");
    const QStringList flat{qs("e1"), qs("E01 - Bir")};
    co_await CodeListStore::writeGroup(groupId, flat);
    const auto stored = co_await ContentStore::read(c.id);
    probe->writesSeenInBoxAtOnce = BoxStore::box(kMenuBox)->containsKey(qs("m3")) && stored.has_value()
                                   && BoxStore::box(kCodeListBox)->containsKey(qs("g2"));
    probe->cachedItemsDuringJob = ContentRepository::boxItemCount();
    // A bulk job started while this one runs waits for its turn.
    probe->second.emplace(ContentStore::withFullBox(ContentStore::Job(nestedJob)));
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    probe->secondWaited = nestedRuns == 0;
    throw std::runtime_error(kBulkError);
}

// A content decode that waits at a gate on its worker, so that a test can
// read and write while it runs.
struct DecodeGate {
    QSemaphore open;
    std::atomic<int> entered{0};
    std::atomic<bool> offWindowThread{true};
};
DecodeGate* decodeGate = nullptr;

ContentStore::DecodeJob gatedContentDecode(const Box& box)
{
    ContentStore::DecodeJob decode = ContentRepository::decodeForReload(box);
    return [decode = std::move(decode)] {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            decodeGate->offWindowThread = false;
        ++decodeGate->entered;
        decodeGate->open.tryAcquire(1, 10000);
        return decode();
    };
}

// The content cache as the program hands it in, with the decode given.
void setContentCache(ContentStore::DecodeJob (*decode)(const Box&))
{
    ContentStore::setCache({.reload = ContentRepository::reloadFrom,
                            .applyWrite = ContentRepository::applyWrite,
                            .item = ContentRepository::storedItem,
                            .itemCount = ContentRepository::boxItemCount,
                            .decode = decode});
}

QCoro::Task<> changeFirstAddSecondJob()
{
    ContentItem changed;
    changed.id = qs("i1");
    changed.menuNodeId = qs("m1");
    changed.title = qs("Birinci");
    changed.noteText = qs("yeni metin");
    changed.createdAt = QDateTime(QDate(2025, 2, 1), QTime(9, 0));
    co_await ContentStore::write(changed.id, changed.toMap());
    ContentItem added = changed;
    added.id = qs("i2");
    added.noteText = qs("ikinci");
    co_await ContentStore::write(added.id, added.toMap());
}

} // namespace

TEST(SerialQueueTest, RunsJobsOneAfterAnotherWhateverTheOutcome)
{
    SerialQueue queue;
    QStringList log;
    auto a = queuedJob(&queue, &log, QStringLiteral("a"), 30, true);
    auto b = queuedJob(&queue, &log, QStringLiteral("b"), 10, false);
    auto c = queuedJob(&queue, &log, QStringLiteral("c"), 0, false);
    EXPECT_EQ(log, QStringList{QStringLiteral("a start")}); // b and c wait for their turn
    runTask(settle(std::move(a), std::move(b), std::move(c)));
    EXPECT_EQ(log, (QStringList{"a start", "a end", "b start", "b end", "c start", "c end"}));
    EXPECT_FALSE(queue.busy());
}

class ReferenceStoresTest : public TreeTest {
protected:
    void fillAndRelease()
    {
        openReferenceBoxes();
        putMenu(menu("m1", "KÖK"));
        putMenu(menu("m2", "ALT", QStringLiteral("m1")));
        putItem(note("i1", "m1"));
        open(kCodeListBox)->put("g1", list({"a1", "A01 - Sindirim", "a2", "A02 - Asit"}));
        m_menuPath = BoxStore::box(kMenuBox)->path();
        releaseAll();
    }
    QString m_menuPath;
};

TEST_F(ReferenceStoresTest, ReleaseLoadsCachesClosesBoxesAndInstallsTheMenuView)
{
    fillAndRelease();
    for (const QString& name : {kMenuBox, kContentBox, kCodeListBox})
        EXPECT_FALSE(lockExists(name)) << name.toStdString();
    EXPECT_FALSE(BoxStore::isBoxOpen(kContentBox));
    EXPECT_FALSE(BoxStore::isBoxOpen(kCodeListBox));

    // Reads come from the caches.
    EXPECT_EQ(MenuRepository::all().size(), 2u);
    EXPECT_EQ(ContentStore::length(), 1); // code-list entries are not stored items
    EXPECT_EQ(ContentRepository::all().size(), 3u);
    EXPECT_EQ(CodeListStore::totalEntries(), 2);

    // The registry answers with the read-only view.
    auto box = BoxStore::box(kMenuBox);
    ASSERT_EQ(box, MenuStore::view());
    ASSERT_EQ(box, MenuStore::menuBox());
    EXPECT_EQ(box->path(), m_menuPath);
    EXPECT_EQ(box->length(), 2);
    EXPECT_FALSE(box->isEmpty());
    EXPECT_TRUE(box->containsKey("m2"));
    EXPECT_FALSE(box->containsKey(7));
    EXPECT_EQ(box->get(7), std::nullopt);
    EXPECT_EQ((*box->get("m2"))["parentId"], "m1");
    EXPECT_EQ(box->keys().size(), 2u);
    EXPECT_EQ(box->values()[0]["title"], "KÖK");
    EXPECT_EQ(static_cast<MenuBoxView&>(*box).toMap().size(), 2u);

    const struct {
        const char* op;
        std::function<void()> call;
    } refused[] = {
        {"put", [&] { box->put("x", Record::object()); }},
        {"delete", [&] { box->remove("m1"); }},
        {"close", [&] { box->close(); }},
        {"compact", [&] { box->compact(); }},
    };
    for (const auto& r : refused) {
        try {
            r.call();
            ADD_FAILURE() << r.op << " did not fail";
        } catch (const StorageError& e) {
            EXPECT_EQ(e.message(), MenuBoxView::refusal(QString::fromLatin1(r.op)));
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Menü kutusu bellekten bırakıldı; bu işlem (")));
        }
    }

    // A second release changes nothing.
    runTask(ContentStore::release());
    runTask(MenuStore::release());
    runTask(CodeListStore::release());
    EXPECT_EQ(BoxStore::box(kMenuBox), box);
    EXPECT_FALSE(lockExists(kMenuBox));

    // At exit the view leaves the registry, so closing every box succeeds.
    runTask(MenuStore::write(QStringLiteral("m7"), menu("m7", "YEDİ").toMap()));
    EXPECT_TRUE(lockExists(kMenuBox));
    MenuStore::shutdown();
    EXPECT_NO_THROW(BoxStore::closeAll());
    EXPECT_FALSE(lockExists(kMenuBox));
}

TEST_F(ReferenceStoresTest, QueuedWritesLandInOrderAndAFailureDoesNotStopTheNext)
{
    fillAndRelease();
    ContentItem first = note("i9", "m1", 0, "bir");
    ContentItem second = note("i9", "m1", 0, "iki");
    const QString badId(300, QLatin1Char('k')); // longer than a box key can be
    auto bad = ContentStore::write(badId, first.toMap());
    auto w1 = ContentStore::write(first.id, first.toMap());
    auto w2 = ContentStore::write(second.id, second.toMap());
    EXPECT_THROW(runTask(std::move(bad)), StorageError);
    runTask(std::move(w1));
    runTask(std::move(w2));
    EXPECT_TRUE(lockExists(kContentBox)); // the lazy box is open now
    EXPECT_TRUE(BoxStore::box(kContentBox)->isLazy());
    const auto stored = runTask(ContentStore::read(QStringLiteral("i9")));
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["noteText"], "iki");
    EXPECT_EQ(ContentStore::readNow(QStringLiteral("i9")), stored);       // from the cache, at once
    EXPECT_EQ(ContentStore::readNow(QStringLiteral("a1")), std::nullopt); // code-list entries are not stored
    EXPECT_EQ(ContentStore::length(), 2);
    EXPECT_EQ(ContentRepository::itemsOf(QStringLiteral("m1")).size(), 2u);

    // Menu writes go through the lazy box behind the view and into the cache.
    MenuNode n = menu("m5", "BEŞ", QStringLiteral("m1"), 1);
    runTask(MenuStore::write(n.id, n.toMap()));
    EXPECT_TRUE(lockExists(kMenuBox));
    EXPECT_EQ(BoxStore::box(kMenuBox), MenuStore::view());
    EXPECT_EQ(MenuRepository::childrenOf(QStringLiteral("m1")).size(), 2u);
    EXPECT_EQ(MenuRepository::findById(QStringLiteral("m5"))->title, QStringLiteral("BEŞ"));
}

TEST_F(ReferenceStoresTest, FailingBulkJobReloadsEveryCacheClosesTheBoxesAndRethrows)
{
    fillAndRelease();
    MenuNode m4 = menu("m4", "LAZY");
    runTask(MenuStore::write(m4.id, m4.toMap())); // opens the lazy menu box
    runTask(CodeListStore::writeGroup(QStringLiteral("g3"), {QStringLiteral("z1"), QStringLiteral("Z")}));
    ASSERT_TRUE(lockExists(kMenuBox));
    const int itemsBefore = ContentRepository::boxItemCount();

    BulkProbe probe;
    nestedRuns = 0;
    try {
        runTask(ContentStore::withFullBox(ContentStore::Job([&probe] { return failingBulkJob(&probe); })));
        ADD_FAILURE() << "the job's error was swallowed";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "iş bozuldu");
    }
    EXPECT_FALSE(probe.menuBoxIsView); // during the job the menu box is the open box
    EXPECT_TRUE(probe.writesSeenInBoxAtOnce);
    EXPECT_EQ(itemsBefore, 1);
    EXPECT_EQ(probe.cachedItemsDuringJob, 1); // the cache learns of job writes at the reload
    EXPECT_TRUE(probe.secondWaited);
    ASSERT_TRUE(probe.second.has_value());
    runTask(std::move(*probe.second)); // runs after the first job has ended
    EXPECT_EQ(nestedRuns, 1);

    for (const QString& name : {kMenuBox, kContentBox, kCodeListBox})
        EXPECT_FALSE(lockExists(name)) << name.toStdString();
    EXPECT_FALSE(MenuStore::inBulkJob());
    EXPECT_FALSE(ContentStore::inBulkJob());
    EXPECT_FALSE(CodeListStore::inBulkJob());
    EXPECT_EQ(BoxStore::box(kMenuBox), MenuStore::view());

    // All three caches were reloaded from the boxes.
    EXPECT_EQ(MenuRepository::all().size(), 4u);
    EXPECT_TRUE(MenuRepository::byId().contains(QStringLiteral("m3")));
    EXPECT_EQ(ContentRepository::boxItemCount(), 2);
    EXPECT_EQ(CodeListStore::itemsFor(QStringLiteral("g2")).size(), 1u);
    EXPECT_EQ(CodeListStore::rawLengths().value(QStringLiteral("g3")), 2);

    // The view refuses writes again; the lazy boxes reopen on the next write.
    EXPECT_THROW(BoxStore::box(kMenuBox)->put("x", Record::object()), StorageError);
    runTask(ContentStore::write(QStringLiteral("i3"), note("i3", "m2").toMap()));
    EXPECT_EQ(ContentRepository::itemsOf(QStringLiteral("m2")).size(), 1u);
}

TEST_F(ReferenceStoresTest, BulkReloadDecodesOnAWorkerWhileReadersKeepTheOldItemsAndRedoesAStaleDecode)
{
    fillAndRelease();
    runTask(ContentStore::write(QStringLiteral("i4"), note("i4", "m2", 0, "değişmeyen metin").toMap()));
    const QString unchangedText = *ContentRepository::storedItem(QStringLiteral("i4"))->noteText;
    const ContentItem oldFirst = *ContentRepository::storedItem(QStringLiteral("i1"));

    DecodeGate gate;
    decodeGate = &gate;
    setContentCache(gatedContentDecode);
    struct Restore {
        ~Restore()
        {
            decodeGate->open.release(10); // a failed check must not leave a worker waiting
            setContentCache(ContentRepository::decodeForReload);
            decodeGate = nullptr;
        }
    } restore;

    QCoro::Task<> bulk = ContentStore::withFullBox(ContentStore::Job(changeFirstAddSecondJob));
    ASSERT_TRUE(waitFor([&] { return gate.entered == 1; }));

    // While the box is decoded the window thread turns its loop, and readers
    // see the items as they were before the job, never a part of the new ones.
    EXPECT_TRUE(ContentStore::inBulkJob());
    EXPECT_EQ(ContentRepository::boxItemCount(), 2);
    EXPECT_EQ(*ContentRepository::storedItem(QStringLiteral("i1")), oldFirst);
    EXPECT_EQ(ContentRepository::storedItem(QStringLiteral("i2")), nullptr);
    EXPECT_EQ(ContentRepository::itemsOf(QStringLiteral("m2")).size(), 1u);

    // A write that reaches the box meanwhile makes that decode stale: the
    // reload decodes again and the write is not lost.
    runTask(ContentStore::write(QStringLiteral("i3"), note("i3", "m2").toMap()));
    gate.open.release(2);
    runTask(std::move(bulk));
    EXPECT_EQ(gate.entered, 2);
    EXPECT_TRUE(gate.offWindowThread);
    EXPECT_FALSE(ContentStore::inBulkJob());

    EXPECT_EQ(ContentRepository::boxItemCount(), 4);
    EXPECT_EQ(ContentRepository::storedItem(QStringLiteral("i1"))->noteText, QStringLiteral("yeni metin"));
    EXPECT_NE(ContentRepository::storedItem(QStringLiteral("i2")), nullptr);
    EXPECT_NE(ContentRepository::storedItem(QStringLiteral("i3")), nullptr);
    EXPECT_EQ(ContentRepository::itemsOf(QStringLiteral("m2")).size(), 2u);
    // An item the job left as it was keeps the text the old cache held: while
    // the old and the new cache both lived, its text was held once.
    EXPECT_EQ(ContentRepository::storedItem(QStringLiteral("i4"))->noteText->constData(), unchangedText.constData());
}

QCoro::Task<> closeCodeListsJob()
{
    BoxStore::closeBox(kCodeListBox);
    co_return;
}

TEST_F(ReferenceStoresTest, BulkJobWhoseCodeListReloadFailsStillLeavesTheBulkState)
{
    fillAndRelease();
    // A job that closes the full code-list box (as a restore replacing the
    // files would): the reload cannot read it and fails.
    EXPECT_THROW(runTask(ContentStore::withFullBox(ContentStore::Job(closeCodeListsJob))), StorageError);
    EXPECT_FALSE(CodeListStore::inBulkJob());
    EXPECT_FALSE(MenuStore::inBulkJob());
    EXPECT_FALSE(ContentStore::inBulkJob());
    EXPECT_FALSE(lockExists(kCodeListBox));

    // The store goes on with its lazy box.
    runTask(CodeListStore::writeGroup(QStringLiteral("g5"), {QStringLiteral("b1"), QStringLiteral("B01 - Kan")}));
    EXPECT_EQ(CodeListStore::itemsFor(QStringLiteral("g5")).size(), 1u);
    EXPECT_TRUE(BoxStore::box(kCodeListBox)->isLazy());
}

TEST_F(ReferenceStoresTest, BulkJobBeforeReleaseRunsOnTheOpenBoxes)
{
    openReferenceBoxes();
    auto menuBox = BoxStore::box(kMenuBox);
    bool ran = false;
    runTask(ContentStore::withFullBox(ContentStore::Job([&ran] {
        ran = true;
        return ContentStore::write(QStringLiteral("i1"), note("i1", "m1").toMap());
    })));
    EXPECT_TRUE(ran);
    EXPECT_EQ(BoxStore::box(kMenuBox), menuBox);
    EXPECT_TRUE(BoxStore::box(kContentBox)->containsKey("i1"));
    EXPECT_EQ(ContentStore::length(), 1);

    const int answer = runTask(ContentStore::withFullBox<int>(std::function<QCoro::Task<int>()>(answer42)));
    EXPECT_EQ(answer, 42);
}

TEST_F(ReferenceStoresTest, CorruptRecordsAreSkippedCountedAndKept)
{
    openReferenceBoxes();
    putMenu(menu("m1", "KÖK"));
    open(kMenuBox)->put("bad", Record{{"id", "bad"}, {"title", 5}});
    putItem(note("i1", "m1"));
    open(kContentBox)->put("txt", Record("düz metin"));
    auto codes = open(kCodeListBox);
    codes->put("g1", list({"a1", "A01 - Sindirim"}));
    codes->put("g2", Record{{"not", "a list"}});
    codes->put("g3", Record::array({"a", 5}));
    releaseAll(); // one damaged group must not stop start-up

    EXPECT_EQ(MenuRepository::all().size(), 1u);
    EXPECT_EQ(ContentRepository::boxItemCount(), 1);
    EXPECT_EQ(CodeListStore::totalEntries(), 1);
    const auto counts = CorruptRecords::counts();
    EXPECT_EQ(counts.value(kMenuBox), 1);
    EXPECT_EQ(counts.value(kContentBox), 1);
    EXPECT_EQ(counts.value(kCodeListBox), 2);

    // The damaged values stay stored.
    BoxOptions lazy;
    lazy.lazy = true;
    auto reopened = BoxStore::openBox(kCodeListBox, lazy);
    EXPECT_TRUE(reopened->containsKey("g2"));
    EXPECT_TRUE(reopened->containsKey("g3"));
}

TEST_F(ReferenceStoresTest, DamagedRecordsAreCountedAcrossTheWholeBox)
{
    auto box = open(kMenuBox);
    std::vector<std::pair<BoxKey, Record>> batch;
    for (int i = 0; i < 1100; ++i) {
        const QString id = QStringLiteral("m%1").arg(i, 4, 10, QLatin1Char('0'));
        batch.emplace_back(id, (i == 10 || i == 1090) ? Record{{"id", id.toStdString()}} : menu("x", "X").toMap());
        batch.back().second["id"] = id.toStdString();
    }
    box->putAll(batch);
    MenuRepository::reloadFrom(*box);
    EXPECT_EQ(MenuRepository::storedNodes().size(), 1098u);
    EXPECT_EQ(CorruptRecords::counts().value(kMenuBox), 2);
}
