#pragma once
// Shared set-up of the drug tests: closed boxes around each test, and drug
// records as data packs carry them.
#include "common/print_qstring.h"
#include "common/test_support.h"
#include "core/record_fields.h"
#include "core/service_registry.h"
#include "drugs/drug_price_repository.h"
#include "drugs/paid_drug_repository.h"
#include "drugs/price_asset_support.h"
#include "storage/box.h"
#include "storage/safe_decode.h"

#include <gtest/gtest.h>

namespace rudo::test {

// The repositories and the corrupt-record counts are reset by the test main.
class DrugTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::closeAll();
        BoxStore::init(documentsDir());
    }
    void TearDown() override { BoxStore::closeAll(); }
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
    auto box = BoxStore::openBox(kPaidDrugsBox);
    for (const Record& m : maps)
        box->put(QString::fromStdString(m["barcode"].get<std::string>()), m);
}

} // namespace rudo::test
