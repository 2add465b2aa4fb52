// Where a write into a box file begins, and what a power cut that zeroed
// its first sector leaves: a box that refuses damage writes its first data
// into a staging file that takes the box file's name only once it is on the
// disk; a cleared file, and any write, compaction or cut that would end on a
// sector boundary, end with an empty batch marker, so that the next write
// begins inside a sector. An unconfirmed write whose head read back as zeros
// is then cut; a zeroed sector of confirmed frames is still refused.
#include "box_test_support.h"
#include "common/sync_recorder.h"
#include "storage/box_file.h"
#include "storage/box_files.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <string>

using namespace rudo;
using test::BoxKind;
using test::BoxTest;
using test::frameOffsets;
using test::kStrictKinds;
using test::seedOf;
using test::strictOptions;
using test::zeroedToSectorEnd;

namespace {

// Defaults a first start writes into an empty box in one batch: large
// enough to span several sectors.
std::vector<std::pair<BoxKey, Record>> seedRows()
{
    std::vector<std::pair<BoxKey, Record>> rows;
    for (int i = 0; i < 12; ++i)
        rows.emplace_back(QStringLiteral("tur%1").arg(i, 2, 10, QLatin1Char('0')),
                          Record{{"ad", "Varsayılan tür " + std::to_string(i)}, {"not", std::string(150, 'n')}});
    return rows;
}

// Whether the box holds exactly these records.
bool holds(Box& box, const std::vector<std::pair<BoxKey, Record>>& rows)
{
    if (box.length() != static_cast<int>(rows.size()))
        return false;
    return std::all_of(rows.begin(), rows.end(), [&box](const auto& row) { return box.get(row.first) == row.second; });
}

class FirstWriteTest : public BoxTest {
protected:
    void SetUp() override
    {
        BoxTest::SetUp();
        BoxStore::setDamageHook([this](const BoxDamage& d) { m_reported.push_back(d); });
    }

    // Puts the box's files as given (an empty optional: no such file).
    void lay(const QString& name, const std::optional<QByteArray>& box, const std::optional<QByteArray>& staged)
    {
        const QString boxPath = boxFilePath(dir(), name);
        const QString stagePath = boxFilePath(dir(), name, kStageFileExtension);
        QFile::remove(boxPath);
        QFile::remove(stagePath);
        if (box)
            writeFile(boxPath, *box);
        if (staged)
            writeFile(stagePath, *staged);
        m_reported.clear();
    }

    std::vector<BoxDamage> m_reported;
};

} // namespace

// The first start is killed after a box's defaults were written and before
// they were forced to disk: whatever of them reached the disk, the next
// start finds the box empty (and seeds it again, as a start never killed).
TEST_F(FirstWriteTest, AFirstWriteNeverConfirmedIsGoneAtTheNextOpening)
{
    const auto rows = seedRows();
    for (const BoxKind& kind : kStrictKinds) {
        SCOPED_TRACE(kind.name);
        const QString name = QString::fromLatin1(kind.name) + QStringLiteral("_tohum");
        const BoxOptions options = strictOptions(kind);
        const QString boxPath = boxFilePath(dir(), name);
        const QString stagePath = boxFilePath(dir(), name, kStageFileExtension);

        auto box = BoxStore::openBox(name, options);
        QByteArray staged;
        test::SyncRecorder recorder;
        {
            DeferredBoxSync step;
            box->putAll(rows);
            // Until it is on the disk, nothing is under the box file's name.
            EXPECT_EQ(QFileInfo(boxPath).size(), 0);
            staged = readFile(stagePath);
            ASSERT_GT(staged.size(), 2048);
            step.commit();
        }
        // Its data, then the name it takes.
        EXPECT_EQ(recorder.syncs, (QStringList{QFileInfo(stagePath).fileName(), QStringLiteral("klasör:boxes")}));
        EXPECT_FALSE(QFileInfo::exists(stagePath));
        const QByteArray confirmed = readFile(boxPath);
        EXPECT_TRUE(confirmed == staged);
        box->close();

        // The kill came before the sync: what a power cut left of the
        // staging file (all of it, its first sector zeros and the rest
        // there, cut short) or not even its name; the box file empty or
        // never named.
        struct State {
            const char* what;
            std::optional<QByteArray> box;
            std::optional<QByteArray> staged;
        };
        const std::vector<State> states{
            {"all written", QByteArray(), staged},
            {"its first sector zeros", QByteArray(), zeroedToSectorEnd(staged, 0)},
            {"cut short", QByteArray(), staged.left(1500)},
            {"its first sector zeros, the box file never named", std::nullopt, zeroedToSectorEnd(staged, 0)},
            {"the staging file never named", QByteArray(), std::nullopt},
        };
        for (const State& state : states) {
            SCOPED_TRACE(state.what);
            lay(name, state.box, state.staged);
            box = BoxStore::openBox(name, options);
            EXPECT_TRUE(box->isEmpty());
            EXPECT_TRUE(m_reported.empty());
            EXPECT_FALSE(QFileInfo::exists(stagePath));
            box->putAll(rows);
            box->close();
            box = BoxStore::openBox(name, options);
            EXPECT_TRUE(holds(*box, rows));
            box->close();
        }

        // After the sync: the box file is the confirmed one, its name on the
        // disk or not yet (a staging file left empty).
        lay(name, confirmed, QByteArray());
        box = BoxStore::openBox(name, options);
        EXPECT_TRUE(holds(*box, rows));
        box->close();

        // A confirmed first write whose first sector was lost later: damage,
        // refused and left as it is.
        const QByteArray lost = zeroedToSectorEnd(confirmed, 0);
        lay(name, lost, std::nullopt);
        EXPECT_THROW(BoxStore::openBox(name, options), StorageError);
        EXPECT_TRUE(readFile(boxPath) == lost);
        EXPECT_TRUE(m_reported.empty());
    }
}

