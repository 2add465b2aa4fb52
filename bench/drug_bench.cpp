// Drug list: ranked search over 20,000 generated drugs in eight query classes
// (median and worst per class, against a linear scan of the pre-folded names
// testing each token with contains), and loading at start-up (open + load +
// release of the drug box; the price seed from a 20,000-price asset), against a
// raw read of the same box file and a plain gunzip of the asset; and the price
// load of a later start, against the box engine's own read of the price box.
#include "bench_support.h"
#include "core/asset_store.h"
#include "core/gzip.h"
#include "core/service_registry.h"
#include "core/turkish_text.h"
#include "drugs/drug_price_repository.h"
#include "drugs/paid_drug_repository.h"
#include "storage/box.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <random>
#include <zlib.h>

using namespace rudo;
using rudo::bench::run;

namespace {

using bench::Clock;
using bench::median;
using bench::msSince;

// The search benchmarks index the generated lists with fixed strides, the furthest being
// barcodes[5 * 3331], so the scaled count has to stay above 16,655.
const int kDrugs = bench::scaled(20000);
constexpr int kRepeats = 15; // runs of each query

// The release starts after the seed has finished, so one timed run of this task covers both steps
// in order.
QCoro::Task<> seedAndRelease()
{
    co_await seedDrugPricesFromAsset();
    co_await DrugPriceRepository::instance().releaseBox();
}

QCoro::Task<> releaseDrugs() { co_await PaidDrugRepository::instance().releaseBox(); }

// The pointers refer to string literals, so records can be filled from them at any time. The name
// is in Turkish capitals and may hold two substances after one another, while atcName is in small
// letters.
struct Substance {
    const char* name;
    const char* atc;
    const char* atcName;
};

// Active substances with their ATC codes, spelled as Turkish lists spell them.
const std::vector<Substance>& substances()
{
    static const std::vector<Substance> list = {
        {"PARASETAMOL", "N02BE01", "parasetamol"},
        {"İBUPROFEN", "M01AE01", "ibuprofen"},
        {"AMOKSİSİLİN", "J01CA04", "amoksisilin"},
        {"AMOKSİSİLİN, KLAVULANİK ASİT", "J01CR02", "amoksisilin ve beta-laktamaz inhibitörü"},
        {"SEFUROKSİM AKSETİL", "J01DC02", "sefuroksim"},
        {"KLARİTROMİSİN", "J01FA09", "klaritromisin"},
        {"AZİTROMİSİN", "J01FA10", "azitromisin"},
        {"SİPROFLOKSASİN", "J01MA02", "siprofloksasin"},
        {"METFORMİN HCL", "A10BA02", "metformin"},
        {"GLİKLAZİD", "A10BB09", "gliklazid"},
        {"ATORVASTATİN", "C10AA05", "atorvastatin"},
        {"ROSUVASTATİN", "C10AA07", "rosuvastatin"},
        {"AMLODİPİN BESİLAT", "C08CA01", "amlodipin"},
        {"VALSARTAN", "C09CA03", "valsartan"},
        {"RAMİPRİL", "C09AA05", "ramipril"},
        {"METOPROLOL SÜKSİNAT", "C07AB02", "metoprolol"},
        {"BİSOPROLOL FUMARAT", "C07AB07", "bisoprolol"},
        {"ASETİLSALİSİLİK ASİT", "B01AC06", "asetilsalisilik asit"},
        {"KLOPİDOGREL", "B01AC04", "klopidogrel"},
        {"VARFARİN SODYUM", "B01AA03", "varfarin"},
        {"PANTOPRAZOL", "A02BC02", "pantoprazol"},
        {"LANSOPRAZOL", "A02BC03", "lansoprazol"},
        {"ESOMEPRAZOL", "A02BC05", "esomeprazol"},
        {"LEVOTİROKSİN SODYUM", "H03AA01", "levotiroksin sodyum"},
        {"SERTRALİN", "N06AB06", "sertralin"},
        {"ESSİTALOPRAM", "N06AB10", "essitalopram"},
        {"KETİAPİN", "N05AH04", "ketiapin"},
        {"PREGABALİN", "N03AX16", "pregabalin"},
        {"LEVETİRASETAM", "N03AX14", "levetirasetam"},
        {"MONTELUKAST", "R03DC03", "montelukast"},
        {"SETİRİZİN DİHİDROKLORÜR", "R06AE07", "setirizin"},
        {"DESLORATADİN", "R06AX27", "desloratadin"},
        {"DEKSKETOPROFEN", "M01AE17", "deksketoprofen"},
        {"DİKLOFENAK SODYUM", "M01AB05", "diklofenak"},
        {"NAPROKSEN SODYUM", "M01AE02", "naproksen"},
        {"TİYOKOLŞİKOSİD", "M03BX05", "tiyokolşikosid"},
        {"ALOPURİNOL", "M04AA01", "allopurinol"},
        {"TAMSULOSİN HCL", "G04CA02", "tamsulosin"},
        {"FİNASTERİD", "G04CB01", "finasterid"},
        {"FUROSEMİD", "C03CA01", "furosemid"},
        {"HİDROKLOROTİYAZİD", "C03AA03", "hidroklorotiyazid"},
        {"SPİRONOLAKTON", "C03DA01", "spironolakton"},
        {"METİLPREDNİZOLON", "H02AB04", "metilprednizolon"},
        {"DEKSAMETAZON", "H02AB02", "deksametazon"},
        {"FLUTİKAZON PROPİYONAT", "R03BA05", "flutikazon"},
        {"BUDESONİD", "R03BA02", "budesonid"},
        {"SALBUTAMOL", "R03AC02", "salbutamol"},
        {"TRAMADOL HCL", "N02AX02", "tramadol"},
        {"GABAPENTİN", "N03AX12", "gabapentin"},
        {"DULOKSETİN", "N06AX21", "duloksetin"},
        {"OLANZAPİN", "N05AH03", "olanzapin"},
        {"RİSPERİDON", "N05AX08", "risperidon"},
        {"ALPRAZOLAM", "N05BA12", "alprazolam"},
        {"DOMPERİDON", "A03FA03", "domperidon"},
        {"METOKLOPRAMİD", "A03FA01", "metoklopramid"},
        {"LOPERAMİD", "A07DA03", "loperamid"},
        {"FLUKONAZOL", "J02AC01", "flukonazol"},
        {"ASİKLOVİR", "J05AB01", "asiklovir"},
        {"METRONİDAZOL", "P01AB01", "metronidazol"},
        {"ENOKSAPARİN SODYUM", "B01AB05", "enoksaparin"},
    };
    return list;
}

const std::vector<const char*>& companies()
{
    static const std::vector<const char*> list = {
        "ANADOLU ECZA DEPOSU İLAÇ SAN.", "BOĞAZİÇİ FARMA A.Ş.",        "DEMİRTAŞ İLAÇ SAN. VE TİC. A.Ş.",
        "EGE KİMYA İLAÇ LTD.",           "FIRAT SAĞLIK ÜRÜNLERİ A.Ş.", "GÜNEY FARMASÖTİK A.Ş.",
        "KARADENİZ İLAÇ A.Ş.",           "KUZEY BİYOTEKNOLOJİ İLAÇ",   "MARMARA İLAÇ SANAYİ A.Ş.",
        "TOROS ECZACILIK A.Ş.",          "TRAKYA İLAÇ LTD. ŞTİ.",      "ULUDAĞ FARMA SAN. A.Ş.",
        "VAN GÖLÜ SAĞLIK A.Ş.",          "YEŞİLIRMAK ECZA A.Ş.",       "ZAGROS İLAÇ SAN. A.Ş.",
    };
    return list;
}

const std::vector<const char*>& forms()
{
    static const std::vector<const char*> list = {
        "FİLM KAPLI TABLET",
        "TABLET",
        "SERT KAPSÜL",
        "EFERVESAN TABLET",
        "ŞURUP",
        "ORAL SÜSPANSİYON",
        "KONTROLLÜ SALIMLI TABLET",
        "AĞIZDA DAĞILAN TABLET",
        "ENJEKTABL ÇÖZELTİ",
        "KREM",
        "DAMLA",
        "DRAJE",
    };
    return list;
}

// Brand-like names from Turkish syllables ("KORVANİL", "DESOMİN").
QString brandName(std::mt19937& rng)
{
    // Thirty-two syllables give 1,024 different two-syllable names. Brands therefore repeat in a
    // list of 20,000, and one brand prefix can match many drugs.
    static const char* syllables[] = {"KOR", "VA",  "NİL", "DE",  "SO",  "MİN", "TA",  "Rİ",  "LEK", "FEN", "DOL",
                                      "ZA",  "PRO", "NEK", "SİN", "LO",  "RA",  "TEK", "MO",  "KS",  "AR",  "PA",
                                      "ROL", "BE",  "LİN", "GA",  "SAN", "TOR", "İL",  "VER", "MAK", "SEL"};
    std::uniform_int_distribution<int> count(2, 4);
    // Both bounds of the distribution are inclusive, so the upper one is the array size less one.
    std::uniform_int_distribution<int> pick(0, int(std::size(syllables)) - 1);
    QString name;
    const int n = count(rng);
    for (int i = 0; i < n; ++i)
        name += QString::fromUtf8(syllables[pick(rng)]);
    return name;
}

// One shared data set for the benchmarks, built on first use. drugMaps, barcodes and brands are
// parallel: index i is the same drug in each of them. The temporary folder holds the drug box and
// the price asset and is removed when the static object is destroyed at exit.
struct Data {
    std::vector<Record> drugMaps;
    std::vector<QString> barcodes;
    // Not parallel to the other lists: it has entries just for the drugs that were given an old
    // barcode, about 30 in 100.
    std::vector<QString> oldBarcodes;
    std::vector<QString> brands;
    QTemporaryDir tmp;
    QString boxDir;
    QString assetRoot;

