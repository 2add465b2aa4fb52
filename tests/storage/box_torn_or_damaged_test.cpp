// Which bad frames are a torn last write (cut, also with crash recovery off)
// and which are damage (refused with it off), in boxes larger than the
// search for intact frames may read and with every kind of value: record
// bytes that read as frame headers claiming megabytes, random bytes like an
// attachment's, runs of zeros inside values; a last write whose head came
// back from the disk as zeros; and a last frame changed after it landed.
#include "box_test_support.h"
#include "storage/box_cipher.h"
#include "storage/box_codec.h"
#include "storage/box_file.h"
#include "storage/box_files.h"

#include <QFileInfo>
#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <string>

using namespace rudo;
using test::flipped;
using test::frameOffsets;
using test::zeroed;

namespace {

using test::BoxKind;
using test::kStrictKinds;
using test::seedOf;
using test::strictOptions;

// A record like an expense: small texts and numbers, padded with a note to
// about `size` bytes.
Record expenseLike(int i, size_t size)
{
    std::string note;
    while (note.size() < size)
        note += "Depo faturası " + std::to_string(i) + ", vade 30 gün; ";
    note.resize(size);
    return Record{{"id", "gider-" + std::to_string(i)},
                  {"kategori", "Kira"},
                  {"tutar", 1250.5 + i},
                  {"tarih", "2026-11-0" + std::to_string(1 + i % 9)},
                  {"not", note}};
}

// Bytes like an attachment's: random, from a fixed seed.
Record randomBytes(uint64_t& state, size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        b = static_cast<std::uint8_t>(state >> 56);
    }
    return Record{{"name", "tarama.pdf"}, {"bytes", Record::binary(std::move(bytes))}};
}

QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// The warnings logged while it lives.
class WarningCapture {
public:
    WarningCapture()
    {
        s_lines = &m_lines;
        m_old = qInstallMessageHandler(&WarningCapture::handle);
    }
    ~WarningCapture()
    {
        qInstallMessageHandler(m_old);
        s_lines = nullptr;
    }
    WarningCapture(const WarningCapture&) = delete;
    WarningCapture& operator=(const WarningCapture&) = delete;
    const QStringList& lines() const { return m_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtWarningMsg && s_lines)
            *s_lines << text;
    }
    static inline QStringList* s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_old;
};

QStringList textKeys(const Box& box)
{
    QStringList out;
    for (const BoxKey& key : box.keys())
        out << key.text();
    return out;
}

} // namespace

class TornOrDamagedTest : public test::BoxTest {
protected:
    void SetUp() override
    {
        BoxTest::SetUp();
        BoxStore::setDamageHook([this](const BoxDamage& d) { m_reported.push_back(d); });
    }

    // The file of a box filled by `fill` (from empty: what an earlier case
    // left of the file goes first).
    QByteArray filled(const QString& name, const BoxOptions& options, const std::function<void(Box&)>& fill)
    {
        BoxStore::deleteBoxFromDisk(name);
        auto box = BoxStore::openBox(name, options);
        fill(*box);
        m_path = box->path();
        box->close();
        return readFile(m_path);
    }

    // The file of a box holding "a" and "b", then what `writes` writes,
    // padded so that its first write begins `beforeBoundary` bytes before a
    // sector boundary; with that write's offset.
    std::pair<QByteArray, qsizetype> writtenBeforeBoundary(const QString& name, const BoxOptions& options,
                                                           const std::function<void(Box&)>& writes,
                                                           qsizetype beforeBoundary)
    {
        QByteArray whole = filled(name, options, [&](Box& box) {
            box.put(QStringLiteral("a"), 1);
            box.put(QStringLiteral("b"), Record{{"ad", "iki"}});
            writes(box);
        });
        qsizetype start = frameOffsets(whole)[2];
        qsizetype pad = ((512 - beforeBoundary) - start % 512 + 512) % 512;
        if (pad < 10)
            pad += 512;
        whole = whole.left(start) + test::paddingFrames(pad, seedOf(options)) + whole.mid(start);
        return {whole, start + pad};
    }

