#pragma once
// Shared set-up of the drug tests: fresh repositories and closed boxes around
// each test, drug records as data packs carry them, and price assets written
// as gzip files under a test asset folder.
#include "common/test_support.h"
#include "core/asset_store.h"
#include "core/record_fields.h"
#include "drugs/drug_price_repository.h"
#include "drugs/paid_drug_repository.h"
#include "storage/box.h"
#include "storage/safe_decode.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <zlib.h>

namespace rudo::test {

inline void resetDrugState()
{
    BoxStore::closeAll();
    PaidDrugRepository::resetForTests();
    DrugPriceRepository::resetForTests();
    CorruptRecords::reset();
}

class DrugTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetDrugState();
        BoxStore::init(documentsDir());
    }
    void TearDown() override { resetDrugState(); }
};

inline Record json(const char* text) { return Record::parse(text); }

// A drug map with the two required fields and any further ones.
inline Record drugMap(const char* barcode, const char* name, Record extra = Record::object())
{
    Record m = Record::object();
    m["barcode"] = barcode;
    m["name"] = name;
    for (auto it = extra.begin(); it != extra.end(); ++it)
        m[it.key()] = it.value();
    return m;
}

// Stores the maps under their "barcode" in paid_drugs, as a data-pack install does.
inline void putDrugs(const std::vector<Record>& maps)
{
    auto box = BoxStore::openBox(PaidDrugRepository::kBoxName);
    for (const Record& m : maps)
        box->put(QString::fromStdString(m["barcode"].get<std::string>()), m);
}

inline QByteArray gzipBytes(const QByteArray& data)
{
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(data.size()))) + 32, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// Writes the bytes as the built-in price asset of a test asset folder and points
// the asset store at it.
inline void installPriceAsset(const QByteArray& fileBytes)
{
    const QString root = tempDir() + QStringLiteral("/assets");
    QDir().mkpath(root + QStringLiteral("/data"));
    QFile f(root + QStringLiteral("/data/rudo_prices.ndjson.gz"));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(fileBytes);
    f.close();
    AssetStore::setRootOverride(root);
}

// The asset from its text lines, gzip-compressed.
inline void installPriceLines(const QByteArray& text) { installPriceAsset(gzipBytes(text)); }

} // namespace rudo::test

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