    static Data& instance()
    {
        static Data d;
        return d;
    }

private:
    Data()
    {
        // The fixed seed repeats the same list from run to run. The drugs share one generator, so
        // adding, removing or moving a draw changes the data of what is generated after it, and
        // figures from before and after such a change are no longer comparable.
        std::mt19937 rng(20250301);
        std::uniform_int_distribution<int> percent(0, 99);
        const auto& subs = substances();
        const int strengths[] = {5, 10, 20, 25, 40, 50, 100, 200, 250, 400, 500, 850, 1000};
        const int packs[] = {10, 14, 20, 28, 30, 56, 90};
        // Repeated entries act as weights for the uniform pick below: Beşeri has 3 chances in 6,
        // and Normal has 4 in 8 among the colours.
        const QStringList categories = {"Beşeri", "Beşeri", "Beşeri", "Eşdeğer", "Referans", "Biyoteknolojik"};
        const QStringList colours = {"Normal", "Normal", "Normal", "Normal", "Kırmızı", "Yeşil", "Mor", "Turuncu"};
        for (int i = 0; i < kDrugs; ++i) {
            // Substances go round in turn instead of being drawn. With 60 of them, drug 61 gets
            // index 1, İBUPROFEN, and each substance has about 333 drugs out of 20,000.
            const Substance& sub = subs[size_t(i) % subs.size()];
            const int strength = strengths[size_t(rng() % std::size(strengths))];
            const QString form = QString::fromUtf8(forms()[rng() % forms().size()]);
            const QString brand = brandName(rng);
            const QString name = QStringLiteral("%1 %2 MG %3 %4")
                                     .arg(brand)
                                     .arg(strength)
                                     .arg(packs[rng() % std::size(packs)])
                                     .arg(form);
            // Thirteen digits: 869 and a ten-digit number that grows by 37 per drug, so drug 0
            // gets 8691000000000 and drug 2 gets 8691000000074. The values are distinct, which
            // matters because the barcode is the key in the drug box and a repeated key would make
            // the stored count differ from kDrugs.
            const QString barcode = QStringLiteral("869%1").arg(qulonglong(1000000000ULL + ulong(i) * 37ULL), 10, 10,
                                                                QLatin1Char('0'));
            Record m = Record::object();
            m["inEk4a"] = percent(rng) < 90;
            m["publicNo"] = QStringLiteral("A%1").arg(10000 + i).toStdString();
            m["barcode"] = barcode.toStdString();
            m["name"] = name.toStdString();
            Record old = Record::array();
            if (percent(rng) < 30) {
                // Old barcodes count up from 8695000000000, far above the current ones, which end
                // near 8691000739963 for 20,000 drugs. An old barcode therefore cannot equal a
                // current one.
                const QString o = QStringLiteral("869%1").arg(qulonglong(5000000000ULL + ulong(i) * 41ULL), 10, 10,
                                                              QLatin1Char('0'));
                old.push_back(o.toStdString());
                oldBarcodes.push_back(o);
            }
            m["oldBarcodes"] = old;
            // Drugs with the same substance and strength share a group: drug 61 at 500 MG gets
            // E1-500.
            m["equivalentGroup"] = QStringLiteral("E%1-%2").arg(size_t(i) % subs.size()).arg(strength).toStdString();
            m["category"] = categories[int(rng() % uint(categories.size()))].toStdString();
            m["listedOn"] = "2019-04-12";
            m["paymentActive"] = percent(rng) < 95;
            m["discounts"] = Record::array({0.11, 0.28, 0.4, nullptr});
            m["activeSubstance"] = sub.name;
            m["atc"] = sub.atc;
            m["atcName"] = sub.atcName;
            m["company"] = companies()[rng() % companies().size()];
            m["prescriptionType"] = colours[int(rng() % uint(colours.size()))].toStdString();
            m["eRxStatus"] = "Aktif";
            // The remaining fifth get neither sgkCodes nor sgkMatch; the keys are absent, not
            // empty.
            if (percent(rng) < 80) {
                Record code = Record::object();
                // The substance index is written in base 36, padded to two places, then put in
                // capitals: index 35 gives SGKF0Z and index 59 gives SGKF1N.
                code["code"] = QStringLiteral("SGKF%1")
                                   .arg(size_t(i) % subs.size(), 2, 36, QLatin1Char('0'))
                                   .toUpper()
                                   .toStdString();
                code["name"] = sub.name;
                code["nfc"] = "FA";
                m["sgkCodes"] = Record::array({code});
                m["sgkMatch"] = "name";
            }
            drugMaps.push_back(m);
            barcodes.push_back(barcode);
            brands.push_back(brand);
        }

        // The drug box and the price asset, written once.
        boxDir = tmp.path() + QStringLiteral("/src");
        QDir().mkpath(boxDir);
        // The box store has one current folder for the whole process. It points at the source
        // folder just while this box is written; freshCopy moves it to a work folder before a
        // benchmark opens boxes.
        BoxStore::init(boxDir);
        auto box = BoxStore::openBox(kPaidDrugsBox);
        std::vector<std::pair<BoxKey, Record>> batch;
        for (const Record& m : drugMaps) {
            batch.emplace_back(QString::fromStdString(m["barcode"].get<std::string>()), m);
            // Writing in groups of 400 keeps the second copy of the records small while the box is
            // filled.
            if (batch.size() == 400) {
                box->putAll(batch);
                batch.clear();
            }
        }
        // Writes what is left after the last full group. With 20,000 drugs there are exactly 50
        // full groups, so the batch is empty here.
        box->putAll(batch);
        // freshCopy later copies the box file straight from disk, so the box must be closed and
        // its file complete by then.
        bench::closeAllBoxes();

        // The list's description has to be the first line, because a later start reads just that
        // line to see whether the stored list is the same. The line end is a separate literal
        // since a raw string would keep the backslash and the n as they are.
        QByteArray text = R"({"k":"pm","v":{"source":"Bench","file":"liste.xlsx","builtAt":"2025-03-01T08:00:00"}})"
                          "\n";
        for (int i = 0; i < kDrugs; ++i) {
            DrugPrice p;
            p.b = barcodes[size_t(i)];
            // The value repeats after 900 drugs and runs from 20 to 1251.63; the next three are
            // derived from it in turn. For i = 100 they are 157, 171.13, 213.9125 and 235.30375.
            p.f = 20 + (i % 900) * 1.37;
            p.d = p.f * 1.09;
            p.e = p.d * 1.25;
            p.p = p.e * 1.1;
            // These two go by the index, whereas the drug's name used random picks from the same
            // arrays. A price therefore need not agree with the pack and strength in the name of
            // the drug with the same barcode.
            p.a = packs[size_t(i) % std::size(packs)];
            p.s = strengths[size_t(i) % std::size(strengths)];
            p.su = QStringLiteral("MG");
            p.fm = QString::fromUtf8(forms()[size_t(i) % forms().size()]);
            p.m = i % 7 == 0 ? MarketStatus::unavailable : MarketStatus::available;
            p.v = QDate(2025, 2, 24);
            text += Record({{"k", "p"}, {"v", p.toMap()}}).dump() + '\n';
        }
        assetRoot = tmp.path() + QStringLiteral("/assets");
        QDir().mkpath(assetRoot + QStringLiteral("/data"));
        // BM_SeedPrices and BM_LoadStoredPrices make assetRoot the asset root, and the seed then
        // looks the file up by kAssetPath. A change to the folder or file name here must follow
        // that constant.
        QFile f(assetRoot + QStringLiteral("/data/rudo_prices.ndjson.gz"));
        f.open(QIODevice::WriteOnly);
        f.write(gzip(text));
    }

