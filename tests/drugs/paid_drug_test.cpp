/*
 * Checks the paid-drug list from the decoding of one JSON record up to ranked and filtered search.
 * The record tests need only a JSON map, while the repository tests write maps into the drug and
 * meta boxes, load the shared repository from them and read back its list, lookups and meta. That
 * repository is a single instance, so a changed box shows in it only after another load. The index
 * tests skip the boxes and build an index straight from seven decoded drugs, which lets them pin
 * exact result orders.
 */
#include "drug_test_support.h"

#include "core/turkish_text.h"

using namespace rudo;
using test::drugMap;
using test::json;

using PaidDrugRecordTest = test::DrugTest;
using PaidDrugRepositoryTest = test::DrugTest;

// Decodes a full record, a bare one, one full of nulls and a row of malformed ones. A missing or
// null optional field takes its default, but a value of the wrong type throws RecordTypeError
// instead of being converted, so a text "1" is no rate. Barcode and name have no default and must
// be present as text.
TEST(PaidDrugRecordTest, ReadsFieldsDefaultsAndDiscountTiers)
{
    const PaidDrug full = PaidDrug::fromMap(json(R"({
        "inEk4a": false, "publicNo": "A12", "barcode": "8699001", "name": "PAROL 500 MG", "oldBarcodes": ["8690001"],
        "equivalentGroup": "E1", "trGroup": "T1", "category": "Kat", "listedOn": "2020-01-02",
        "activationDates": ["2020-01-02"], "deactivationDates": [], "paymentActive": false,
        "discounts": [0.1, null], "specialDiscount": 1, "pharmacistDiscount": "--- %", "activeSubstance": "PARASETAMOL",
        "atc": "N02BE01", "atcName": "parasetamol", "company": "Firma", "prescriptionType": "Normal",
        "eRxStatus": "Aktif", "sgkCodes": [{"code": "SGKF01", "name": "PARASETAMOL"}], "sgkMatch": "botanik",
        "note": "not"})"));
    EXPECT_FALSE(full.inEk4a);
    EXPECT_FALSE(full.paymentActive);
    EXPECT_EQ(full.oldBarcodes, QStringList{"8690001"});
    // The tiers sit in fixed slots. The input [0.1, null] fills slot 0, and the null in slot 1 and
    // the absent slots 2 and 3 all read as no rate, which is distinct from a rate of zero.
    EXPECT_EQ(full.discounts[0], 0.1);
    EXPECT_EQ(full.discounts[1], std::nullopt);
    EXPECT_EQ(full.discounts[2], std::nullopt);
    EXPECT_EQ(full.discounts[3], std::nullopt);
    // The JSON holds the integer 1 here, so whole numbers must be accepted where a fraction is
    // expected.
    EXPECT_EQ(full.specialDiscount, 1.0);
    ASSERT_EQ(full.sgkCodes.size(), 1u);
    EXPECT_EQ(full.sgkCodes[0], (SgkCode{"SGKF01", "PARASETAMOL", ""}));
    // The stored text for this match kind is "botanik", not the enumerator's name. Renaming the
    // enumerator must leave the stored spelling alone, or saved records lose their match.
    EXPECT_EQ(full.sgkMatch, SgkMatch::pharmacy);
    EXPECT_EQ(sgkMatchNote(SgkMatch::pharmacy),
              QStringLiteral("Kesin: barkod, eczane veritabanında kayıtlı güncel SGK etken madde koduyla eşleşti. "
                             "Veri tarihi İlaç Veritabanı künyesinde yazılıdır."));

    const PaidDrug bare = PaidDrug::fromMap(json(R"({"barcode": "1", "name": "X", "sgkMatch": "pharmacy",
                                                     "discounts": [0.1, 0.2, 0.3, 0.4, 0.5]})"));
    // Without the fields a drug counts as being on EK-4/A and as paid. Fixtures further down rely
    // on this by writing the two flags only where they are false.
    EXPECT_TRUE(bare.inEk4a);
    EXPECT_TRUE(bare.paymentActive);
    EXPECT_EQ(bare.category, QString());
    // "pharmacy" is the enumerator's name but no stored spelling, and an unknown spelling reads as
    // no match without making the record unreadable.
    EXPECT_EQ(bare.sgkMatch, std::nullopt);
    // Five rates were given. The fourth lands in the last slot checked here, and the surplus fifth
    // does not make the record fail.
    EXPECT_EQ(bare.discounts[3], 0.4);
    EXPECT_EQ(PaidDrug::fromMap(json(R"({"barcode": "1", "name": "X"})")).discounts[0], std::nullopt);

    // Null reads as absent; unknown fields are skipped.
    const PaidDrug nulls = PaidDrug::fromMap(json(R"({"barcode": "1", "name": "X", "inEk4a": null,
        "paymentActive": null, "publicNo": null, "category": null, "oldBarcodes": null, "discounts": null,
        "specialDiscount": null, "sgkCodes": null, "atc": null, "sgkMatch": null, "yeniAlan": [1, 2]})"));
    EXPECT_TRUE(nulls.inEk4a);
    EXPECT_TRUE(nulls.paymentActive);
    EXPECT_EQ(nulls.publicNo, QString());
    EXPECT_TRUE(nulls.oldBarcodes.isEmpty());
    EXPECT_EQ(nulls.specialDiscount, std::nullopt);
    EXPECT_EQ(nulls.atc, std::nullopt);
    EXPECT_TRUE(nulls.sgkCodes.empty());

    // Each of these makes the record unreadable.
    for (const char* bad :
         {R"({"barcode": "1"})", R"({"name": "X"})", R"({"barcode": null, "name": "X"})",
          R"({"barcode": 1, "name": "X"})", R"({"barcode": "1", "name": "X", "atc": 5})",
          R"({"barcode": "1", "name": "X", "specialDiscount": "1"})",
          R"({"barcode": "1", "name": "X", "discounts": ["0.1"]})",
          R"({"barcode": "1", "name": "X", "oldBarcodes": [1]})",
          R"({"barcode": "1", "name": "X", "sgkCodes": [{"code": "S"}]})",
          R"({"barcode": "1", "name": "X", "sgkCodes": ["S"]})", R"({"barcode": "1", "name": "X", "inEk4a": "true"})"})
        EXPECT_THROW(PaidDrug::fromMap(json(bad)), RecordTypeError) << bad;
}

