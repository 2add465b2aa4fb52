// The box file format: frames, checksums and the value encoding, pinned by
// hand-computed bytes.
#include "box_test_support.h"
#include "storage/box_cipher.h"
#include "storage/box_codec.h"
#include "storage/box_file.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QTimeZone>
#include <cmath>
#include <cstring>
#include <zlib.h>

using namespace rudo;
using test::BoxTest;

namespace {

// Little-endian builders of encoded values.
struct Bytes {
    // The bytes built so far. Every builder method appends here and returns the builder, so a
    // chain such as Bytes().u8(1).f64(3).b yields a finished array of nine bytes.
    QByteArray b;
    Bytes& u8(int v)
    {
        b.append(static_cast<char>(v));
        return *this;
    }
    Bytes& u16(uint16_t v)
    {
        // The integer is copied as it lies in memory, as u32 and f64 do too, so the output is
        // little-endian as long as the host is.
        b.append(reinterpret_cast<const char*>(&v), 2);
        return *this;
    }
    Bytes& u32(uint32_t v)
    {
        b.append(reinterpret_cast<const char*>(&v), 4);
        return *this;
    }
    Bytes& f64(double v)
    {
        b.append(reinterpret_cast<const char*>(&v), 8);
        return *this;
    }
    Bytes& text(const char* s)
    {
        // The length counts bytes, not characters, and no terminator is written: "çay" in UTF-8
        // gets length 4. Text with an embedded zero byte would stop at that byte, because strlen
        // ends there.
        u32(static_cast<uint32_t>(strlen(s)));
        b.append(s);
        return *this;
    }
};

Record decodeBytes(const QByteArray& b) { return boxcodec::decode(b.constData(), static_cast<size_t>(b.size())); }

// Encodes into a string and decodes that same string, so the result shows what a value becomes
// after being stored: numbers may lose precision, as the 2^53 case below relies on.
Record roundTrip(const Record& value)
{
    std::string out;
    boxcodec::encode(value, out);
    return boxcodec::decode(out.data(), out.size());
}

} // namespace

TEST_F(BoxTest, FramesHaveThePinnedBytes)
{
    auto box = BoxStore::openBox(QStringLiteral("g"));
    box->put(QStringLiteral("k"), true);
    box->put(5u, 3);
    box->put(QStringLiteral("m"), Record::parse(R"({"a":"b"})"));
    box->remove(QStringLiteral("k"));
    box->flush();
    // A frame starts with its total length, which counts itself and the checksum. For "k" = true
    // that is 4 (length) + 1 (key type) + 1 (key length) + 1 (key) + 2 (value) + 4 (checksum) =
    // 13, or 0d. The integer key 5 has type 0 and four bytes without a length, and its value 3 is
    // a type byte and a double, giving 22, or 16 in hex. The delete frame has no value at all,
    // hence 11.
    EXPECT_EQ(readFile(box->path()).toHex(),
              QByteArray("0d00000001016b0301b8fa328a"                               // "k" = true
                         "160000000005000000010000000000000840184395f3"             // 5 = 3
                         "1c00000001016d0b01000000040100000061040100000062eee6a230" // "m" = {"a":"b"}
                         "0b00000001016b2268d25d"));                                // delete "k"
}

TEST_F(BoxTest, HandWrittenFramesOpenAndTheLaterFrameOfAKeyWins)
{
    // The frames stand in a different order from the test above: "k" is set, "m" is set, "k" is
    // deleted, then 5 is set. Two live records remain, and the delete accounts for the one deleted
    // entry.
    writeFile(file(QStringLiteral("h.hive")),
              QByteArray::fromHex("0d00000001016b0301b8fa328a"
                                  "1c00000001016d0b01000000040100000061040100000062eee6a230"
                                  "0b00000001016b2268d25d"
                                  "160000000005000000010000000000000840184395f3"));
    auto box = BoxStore::openBox(QStringLiteral("h"));
    EXPECT_EQ(box->length(), 2);
    EXPECT_EQ(box->deletedEntries(), 1);
    EXPECT_EQ(box->get(5u), Record(3));
    EXPECT_EQ(box->get(QStringLiteral("m")), Record::parse(R"({"a":"b"})"));
    box->close();

    // Two frames for one key: the later one is the record.
    QByteArray twice = QByteArray::fromHex("0d00000001016b0301b8fa328a");
    // Letting the box write "k" = false supplies a second frame with a valid checksum. The file is
    // then rebuilt as the true frame followed by the false one; the box has to be closed first so
    // that the next opening reads the rebuilt file.
    box = BoxStore::openBox(QStringLiteral("t"));
    box->put(QStringLiteral("k"), false);
    box->close();
    twice += readFile(file(QStringLiteral("t.hive")));
    writeFile(file(QStringLiteral("t.hive")), twice);
    box = BoxStore::openBox(QStringLiteral("t"));
    EXPECT_EQ(box->get(QStringLiteral("k")), Record(false));
    // A frame replaced by a later one for the same key counts as a deleted entry, just as an
    // explicit delete does.
    EXPECT_EQ(box->deletedEntries(), 1);
}