    // Compresses the whole input with one deflate call, which works because the output buffer is
    // sized for the worst case beforehand.
    static QByteArray gzip(const QByteArray& data)
    {
        z_stream z{};
        // Adding 16 to the window bits asks zlib for a gzip header and trailer instead of its own
        // zlib wrapper.
        deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        // deflateBound needs the initialised stream, since the bound depends on its settings and
        // wrapper. The buffer starts with undefined bytes, and the resize below cuts off what
        // deflate did not write.
        QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))) + 64, Qt::Uninitialized);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        // zlib counts the available input in an unsigned int, so the text has to stay below 4 GiB.
        z.avail_in = uInt(data.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        deflate(&z, Z_FINISH);
        out.resize(qsizetype(z.total_out));
        deflateEnd(&z);
        return out;
    }
};

// A fresh work folder with a copy of the drug box; the box store points at it.
std::unique_ptr<QTemporaryDir> freshCopy()
{
    auto work = std::make_unique<QTemporaryDir>();
    QFile::copy(Data::instance().boxDir + QStringLiteral("/paid_drugs.hive"),
                work->path() + QStringLiteral("/paid_drugs.hive"));
    // Boxes still open belong to the previous folder, so they are closed before the store is
    // pointed at the new one. The caller must hold the returned pointer for as long as it uses the
    // store, because the folder is deleted with it. Price boxes are not copied, so they start out
    // empty.
    bench::closeAllBoxes();
    BoxStore::init(work->path());
    return work;
}