// Rates are shown as percentages with a decimal comma, at most two decimals and no trailing zeros:
// 0.123456 becomes 12.3456 and then %12,35, while 0.2 gives %20. Only a complete year-month-day
// date is rearranged; other text, such as 2024-03 or a date already in Turkish order, comes back
// unchanged.
TEST(PaidDrugRecordTest, FormatsRatesAndDates)
{
    EXPECT_EQ(formatRate(0.125), QStringLiteral("%12,5"));
    EXPECT_EQ(formatRate(0.11), QStringLiteral("%11"));
    EXPECT_EQ(formatRate(0.2), QStringLiteral("%20"));
    EXPECT_EQ(formatRate(0.123456), QStringLiteral("%12,35"));
    EXPECT_EQ(formatRate(std::nullopt), QStringLiteral("—"));
    EXPECT_EQ(formatIsoDate(QStringLiteral("2024-03-05")), QStringLiteral("05.03.2024"));
    EXPECT_EQ(formatIsoDate(QStringLiteral("05.03.2024")), QStringLiteral("05.03.2024"));
    EXPECT_EQ(formatIsoDate(QStringLiteral("2024-03")), QStringLiteral("2024-03"));
}

TEST_F(PaidDrugRepositoryTest, LoadSkipsBadRecordsAndBadMetaAndAnswersLookups)
{
    test::putDrugs({
        drugMap("8690000000001", "ZETA",
                json(R"({"equivalentGroup": "G", "category": "B", "oldBarcodes": ["8690000000099"]})")),
        drugMap("8690000000002", "ALFA",
                json(R"({"equivalentGroup": "G", "category": "A", "prescriptionType": "Kırmızı"})")),
        drugMap("8690000000003", "YALNIZ", json(R"({"equivalentGroup": "H"})")),
        // Has the first drug's old barcode as its current one.
        drugMap("8690000000004", "BETA", json(R"({"oldBarcodes": ["8690000000001", "8690000000005"]})")),
    });
    auto box = BoxStore::box(kPaidDrugsBox);
    // This record has no name, so it is left out of the list and counted as corrupt, and the four
    // good ones still load.
    box->put(QStringLiteral("bad"), json(R"({"barcode": "bad"})"));
    // A tier label must be text, so the number 1 spoils the whole meta record. It is counted under
    // its own box name, apart from the drug records.
    BoxStore::openBox(kPaidDrugMetaBox)->put(QStringLiteral("meta"), json(R"({"discountTiers": [1]})"));

    auto& repo = PaidDrugRepository::instance();
    repo.ensureLoaded();
    EXPECT_TRUE(repo.isLoaded());
    EXPECT_EQ(repo.all().size(), 4u);
    EXPECT_EQ(CorruptRecords::counts().value(QStringLiteral("paid_drugs")), 1);
    EXPECT_EQ(repo.meta(), std::nullopt);
    EXPECT_EQ(CorruptRecords::counts().value(QStringLiteral("paid_drug_meta")), 1);

    // The empty entry stands for YALNIZ and BETA, which have no category. Prescription types are
    // treated differently: three drugs have none, yet no empty entry appears in that list.
    EXPECT_EQ(repo.categories(), (QStringList{"", "A", "B"}));
    EXPECT_EQ(repo.prescriptionTypes(), QStringList{"Kırmızı"});
    const PaidDrug zeta = *repo.lookupBarcode(QStringLiteral("8690000000001"));
    EXPECT_EQ(zeta.name, QStringLiteral("ZETA")); // its own barcode wins over BETA's old one
    EXPECT_EQ(repo.lookupBarcode(QStringLiteral("8690000000099"))->name, QStringLiteral("ZETA"));
    // A scanned 2D code: after the prefix "]d2" and the identifier 01 come the 14 digits
    // 08690000000005. Without the leading zero they are 8690000000005, an old barcode of BETA, and
    // the 1721 behind them plays no part in the lookup.
    EXPECT_EQ(repo.lookupBarcode(QStringLiteral("]d201086900000000051721"))->name, QStringLiteral("BETA"));
    EXPECT_EQ(repo.lookupBarcode(QStringLiteral("1234567")), std::nullopt);
    // ZETA and ALFA share group G, and a drug is not listed as its own equivalent, so one remains.
    // YALNIZ is alone in group H and BETA has no group, hence the two empty answers below.
    ASSERT_EQ(repo.equivalents(zeta).size(), 1u);
    EXPECT_EQ(repo.equivalents(zeta)[0].name, QStringLiteral("ALFA"));
    EXPECT_TRUE(repo.equivalents(*repo.lookupBarcode(QStringLiteral("8690000000003"))).empty());
    EXPECT_TRUE(repo.equivalents(*repo.lookupBarcode(QStringLiteral("8690000000004"))).empty());

    // A valid meta reads; a meta box value that is not a map counts as none.
    BoxStore::box(kPaidDrugMetaBox)
        ->put(QStringLiteral("meta"),
              json(R"({"builtAt": "2025-01-02", "discountTiers": ["a", "b"], "sources": [{"name": "TİTCK"}]})"));
    repo.load();
    ASSERT_TRUE(repo.meta());
    EXPECT_EQ(repo.meta()->builtAt, QStringLiteral("2025-01-02"));
    EXPECT_EQ(repo.meta()->sources, (std::vector<PaidDrugSource>{{"TİTCK", ""}}));
    // A clean load also clears the count left by the earlier bad meta, so the counts describe the
    // latest read and do not add up over time.
    EXPECT_FALSE(CorruptRecords::counts().contains(QStringLiteral("paid_drug_meta")));
    BoxStore::box(kPaidDrugMetaBox)->put(QStringLiteral("meta"), json("[1]"));
    repo.load();
    EXPECT_EQ(repo.meta(), std::nullopt);
    // Losing the meta does not touch the drugs, which are read independently of it.
    EXPECT_EQ(repo.all().size(), 4u);
}