    // As above: a put "ek" of `size` bytes, and a put "z" after it when `later`.
    std::pair<QByteArray, qsizetype> putBeforeBoundary(const QString& name, const BoxOptions& options, size_t size,
                                                       qsizetype beforeBoundary, bool later)
    {
        return writtenBeforeBoundary(
            name, options,
            [&](Box& box) {
                box.put(QStringLiteral("ek"), Record{{"not", std::string(size, 'n')}});
                if (later)
                    box.put(QStringLiteral("z"), Record{{"not", std::string(700, 'z')}});
            },
            beforeBoundary);
    }

    // Opens `state` with recovery off, then (`recoveryToo`) on. Damage:
    // refused and left as it is with it off, cut at `cutAt` after a copy with
    // it on. Torn: cut at `cutAt` either way, after a copy only when
    // `tornCopy` (the cut drops frames that check out). `kept`: the keys
    // after the cut.
    void expect(const QString& name, BoxOptions options, const QByteArray& state, bool torn, qsizetype cutAt,
                const QStringList& kept, bool recoveryToo = true, bool tornCopy = false)
    {
        for (const bool recovery : {false, true}) {
            if (recovery && !recoveryToo)
                break;
            SCOPED_TRACE(recovery ? "recovery on" : "recovery off");
            options.crashRecovery = recovery;
            writeFile(m_path, state);
            m_reported.clear();
            std::shared_ptr<Box> box;
            try {
                box = BoxStore::openBox(name, options);
            } catch (const StorageError& e) {
                EXPECT_TRUE(!recovery && !torn) << e.what();
            }
            if (!recovery && !torn) {
                EXPECT_FALSE(box) << "opened";
                EXPECT_EQ(QFileInfo(m_path).size(), state.size());
                EXPECT_TRUE(readFile(m_path) == state);
                EXPECT_TRUE(m_reported.empty());
                BoxStore::closeAll();
                continue;
            }
            if (!box)
                continue;
            EXPECT_EQ(textKeys(*box), sorted(kept));
            box->close();
            EXPECT_TRUE(readFile(m_path) == test::cutAt(state, cutAt, seedOf(options)));
            ASSERT_EQ(m_reported.size(), 1u);
            EXPECT_EQ(m_reported[0].tornTail, torn);
            EXPECT_EQ(m_reported[0].offset, cutAt);
            const bool copy = !torn || tornCopy;
            EXPECT_EQ(m_reported[0].copyPath.isEmpty(), !copy);
            const std::vector<DamagedCopy> copies = damagedCopies(QFileInfo(m_path).path(),
                                                                  QFileInfo(m_path).fileName());
            EXPECT_EQ(copies.size(), copy ? 1u : 0u);
            for (const DamagedCopy& c : copies) {
                EXPECT_TRUE(readFile(c.path) == state);
                QFile::remove(c.path);
            }
        }
    }

    QString m_path;
    std::vector<BoxDamage> m_reported;
};

// One 50-byte record, then twenty of 1,000,000 bytes (about 20 MB): the
// lengths that record bytes read as (a small length's high bytes, a key tag
// and a key length: 17 to 67 MB) lie inside the file, so a search that
// checksummed every candidate would run out after a few of them.
TEST_F(TornOrDamagedTest, AFlippedLengthBitIsDamageWhateverTheValuesHold)
{
    struct Sort {
        const char* name;
        bool random;
    };
    for (const BoxKind& kind : kStrictKinds) {
        for (const Sort sort : {Sort{"kayit", false}, Sort{"rastgele", true}}) {
            if (kind.encrypted && sort.random)
                continue; // an encrypted value reads as random bytes anyway
            SCOPED_TRACE(std::string(kind.name) + " " + sort.name);
            const QString name = QString::fromLatin1(kind.name) + QLatin1Char('_') + QLatin1String(sort.name);
            const BoxOptions options = strictOptions(kind);
            QStringList keys{QStringLiteral("ilk")};
            uint64_t state = 7;
            const QByteArray whole = filled(name, options, [&](Box& box) {
                box.put(QStringLiteral("ilk"), Record{{"ad", "Kira"}, {"tutar", 100}});
                for (int i = 0; i < 20; ++i) {
                    keys << QStringLiteral("g%1").arg(i, 2, 10, QLatin1Char('0'));
                    box.put(keys.back(), sort.random ? randomBytes(state, 1000000) : expenseLike(i, 1000000));
                }
            });
            const std::vector<qsizetype> at = frameOffsets(whole);
            ASSERT_EQ(at.size(), 21u);
            // (With recovery on, the cut is the same for every flip: once.)
            for (const auto& [frame, bit] :
                 std::vector<std::pair<int, int>>{{0, 28}, {1, 31}, {10, 25}, {19, 29}, {20, 30}}) {
                SCOPED_TRACE("frame " + std::to_string(frame) + ", bit " + std::to_string(bit));
                expect(name, options, flipped(whole, at[frame], bit), false, at[frame], keys.mid(0, frame),
                       frame == 10);
            }
        }
    }
}