// The repository loaded once for the search benchmarks.
const PaidDrugIndex& loadedIndex()
{
    // Runs once. The work folder is gone when the lambda returns, which is possible because the
    // box has been released and the index is in memory. The static pointer shares ownership of the
    // index, so it stays valid when BM_LoadDrugs resets the repository.
    static std::shared_ptr<const PaidDrugIndex> index = [] {
        auto work = freshCopy();
        ServiceRegistry::reset(QStringLiteral("PaidDrugRepository"));
        BoxStore::openBox(kPaidDrugsBox);
        PaidDrugRepository::instance().load();
        run(releaseDrugs());
        return PaidDrugRepository::instance().index();
    }();
    return *index;
}

// The baseline: the pre-folded names, each token tested with contains.
const std::vector<QString>& foldedNames()
{
    // Folding happens once and is kept, so the baseline's time covers folding the query and
    // scanning, not folding 20,000 names.
    static const std::vector<QString> names = [] {
        std::vector<QString> out;
        for (const Record& m : Data::instance().drugMaps)
            out.push_back(foldSearch(QString::fromStdString(m["name"].get<std::string>())));
        return out;
    }();
    return names;
}

size_t baselineScan(const QString& query)
{
    const QStringList tokens = foldSearch(query).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    size_t hits = 0;
    for (const QString& name : foldedNames()) {
        // A name counts if it contains all tokens, in any order, and the first missing token ends
        // its check. A query without tokens would count every name. Only names are looked at, so a
        // 13-digit barcode is compared with the whole list and finds nothing.
        bool all = true;
        for (const QString& t : tokens)
            if (!name.contains(t)) {
                all = false;
                break;
            }
        hits += all ? 1 : 0;
    }
    return hits;
}

