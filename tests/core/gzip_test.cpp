/*
 * Checks unpacking and packing of gzip data, with zlib and a file of the gzip tool as the
 * references. Unpacking works in one call or through a stream that is fed pieces and then
 * finished, and both must join concatenated members. Damaged or shortened input has to raise an
 * error. The last tests compare the packer with zlib byte for byte and try the cap on the unpacked
 * size.
 */
#include "common/test_support.h"
#include "core/gzip.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace rudo;

namespace {
// One gzip member of `data`, made with zlib.
QByteArray gzipMember(const QByteArray& data)
{
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // wrapper.
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The buffer holds the worst case, so a single call with Z_FINISH can complete the member.
    QByteArray out(int(deflateBound(&z, uLong(data.size()))) + 32, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

QByteArray noise(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    // The fixed seed gives the same bytes on each run, and random bytes hardly compress.
    QRandomGenerator gen(42);
    for (char& c : b)
        c = char(gen.bounded(256));
    return b;
}

QByteArray readFixture(const QString& name)
{
    QFile f(test::fixture(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}
} // namespace

TEST(GzipTest, DecodesFilesOfTheGzipToolWithConcatenatedMembers)
{
    // Two members written one after the other by the gzip tool (the first with a
    // file name in its header).
    EXPECT_EQ(gunzip(readFixture(QStringLiteral("gzip/two_members.gz"))),
              QStringLiteral("Birinci parça: İlaç listesi\nİkinci parça: ÇĞÖŞÜ\n").toUtf8());
}

TEST(GzipTest, DecodesLargeAndEmptyMembersWholeOrPieceByPiece)
{
    // The noise keeps the packed input large, and the long run of one letter makes a little input
    // unfold into much output.
    const QByteArray big = noise(300 * 1024) + QByteArray(500 * 1024, 'a'); // output beyond one buffer
    // The empty member in the middle shows that a member without output does not end the decoding.
    const QByteArray stream = gzipMember(big) + gzipMember(QByteArray()) + gzipMember("son");
    const QByteArray expected = big + "son";
    EXPECT_EQ(gunzip(stream), expected);

    // With one byte at a time, each header and trailer is split across calls, so the state between
    // calls has to carry every part of the format.
    for (int piece : {1, 7, 4096}) {
        GunzipStream s;
        QByteArray out;
        // The last piece may be shorter than the others, hence the smaller of the two lengths.
        for (qsizetype i = 0; i < stream.size(); i += piece)
            out += s.feed(QByteArrayView(stream).sliced(i, std::min<qsizetype>(piece, stream.size() - i)));
        EXPECT_NO_THROW(s.finish()) << piece;
        EXPECT_EQ(out, expected) << piece;
    }
}

TEST(GzipTest, RefusesDataThatIsNotGzipOrCutShort)
{
    const QByteArray good = gzipMember("merhaba dünya merhaba dünya");
    QByteArray flipped = good;
    // The trailer has 8 bytes, the checksum first and then the length, so the sixth byte from the
    // end lies in the checksum.
    flipped[good.size() - 6] = char(flipped[good.size() - 6] ^ 0x55); // the CRC-32 of the trailer
    QByteArray zlibWrapped(64, Qt::Uninitialized);
    uLongf zlen = uLongf(zlibWrapped.size());
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(zlibWrapped.data()), &zlen, reinterpret_cast<const Bytef*>("abc"), 3),
              Z_OK);
    zlibWrapped.resize(qsizetype(zlen));

    const QByteArray bad[] = {
        QByteArray(),                  // nothing at all
        QByteArray("just some text"),  // not gzip
        zlibWrapped,                   // zlib, not gzip
        good.left(5),                  // header cut
        good.left(good.size() / 2),    // body cut
        good.left(good.size() - 1),    // trailer cut
        flipped,                       // checksum mismatch
        good + QByteArray("garbage!"), // a second "member" that is not gzip
        good + good.left(3),           // a second member cut short
    };
    // Each input must raise an error that has a message; returning normally is counted as a
    // failure with the size of the input.
    for (const QByteArray& b : bad) {
        try {
            gunzip(b);
            ADD_FAILURE() << "accepted " << b.size() << " bytes";
        } catch (const GzipError& e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
    try {
        gunzip(good.left(good.size() - 1));
    } catch (const GzipError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Gzip verisi eksik: dosya yarıda kesilmiş."));
    }
}

TEST(GzipTest, AStreamThatFailedStaysFailed)
{
    GunzipStream s;
    EXPECT_THROW(s.feed("not gzip"), GzipError);
    // The second piece is a valid member, yet it is refused: after an error the stream does not
    // start afresh.
    EXPECT_THROW(s.feed(gzipMember("x")), GzipError);
    EXPECT_THROW(s.finish(), GzipError);
}

TEST(GzipWriterTest, WritesTheSameMemberAsZlibAtLevelSixAndDecodesBack)
{
    for (const QByteArray& data : {QByteArray(), QByteArray("Sürüm metni"), noise(200000), QByteArray(300000, 'a')}) {
        SCOPED_TRACE(data.size());
        const QByteArray packed = gzip(data);
        // Equality of the packed bytes, not just of the content, ties the packer to the same
        // settings as the helper above, level 6 included.
        EXPECT_EQ(packed, gzipMember(data));
        EXPECT_EQ(gunzip(packed), data);
    }
}

TEST(GzipWriterTest, CappedDecodingRefusesALongerStreamAndKeepsAnExactFit)
{
    const QByteArray zeros(1 << 20, '\0');
    const QByteArray packed = gzip(zeros);
    // The cap is inclusive: exactly 1 MiB of zeros passes a cap of 1 MiB, and one byte less is
    // refused.
    EXPECT_EQ(gunzip(packed, zeros.size()), zeros);
    EXPECT_THROW(gunzip(packed, zeros.size() - 1), GzipError);
    EXPECT_THROW(gunzip(packed.left(packed.size() - 4), zeros.size()), GzipError); // cut short
}