// A cleared box file holds an empty batch marker: the first write after it
// begins inside the first sector, so its head read back as zeros is a torn
// write (cut), and the first sector of confirmed frames read back as zeros
// is damage (refused).
TEST_F(FirstWriteTest, TheFirstWriteAfterAClearBeginsInsideASector)
{
    const auto rows = seedRows();
    for (const BoxKind& kind : kStrictKinds) {
        SCOPED_TRACE(kind.name);
        const QString name = QString::fromLatin1(kind.name) + QStringLiteral("_bosaltilan");
        const BoxOptions options = strictOptions(kind);
        const QByteArray marker = test::emptyBatchMarker(seedOf(options));
        auto box = BoxStore::openBox(name, options);
        box->put(QStringLiteral("eski"), Record{{"tutar", 100}});
        box->clear();
        const QString path = box->path();
        EXPECT_TRUE(readFile(path) == marker);
        QByteArray unconfirmed;
        {
            DeferredBoxSync step;
            box->putAll(rows);
            unconfirmed = readFile(path);
            step.commit();
        }
        const QByteArray confirmed = readFile(path);
        ASSERT_TRUE(unconfirmed == confirmed);
        ASSERT_EQ(frameOffsets(confirmed)[1], marker.size());
        box->close();

        // Killed before the sync; the head of the write zeros to the end of
        // its sector, its later sectors on the disk.
        const QByteArray torn = zeroedToSectorEnd(unconfirmed, marker.size());
        lay(name, torn, std::nullopt);
        box = BoxStore::openBox(name, options);
        EXPECT_TRUE(box->isEmpty());
        ASSERT_EQ(m_reported.size(), 1u);
        EXPECT_TRUE(m_reported[0].tornTail);
        EXPECT_EQ(m_reported[0].offset, marker.size());
        EXPECT_TRUE(readFile(path) == marker);
        box->putAll(rows);
        box->close();
        box = BoxStore::openBox(name, options);
        EXPECT_TRUE(holds(*box, rows));
        box->close();

        // Confirmed, then its first sector lost: refused.
        const QByteArray lost = zeroedToSectorEnd(confirmed, 0);
        lay(name, lost, std::nullopt);
        EXPECT_THROW(BoxStore::openBox(name, options), StorageError);
        EXPECT_TRUE(readFile(path) == lost);
    }
}