struct Query {
    QString text;
    PaidDrugFilter filter;
};

// Each query runs kRepeats times; its time is the median of its runs. The class
// reports the median of its queries' times and the worst single run, and for
// typed queries the same of the baseline scan.
void searchClass(benchmark::State& state, const std::vector<Query>& queries, bool typed)
{
    const PaidDrugIndex& index = loadedIndex();
    // Called for its side effect: the folded names, like the index above, are built before the
    // loop, so the first timed query does not pay for them.
    foldedNames();
    std::vector<double> times, baseTimes;
    double worst = 0, baseWorst = 0;
    size_t results = 0;
    for (auto _ : state) {
        // The medians describe the last iteration, while worst, baseWorst and results gather over
        // all of them. The search benchmarks are registered with one iteration, where this makes
        // no difference.
        times.clear();
        baseTimes.clear();
        for (const Query& q : queries) {
            std::vector<double> runs, baseRuns;
            for (int r = 0; r < kRepeats; ++r) {
                auto t0 = Clock::now();
                const auto hits = index.search(q.text, q.filter);
                // The clock is read before hits goes out of scope, so freeing the result is not
                // part of the search time.
                runs.push_back(msSince(t0));
                results += hits.size();
                benchmark::DoNotOptimize(hits.data());
                if (typed) {
                    t0 = Clock::now();
                    benchmark::DoNotOptimize(baselineScan(q.text));
                    baseRuns.push_back(msSince(t0));
                }
            }
            worst = std::max(worst, *std::max_element(runs.begin(), runs.end()));
            times.push_back(median(runs));
            if (typed) {
                baseWorst = std::max(baseWorst, *std::max_element(baseRuns.begin(), baseRuns.end()));
                baseTimes.push_back(median(baseRuns));
            }
        }
    }
    state.counters["queries"] = double(queries.size());
    // results was summed over all runs, so it is divided by their number: 8 queries with 15 runs
    // and one iteration give 120.
    state.counters["hits_per_query"] = double(results) / double(queries.size() * kRepeats * state.iterations());
    state.counters["median_ms"] = median(times);
    state.counters["worst_ms"] = worst;
    if (typed) {
        state.counters["base_median_ms"] = median(baseTimes);
        state.counters["base_worst_ms"] = baseWorst;
        // Below 1 the index is faster than the linear scan; 0.1 means a tenth of its time.
        state.counters["ratio"] = median(times) / median(baseTimes);
    }
}

