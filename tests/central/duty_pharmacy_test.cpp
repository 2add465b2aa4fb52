// Duty pharmacies: the providers' readers, the stored list and the service's
// fresh and fallback rules.
#include "central/duty_pharmacy.h"
#include "common/local_http_server.h"
#include "common/test_support.h"
#include "core/app_errors.h"
#include "core/app_paths.h"
#include "core/duty_sites.h"
#include "core/tr_date.h"
#include "storage/box.h"
#include "system/http_fetch.h"
#include "system/net_log.h"
#include "system/system_boxes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rudo;
using namespace rudo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The casts are unchecked and rely on the order of dutyProviders(): İzmir first, Kayseri second.
// If the order changes, these two functions must change with it.
const IzmirDutyProvider& izmir() { return *static_cast<const IzmirDutyProvider*>(dutyProviders()[0]); }
const KayseriDutyProvider& kayseri() { return *static_cast<const KayseriDutyProvider*>(dutyProviders()[1]); }

// Runs the call and returns the message of a FormatError, or an empty text when nothing is thrown.
// Other exceptions pass through and fail the test.
QString formatErrorOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const FormatError& e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(DutyPharmacy, CoordinatesFitTürkiyeOrAreDropped)
{
    // The result is a latitude and longitude pair, whichever way round the source gave them. The
    // given order is tried first, so 38.42 and 38.70 stay as they are, while 27.14 and 38.42 fit
    // only when swapped. A comma as decimal sign or a "nan" gives no position.
    const struct {
        Record first;
        Record second;
        std::optional<std::pair<double, double>> latLon;
    } cases[] = {
        {27.14, 38.42, std::pair(38.42, 27.14)}, // swapped
        {38.42, 38.70, std::pair(38.42, 38.70)}, // both fit: kept
        {10, 20, std::nullopt},
        {"38.42", " 27.14 ", std::pair(38.42, 27.14)}, // texts are parsed
        {"38,42", 27.14, std::nullopt},
        {"nan", 38.5, std::nullopt},
        {35, 45, std::pair(35.0, 45.0)}, // bounds included
        {nullptr, 27.1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dutyCoordinates(&c.first, &c.second), c.latLon) << c.first.dump() << " " << c.second.dump();
    const Record one = 38.4;
    // A null pointer stands for a field the row lacks, as opposed to the JSON null in the table
    // above; both drop the pair.
    EXPECT_FALSE(dutyCoordinates(&one, nullptr));
}

TEST(DutyPharmacy, PhonesProvincesAndDistricts)
{
    // Ten digits get a leading 0 and are grouped 4-3-2-2, as are eleven that already start with 0.
    // A number of another shape is only trimmed, since regrouping could distort it.
    const std::pair<QString, QString> phones[] = {
        {u"0 232 123 45 67"_s, u"0232 123 45 67"_s},
        {u"(232) 123-4567"_s, u"0232 123 45 67"_s},
        {u" 123 "_s, u"123"_s},
        {u"+90 232 123 45 67"_s, u"+90 232 123 45 67"_s}, // twelve digits
        {u"12321234567"_s, u"12321234567"_s},             // eleven without the leading 0
    };
    for (const auto& [in, out] : phones)
        EXPECT_EQ(formatTrPhone(in), out) << in.toStdString();

    // The province is matched without regard to case, Turkish letters or outer spaces. A null
    // result means no provider serves it.
    EXPECT_EQ(dutyProviderFor(u"KAYSERİ"_s), dutyProviders()[1]);
    EXPECT_EQ(dutyProviderFor(u"  izmir "_s), dutyProviders()[0]);
    EXPECT_EQ(dutyProviderFor(u"Ankara"_s), nullptr);
    EXPECT_EQ(dutyProviderFor(u"  "_s), nullptr);
    EXPECT_EQ(dutyProviderFor(std::nullopt), nullptr);

    DutyList list;
    // Two spellings of Konak that differ in spaces must merge into one, and the empty district
    // must not appear.
    for (const QString& d : {u"Konak"_s, u" Konak "_s, QString(), u"Çiğli"_s, u"Bornova"_s, u"Zeytinburnu"_s}) {
        DutyPharmacy p;
        p.district = d;
        list.items.push_back(p);
    }
    // Code-unit order: "Ç" after "Z".
    EXPECT_EQ(list.districts(), (QStringList{u"Bornova"_s, u"Konak"_s, u"Zeytinburnu"_s, u"Çiğli"_s}));
}

TEST(DutyPharmacy, ProvidersReadTheirRowsAndDays)
{
    // Four rows go in and two come out: the number 5 is not a map, and the second row has a blank
    // name. The last row shows that a numeric name is turned into text.
    const Record izmirAnswer = Record::array({
        5,
        {{"Adi", "  "}, {"Tarih", "2025-03-13T00:00:00"}},
        {{"Adi", "Ege\t Eczanesi"},
         {"Bolge", "Konak"},
         {"Adres", "Cumhuriyet\n Blv. 1"},
         {"Telefon", "(232) 123-4567"},
         {"BolgeAciklama", "Alsancak bölgesi"},
         {"LokasyonX", 27.14},
         {"LokasyonY", "38.42"},
         {"Tarih", nullptr}},
        {{"Adi", 12}, {"Telefon", nullptr}},
    });
    const std::vector<DutyPharmacy> rows = izmir().parse(izmirAnswer);
    ASSERT_EQ(rows.size(), 2u);
    // Tabs and line breaks inside a text collapse to one space.
    EXPECT_EQ(rows[0].name, u"Ege Eczanesi"_s);
    EXPECT_EQ(rows[0].address, u"Cumhuriyet Blv. 1"_s);
    EXPECT_EQ(rows[0].phone, u"0232 123 45 67"_s);
    EXPECT_EQ(rows[0].note, u"Alsancak bölgesi"_s);
    EXPECT_TRUE(rows[0].neighborhood.isEmpty());
    // X holds the longitude as a number and Y the latitude as text; the pair is still read and put
    // in order.
    EXPECT_EQ(rows[0].lat, 38.42);
    EXPECT_EQ(rows[0].lon, 27.14);
    EXPECT_EQ(rows[1].name, u"12"_s);
    EXPECT_FALSE(rows[1].lat);
    // The blank-named row still names the day.
    EXPECT_EQ(izmir().listDate(izmirAnswer), QDate(2025, 3, 13));
    // The first date cannot be read, so the next row decides. 23:30 at three hours behind UTC is
    // 02:30 on the following day, hence the 15th.
    const Record zoned = Record::array({{{"Tarih", "dün"}}, {{"Tarih", "2025-03-14T23:30:00-03:00"}}});
    EXPECT_EQ(izmir().listDate(zoned), QDate(2025, 3, 15)); // read in UTC

    const Record kayseriAnswer = Record::array({
        {{"name", "Erciyes"},
         {"district", "Melikgazi"},
         {"neighborhood", "Gesi"},
         {"address", "Sivas Cd."},
         {"phone", "3521234567"},
         {"watchType", "24 saat"},
         {"latitude", 38.72},
         {"longitude", 35.48},
         {"watchDate", "2025-03-14"}},
        {{"name", "Talas"}, {"watchDate", "14.03.2025"}},
    });
    const std::vector<DutyPharmacy> k = kayseri().parse(kayseriAnswer);
    ASSERT_EQ(k.size(), 2u);
    EXPECT_EQ(k[0].neighborhood, u"Gesi"_s);
    EXPECT_EQ(k[0].phone, u"0352 123 45 67"_s);
    EXPECT_EQ(k[0].lat, 38.72);
    EXPECT_EQ(k[0].lon, 35.48);
    EXPECT_EQ(kayseri().listDate(kayseriAnswer), QDate(2025, 3, 14));
    // Neither row has a readable day, so the list has no date, which is not treated as an error.
    EXPECT_FALSE(kayseri().listDate(Record::array({{{"watchDate", "14.03"}}, {{"watchDate", "a.b.c"}}})));

    // An answer that is not a list is an error in both methods, unlike a bad row inside a list,
    // which is passed over.
    for (const DutyProvider* p : dutyProviders()) {
        EXPECT_EQ(formatErrorOf([&] { p->parse(Record::object()); }), u"Beklenen liste gelmedi."_s);
        EXPECT_EQ(formatErrorOf([&] { p->listDate("metin"); }), u"Beklenen liste gelmedi."_s);
    }
}

TEST(DutyPharmacy, StoredMapFormReadsBack)
{
    DutyList list;
    list.providerId = u"izmir"_s;
    list.province = u"İzmir"_s;
    list.date = QDate(2025, 3, 14);
    list.fetchedAt = QDateTime(QDate(2025, 3, 14), QTime(8, 30));
    DutyPharmacy p;
    p.name = u"Ege"_s;
    p.lat = 38.4;
    p.lon = 27.1;
    // The second pharmacy has only a name, to show that missing coordinates are stored as null
    // instead of 0.
    list.items = {p, DutyPharmacy{u"Kordon"_s, {}, {}, {}, {}, {}, {}, {}}};
    Record map = list.toMap();
    EXPECT_EQ(map["date"], "2025-03-14T00:00:00.000");
    EXPECT_EQ(map["fetchedAt"], "2025-03-14T08:30:00.000");
    EXPECT_TRUE(map["items"][1]["lat"].is_null());

    map["items"][0]["lat"] = 38; // a stored integer is widened
    // An item that is not a map is skipped on reading, so the size stays 2.
    map["items"].push_back("not a map");
    const std::optional<DutyList> back = DutyList::tryFrom(map);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->items.size(), 2u);
    EXPECT_EQ(back->items[0].lat, 38.0);
    EXPECT_EQ(back->date, QDate(2025, 3, 14));
    EXPECT_EQ(back->fetchedAt, list.fetchedAt);

    Record noDay = map;
    // The day may be missing, but the download time may not: without it the age of the list could
    // not be judged, and the whole record is refused below.
    noDay["date"] = nullptr;
    EXPECT_FALSE(DutyList::tryFrom(noDay)->date);
    Record bad = map;
    bad["fetchedAt"] = "dün";
    EXPECT_FALSE(DutyList::tryFrom(bad));
    // Starts again from the good map, so that the items are the only thing wrong.
    bad = map;
    bad["items"] = Record::object();
    EXPECT_FALSE(DutyList::tryFrom(bad));
}