// A box of 70 values of 1,000,000 random bytes: larger than the search may
// checksum. Damage is still refused, a torn last write of it still cut, and
// frames after a bad one that never check out, more of them than the search
// may checksum, are damage too.
TEST_F(TornOrDamagedTest, ABoxLargerThanTheSearchBudgetTellsTornFromDamaged)
{
    for (const BoxKind& kind : {kStrictKinds[0], kStrictKinds[3]}) {
        SCOPED_TRACE(kind.name);
        const QString name = QString::fromLatin1(kind.name) + QStringLiteral("_buyuk");
        const BoxOptions options = strictOptions(kind);
        QStringList keys;
        uint64_t state = 11;
        const QByteArray whole = filled(name, options, [&](Box& box) {
            for (int i = 0; i < 70; ++i) {
                keys << QStringLiteral("ek%1").arg(i, 2, 10, QLatin1Char('0'));
                box.put(keys.back(), randomBytes(state, 1000000));
            }
        });
        ASSERT_GT(whole.size(), BoxReadableEnd::kFrameSearchBudget);
        ASSERT_EQ(frameOffsets(whole).size(), 70u);
        const std::vector<qsizetype> at = frameOffsets(whole);
        const qsizetype last = at.back();
        const QStringList beforeLast = keys.mid(0, 69);

        // (Recovery off only: how a cut is made does not depend on the size.)
        expect(name, options, flipped(whole, at[1], 31), false, at[1], keys.mid(0, 1), false);
        // The last write cut short, or its second half read back as zeros.
        const qsizetype middle = (last + whole.size()) / 2 / 512 * 512;
        expect(name, options, whole.left(middle), true, last, beforeLast, false);
        expect(name, options, zeroed(whole, middle, whole.size()), true, last, beforeLast, false);
    }

    // Ten frames of 10 MB after a bad one, each with a byte changed: the
    // frames run on, but none checks out, and checksumming them all would
    // take more than the budget.
    const QString name = QStringLiteral("bozuk_zincir");
    const QByteArray head = filled(name, BoxOptions{}, [](Box& box) { box.put(QStringLiteral("a"), 1); });
    QByteArray state = head;
    state += test::sealedFrame(QByteArray("\x01\x01") + "b" + QByteArray(1, 3) + QByteArray(1, 1));
    state[head.size() + 3] = 0x40; // its length now runs past the end of the file
    for (int i = 0; i < 10; ++i) {
        QByteArray frame = test::sealedFrame(QByteArray("\x01\x02") + "c" + QByteArray::number(i)
                                             + QByteArray(1, static_cast<char>(boxcodec::ByteList))
                                             + QByteArray(10 << 20, 'v'));
        frame[frame.size() / 2] = 'w';
        state += frame;
    }
    // and a last frame cut short, so that they do not reach the end of the file
    state += QByteArray("\xff\xff\xff\x0f\x01\x01x", 7);
    ASSERT_GT(state.size() - head.size(), BoxReadableEnd::kFrameSearchBudget);
    expect(name, BoxOptions{}, state, false, head.size(), {QStringLiteral("a")}, false);
}