std::vector<Query> texts(const QStringList& list)
{
    std::vector<Query> out;
    for (const QString& t : list)
        out.push_back({t, {}});
    return out;
}

void BM_SearchOneWord(benchmark::State& state)
{
    const auto& d = Data::instance();
    QStringList q;
    // The number is both the prefix length and, times 1237, the drug's index: 3 takes the first
    // three letters of brand 3711. A brand shorter than the prefix is used whole. The second round
    // repeats the same four texts, giving eight queries.
    for (int i : {3, 4, 5, 6, 3, 4, 5, 6})
        q << d.brands[size_t(i * 1237)].left(i).toLower();
    searchClass(state, texts(q), true);
}

void BM_SearchTwoWords(benchmark::State& state)
{
    const auto& d = Data::instance();
    QStringList q;
    for (int i = 0; i < 4; ++i)
        q << d.brands[size_t(i * 2711)].left(4) + QStringLiteral(" tablet");
    // Names are made of brand, strength, pack and form, without the substance. The baseline scan
    // therefore finds nothing for the parasetamol and metformin queries.
    q << QStringLiteral("parasetamol 500") << QStringLiteral("film tablet") << QStringLiteral("metformin 1000")
      << QStringLiteral("zzz ilac"); // no hit
    searchClass(state, texts(q), true);
}

void BM_SearchCurrentBarcode(benchmark::State& state)
{
    const auto& d = Data::instance();
    QStringList q;
    for (int i = 0; i < 6; ++i)
        q << d.barcodes[size_t(i * 3331)];
    searchClass(state, texts(q), true);
}

void BM_SearchOldBarcode(benchmark::State& state)
{
    const auto& d = Data::instance();
    QStringList q;
    // The length of oldBarcodes depends on the random draws, so the index is wrapped. The list
    // must not be empty, as the wrap divides by its size.
    for (int i = 0; i < 6; ++i)
        q << d.oldBarcodes[size_t(i * 997) % d.oldBarcodes.size()];
    searchClass(state, texts(q), true);
}

void BM_SearchSubstance(benchmark::State& state)
{
    searchClass(
        state,
        texts({QStringLiteral("amoksisilin"), QStringLiteral("Atorvastatin"), QStringLiteral("İBUPROFEN"),
               QStringLiteral("levotiroksin sodyum"), QStringLiteral("klavulanik"), QStringLiteral("esomeprazol")}),
        true);
}