// ---- the service ----

namespace {

class DutyServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store needs its folder before a box can be opened. The server is a member and
        // already running, so its address can be set as the provider's base here.
        BoxStore::init(AppPaths::documentsDir());
        settings = BoxStore::openBox(kSettingsBox);
        BoxStore::openBox(kNetLogBox);
        DutySites::setBase(DutySites::Site::izmirOpenData, server.url(QString()));
        TrClock::setNow(now);
    }
    // Closes the boxes so that the next test opens its own.
    void TearDown() override { BoxStore::closeAll(); }

    // Stores a list of `count` pharmacies for the day, downloaded at `fetchedAt`.
    void store(std::optional<QDate> day, const QDateTime& fetchedAt, int count = 1)
    {
        DutyList list;
        list.providerId = u"izmir"_s;
        list.province = u"İzmir"_s;
        list.date = day;
        list.fetchedAt = fetchedAt;
        // The stored names start with "Kayıtlı", whereas the server's pharmacy is "Yeni Eczane",
        // so the first name tells where a list came from.
        for (int i = 0; i < count; ++i)
            list.items.push_back(DutyPharmacy{QStringLiteral("Kayıtlı %1").arg(i), {}, {}, {}, {}, {}, {}, {}});
        // Written as JSON text under the provider's key, the form in which the service looks for
        // it.
        settings->put(u"duty:izmir"_s, list.toMap().dump());
    }
    DutyLoad load(bool force = false) { return runTask(DutyPharmacyService::instance().load(&izmir(), force)); }
    // Returns the message of the fetch exception, or "<hata yok>" when the load succeeds, so a
    // load that wrongly succeeds shows up in a text comparison.
    QString fetchErrorOfLoad()
    {
        try {
            load();
        } catch (const HttpFetchException& e) {
            return e.message();
        }
        return u"<hata yok>"_s;
    }

    // Noon keeps the offsets of a few hours used below on the same day: 4 hours back is 08:00 and
    // 1 hour ahead is 13:00. A list's age and its day can then be varied separately.
    const QDateTime now{QDate(2025, 3, 14), QTime(12, 0)};
    std::shared_ptr<Box> settings;
    QByteArray body = R"([{"Adi": "Yeni Eczane", "Bolge": "Konak", "Tarih": "2025-03-14T00:00:00"}])";
    int status = 200;
    // Status and body are read at each request, so a test can change them between two loads.
    LocalHttpServer server{[this](const HttpRequestSeen&) {
        HttpAnswer a;
        a.status = status;
        a.chunks = {body};
        return a;
    }};
};

} // namespace