// A bit flip that makes a frame end exactly at the end of the file, with a
// run of zeros inside a later value: it reads like the last write with a
// sector that never reached the disk, but the frames after its real end
// check out.
TEST_F(TornOrDamagedTest, ALengthThatEndsAtTheEndOfTheFileOverZerosInALaterValueIsDamage)
{
    for (const BoxKind& kind : {kStrictKinds[0], kStrictKinds[1]}) {
        SCOPED_TRACE(kind.name);
        const QString name = QString::fromLatin1(kind.name) + QStringLiteral("_sifirli");
        const BoxOptions options = strictOptions(kind);
        const QByteArray whole = filled(name, options, [](Box& box) {
            box.put(QStringLiteral("a"), Record{{"ad", "Kira"}});
            box.put(QStringLiteral("b"), Record{{"ad", "Elektrik"}});
            box.put(QStringLiteral("ek"), Record::binary(std::vector<std::uint8_t>(3000, 0)));
            box.put(QStringLiteral("c"), Record{{"ad", "Su"}});
        });
        const std::vector<qsizetype> at = frameOffsets(whole);
        QByteArray state = whole;
        const uint32_t reachesTheEnd = static_cast<uint32_t>(whole.size() - at[1]);
        memcpy(state.data() + at[1], &reachesTheEnd, 4);
        expect(name, options, state, false, at[1], {QStringLiteral("a")});
    }
}

