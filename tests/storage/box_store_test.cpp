// Opening, writing, deleting and closing boxes through the registry.
#include "box_test_support.h"
#include "common/failing_box.h"
#include "storage/box_file.h"

#include <QFileInfo>

using namespace rudo;
using test::BoxTest;

namespace {
// The argument is JSON text, not a plain value: a string needs its own quotes inside the literal,
// so R"("yedi")" gives the text yedi, and "true" gives a boolean.
Record rec(const char* json) { return Record::parse(json); }
} // namespace

TEST_F(BoxTest, PutGetDeleteAndReopenKeepTheLastState)
{
    // The name is given with a capital, but the files on disk are in lower case, and the later
    // calls with "notlar" reach the same box.
    auto box = BoxStore::openBox(QStringLiteral("Notlar"));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("notlar.hive"))));
    EXPECT_EQ(readFile(file(QStringLiteral("notlar.lock"))), QByteArray(R"({"isolated":false})"));
    box->put(QStringLiteral("a"), rec(R"({"id":"a","n":1})"));
    box->put(QStringLiteral("a"), rec(R"({"id":"a","n":2})"));
    box->put(7u, rec(R"("yedi")"));
    box->put(QStringLiteral("b"), rec("true"));
    box->remove(QStringLiteral("b"));
    EXPECT_EQ(box->get(QStringLiteral("a")), rec(R"({"id":"a","n":2})"));
    EXPECT_EQ(box->get(QStringLiteral("b")), std::nullopt);
    EXPECT_EQ(box->length(), 2);
    // One for the first value of "a", replaced by the second put, and one for the removal of "b".
    // The put of 7 adds none.
    EXPECT_EQ(box->deletedEntries(), 2);

    BoxStore::closeBox(QStringLiteral("notlar"));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("notlar.lock"))));
    EXPECT_FALSE(box->isOpen());
    // The caller's pointer outlives the closing, but reading through it throws instead of
    // answering from memory.
    EXPECT_THROW(box->get(QStringLiteral("a")), StorageError);

    box = BoxStore::openBox(QStringLiteral("notlar"));
    EXPECT_EQ(box->get(QStringLiteral("a")), rec(R"({"id":"a","n":2})"));
    EXPECT_EQ(box->get(7u), rec(R"("yedi")"));
    EXPECT_FALSE(box->containsKey(QStringLiteral("b")));
    // The count survives the closing: opening arrives at the same 2 from the file alone.
    EXPECT_EQ(box->deletedEntries(), 2);
    // Integer keys first, texts after.
    const auto keys = box->keys();
    // An ASSERT, because the lines below index into keys and must not run on a shorter list.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_TRUE(keys[0].isInt());
    EXPECT_EQ(keys[1].text(), QStringLiteral("a"));
    // Values come in key order, not in the order written: 7 was put after "a" but its value is
    // first.
    EXPECT_EQ(box->values(), (std::vector<Record>{rec(R"("yedi")"), rec(R"({"id":"a","n":2})")}));
}

// With no live record left, the replaced put and the removal still count one each: 1 + 1 = 2.
TEST_F(BoxTest, PutDeleteOfOneKeyReopensWithTwoDeletedEntries)
{
    auto box = BoxStore::openBox(QStringLiteral("k"));
    box->put(QStringLiteral("x"), 1);
    box->put(QStringLiteral("x"), 2);
    box->remove(QStringLiteral("x"));
    BoxStore::closeAll();
    box = BoxStore::openBox(QStringLiteral("k"));
    EXPECT_TRUE(box->isEmpty());
    EXPECT_EQ(box->deletedEntries(), 2);
}