TEST_F(DutyServiceTest, AStoredListIsServedWhileItIsFresh)
{
    // A stored list is used when it is for today and less than 3 hours old. At 2 h 59 min (10740
    // s) it still serves and at 10800 s it does not. Yesterday's list or one without a day is
    // fetched again however new it is, and a download time in the future counts as fresh.
    const struct {
        const char* what;
        std::optional<QDate> day;
        QDateTime fetchedAt;
        bool force;
        bool requested;
    } cases[] = {
        {"today, 2 h 59 min old", now.date(), now.addSecs(-(2 * 3600 + 59 * 60)), false, false},
        {"today, exactly 3 h old", now.date(), now.addSecs(-3 * 3600), false, true},
        {"yesterday, 10 min old", now.date().addDays(-1), now.addSecs(-600), false, true},
        {"no day", std::nullopt, now.addSecs(-60), false, true},
        {"downloaded in the future", now.date(), now.addSecs(3600), false, false},
        {"forced", now.date(), now.addSecs(-60), true, true},
    };
    for (const auto& c : cases) {
        // Stored anew for each case, because a download in the previous case has replaced the
        // list.
        store(c.day, c.fetchedAt);
        // The server's request list grows across the cases, so only the difference tells whether
        // this load fetched.
        const qsizetype before = server.requests().size();
        const DutyLoad result = load(c.force);
        EXPECT_EQ(server.requests().size() > before, c.requested) << c.what;
        EXPECT_FALSE(result.fallbackWarning) << c.what;
        EXPECT_EQ(result.dutyList.items.front().name, c.requested ? u"Yeni Eczane"_s : u"Kayıtlı 0"_s) << c.what;
    }
    // A new list is stored with the day of its rows and the download time.
    const std::optional<DutyList> stored = DutyPharmacyService::instance().cached(izmir());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->date, now.date());
    EXPECT_EQ(stored->fetchedAt, now);
    EXPECT_EQ(stored->province, u"İzmir"_s);
    EXPECT_EQ(server.requests().front().header("Accept"), "application/json");
}