void BM_SearchAtcCode(benchmark::State& state)
{
    // Full codes are mixed with shared beginnings: C10AA starts both C10AA05 and C10AA07, and R03
    // starts the codes of four substances in the list. One code is in small letters.
    searchClass(state,
                texts({QStringLiteral("N02BE01"), QStringLiteral("j01cr02"), QStringLiteral("C10AA"),
                       QStringLiteral("A10BA02"), QStringLiteral("N06AB"), QStringLiteral("R03")}),
                true);
}

void BM_SearchFilterOnly(benchmark::State& state)
{
    std::vector<Query> q(5);
    q[0].filter.category = QStringLiteral("Referans");
    q[1].filter.prescriptionType = QStringLiteral("Kırmızı");
    q[2].filter.onlyInactive = true;
    q[3].filter.sgk = SgkFilter::unmatched;
    // The fourth query sets two filters at once; the others set one.
    q[3].filter.ek4a = Ek4aFilter::outside;
    q[4].filter.sgk = SgkFilter::matched;
    for (Query& x : q)
        x.text = QStringLiteral("  ");
    // No baseline is timed, because baselineScan knows no filters and for a blank text would just
    // count the names.
    searchClass(state, q, false);
}

void BM_SearchEveryDrug(benchmark::State& state)
{
    searchClass(
        state, texts({QString(), QStringLiteral(" "), QStringLiteral("-"), QStringLiteral("?"), QStringLiteral("...")}),
        false);
}

// Baseline 1: the bytes of the drug box file read into memory.
// Baseline 2: the box engine opening the box and reading every value once.
// Measured: open + load + release of the drug list.
void BM_LoadDrugs(benchmark::State& state)
{
    Data::instance();
    std::vector<double> raw, engine, load;
    for (auto _ : state) {
        state.PauseTiming();
        // Copying and switching folders happen while the timer is paused. The copy has just
        // written the file, so the reads that follow are likely to be served from the system's
        // file cache rather than the disk.
        auto work = freshCopy();
        state.ResumeTiming();
        auto t0 = Clock::now();
        QFile f(work->path() + QStringLiteral("/paid_drugs.hive"));
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(f.readAll().size());
        raw.push_back(msSince(t0));

        t0 = Clock::now();
        {
            auto box = BoxStore::openBox(kPaidDrugsBox);
            benchmark::DoNotOptimize(box->values().size());
            // Closing is part of the engine's time, as the release is part of the load's, so the
            // two figures cover comparable work. It also makes the measured load open the box
            // anew.
            BoxStore::closeBox(kPaidDrugsBox);
        }
        engine.push_back(msSince(t0));

        // The reset comes before the clock starts, so the load begins with a new repository and
        // its setup is not counted.
        ServiceRegistry::reset(QStringLiteral("PaidDrugRepository"));
        t0 = Clock::now();
        BoxStore::openBox(kPaidDrugsBox);
        PaidDrugRepository::instance().load();
        run(releaseDrugs());
        load.push_back(msSince(t0));
        if (BoxStore::isBoxOpen(kPaidDrugsBox))
            state.SkipWithError("drug box not released");
    }
    // Read before the reset at the end, while the repository still holds the list from the last
    // iteration.
    state.counters["drugs"] = double(PaidDrugRepository::instance().all().size());
    state.counters["raw_file_ms"] = median(raw);
    state.counters["raw_box_ms"] = median(engine);
    state.counters["load_ms"] = median(load);
    state.counters["x_file"] = median(load) / median(raw);
    state.counters["x_box"] = median(load) / median(engine);
    ServiceRegistry::reset(QStringLiteral("PaidDrugRepository"));
}