TEST_F(BoxTest, AbsentDeletesAndEmptyBatchesWriteNothingAndAskNoCompaction)
{
    int asked = 0;
    BoxOptions options;
    // Counts how often the rule is consulted and refuses each time, so no compaction changes the
    // file size or the deleted count compared below.
    options.compactionRule = [&asked](int, int) {
        ++asked;
        return false;
    };
    auto box = BoxStore::openBox(QStringLiteral("k"), options);
    box->put(QStringLiteral("a"), 1);
    EXPECT_EQ(asked, 1);
    const auto size = QFileInfo(box->path()).size();
    box->remove(QStringLiteral("absent"));
    box->removeAll({QStringLiteral("x"), QStringLiteral("y")});
    box->putAll({});
    box->removeAll({});
    EXPECT_EQ(QFileInfo(box->path()).size(), size);
    EXPECT_EQ(asked, 1);
    // A delete after a put of the same key in one batch does write.
    box->removeAll({QStringLiteral("a"), QStringLiteral("a")});
    // One batch consults the rule once, however many keys it names. The second "a" finds nothing
    // left to delete, so the deleted count is 1, not 2.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(box->deletedEntries(), 1);
}

TEST_F(BoxTest, RegistryYieldsOpenBoxesAndRefusesClosedOnes)
{
    EXPECT_FALSE(BoxStore::isBoxOpen(QStringLiteral("a")));
    try {
        // Caught by hand rather than with EXPECT_THROW, since the message is checked too; FAIL()
        // covers a call that returns.
        BoxStore::box(QStringLiteral("a"));
        FAIL();
    } catch (const StorageError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Kutu açık değil: a"));
    }
    auto a = BoxStore::openBox(QStringLiteral("A"));
    // Opening a box that is already open yields the same object, whatever the case of the name. It
    // keeps the name of its first opening, "A", while its path is in lower case.
    EXPECT_EQ(BoxStore::openBox(QStringLiteral("a")), a);
    EXPECT_EQ(BoxStore::box(QStringLiteral("a")), a);
    EXPECT_TRUE(BoxStore::isBoxOpen(QStringLiteral("A")));
    EXPECT_EQ(a->name(), QStringLiteral("A"));
    EXPECT_EQ(a->path(), file(QStringLiteral("a.hive")));

    // A box closed directly is no longer yielded; opening it again makes a new one.
    a->close();
    EXPECT_FALSE(BoxStore::isBoxOpen(QStringLiteral("a")));
    auto again = BoxStore::openBox(QStringLiteral("a"));
    // The closed box is still held by a, so the new one cannot have taken over its address and the
    // comparison means something.
    EXPECT_NE(again, a);

    // Another directory.
    BoxOptions elsewhere;
    elsewhere.directory = test::tempDir() + QStringLiteral("/other");
    auto b = BoxStore::openBox(QStringLiteral("b"), elsewhere);
    EXPECT_TRUE(QFile::exists(elsewhere.directory + QStringLiteral("/b.hive")));

    // registerBox replaces the entry; unregisterBox drops it without closing.
    BoxStore::registerBox(QStringLiteral("b"), again);
    // The same box is now registered under both "a" and "b"; dropping "b" below leaves the entry
    // "a", through which closeAll() later closes it.
    EXPECT_EQ(BoxStore::box(QStringLiteral("b")), again);
    BoxStore::unregisterBox(QStringLiteral("b"));
    EXPECT_FALSE(BoxStore::isBoxOpen(QStringLiteral("b")));
    EXPECT_TRUE(b->isOpen());
    // No longer in the registry, so closeAll() would not reach it.
    b->close();

    BoxStore::closeAll();
    EXPECT_FALSE(again->isOpen());
    EXPECT_FALSE(BoxStore::isBoxOpen(QStringLiteral("a")));
}