// Whether the list may speak of EK-4/A: the meta decides when it says; else a
// list in which no drug is on EK-4/A (the e-prescription list alone) holds no
// reimbursement data.
TEST_F(PaidDrugRepositoryTest, ReimbursementDataComesFromTheMetaElseFromTheRows)
{
    // One combination of meta and rows with the expected answer. The flag anyOnEk4a decides only
    // the second drug, since the first is off EK-4/A in each case.
    struct Case {
        const char* meta; // nullptr: no meta record
        bool anyOnEk4a;
        bool known;
    };
    // The first four cases have no statement in the meta, so the answer follows the rows. In the
    // last two the meta contradicts the rows and wins both ways: false despite a drug on EK-4/A,
    // true without one.
    const Case cases[] = {
        {nullptr, false, false},
        {nullptr, true, true},
        {R"({"builtAt": "2025-06-09"})", false, false},
        {R"({"builtAt": "2025-06-09"})", true, true},
        {R"({"reimbursementData": false})", true, false},
        {R"({"reimbursementData": true})", false, true},
    };
    auto& repo = PaidDrugRepository::instance();
    for (const Case& c : cases) {
        BoxStore::openBox(kPaidDrugsBox)->clear();
        // For the second drug an empty map is enough to place it on EK-4/A, because an absent
        // inEk4a reads as true.
        test::putDrugs({drugMap("8690000000001", "DIS", json(R"({"inEk4a": false})")),
                        drugMap("8690000000002", "IC", json(c.anyOnEk4a ? "{}" : R"({"inEk4a": false})"))});
        auto metaBox = BoxStore::openBox(kPaidDrugMetaBox);
        if (c.meta)
            metaBox->put(QStringLiteral("meta"), json(c.meta));
        else
            metaBox->remove(QStringLiteral("meta"));
        repo.load();
        EXPECT_EQ(repo.hasReimbursementData(), c.known) << (c.meta ? c.meta : "no meta") << " " << c.anyOnEk4a;
    }
    // Text in place of the boolean is refused rather than taken as absent; otherwise the answer
    // would quietly fall back to the rows.
    EXPECT_THROW(PaidDrugMeta::fromMap(json(R"({"reimbursementData": "hayır"})")), RecordTypeError);
}