// A write, a compaction or a cut that would end on a sector boundary ends
// with an empty batch marker instead: it records nothing, and the next write
// begins inside a sector, where zeros of a head that never reached the disk
// tell a torn write from lost confirmed frames.
TEST_F(FirstWriteTest, NoWriteBeginsAtTheStartOfASector)
{
    const BoxOptions options = strictOptions(kStrictKinds[0]);
    const QByteArray marker = test::emptyBatchMarker();
    const QString name = QStringLiteral("sinir");
    auto box = BoxStore::openBox(name, options);
    const auto file = std::static_pointer_cast<BoxFile>(box);
    // A value of n bytes takes a frame of n + overhead: found from one.
    box->put(QStringLiteral("k"), std::string(100, 'x'));
    const qint64 overhead = file->fileSize() - 100;
    box->put(QStringLiteral("a"), 1);
    const qint64 before = file->fileSize();
    box->put(QStringLiteral("k"), std::string(static_cast<size_t>(1024 - before - overhead), 'y'));
    EXPECT_EQ(file->fileSize(), 1024 + marker.size());
    const QString path = box->path();
    EXPECT_TRUE(readFile(path).mid(1024) == marker);
    EXPECT_EQ(box->deletedEntries(), 1);
    EXPECT_EQ(box->keys(), (std::vector<BoxKey>{QStringLiteral("a"), QStringLiteral("k")}));

    // The next write, its head zeros to the end of its sector and a later
    // write after it: torn (no sync forced it, nor what came after it).
    box->put(QStringLiteral("b"), std::string(900, 'b'));
    box->put(QStringLiteral("c"), 3);
    box->close();
    const QByteArray whole = readFile(path);
    lay(name, zeroedToSectorEnd(whole, 1024 + marker.size()), std::nullopt);
    box = BoxStore::openBox(name, options);
    EXPECT_EQ(box->keys(), (std::vector<BoxKey>{QStringLiteral("a"), QStringLiteral("k")}));
    ASSERT_EQ(m_reported.size(), 1u);
    EXPECT_TRUE(m_reported[0].tornTail);
    box->close();

    // A compaction whose live frames end on a sector boundary.
    box = BoxStore::openBox(QStringLiteral("sinir_sikistirilan"), options);
    box->put(QStringLiteral("k"), std::string(static_cast<size_t>(512 - overhead), 'z'));
    box->put(QStringLiteral("z"), 1);
    box->remove(QStringLiteral("z"));
    box->compact();
    EXPECT_TRUE(readFile(box->path()).mid(512) == marker);
    EXPECT_EQ(box->keys(), std::vector<BoxKey>{QStringLiteral("k")});
    EXPECT_EQ(box->deletedEntries(), 0);
    box->close();
}

namespace {

// What may hold a staging name instead of this store's own file.
struct StagingPlant {
    const char* what;
    std::function<void(const QString& staged, const QString& box)> plant;
};

std::vector<StagingPlant> stagingPlants(const QString& outside, const QString& nowhere)
{
    return {
        {"an empty folder", [](const QString& staged, const QString&) { ASSERT_TRUE(QDir().mkpath(staged)); }},
        {"a folder with a file in it",
         [](const QString& staged, const QString&) {
             ASSERT_TRUE(QDir().mkpath(staged));
             QFile inside(staged + QStringLiteral("/icinde.txt"));
             ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
             inside.write("icerik");
         }},
        {"a link to another file",
         [outside](const QString& staged, const QString&) { ASSERT_TRUE(QFile::link(outside, staged)); }},
        {"a link to nothing",
         [nowhere](const QString& staged, const QString&) { ASSERT_TRUE(QFile::link(nowhere, staged)); }},
        {"a link to the box file",
         [](const QString& staged, const QString& box) { ASSERT_TRUE(QFile::link(box, staged)); }},
    };
}

void clearPlant(const QString& staged)
{
    QFile::remove(staged);
    QDir(staged).removeRecursively();
    QDir(staged + QStringLiteral(".aside-1")).removeRecursively();
}

} // namespace