TEST_F(BoxTest, ClearTruncatesAndDeleteFromDiskRemovesTheFiles)
{
    auto box = BoxStore::openBox(QStringLiteral("c"));
    box->putAll({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}, {QStringLiteral("a"), 3}});
    EXPECT_EQ(box->get(QStringLiteral("a")), Record(3));
    // The batch names "a" twice: the last value wins and the earlier one counts as deleted.
    EXPECT_EQ(box->deletedEntries(), 1);
    // The result is the number of live records dropped, "a" and "b", not the three writes of the
    // batch.
    EXPECT_EQ(box->clear(), 2);
    EXPECT_EQ(readFile(box->path()), test::emptyBatchMarker());
    EXPECT_EQ(box->deletedEntries(), 0);
    box->put(QStringLiteral("z"), 1);
    box->flush();
    EXPECT_TRUE(BoxStore::boxExists(QStringLiteral("C")));

    BoxStore::deleteBoxFromDisk(QStringLiteral("c"));
    EXPECT_FALSE(BoxStore::boxExists(QStringLiteral("c")));
    EXPECT_FALSE(BoxStore::isBoxOpen(QStringLiteral("c")));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("c.lock"))));

    // An unopened box: its box, compaction and lock files go.
    writeFile(file(QStringLiteral("d.hive")), {});
    writeFile(file(QStringLiteral("d.hivec")), {});
    writeFile(file(QStringLiteral("d.lock")), {});
    BoxStore::deleteBoxFromDisk(QStringLiteral("d"));
    // The whole folder is checked, so this also shows that nothing of "c" was left behind.
    EXPECT_TRUE(QDir(dir()).entryList(QDir::Files).isEmpty());
}

TEST_F(BoxTest, UnstorableKeysAndValuesFailTheWholeBatch)
{
    auto box = BoxStore::openBox(QStringLiteral("k"));
    // The longest key that is accepted: 255 ASCII letters are 255 UTF-8 bytes. The limit is on
    // bytes, not characters, as the next batch shows.
    box->put(QString(255, QLatin1Char('a')), 1);
    const auto size = QFileInfo(box->path()).size();
    // 128 two-byte characters: 256 UTF-8 bytes.
    EXPECT_THROW(box->putAll({{QStringLiteral("ok"), 1}, {QString(128, QChar(0x00E7)), 2}}), StorageError);
    EXPECT_EQ(QFileInfo(box->path()).size(), size);
    // "ok" comes before the bad key in the batch, so it would be here if entries were applied one
    // at a time.
    EXPECT_FALSE(box->containsKey(QStringLiteral("ok")));
    EXPECT_EQ(box->length(), 1);

    // A value without an encoding: nothing of its batch is written.
    EXPECT_THROW(box->putAll({{QStringLiteral("ok"), 1}, {QStringLiteral("x"), Record(Record::value_t::discarded)}}),
                 StorageError);
    EXPECT_EQ(QFileInfo(box->path()).size(), size);
    EXPECT_FALSE(box->containsKey(QStringLiteral("ok")));
    EXPECT_EQ(box->deletedEntries(), 0);
}

namespace {
// A registered view that refuses to close, as a read-only view does.
class UnclosableBox : public test::FailingBox {
public:
    using FailingBox::FailingBox;
    // Throws without passing the call on, so the box behind the view stays open.
    void close() override { throw StorageError(QStringLiteral("kapatılamaz")); }
};
} // namespace

TEST_F(BoxTest, CloseAllClosesEveryBoxEvenWhenOneRefuses)
{
    auto first = BoxStore::openBox(QStringLiteral("a_kutu"));
    auto viewed = BoxStore::openBox(QStringLiteral("b_kutu"));
    auto last = BoxStore::openBox(QStringLiteral("c_kutu"));
    // Takes the place of the real box in the registry, between two others in name order, so that
    // going through the names from either end leaves a box to close after the refusal.
    BoxStore::registerBox(QStringLiteral("b_kutu"), std::make_shared<UnclosableBox>(viewed));
    EXPECT_THROW(BoxStore::closeAll(), StorageError);
    EXPECT_FALSE(first->isOpen());
    EXPECT_FALSE(last->isOpen());
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("c_kutu.lock"))));
    EXPECT_FALSE(BoxStore::isBoxOpen(QStringLiteral("a_kutu")));
    // closeAll() met only the view, so the real box has to be closed here.
    viewed->close();
}