// Baseline: a plain gunzip of the price asset. Measured: the seed into an empty
// store (read, gunzip, UTF-8 check, parse, one put-all) and the release.
void BM_SeedPrices(benchmark::State& state)
{
    const auto& d = Data::instance();
    AssetStore::setRootOverride(d.assetRoot);
    // Read once before the loop, so the gunzip baseline works on bytes already in memory, whereas
    // the seed's time includes reading the asset. The result is dereferenced unchecked: the asset
    // must exist under the root set above.
    const QByteArray asset = *AssetStore::read(DrugPriceRepository::kAssetPath);
    std::vector<double> plain, seed;
    for (auto _ : state) {
        state.PauseTiming();
        auto work = freshCopy();
        ServiceRegistry::reset(QStringLiteral("DrugPriceRepository"));
        // The price boxes do not exist in the fresh folder, so they open empty and the seed has to
        // store the full list. Opening them is left out of the seed's time.
        BoxStore::openBox(kDrugPricesBox);
        BoxStore::openBox(kDrugPriceMetaBox);
        state.ResumeTiming();
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(gunzip(asset).size());
        plain.push_back(msSince(t0));

        t0 = Clock::now();
        run(seedAndRelease());
        seed.push_back(msSince(t0));
        // The size matches because the barcodes are distinct. A smaller list or a box left open
        // would make the time cover less than the seed and the release.
        if (DrugPriceRepository::instance().size() != kDrugs || BoxStore::isBoxOpen(kDrugPricesBox))
            state.SkipWithError("prices not seeded and released");
    }
    state.counters["prices"] = double(DrugPriceRepository::instance().size());
    state.counters["asset_kb"] = double(asset.size()) / 1024;
    state.counters["gunzip_ms"] = median(plain);
    state.counters["seed_ms"] = median(seed);
    state.counters["x_gunzip"] = median(seed) / median(plain);
    // The override is global, so it is taken back for whatever reads assets next.
    AssetStore::setRootOverride({});
    ServiceRegistry::reset(QStringLiteral("DrugPriceRepository"));
    bench::closeAllBoxes();
}

// A later start: the store already holds the same list, so the seed only reads
// the asset's first line, loads the stored prices and releases the box.
// Baseline: the box engine opening the price box and reading every value once.
void BM_LoadStoredPrices(benchmark::State& state)
{
    const auto& d = Data::instance();
    AssetStore::setRootOverride(d.assetRoot);
    // One folder serves all iterations, unlike in BM_SeedPrices, so each timed start finds the
    // prices stored by the untimed seed below.
    auto work = freshCopy();
    ServiceRegistry::reset(QStringLiteral("DrugPriceRepository"));
    BoxStore::openBox(kDrugPricesBox);
    BoxStore::openBox(kDrugPriceMetaBox);
    run(seedAndRelease());
    // Without this, the first engine reading would start with boxes that the seed had left open.
    bench::closeAllBoxes();
    std::vector<double> engine, load;
    for (auto _ : state) {
        auto t0 = Clock::now();
        {
            auto box = BoxStore::openBox(kDrugPricesBox);
            benchmark::DoNotOptimize(box->values().size());
            BoxStore::closeBox(kDrugPricesBox);
        }
        engine.push_back(msSince(t0));

        ServiceRegistry::reset(QStringLiteral("DrugPriceRepository"));
        t0 = Clock::now();
        // Opening both boxes counts towards the load here, as it would at a real start;
        // BM_SeedPrices opens them before its clock starts.
        BoxStore::openBox(kDrugPricesBox);
        BoxStore::openBox(kDrugPriceMetaBox);
        run(seedAndRelease());
        load.push_back(msSince(t0));
        if (DrugPriceRepository::instance().size() != kDrugs || BoxStore::isBoxOpen(kDrugPricesBox))
            state.SkipWithError("prices not loaded and released");
        // Closes what the release leaves open, so the next iteration opens from the file again. It
        // comes after the load's clock reading and affects just the benchmark's own time, not the
        // counters.
        bench::closeAllBoxes();
    }
    state.counters["raw_box_ms"] = median(engine);
    state.counters["load_ms"] = median(load);
    state.counters["x_box"] = median(load) / median(engine);
    AssetStore::setRootOverride({});
    ServiceRegistry::reset(QStringLiteral("DrugPriceRepository"));
}

} // namespace

// One iteration is enough, as searchClass repeats each query itself. The results are in the
// counters; the library's own time also includes the baseline scans.
BENCHMARK(BM_SearchOneWord)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SearchTwoWords)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SearchCurrentBarcode)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SearchOldBarcode)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SearchSubstance)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SearchAtcCode)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SearchFilterOnly)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SearchEveryDrug)->Unit(benchmark::kMillisecond)->Iterations(1);
// Seven iterations give the medians seven samples each. The count is fixed so that the library
// does not choose its own and repeat the costly setup.
BENCHMARK(BM_LoadDrugs)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_SeedPrices)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_LoadStoredPrices)->Unit(benchmark::kMillisecond)->Iterations(7);