TEST_F(PaidDrugRepositoryTest, ReleaseKeepsTheListAndAnInstallReloadsIt)
{
    auto& repo = PaidDrugRepository::instance();
    // Never opened: empty and not loaded, so the next ensureLoaded tries again.
    repo.ensureLoaded();
    EXPECT_FALSE(repo.isLoaded());
    // Even before a load there is an index to search, so callers get an empty result instead of a
    // null pointer.
    EXPECT_TRUE(repo.index()->search(QString()).empty());

    // An empty open box: loaded, but the box stays open for the next install.
    BoxStore::openBox(kPaidDrugsBox);
    repo.ensureLoaded();
    EXPECT_TRUE(repo.isLoaded());
    // Releasing closes the box only when the list has drugs. With an empty list it stays open, as
    // the next check shows, whereas the same call after PAROL is loaded closes it.
    test::runTask(repo.releaseBox());
    EXPECT_TRUE(BoxStore::isBoxOpen(kPaidDrugsBox));

    test::putDrugs({drugMap("8690000000001", "PAROL")});
    repo.load();
    test::runTask(repo.releaseBox());
    EXPECT_FALSE(BoxStore::isBoxOpen(kPaidDrugsBox));
    // The box is closed now. Unlike the never-opened case at the top, a load here must not replace
    // the filled list with an empty one.
    repo.load(); // released: the list in memory stays
    EXPECT_EQ(repo.all().size(), 1u);

    // A data-pack install: open, write, load, release.
    const auto index = repo.index();
    auto box = test::runTask(PaidDrugRepository::openBox());
    box->put(QStringLiteral("8690000000002"), drugMap("8690000000002", "MAJEZİK"));
    repo.load();
    test::runTask(repo.releaseBox());
    EXPECT_FALSE(BoxStore::isBoxOpen(kPaidDrugsBox));
    EXPECT_TRUE(repo.lookupBarcode(QStringLiteral("8690000000002")));
    ASSERT_EQ(repo.index()->search(QStringLiteral("majezik")).size(), 1u);
    // A load puts a new index in place and leaves the old one as it was, so a holder still sees
    // PAROL alone while the repository already finds MAJEZİK.
    EXPECT_EQ(index->drugs().size(), 1u); // an index held across the load keeps its list
}