// Whatever else holds a box's staging name, planted before the opening or
// after it: a folder (empty, or with a file in it), a link to another file,
// to nothing or to the box file. The box opens, its first write goes into a
// staging file of its own and takes the box file's name; no link is
// followed (its target is untouched, the box file is a file), and a folder
// with something in it is set aside whole. Deleting the box does the same.
TEST_F(FirstWriteTest, AStagingNameThatIsNotAFileIsNeverFollowed)
{
    const auto rows = seedRows();
    const QString outside = dir() + QStringLiteral("/baska.txt");
    const QByteArray untouched("dokunulmamalı");
    const std::vector<StagingPlant> plants = stagingPlants(outside, dir() + QStringLiteral("/yok"));
    const auto clear = clearPlant;
    for (const BoxKind& kind : kStrictKinds) {
        const QString name = QString::fromLatin1(kind.name) + QStringLiteral("_yer");
        const BoxOptions options = strictOptions(kind);
        const QString boxPath = boxFilePath(dir(), name);
        const QString staged = boxFilePath(dir(), name, kStageFileExtension);
        for (const StagingPlant& p : plants) {
            for (const bool afterOpening : {false, true}) {
                SCOPED_TRACE(std::string(kind.name) + ": " + p.what + (afterOpening ? ", after the opening" : ""));
                clear(staged);
                QFile::remove(boxPath);
                writeFile(outside, untouched);
                if (!afterOpening)
                    p.plant(staged, boxPath);
                std::shared_ptr<Box> box;
                ASSERT_NO_THROW(box = BoxStore::openBox(name, options));
                if (afterOpening)
                    p.plant(staged, boxPath);
                box->putAll(rows);
                EXPECT_TRUE(holds(*box, rows));
                box->close();
                EXPECT_TRUE(readFile(outside) == untouched);
                EXPECT_FALSE(QFileInfo(boxPath).isSymLink());
                EXPECT_TRUE(QFileInfo(boxPath).isFile());
                EXPECT_FALSE(QFileInfo(staged).exists() || QFileInfo(staged).isSymLink());
                if (QLatin1String(p.what) == QLatin1String("a folder with a file in it")) {
                    EXPECT_TRUE(readFile(staged + QStringLiteral(".aside-1/icinde.txt")) == "icerik");
                }
                box = BoxStore::openBox(name, options);
                EXPECT_TRUE(holds(*box, rows));
                box->close();
            }
        }
        clear(staged);
        writeFile(staged + QStringLiteral("/icinde.txt"), "icerik");
        EXPECT_NO_THROW(BoxStore::deleteBoxFromDisk(name));
        EXPECT_FALSE(QFileInfo::exists(boxPath));
        EXPECT_FALSE(QFileInfo::exists(staged));
        EXPECT_TRUE(readFile(staged + QStringLiteral(".aside-1/icinde.txt")) == "icerik");
        clear(staged);
    }
}

// The same for a compaction's file ("<box>.hivec"), planted before the opening
// (which must not take it for an unfinished compaction) or after it: the
// compaction writes a file of its own, which alone takes the box file's name.
TEST_F(FirstWriteTest, ACompactionNameThatIsNotAFileIsNeverFollowed)
{
    const auto rows = seedRows();
    const QString outside = dir() + QStringLiteral("/baska.txt");
    const QByteArray untouched("dokunulmamalı");
    const std::vector<StagingPlant> plants = stagingPlants(outside, dir() + QStringLiteral("/yok"));
    for (const BoxKind& kind : kStrictKinds) {
        const QString name = QString::fromLatin1(kind.name) + QStringLiteral("_sikistirma");
        const BoxOptions options = strictOptions(kind);
        const QString boxPath = boxFilePath(dir(), name);
        const QString compacting = boxFilePath(dir(), name, kCompactFileExtension);
        for (const StagingPlant& p : plants) {
            for (const bool afterOpening : {false, true}) {
                SCOPED_TRACE(std::string(kind.name) + ": " + p.what + (afterOpening ? ", after the opening" : ""));
                clearPlant(compacting);
                QFile::remove(boxPath);
                writeFile(outside, untouched);
                std::shared_ptr<Box> box = BoxStore::openBox(name, options);
                box->putAll(rows);
                box->put(QStringLiteral("gecici"), 1);
                box->remove(QStringLiteral("gecici"));
                box->close();
                if (!afterOpening)
                    p.plant(compacting, boxPath);
                ASSERT_NO_THROW(box = BoxStore::openBox(name, options));
                EXPECT_TRUE(holds(*box, rows));
                if (afterOpening)
                    p.plant(compacting, boxPath);
                ASSERT_NO_THROW(box->compact());
                EXPECT_EQ(box->deletedEntries(), 0);
                EXPECT_TRUE(holds(*box, rows));
                box->close();
                EXPECT_TRUE(readFile(outside) == untouched);
                EXPECT_FALSE(QFileInfo(boxPath).isSymLink());
                EXPECT_TRUE(QFileInfo(boxPath).isFile());
                EXPECT_FALSE(QFileInfo(compacting).exists() || QFileInfo(compacting).isSymLink());
                if (QLatin1String(p.what) == QLatin1String("a folder with a file in it")) {
                    EXPECT_TRUE(readFile(compacting + QStringLiteral(".aside-1/icinde.txt")) == "icerik");
                }
                box = BoxStore::openBox(name, options);
                EXPECT_TRUE(holds(*box, rows));
                box->close();
            }
        }
        clearPlant(compacting);
        writeFile(compacting + QStringLiteral("/icinde.txt"), "icerik");
        EXPECT_NO_THROW(BoxStore::deleteBoxFromDisk(name));
        EXPECT_FALSE(QFileInfo::exists(boxPath));
        EXPECT_FALSE(QFileInfo::exists(compacting));
        EXPECT_TRUE(readFile(compacting + QStringLiteral(".aside-1/icinde.txt")) == "icerik");
        clearPlant(compacting);
    }
}
