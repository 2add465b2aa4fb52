// The ICD-11 code-to-URI table: parsing, loading once, lookups and the two
// addresses.
#include "common/test_support.h"
#include "core/asset_store.h"
#include "core/service_registry.h"
#include "drugs/icd11_uri_repository.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace rudo;

namespace {

// Packs the bytes in a single deflate call with no loop, so the output buffer has to be large
// enough for the whole result from the start. It is then cut to the number of bytes really
// written; the zero filling behind them would otherwise become part of the asset.
QByteArray gzip(const QByteArray& data)
{
    z_stream z{};
    // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
    // own wrapper.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(data.size()))) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    return out;
}

// Points the asset store at a folder whose table holds these bytes.
void writeAsset(const QByteArray& bytes)
{
    const QString root = test::tempDir() + QStringLiteral("/assets");
    QDir().mkpath(root + QStringLiteral("/data"));
    QFile f(root + QStringLiteral("/data/rudo_icd11_uri.tsv.gz"));
    // A failed ASSERT leaves only this helper, not the test that called it; the test then goes on
    // with whatever asset root was set before.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    AssetStore::setRootOverride(root);
}

} // namespace

// Nine lines go in and four keys come out. The comment line is skipped although it holds a tab,
// and so are the empty line, the one that starts with its tab and the one without a tab. LF, CRLF
// and a lone CR all end a line. Values lose the blanks around them while keys keep theirs, so "
// 1B10" stays a key with two leading blanks.
TEST(Icd11UriTest, ParsesLinesOfEveryEndingAndSkipsTheRest)
{
    const auto table = Icd11UriRepository::parse(gzip(QByteArrayLiteral("# yorum\tsatırı\n"
                                                                        "1A00\t257068234  \r\n"
                                                                        "1A03.Y\t344162786/other\r"
                                                                        "\n"
                                                                        "  1B10\t111\n"
                                                                        "\tsekmeyle başlıyor\n"
                                                                        "sekmesiz satır\n"
                                                                        "1A00\t999\n"
                                                                        "XN8P1\t 12/unspecified ")));
    EXPECT_EQ(table.size(), 4);
    EXPECT_EQ(table.value(QStringLiteral("1A00")), QStringLiteral("999")); // the later line wins
    EXPECT_EQ(table.value(QStringLiteral("1A03.Y")), QStringLiteral("344162786/other"));
    EXPECT_EQ(table.value(QStringLiteral("  1B10")), QStringLiteral("111"));
    EXPECT_EQ(table.value(QStringLiteral("XN8P1")), QStringLiteral("12/unspecified"));

    EXPECT_TRUE(Icd11UriRepository::parse(QByteArrayLiteral("gzip değil")).isEmpty());
    EXPECT_TRUE(Icd11UriRepository::parse(gzip("1A00\t1\n").left(12)).isEmpty()); // cut short
    // One value that is not valid UTF-8 costs the whole table, including the good 1A00 line before
    // it.
    EXPECT_TRUE(Icd11UriRepository::parse(gzip("1A00\t1\n1A01\t\xff\xfe\n")).isEmpty());
    EXPECT_TRUE(Icd11UriRepository::parse({}).isEmpty());
}

// Starts two loads before waiting for either, then deletes the asset, so the later lookups can
// succeed only if both callers share the first read.
TEST(Icd11UriTest, LoadsOnceForEveryCallerAndLooksUpTrimmedUpperCaseCodes)
{
    writeAsset(gzip("1A00\t257068234\n  1B10\t111\n"));
    Icd11UriRepository& repo = Icd11UriRepository::instance();
    auto first = repo.ensureLoaded();
    auto second = repo.ensureLoaded();
    // Until the table is in, nothing, even for a code in the table. (The parse
    // on the worker may already be done: a finished job does not suspend.)
    if (!repo.isLoaded()) {
        EXPECT_EQ(repo.ek(QStringLiteral("1A00")), std::nullopt);
    }
    // A second read would now find no asset and leave an empty table.
    QFile::remove(test::tempDir() + QStringLiteral("/assets/data/rudo_icd11_uri.tsv.gz"));
    // The second caller is waited for first: it must finish with the table in place without
    // relying on the first task having been awaited.
    test::runTask(std::move(second));
    test::runTask(std::move(first));
    EXPECT_TRUE(repo.isLoaded());
    // The lookup trims and upper-cases its argument, so " 1a00 " finds "1A00". The stored key is
    // not changed, which is why "  1B10" cannot be reached by any spelling of the code.
    EXPECT_EQ(repo.ek(QStringLiteral(" 1a00 ")), QStringLiteral("257068234"));
    EXPECT_EQ(repo.ek(QStringLiteral("1B10")), std::nullopt); // stored with its blanks
    EXPECT_EQ(repo.ek(QStringLiteral("9Z99")), std::nullopt);
    test::runTask(repo.ensureLoaded()); // done at once, nothing read again
    EXPECT_EQ(repo.ek(QStringLiteral("1A00")), QStringLiteral("257068234"));
}

TEST(Icd11UriTest, BadOrMissingAssetGivesAnEmptyTable)
{
    // The first input has the gzip magic bytes but no valid stream behind them. The second unpacks
    // well, but 0xC3 must be followed by a UTF-8 continuation byte and 0x28 is none.
    for (const QByteArray& bytes : {QByteArrayLiteral("\x1f\x8b bozuk"), gzip("1A00\t\xc3\x28\n")}) {
        writeAsset(bytes);
        Icd11UriRepository& repo = Icd11UriRepository::instance();
        EXPECT_NO_THROW(test::runTask(repo.ensureLoaded()));
        EXPECT_TRUE(repo.isLoaded());
        EXPECT_EQ(repo.ek(QStringLiteral("1A00")), std::nullopt);
        // The table is loaded once per repository, so without this reset the next turn would only
        // see the empty table of this one. The instance is fetched again inside the loop for the
        // same reason.
        ServiceRegistry::resetForTests();
    }
    AssetStore::setRootOverride(test::tempDir() + QStringLiteral("/yok"));
    test::runTask(Icd11UriRepository::instance().ensureLoaded());
    EXPECT_TRUE(Icd11UriRepository::instance().isLoaded());
}

// Sets no root override and so depends on none being left over: with the "/yok" folder of the test
// above still in force, the table would be empty and both lookups would fail.
TEST(Icd11UriTest, BuiltInTableAndAddresses)
{
    Icd11UriRepository& repo = Icd11UriRepository::instance();
    test::runTask(repo.ensureLoaded());
    EXPECT_EQ(repo.ek(QStringLiteral("1A00")), QStringLiteral("257068234"));
    EXPECT_EQ(repo.ek(QStringLiteral("1a03.y")), QStringLiteral("344162786/other"));

    EXPECT_EQ(icd11Uri(QStringLiteral("257068234")), QStringLiteral("http://id.who.int/icd/release/11/mms/257068234"));
    EXPECT_EQ(icd11TarayiciBaglantisi(QStringLiteral("257068234")),
              QStringLiteral("https://icd.who.int/browse/latestrelease/mms/en#257068234"));
    // A residual code needs more than appending: "/mms" goes between the number and the suffix, so
    // 344162786/other becomes 344162786/mms/other. A plain number is appended as it is.
    EXPECT_EQ(icd11TarayiciBaglantisi(QStringLiteral("344162786/other")),
              QStringLiteral("https://icd.who.int/browse/latestrelease/mms/en#344162786/mms/other"));
}