TEST_F(DutyServiceTest, FailuresFallBackToTheStoredList)
{
    status = 503;
    // With nothing stored there is no list to fall back on, so the error reaches the caller with
    // the status in its text.
    EXPECT_TRUE(fetchErrorOfLoad().contains(u"503"_s)) << fetchErrorOfLoad().toStdString();

    // A three-day-old list is too old to be served as fresh but is still used after a failure,
    // with a warning that carries the reason.
    store(now.date().addDays(-3), now.addDays(-3));
    DutyLoad result = load();
    ASSERT_TRUE(result.fallbackWarning);
    EXPECT_TRUE(result.fallbackWarning->contains(u"503"_s));
    EXPECT_EQ(result.dutyList.date, now.date().addDays(-3));

    status = 200;
    // Valid JSON but not a list, so the provider's reader refuses it although the request
    // succeeded.
    body = R"({"hata": "yok"})";
    result = load();
    EXPECT_EQ(result.fallbackWarning, u"Kaynağın yanıt biçimi değişmiş olabilir."_s);
    settings->remove(u"duty:izmir"_s);
    // The same answer gives another text when no stored list can stand in: it is now an error, not
    // a warning beside a list.
    EXPECT_EQ(fetchErrorOfLoad(), u"Kaynağın yanıt biçimi beklenenden farklı; liste okunamadı."_s);
}

TEST_F(DutyServiceTest, AnEmptyAnswerKeepsTodaysFilledList)
{
    // Four hours old, so the list is for today but no longer fresh and the load asks the server.
    store(now.date(), now.addSecs(-4 * 3600), 5);
    const Record before = *settings->get(u"duty:izmir"_s);
    // Neither row yields a pharmacy: one has a blank name and the other is not a map.
    body = R"([{"Adi": " "}, 3])";
    const DutyLoad result = load();
    EXPECT_EQ(result.dutyList.items.size(), 5u);
    EXPECT_EQ(result.fallbackWarning, u"Kaynak boş liste döndürdü."_s);
    // The record is left as it was, old download time included, so the next load asks the source
    // again.
    EXPECT_EQ(*settings->get(u"duty:izmir"_s), before);

    // An empty answer replaces an older list as it stands.
    store(now.date().addDays(-1), now.addSecs(-4 * 3600), 5);
    EXPECT_TRUE(load().dutyList.items.empty());
    EXPECT_TRUE(DutyPharmacyService::instance().cached(izmir())->items.empty());
}

TEST_F(DutyServiceTest, WithoutAConfirmedHostTheLoadFailsWithTheAddressError)
{
    DutySites::setBase(DutySites::Site::izmirOpenData, QString());
    // Without a base the endpoint is just the path, which cannot be fetched; the load fails before
    // a request reaches the server.
    EXPECT_EQ(izmir().endpoint(), u"/api/ibb/nobetcieczaneler"_s);
    EXPECT_FALSE(fetchErrorOfLoad().isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
    BoxStore::closeBox(kSettingsBox); // a closed box: nothing read or stored, every load fetches
    DutySites::setBase(DutySites::Site::izmirOpenData, server.url(QString()));
    EXPECT_EQ(load().dutyList.items.size(), 1u);
    EXPECT_EQ(load().dutyList.items.size(), 1u);
    // Two loads make two requests, because the first list could not be stored. The failed load
    // above added none.
    EXPECT_EQ(server.requests().size(), 2);
}