// The list read at start-up (each record decoded once, straight into the list,
// on a worker or not) holds the drugs of the decoded records in box order, and
// every search answers as an index built from them does.
TEST_F(PaidDrugRepositoryTest, TheStreamedAndTheBackgroundLoadGiveTheListOfTheDecodedRecords)
{
    // The stems mix dotted and dotless i, other Turkish letters, lower case and punctuation, so
    // the comparison covers folding and word splitting as well as plain names.
    const char* stems[] = {"PAROL", "MAJEZİK", "ıŞIK", "Çİlek", "ALFA-BETA", "İNTERFERON", "DELTA/2"};
    std::vector<Record> maps;
    for (int i = 0; i < 240; ++i) {
        // Multiplying by 7919 modulo 100000 gives 240 distinct numbers that do not rise steadily
        // with i: i = 12 gives 95028 and i = 13 gives 2947. Padded to ten digits after 869, each
        // makes a 13-digit barcode.
        const QString barcode = QStringLiteral("869%1").arg((i * 7919) % 100000, 10, 10, QLatin1Char('0'));
        Record m = drugMap(
            barcode.toUtf8().constData(),
            QStringLiteral("%1 %2 MG").arg(QString::fromUtf8(stems[i % 7])).arg(i % 13 * 50).toUtf8().constData());
        m["activeSubstance"] = i % 3 == 0 ? Record("PARASETAMOL") : Record(nullptr);
        m["company"] = i % 5 == 0 ? "ŞİFA İLAÇ" : "Öz Ecza";
        m["oldBarcodes"] = Record::array({QStringLiteral("868%1").arg(i, 10, 10, QLatin1Char('0')).toStdString()});
        maps.push_back(m);
    }
    test::putDrugs(maps);
    auto box = BoxStore::box(kPaidDrugsBox);
    // Two kinds of unreadable record: a value that is not a map, and a map without a name. Both
    // must be skipped and counted, giving 240 drugs out of 242 records.
    box->put(QStringLiteral("zz-bad-1"), Record("metin"));
    box->put(QStringLiteral("zz-bad-2"), json(R"({"barcode": "zz"})"));
    const PaidDrugIndex reference(decodeAll<PaidDrug>(box->values(), PaidDrug::fromMap, kPaidDrugsBox));

    // The queries pair with the generated rows: 8680000000007 is the old barcode of row 7,
    // 8690000007919 the current one of row 1, and "alfa beta" and "delta 2" have a space where the
    // names have a hyphen or slash. The empty query compares the full listing.
    const QStringList queries = {QString(),       "parol",         "PAROL 500",   "isik",    "IŞIK",
                                 "cilek",         "alfa beta",     "parasetamol", "sifa",    "öz",
                                 "8680000000007", "8690000007919", "50 mg",       "delta 2", "yok"};
    // Compares barcodes in order, not as sets, so a difference in box order or in ranking fails
    // too.
    const auto sameAsReference = [&](const PaidDrugRepository& repo) {
        std::vector<QString> got, want;
        for (const PaidDrug& d : repo.all())
            got.push_back(d.barcode);
        for (const PaidDrug& d : reference.drugs())
            want.push_back(d.barcode);
        EXPECT_EQ(got, want);
        for (const QString& q : queries) {
            const auto a = repo.index()->search(q);
            const auto b = reference.search(q);
            // Equal sizes must hold before the loop indexes both results. A failure here leaves
            // only this lambda, not the test that called it.
            ASSERT_EQ(a.size(), b.size()) << q.toStdString();
            for (std::size_t i = 0; i < a.size(); ++i)
                EXPECT_EQ(a[i]->barcode, b[i]->barcode) << q.toStdString() << " #" << i;
        }
    };

    auto& repo = PaidDrugRepository::instance();
    repo.load();
    EXPECT_EQ(repo.all().size(), 240u);
    EXPECT_EQ(CorruptRecords::counts().value(kPaidDrugsBox), 2);
    sameAsReference(repo);

    // On a worker: two callers at once share one read, and the second finds the list in place.
    ServiceRegistry::reset(QStringLiteral("PaidDrugRepository"));
    CorruptRecords::report(kPaidDrugsBox, 0);
    // The registry entry was reset, so this instance starts without a list and has to read the box
    // itself. Setting the corrupt count to 0 first makes the 2 expected below come from this read.
    auto& fresh = PaidDrugRepository::instance();
    EXPECT_FALSE(fresh.wantsBackgroundRead()); // 242 records: read at once where it is needed
    // Both tasks are created before either is waited for, so the second call arrives while no list
    // is installed yet. Waiting for the first before making the second would no longer test the
    // sharing.
    QCoro::Task<> first = fresh.ensureLoadedInBackground();
    QCoro::Task<> second = fresh.ensureLoadedInBackground();
    test::runTask(std::move(first));
    ASSERT_TRUE(fresh.isLoaded());
    const auto installed = fresh.index();
    test::runTask(std::move(second));
    // The same index object as before the second task finished, which shows that this task did not
    // build and install a list of its own.
    EXPECT_EQ(fresh.index(), installed);
    EXPECT_EQ(CorruptRecords::counts().value(kPaidDrugsBox), 2);
    sameAsReference(fresh);
}