TEST_F(BoxTest, AnEmptyFileIsAnEmptyBox)
{
    writeFile(file(QStringLiteral("e.hive")), {});
    auto box = BoxStore::openBox(QStringLiteral("e"));
    EXPECT_TRUE(box->isEmpty());
    EXPECT_EQ(box->deletedEntries(), 0);
}

TEST(BoxCodecTest, WritesTheTypeOfEachJsonValue)
{
    const auto enc = [](const Record& v) {
        std::string out;
        boxcodec::encode(v, out);
        // The size is passed explicitly because encodings contain zero bytes, at which a plain C
        // string conversion would stop.
        return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
    };
    EXPECT_EQ(enc(nullptr), Bytes().u8(0).b);
    // Integers are stored as doubles too; the type byte, 1 against 2 for floats, is what tells 3
    // from 3.0 when reading back.
    EXPECT_EQ(enc(3), Bytes().u8(1).f64(3).b);
    EXPECT_EQ(enc(2.5), Bytes().u8(2).f64(2.5).b);
    EXPECT_EQ(enc(true), Bytes().u8(3).u8(1).b);
    EXPECT_EQ(enc("çay"), Bytes().u8(4).text("çay").b);
    EXPECT_EQ(enc(Record::binary({1, 2})), Bytes().u8(5).u32(2).u8(1).u8(2).b);
    EXPECT_EQ(enc(Record::parse("[1,\"a\"]")), Bytes().u8(10).u32(2).u8(1).f64(1).u8(4).text("a").b);
    EXPECT_EQ(enc(Record::parse("[]")), Bytes().u8(10).u32(0).b);
    // Map entries keep their insertion order, "b" before "a", and each key carries its own type
    // byte, 4 for text, before its length.
    EXPECT_EQ(enc(Record::parse(R"({"b":null,"a":false})")),
              Bytes().u8(11).u32(2).u8(4).text("b").u8(0).u8(4).text("a").u8(3).u8(0).b);
    EXPECT_THROW(enc(Record(Record::value_t::discarded)), StorageError);
}

TEST(BoxCodecTest, RoundTripsNumbersAndKeepsMapOrder)
{
    const Record three = roundTrip(3);
    // The type is checked apart from the value because comparing JSON numbers ignores the
    // difference between integer and float: 3 equals 3.0.
    EXPECT_TRUE(three.is_number_integer());
    EXPECT_EQ(three, Record(3));
    // A double has 53 significant bits, so 2^53 + 1 = 9007199254740993 cannot be held and comes
    // back as 9007199254740992. Integers up to 2^53 in magnitude survive exactly.
    EXPECT_EQ(roundTrip((int64_t(1) << 53) + 1), Record(int64_t(1) << 53));
    EXPECT_EQ(roundTrip(-(int64_t(1) << 53)), Record(-(int64_t(1) << 53)));
    const Record two = roundTrip(2.0);
    EXPECT_TRUE(two.is_number_float());
    EXPECT_EQ(two.get<double>(), 2.0);
    EXPECT_TRUE(std::isnan(roundTrip(std::nan("")).get<double>()));

    const Record map = Record::parse(R"({"z":1,"a":{"y":[1,2.5,"x",null],"b":true},"m":"ı"})");
    const Record back = roundTrip(map);
    EXPECT_EQ(back.dump(), map.dump());
    std::vector<std::string> order;
    for (auto it = back.begin(); it != back.end(); ++it)
        order.push_back(it.key());
    EXPECT_EQ(order, (std::vector<std::string>{"z", "a", "m"}));

    // A large map keeps its order too.
    Record big = Record::object();
    // The keys go in as "199", "198" down to "0", an order that sorting by text or by number would
    // change, so a decoder that sorts would fail the comparison of the dumps.
    for (int i = 0; i < 200; ++i)
        big[std::to_string(199 - i)] = i;
    EXPECT_EQ(roundTrip(big).dump(), big.dump());
}