// After a power cut the first sector of the unconfirmed last write can read
// back as zeros while its later sectors reached the disk.
TEST_F(TornOrDamagedTest, TheHeadOfTheLastWriteReadBackAsZerosIsCutUnlessConfirmedFramesMayBeInIt)
{
    const Record big{{"not", std::string(3000, 'n')}};
    const std::vector<std::pair<BoxKey, Record>> batch{
        {QStringLiteral("t1"), Record{{"ad", "bir"}}}, {QStringLiteral("t2"), big}, {QStringLiteral("t3"), big}};
    const QStringList before{QStringLiteral("a"), QStringLiteral("b")};
    for (const BoxKind& kind : kStrictKinds) {
        SCOPED_TRACE(kind.name);
        const QString name = QString::fromLatin1(kind.name) + QStringLiteral("_bas");
        const BoxOptions options = strictOptions(kind);
        const uint32_t seed = seedOf(options);
        const auto head = [&](Box& box) {
            box.put(QStringLiteral("a"), 1);
            box.put(QStringLiteral("b"), Record{{"ad", "iki"}});
        };
        // A write that begins inside a sector (`aligned`: at a sector's start),
        // then `later` writes; the zeros run from the write's start to the end
        // of its sector.
        const auto made = [&](const std::function<void(Box&)>& write, bool aligned, int later) {
            QByteArray whole = filled(name, options, [&](Box& box) {
                head(box);
                write(box);
                for (int i = 0; i < later; ++i)
                    box.put(QStringLiteral("z%1").arg(i), big);
            });
            qsizetype start = frameOffsets(whole)[2];
            if (aligned) {
                const QByteArray pad = test::alignedAt(start, seed);
                whole = whole.left(start) + pad + whole.mid(start);
                start += pad.size();
            } else if (start % 512 == 0 || start % 512 > 500) {
                const QByteArray pad = test::paddingFrames(20, seed);
                whole = whole.left(start) + pad + whole.mid(start);
                start += pad.size();
            }
            return std::pair{test::zeroedToSectorEnd(whole, start), start};
        };
        const auto single = [&](Box& box) { box.put(QStringLiteral("ek"), big); };
        const auto several = [&](Box& box) { box.putAll(batch); };
        struct Case {
            const char* what;
            std::function<void(Box&)> write;
            bool aligned;
            int later;
            bool torn;
            bool copy = false; // the cut drops frames that check out
        };
        const std::vector<Case> cases{
            {"a single put, inside a sector", single, false, 0, true},
            {"a single put, from a sector's start", single, true, 0, true},
            // (The batch's frames after its marker check out.)
            {"a batch, its marker inside a sector", several, false, 0, true, true},
            // Bytes appended inside a sector that never reached the disk: no
            // sync followed them, so no later write was confirmed either (but
            // a disk that lies about its syncs may have confirmed them).
            {"a single put inside a sector, later writes after it", single, false, 2, true, true},
            // A whole sector of zeros with intact frames after it may be a
            // lost sector of confirmed writes: refused.
            {"a batch from a sector's start", several, true, 0, false},
            {"a single put from a sector's start, later writes after it", single, true, 2, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const auto [state, start] = made(c.write, c.aligned, c.later);
            expect(name, options, state, c.torn, start, before, true, c.copy);
        }
    }
}

// The last confirmed write ends 1 to 3 bytes before a sector boundary; a put
// or a batch is written after it, and maybe a put or a batch more (a deferred
// sync of two writes, or two unsynced ones before a flush), none of them
// synced; a power cut zeroes the first one's bytes in that first sector while
// the later sectors reached the disk. The boundary falls inside the write's
// length field, which then reads a wrong length (or 0): the write is cut as
// torn with the writes after it in every kind of box. A byte changed in it as
// well, or zeros over the frame before it too, is damage.
TEST_F(TornOrDamagedTest, ATornWriteWhoseLengthFieldASectorBoundaryCutsIsCut)
{
    const QStringList before{QStringLiteral("a"), QStringLiteral("b")};
    using Write = std::function<void(Box&)>;
    const Record later{{"not", std::string(700, 'z')}};
    const std::vector<std::pair<std::string, Write>> afters{
        {"", nullptr},
        {", a put after it", [&](Box& box) { box.put(QStringLiteral("z0"), later); }},
        {", a batch after it",
         [&](Box& box) {
             box.putAll({{QStringLiteral("z0"), later}, {QStringLiteral("z1"), Record{{"ad", "iki"}}}});
         }},
    };
    for (const BoxKind& kind : kStrictKinds) {
        SCOPED_TRACE(kind.name);
        const QString name = QString::fromLatin1(kind.name) + QStringLiteral("_sinirda");
        const BoxOptions options = strictOptions(kind);
        // The file with the write and `after`, and the offset of the write
        // once padding puts it `lost` bytes before a boundary.
        const auto made = [&](const Write& write, qsizetype lost, const Write& after) {
            return writtenBeforeBoundary(
                name, options,
                [&](Box& box) {
                    write(box);
                    if (after)
                        after(box);
                },
                lost);
        };
        for (const size_t size : {size_t(300), size_t(3000), size_t(70000)}) {
            const Record value{{"not", std::string(size, 'n')}};
            const Write single = [&](Box& box) { box.put(QStringLiteral("ek"), value); };
            const Write several = [&](Box& box) {
                box.putAll({{QStringLiteral("t1"), value}, {QStringLiteral("t2"), Record{{"ad", "bir"}}}});
            };
            for (const auto& [what, write] : {std::pair{"a put", single}, std::pair{"a batch", several}}) {
                for (const auto& [afterWhat, after] : afters) {
                    for (const qsizetype lost : {1, 2, 3}) {
                        SCOPED_TRACE(std::string(what) + " of " + std::to_string(size) + " bytes, "
                                     + std::to_string(lost) + " bytes zeros" + afterWhat);
                        const auto [whole, start] = made(write, lost, after);
                        // A copy when writes after it check out, or the frames
                        // of the batch after its marker.
                        const bool copy = after != nullptr || std::string(what) == "a batch";
                        expect(name, options, zeroed(whole, start, start + lost), true, start, before, true, copy);
                    }
                }
            }
        }
        const Record value{{"not", std::string(3000, 'n')}};
        const Write single = [&](Box& box) { box.put(QStringLiteral("ek"), value); };
        for (const auto& [afterWhat, after] : afters) {
            SCOPED_TRACE("a byte changed as well" + afterWhat);
            const auto [whole, start] = made(single, 1, after);
            QByteArray state = zeroed(whole, start, start + 1);
            state[start + 2000] = char(state[start + 2000] ^ 0x10);
            expect(name, options, state, false, start, before);
        }
        {
            SCOPED_TRACE("zeros over the end of the frame before it too, a put after it");
            const auto [whole, start] = made(single, 1, afters[1].second);
            const std::vector<qsizetype> at = frameOffsets(whole);
            const qsizetype previous = *(std::find(at.begin(), at.end(), start) - 1);
            expect(name, options, zeroed(whole, start - 2, start + 1), false, previous, before);
        }
    }
}

// The last write begins 1 or 2 bytes before a sector boundary; a power cut
// loses the sector from that boundary on while the write's first bytes and
// its later sectors reached the disk. Its length field then reads only the
// bytes before the boundary: torn in every kind of box, unless a later write
// follows it intact or those bytes do not agree with the length that ends it
// where the file ends.
TEST_F(TornOrDamagedTest, TheLastWriteThatLostTheSectorInsideItsLengthFieldIsCut)
{
    const QStringList before{QStringLiteral("a"), QStringLiteral("b")};
    for (const BoxKind& kind : kStrictKinds) {
        SCOPED_TRACE(kind.name);
        const QString name = QString::fromLatin1(kind.name) + QStringLiteral("_ikinci");
        const BoxOptions options = strictOptions(kind);
        // The file with a put of `size` bytes, `later` or not, and its offset
        // once padding puts it `kept` bytes before a boundary.
        const auto made = [&](size_t size, qsizetype kept, bool later) {
            return putBeforeBoundary(name, options, size, kept, later);
        };
        struct Case {
            size_t size;
            qsizetype kept;
            bool later;
            bool changed; // the byte before the boundary changed as well
            bool torn;
        };
        const std::vector<Case> cases{
            {300, 1, false, false, true},   {3000, 1, false, false, true}, {70000, 1, false, false, true},
            {70000, 2, false, false, true}, {3000, 1, true, false, false}, {70000, 2, true, false, false},
            {3000, 1, false, true, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE("a put of " + std::to_string(c.size) + " bytes, " + std::to_string(c.kept)
                         + " bytes before the boundary" + (c.later ? ", a put after it" : "")
                         + (c.changed ? ", the byte before the boundary changed" : ""));
            const auto [whole, start] = made(c.size, c.kept, c.later);
            QByteArray state = zeroed(whole, start + c.kept, std::min(start + c.kept + 512, whole.size()));
            if (c.changed)
                state[start + c.kept - 1] = char(state[start + c.kept - 1] ^ 0x04);
            expect(name, options, state, c.torn, start, before);
        }
    }
}

// The last frame reached the disk whole long ago and was changed since: its
// length field reads past the end of the file or short of the frame's end,
// its checksum or a byte of its key or value differs. A power cut never turns
// a byte that landed into another non-zero byte: none of these is a torn
// write, and the record is not dropped silently. The file ending inside that
// frame, or its last sector read back as zeros, still is one.
TEST_F(TornOrDamagedTest, ALastFrameChangedAfterItLandedIsDamage)
{
    const QStringList before{QStringLiteral("a"), QStringLiteral("b")};
    for (const BoxKind& kind : kStrictKinds) {
        SCOPED_TRACE(kind.name);
        const QString name = QString::fromLatin1(kind.name) + QStringLiteral("_son");
        const BoxOptions options = strictOptions(kind);
        const QByteArray whole = filled(name, options, [](Box& box) {
            box.put(QStringLiteral("a"), 1);
            box.put(QStringLiteral("b"), Record{{"ad", "iki"}});
            box.put(QStringLiteral("son"), Record{{"not", std::string(3000, 'n')}});
        });
        const qsizetype last = frameOffsets(whole).back();
        const uint32_t length = test::frameWord(whole, last);
        ASSERT_EQ(last + length, whole.size());
        const int highBit = 31 - std::countl_zero(length);
        struct Case {
            const char* what;
            QByteArray state;
            bool torn;
        };
        const std::vector<Case> cases{
            {"its length reads 4096 bytes longer", flipped(whole, last, 12), false},
            {"its length reads 1 GB longer", flipped(whole, last, 30), false},
            {"its length reads shorter", flipped(whole, last, highBit), false},
            {"its checksum changed", flipped(whole, whole.size() - 2, 3), false},
            {"a byte of its key changed", flipped(whole, last + 7, 1), false},
            {"a byte of its value changed", flipped(whole, last + 1500, 0), false},
            {"the file ends inside it", whole.left(last + 1700), true},
            {"its last sector zeros", zeroed(whole, (whole.size() - 1) / 512 * 512, whole.size()), true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            expect(name, options, c.state, c.torn, last, before);
        }
    }
}

// The last write (a put of 3 KB, 70 KB or 1 MB) begins 1 to 3 bytes before a
// sector boundary; a power cut zeroes those bytes of its length field and,
// besides them, another sector of it: one in its middle, or its last, partial
// one (the file's new length survived). Its checksum cannot match, but the
// length the zeros hide is the one that ends it where the file's data ends:
// torn in every kind of box. It is damage when a later write follows it
// intact, when the zeros from inside a sector make no whole sector, or when
// a byte where the last sector was lost is not zero.
TEST_F(TornOrDamagedTest, ALastWriteThatLostItsHeadAndAnotherSectorIsCut)
{
    const QStringList before{QStringLiteral("a"), QStringLiteral("b")};
    constexpr qsizetype kSector = 512;
    for (const BoxKind& kind : kStrictKinds) {
        SCOPED_TRACE(kind.name);
        const QString name = QString::fromLatin1(kind.name) + QStringLiteral("_bas_ve_sektor");
        const BoxOptions options = strictOptions(kind);
        // The file with a put of `size` bytes (and a put after it when
        // `later`), and its offset once padding puts it `lost` bytes before a
        // boundary; those bytes zeros.
        const auto made = [&](size_t size, qsizetype lost, bool later) {
            const auto [whole, start] = putBeforeBoundary(name, options, size, lost, later);
            return std::pair{zeroed(whole, start, start + lost), start};
        };
        for (const size_t size : {size_t(3000), size_t(70000), size_t(1000000)}) {
            for (const qsizetype lost : {1, 2, 3}) {
                const auto [state, start] = made(size, lost, false);
                const qsizetype middle = start + lost + 2 * kSector;
                const qsizetype end = state.size();
                SCOPED_TRACE("a put of " + std::to_string(size) + " bytes, " + std::to_string(lost) + " bytes zeros");
                {
                    SCOPED_TRACE("a middle sector zeros");
                    expect(name, options, zeroed(state, middle, middle + kSector), true, start, before);
                }
                {
                    SCOPED_TRACE("its last sector zeros");
                    expect(name, options, zeroed(state, (end - 1) / kSector * kSector, end), true, start, before);
                }
            }
        }
        for (const qsizetype lost : {1, 2}) {
            SCOPED_TRACE(std::to_string(lost) + " bytes zeros");
            const auto [state, start] = made(70000, lost, false);
            const qsizetype middle = start + lost + 2 * kSector;
            const qsizetype end = state.size();
            {
                SCOPED_TRACE("a middle sector zeros, a later write intact");
                const auto [withLater, at] = made(70000, lost, true);
                expect(name, options, zeroed(withLater, middle, middle + kSector), false, at, before);
            }
            {
                SCOPED_TRACE("zeros from inside a sector to its end");
                expect(name, options, zeroed(state, middle + 100, middle + kSector), false, start, before);
            }
            {
                SCOPED_TRACE("its last sector zeros but for a byte");
                QByteArray touched = zeroed(state, (end - 1) / kSector * kSector, end);
                touched[end - 2] = 'x';
                expect(name, options, touched, false, start, before);
            }
        }
    }
}

// A write whose length field a sector boundary cuts (1 byte zeros), or whose
// head is zeros from inside a sector to its end, is cut as torn with every
// write after it, also with recovery off; when 1, 10 or 1,000 records after
// it check out (writes that may have been confirmed), the file is copied
// aside first and the log says so. Only the newest copies stay.
TEST_F(TornOrDamagedTest, ACutThatDropsWritesThatCheckOutKeepsACopyFirst)
{
    const QStringList before{QStringLiteral("a"), QStringLiteral("b")};
    const Record value{{"not", std::string(3000, 'n')}};
    for (const BoxKind& kind : kStrictKinds) {
        SCOPED_TRACE(kind.name);
        const QString name = QString::fromLatin1(kind.name) + QStringLiteral("_sonrakiler");
        const BoxOptions options = strictOptions(kind);
        const uint32_t seed = seedOf(options);
        for (const int later : {1, 10, 1000}) {
            const QByteArray whole = filled(name, options, [&](Box& box) {
                box.put(QStringLiteral("a"), 1);
                box.put(QStringLiteral("b"), Record{{"ad", "iki"}});
                box.put(QStringLiteral("ek"), value);
                if (later == 1000) {
                    std::vector<std::pair<BoxKey, Record>> records;
                    for (int i = 0; i < later; ++i)
                        records.emplace_back(QStringLiteral("m%1").arg(i), Record{{"tutar", i}});
                    box.putAll(records);
                } else {
                    for (int i = 0; i < later; ++i)
                        box.put(QStringLiteral("m%1").arg(i), Record{{"tutar", i}});
                }
            });
            const qsizetype at = frameOffsets(whole)[2];
            for (const bool acrossField : {true, false}) {
                SCOPED_TRACE(std::to_string(later) + (acrossField ? " later, the field across" : " later, inside"));
                // The write 1 byte before a boundary, or 100 bytes after one.
                const qsizetype target = acrossField ? 511 : 100;
                qsizetype pad = (target - at % 512 + 512) % 512;
                if (pad < 10)
                    pad += 512;
                const QByteArray padded = whole.left(at) + test::paddingFrames(pad, seed) + whole.mid(at);
                const qsizetype start = at + pad;
                const QByteArray state = acrossField ? zeroed(padded, start, start + 1)
                                                     : test::zeroedToSectorEnd(padded, start);
                expect(name, options, state, true, start, before, true, true);
            }
        }
        // The log names the copy; an opening at every start keeps only the
        // newest copies.
        const QByteArray whole = filled(name, options, [&](Box& box) {
            box.put(QStringLiteral("a"), 1);
            box.put(QStringLiteral("ek"), value);
            box.put(QStringLiteral("z"), 2);
        });
        const QByteArray state = test::zeroedToSectorEnd(whole, frameOffsets(whole)[1]);
        ASSERT_LT(frameOffsets(whole)[1], 500);
        for (int start = 0; start < 5; ++start) {
            writeFile(m_path, state);
            m_reported.clear();
            QStringList warnings;
            {
                const WarningCapture capture;
                BoxStore::openBox(name, options)->close();
                warnings = capture.lines();
            }
            ASSERT_EQ(m_reported.size(), 1u);
            EXPECT_TRUE(m_reported[0].tornTail);
            const QString copy = QFileInfo(m_reported[0].copyPath).fileName();
            ASSERT_FALSE(copy.isEmpty());
            EXPECT_TRUE(warnings.contains(QStringLiteral("%1 kutusunun son yazması diske tam ulaşmamış; %2. bayttan "
                                                         "sonrası kesildi. Atılan kısımda sağlam kayıtlar da olduğu "
                                                         "için eski dosya %3 olarak saklandı.")
                                              .arg(name.toLower())
                                              .arg(frameOffsets(whole)[1])
                                              .arg(copy)))
                << warnings.join(QLatin1Char('\n')).toStdString();
        }
        const std::vector<DamagedCopy> copies = damagedCopies(QFileInfo(m_path).path(), QFileInfo(m_path).fileName());
        EXPECT_EQ(copies.size(), BoxStore::kKeptDamagedCopies);
        for (const DamagedCopy& c : copies) {
            EXPECT_TRUE(readFile(c.path) == state);
            QFile::remove(c.path);
        }
    }
}