namespace {
// Seven drugs, each placed for a particular rule. MİNOSET PLUS holds "PAROL" only in its company,
// ALFA TABLET PAROL has its substance only through an SGK code, and GAMA carries MİNOSET's old
// barcode digits as its substance. Changing a field here can shift the expected orders in both
// index tests.
std::vector<PaidDrug> searchFixture()
{
    const std::vector<Record> maps = {
        drugMap("8690000000010", "PAROL 500 MG TABLET", json(R"({"activeSubstance": "PARASETAMOL"})")),
        drugMap("8690000000011", "MİNOSET PLUS",
                json(R"({"activeSubstance": "PARASETAMOL", "oldBarcodes": ["8690000000010111"],
                 "company": "PAROL İLAÇ"})")),
        drugMap("8690000000012", "ALFA TABLET PAROL", json(R"({"inEk4a": true, "paymentActive": false,
                 "sgkCodes": [{"code": "SGKF01", "name": "PARASETAMOL"}]})")),
        drugMap("8690000000013", "ınterferon", json(R"({"inEk4a": false, "paymentActive": false})")),
        drugMap("8690000000014", "BETA", json(R"({"inEk4a": true, "paymentActive": false, "category": "K"})")),
        drugMap("8690000000015", "DELTA", json(R"({"inEk4a": false, "sgkCodes": [{"code": "S", "name": "N"}]})")),
        drugMap("8690000000016", "GAMA",
                json(R"({"activeSubstance": "8690000000010111", "prescriptionType": "Yeşil"})")),
    };
    std::vector<PaidDrug> drugs;
    for (const Record& m : maps)
        drugs.push_back(PaidDrug::fromMap(m));
    return drugs;
}

// The hits point at drugs held by the index, which must therefore outlive them; the returned names
// can be kept without it.
QStringList names(const std::vector<const PaidDrug*>& hits)
{
    QStringList out;
    for (const PaidDrug* d : hits)
        out << d->name;
    return out;
}
} // namespace