TEST(BoxCodecTest, ReadsEveryTypeIdOfTheFormat)
{
    const qint64 day = 86400000;
    // Local dates depend on the machine's time zone, so the expected text is computed through Qt
    // instead of being written out; the UTC case can use a fixed string.
    const QString localEpoch = QDateTime::fromMSecsSinceEpoch(day).toLocalTime().toString(Qt::ISODateWithMs);
    struct Case {
        const char* what;
        QByteArray bytes;
        Record expected;
    };
    // Some cases convert rather than copy. An integer is cut towards zero (-7.9 gives -7), and a
    // non-zero bool byte is true. Map keys that are not text become text, so 2 turns into "2".
    // Links yield their keys and drop the name "kutu". A big integer too large for 64 bits stays
    // text. The colour's components 1, 1, 0.5 and 0 become the bytes FF, FF, 80 and 00, since 0.5
    // * 255 = 127.5 rounds up to 128. Id 21 announces a 16-bit id, here 233, which reads like the
    // one-byte 233.
    const Case cases[] = {
        {"null", Bytes().u8(0).b, nullptr},
        {"integer truncates", Bytes().u8(1).f64(-7.9).b, -7},
        {"float", Bytes().u8(2).f64(1.5).b, 1.5},
        {"bool", Bytes().u8(3).u8(2).b, true},
        {"text", Bytes().u8(4).text("eczane").b, "eczane"},
        {"bytes", Bytes().u8(5).u32(3).u8(0).u8(255).u8(7).b, Record::binary({0, 255, 7})},
        {"int list", Bytes().u8(6).u32(2).f64(1).f64(2).b, Record::parse("[1,2]")},
        {"float list", Bytes().u8(7).u32(1).f64(0.5).b, Record::parse("[0.5]")},
        {"bool list", Bytes().u8(8).u32(2).u8(1).u8(0).b, Record::parse("[true,false]")},
        {"text list", Bytes().u8(9).u32(2).text("a").text("b").b, Record::parse(R"(["a","b"])")},
        {"any list", Bytes().u8(10).u32(2).u8(0).u8(4).text("x").b, Record::parse(R"([null,"x"])")},
        {"map with other keys",
         Bytes().u8(11).u32(3).u8(1).f64(2).u8(3).u8(1).u8(3).u8(0).u8(0).u8(4).text("t").u8(0).b,
         Record::parse(R"({"2":true,"false":null,"t":null})")},
        {"links", Bytes().u8(12).u32(2).u8(4).b.append("kutu") + Bytes().u8(0).u32(3).u8(1).u8(1).b.append("a"),
         Record::parse(R"([3,"a"])")},
        {"int set", Bytes().u8(13).u32(1).f64(4).b, Record::parse("[4]")},
        {"float set", Bytes().u8(14).u32(1).f64(4.25).b, Record::parse("[4.25]")},
        {"text set", Bytes().u8(15).u32(1).text("s").b, Record::parse(R"(["s"])")},
        {"date without zone", Bytes().u8(16).f64(day).b, localEpoch.toStdString()},
        {"big integer", Bytes().u8(17).u8(3).b.append("-42"), -42},
        {"huge big integer", Bytes().u8(17).u8(25).b.append("1234567890123456789012345"), "1234567890123456789012345"},
        {"utc date", Bytes().u8(18).f64(day + 5).u8(1).b, "1970-01-02T00:00:00.005Z"},
        {"local date", Bytes().u8(18).f64(day).u8(0).b, localEpoch.toStdString()},
        {"any set", Bytes().u8(19).u32(1).u8(3).u8(1).b, Record::parse("[true]")},
        {"duration", Bytes().u8(20).f64(1500).b, 1500},
        {"colour",
         Bytes()
             .u8(232)
             .u8(5)
             .u8(0)
             .u8(2)
             .f64(1)
             .u8(1)
             .u8(2)
             .f64(1)
             .u8(2)
             .u8(2)
             .f64(0.5)
             .u8(3)
             .u8(2)
             .f64(0)
             .u8(4)
             .u8(4)
             .text("srgb")
             .b,
         int64_t(0xFFFF8000)},
        {"time of day", Bytes().u8(233).f64(615).b, 615},
        {"16-bit id", Bytes().u8(21).u16(233).f64(61).b, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing dumps instead of records also catches a wrong number type, since 1 and 1.0 are
        // equal as records but print differently.
        EXPECT_EQ(decodeBytes(c.bytes).dump(), c.expected.dump());
        EXPECT_EQ(boxcodec::validate(c.bytes.constData(), static_cast<size_t>(c.bytes.size())),
                  boxcodec::DecodeFault::None);
    }
}

TEST(BoxCodecTest, RefusesUnknownTypesAndCutValues)
{
    // An unknown id must be noticed in all three places it can stand: as the leading byte, as the
    // 16-bit id after 21, and inside a list.
    const QByteArray unknown[] = {Bytes().u8(99).b, Bytes().u8(21).u16(300).b, Bytes().u8(10).u32(1).u8(31).b};
    for (const QByteArray& b : unknown) {
        EXPECT_THROW(decodeBytes(b), StorageError);
        EXPECT_EQ(boxcodec::validate(b.constData(), static_cast<size_t>(b.size())), boxcodec::DecodeFault::UnknownType);
    }
    // In order: no bytes at all, a number with one of its eight bytes, a text that promises ten
    // bytes and holds three, a list that claims 4294967295 elements and has none, and a map key
    // without its value. The list shows that a count has to be checked against the bytes that
    // remain.
    const QByteArray cut[] = {Bytes().b, Bytes().u8(1).u8(0).b, Bytes().u8(4).u32(10).b.append("abc"),
                              Bytes().u8(10).u32(0xFFFFFFFF).b, Bytes().u8(11).u32(1).u8(4).text("k").b};
    for (const QByteArray& b : cut) {
        EXPECT_THROW(decodeBytes(b), StorageError);
        EXPECT_EQ(boxcodec::validate(b.constData(), static_cast<size_t>(b.size())), boxcodec::DecodeFault::Cut);
    }
    // Absurd nesting is a damaged value, not a crash.
    QByteArray deep;
    // Each round opens a list with one element, and the null after the loop closes the innermost.
    // No byte is missing, so the exception has to come from the depth, not from a cut value.
    for (int i = 0; i < 100000; ++i)
        deep += Bytes().u8(10).u32(1).b;
    deep += Bytes().u8(0).b;
    EXPECT_THROW(decodeBytes(deep), StorageError);
}

TEST_F(BoxTest, AFrameWithAnUnknownKeyTypeOrValueTypeFailsTheOpening)
{
    // Valid checksums, damaged contents: an error even with crash recovery on,
    // and the file stays as it was.
    const QByteArray good = test::sealedFrame(Bytes().u8(1).u8(1).b.append("a") + Bytes().u8(0).b);
    const QByteArray damaged[] = {
        test::sealedFrame(Bytes().u8(2).u8(1).b.append("a") + Bytes().u8(0).b),        // key type 2
        test::sealedFrame(Bytes().u8(1).u8(1).b.append("a") + Bytes().u8(77).b),       // type id 77
        test::sealedFrame(Bytes().u8(1).u8(1).b.append("a") + Bytes().u8(4).u32(5).b), // cut text
        test::sealedFrame(Bytes().u8(1).u8(9).b.append("a")),                          // cut key
    };
    for (const QByteArray& bad : damaged) {
        // An intact frame comes first, so the fault is met after a record has already been
        // readable. Cutting the file back to that record would lose the evidence, which the next
        // checks rule out, along with a lock file left behind by the failed opening.
        writeFile(file(QStringLiteral("d.hive")), good + bad);
        EXPECT_THROW(BoxStore::openBox(QStringLiteral("d")), StorageError);
        EXPECT_EQ(readFile(file(QStringLiteral("d.hive"))), good + bad);
        EXPECT_FALSE(QFile::exists(file(QStringLiteral("d.lock"))));
    }
    EXPECT_EQ(QDir(dir()).entryList({QStringLiteral("*corrupt*")}, QDir::Files).size(), 0);
}

TEST(BoxCrcTest, AgreesWithZlibForEveryLengthAndSeed)
{
    std::vector<unsigned char> data(4096 + 3);
    // The xorshift generator below starts from a fixed number, so a failure can be repeated. The
    // start must not be zero, because xorshift would then produce nothing but zeros.
    uint32_t x = 2463534242u;
    for (auto& b : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<unsigned char>(x);
    }
    for (uint32_t seed : {0u, 0xFFFFFFFFu, 0x1234ABCDu}) {
        for (size_t offset : {0u, 1u, 3u}) {
            // Lengths run one by one up to 300, then in steps of 97 up to 4083. Together with the
            // offsets 0, 1 and 3 this covers short tails and unaligned starts without testing
            // thousands of lengths for each seed.
            for (size_t length = 0; length + offset <= data.size(); length += (length < 300 ? 1 : 97)) {
                const uLong expected = crc32(seed, data.data() + offset, static_cast<uInt>(length));
                ASSERT_EQ(boxCrc32(seed, data.data() + offset, length), expected)
                    << seed << " " << offset << " " << length;
            }
        }
    }
#if defined(__x86_64__)
    // Where the processor has the instruction, the accelerated path must be in use; otherwise the
    // comparison above would have tested just the plain one.
    if (__builtin_cpu_supports("pclmul")) {
        EXPECT_TRUE(boxCrc32Accelerated());
    }
#endif
}

TEST(BoxCrcTest, TheSeedOfAChecksumIsFoundFromTheChecksum)
{
    // The literal macro takes its size from the array, so the zero bytes near the start are part
    // of the data.
    const QByteArray data = QByteArrayLiteral("\x2a\x00\x00\x00\x01\x02k0 and some bytes of a value \xff\x80");
    for (uint32_t seed : {0u, 1u, 0xFFFFFFFFu, 0x80000000u, 0x1234ABCDu}) {
        for (qsizetype length : {qsizetype(0), qsizetype(1), qsizetype(4), data.size()}) {
            const uint32_t crc = boxCrc32(seed, data.constData(), static_cast<size_t>(length));
            // For fixed data, each step of a CRC can be undone, so one checksum belongs to exactly
            // one seed. With length 0 the checksum is the seed itself.
            EXPECT_EQ(boxCrc32Seed(data.constData(), static_cast<size_t>(length), crc), seed) << seed << " " << length;
        }
    }
}

TEST_F(BoxTest, LargeValuesAreWrittenWithTheBytesOfTheOneBufferEncoding)
{
    // Large values are written from where their parts lie (lazy boxes),
    // from the value store, or encrypted in chunks: the frames must hold
    // exactly the one-buffer encoding, also across chunk and block edges.
    const auto filled = [](size_t n, int salt) {
        std::string s(n, '\0');
        for (size_t i = 0; i < n; ++i)
            s[i] = static_cast<char>((i * 131 + static_cast<size_t>(salt)) >> 3);
        return s;
    };
    const std::string bin = filled(BoxFile::kSealChunk * 2 + 4099, 7);
    // The sizes are chosen around the edges: the binary runs past two seal chunks, one text is a
    // single byte longer than a chunk, and another is exactly kReferFrom bytes long.
    Record large{
        {"metin", filled(70001, 1)},
        {"bayt", Record::binary(std::vector<std::uint8_t>(bin.begin(), bin.end()))},
        {"liste", Record::array({"kısa", filled(5000, 2), 3.5, nullptr, filled(boxcodec::Pieces::kReferFrom, 3)})},
        {"iç", Record{{"uzun", filled(BoxFile::kSealChunk + 1, 4)}, {"n", 12}}}};
    const std::vector<std::pair<BoxKey, Record>> batch = {
        {QStringLiteral("a"), "önce"}, {QStringLiteral("büyük"), large}, {7u, Record::array({1, filled(4100, 5)})}};

    const QByteArray key(32, 'K');
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    for (const bool encrypted : {false, true}) {
        for (const bool lazy : {false, true}) {
            SCOPED_TRACE(QStringLiteral("şifreli %1, tembel %2").arg(encrypted).arg(lazy).toStdString());
            BoxOptions options;
            if (encrypted)
                options.encryptionKey = key;
            options.lazy = lazy;
            const QString name = QStringLiteral("tek%1%2").arg(encrypted).arg(lazy);
            auto box = BoxStore::openBox(name, options);
            // This frame puts the batch somewhere other than the start of the file. The batch
            // writes "a" again, so the file must hold both frames, in the order they were written.
            box->put(QStringLiteral("a"), 0);
            box->putAll(batch);
            const QByteArray bytes = readFile(box->path());
            // An encrypted box starts its checksums from the CRC of the key's SHA-256 digest, a
            // plain one from 0. The same seed applies to the batch marker and to the record
            // frames.
            const uint32_t seed = encrypted ? static_cast<uint32_t>(
                                      crc32(0, reinterpret_cast<const Bytef*>(digest.constData()), 32))
                                            : 0;
            BoxCipher cipher(key);

            // Each frame: its length, key, value and checksum; the value (after
            // decryption) is the value's encoding in one buffer.
            std::vector<std::pair<BoxKey, Record>> expected = {{QStringLiteral("a"), 0}};
            expected.insert(expected.end(), batch.begin(), batch.end());
            qsizetype at = 0;
            for (size_t index = 0; index < expected.size(); ++index) {
                const auto& [k, v] = expected[index];
                if (index == 1) {
                    // The batch's marker, before its first frame: a delete of the
                    // reserved key that gives the length of the batch's frames.
                    uint32_t markerLength;
                    memcpy(&markerLength, bytes.constData() + at, 4);
                    // The literal is split because a hex escape takes in all hex digits that
                    // follow: in "\x01batch:" the b and a would become part of it. The number
                    // counts the bytes after the marker up to the end of the file, which works
                    // because the batch was written last. With 900 such bytes, the key has 1 + 6 +
                    // 3 = 10 bytes and the whole marker 4 + 2 + 10 + 4 = 20.
                    const QByteArray key = QByteArray("\x01")
                                           + "batch:" + QByteArray::number(bytes.size() - at - markerLength);
                    const QByteArray marker = Bytes().u32(markerLength).u8(1).u8(static_cast<int>(key.size())).b + key;
                    ASSERT_EQ(markerLength, static_cast<uint32_t>(marker.size() + 4));
                    ASSERT_EQ(bytes.mid(at, marker.size()), marker);
                    uint32_t stored;
                    memcpy(&stored, bytes.constData() + at + marker.size(), 4);
                    EXPECT_EQ(stored, crc32(seed, reinterpret_cast<const Bytef*>(marker.constData()), marker.size()));
                    at += markerLength;
                }
                ASSERT_LE(at + 4, bytes.size());
                uint32_t length;
                memcpy(&length, bytes.constData() + at, 4);
                ASSERT_LE(at + length, bytes.size());
                const char* frame = bytes.constData() + at;
                // Keys are compared unencrypted in both modes. The length byte of a text key
                // counts UTF-8 bytes, so "büyük" has 7, not 5.
                QByteArray header = k.isInt() ? Bytes().u8(0).u32(k.intValue()).b
                                              : Bytes().u8(1).u8(static_cast<int>(k.text().toUtf8().size())).b
                                                    + k.text().toUtf8();
                EXPECT_EQ(QByteArray(frame + 4, header.size()), header);
                uint32_t stored;
                memcpy(&stored, frame + length - 4, 4);
                // The checksum covers everything before it, the length field included, and in an
                // encrypted box it is taken over the encrypted bytes.
                EXPECT_EQ(stored, crc32(seed, reinterpret_cast<const Bytef*>(frame), length - 4));
                const char* value = frame + 4 + header.size();
                // The 8 is the length field plus the checksum. For "a" = 0 in a plain box, 20 - 8
                // - 3 leaves the 9 bytes of an encoded integer.
                const size_t valueLength = length - 8 - static_cast<size_t>(header.size());
                std::string plain;
                boxcodec::encode(v, plain);
                if (encrypted) {
                    ASSERT_EQ(valueLength, BoxCipher::encryptedSize(plain.size()));
                    // The buffer is as large as the encrypted value; decrypt returns the plain
                    // length, to which the string is then shortened.
                    std::string decrypted(valueLength, '\0');
                    const long long n = cipher.decrypt(value, valueLength, decrypted.data());
                    ASSERT_EQ(n, static_cast<long long>(plain.size()));
                    decrypted.resize(static_cast<size_t>(n));
                    EXPECT_TRUE(decrypted == plain);
                } else {
                    EXPECT_TRUE(std::string(value, valueLength) == plain);
                }
                at += length;
            }
            // Ending exactly at the file's size proves that nothing follows the last expected
            // frame.
            EXPECT_EQ(at, bytes.size());
            box->close();
            // Reopening with the same options makes the box read the large value back from its
            // file, through decryption or lazy loading where those are on.
            box = BoxStore::openBox(name, options);
            EXPECT_EQ(box->get(QStringLiteral("büyük")), large);
            EXPECT_EQ(box->get(7u), batch[2].second);
        }
    }
}