// Each word of the query has to occur somewhere in the drug, and the score only orders what
// matches. Equal scores fall back to the name order.
TEST(PaidDrugIndexTest, RanksBarcodeThenNameStartThenNameThenOtherFields)
{
    const PaidDrugIndex index(searchFixture());
    // Begins with the first token (50+10), both words in the name (10), only via substance/company (0).
    EXPECT_EQ(names(index.search(QStringLiteral("parol"))),
              (QStringList{"PAROL 500 MG TABLET", "ALFA TABLET PAROL", "MİNOSET PLUS"}));
    EXPECT_EQ(names(index.search(QStringLiteral("PAROL"))), names(index.search(QStringLiteral("parol"))));
    // First word begins the name, second only in the substance: 50, not 60; the others 0, by name.
    EXPECT_EQ(names(index.search(QStringLiteral("parol parasetamol"))),
              (QStringList{"PAROL 500 MG TABLET", "ALFA TABLET PAROL", "MİNOSET PLUS"}));
    // Here "tablet" begins neither name, but both names hold both words, so each scores 10 and the
    // name decides. MİNOSET PLUS drops out because none of its fields contains "tablet".
    EXPECT_EQ(names(index.search(QStringLiteral("tablet parol"))),
              (QStringList{"ALFA TABLET PAROL", "PAROL 500 MG TABLET"}));
    // An old barcode ranks its drug first, ahead of a drug that holds the digits elsewhere.
    EXPECT_EQ(names(index.search(QStringLiteral("8690000000010111"))), (QStringList{"MİNOSET PLUS", "GAMA"}));
    // "ı" folds to "i" in both.
    EXPECT_EQ(names(index.search(QStringLiteral("ınter"))), QStringList{"ınterferon"});
    EXPECT_EQ(names(index.search(QStringLiteral("İNTER"))), QStringList{"ınterferon"});
    // An SGK code is searchable like the other fields; this text occurs nowhere else in the drug.
    EXPECT_EQ(names(index.search(QStringLiteral("sgkf01"))), QStringList{"ALFA TABLET PAROL"});
}

TEST(PaidDrugIndexTest, FiltersAloneListDrugsInFoldedNameOrder)
{
    const PaidDrugIndex index(searchFixture());
    // Punctuation alone leaves no search words, so the query acts like an empty one and lists all
    // seven drugs.
    EXPECT_EQ(index.search(QStringLiteral(" -.,")).size(), 7u);
    PaidDrugFilter inactive;
    inactive.onlyInactive = true;
    // The drug ınterferon is unpaid too but is missing here: the filter wants drugs that are on
    // EK-4/A and not paid, and that one is off the list.
    EXPECT_EQ(names(index.search(QStringLiteral("?!"), inactive)), (QStringList{"ALFA TABLET PAROL", "BETA"}));

    PaidDrugFilter outsideUnmatched;
    outsideUnmatched.sgk = SgkFilter::unmatched;
    outsideUnmatched.ek4a = Ek4aFilter::outside;
    // Filters combine, so each must hold. DELTA and ınterferon are both outside EK-4/A, but DELTA
    // has an SGK code and is dropped.
    EXPECT_EQ(names(index.search(QString(), outsideUnmatched)), QStringList{"ınterferon"});

    // The filters are filled by position: category, prescription type, only inactive, SGK match,
    // EK-4/A. Reordering the fields of PaidDrugFilter would change what these rows mean.
    const struct {
        PaidDrugFilter filter;
        QStringList expected;
    } cases[] = {
        {{QStringLiteral("K"), std::nullopt, false, SgkFilter::any, Ek4aFilter::any}, {"BETA"}},
        {{std::nullopt, QStringLiteral("Yeşil"), false, SgkFilter::any, Ek4aFilter::any}, {"GAMA"}},
        {{std::nullopt, std::nullopt, false, SgkFilter::matched, Ek4aFilter::any}, {"ALFA TABLET PAROL", "DELTA"}},
        {{std::nullopt, std::nullopt, false, SgkFilter::any, Ek4aFilter::outside}, {"DELTA", "ınterferon"}},
        {{std::nullopt, std::nullopt, false, SgkFilter::matched, Ek4aFilter::only}, {"ALFA TABLET PAROL"}},
    };
    // With no query there is no score, so the folded name alone sets the order. In the last case
    // DELTA has an SGK code but is outside EK-4/A, which leaves ALFA TABLET PAROL.
    for (const auto& c : cases)
        EXPECT_EQ(names(index.search(QString(), c.filter)), c.expected);
}
