// The court-decision watch: one search request, the scan, the stored cache and
// seen list, and the weekly automatic check, against a local search service.
#include "central/case_candidates.h"
#include "common/local_http_server.h"
#include "common/test_support.h"
#include "common/utf8_text.h"
#include "core/app_paths.h"
#include "core/court_sites.h"
#include "core/service_registry.h"
#include "core/tr_date.h"
#include "personal/notification_service.h"
#include "storage/box.h"
#include "system/http_fetch.h"
#include "system/net_log.h"
#include "system/system_boxes.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::HttpAnswer;
using rudo::test::HttpRequestSeen;
using rudo::test::LocalHttpServer;
using rudo::test::runTask;

namespace {

// The service takes this moment as now, so the dates below are chosen against it: a stored scan
// from 3 March 09:30 is exactly seven days old, and the default search window starts on 10 March
// 2023. Moving it means moving those dates too.
const QDateTime kNow(QDate(2024, 3, 10), QTime(9, 30));

// Sends the record as a single chunk. The status can be changed while the body stays valid JSON,
// which lets a test separate an HTTP failure from a badly shaped answer.
HttpAnswer json(const Record& body, int status = 200)
{
    HttpAnswer a;
    a.status = status;
    a.chunks = {QByteArray::fromStdString(body.dump())};
    return a;
}

// Builds one row under the field names the service reads. The id is a Record rather than text so
// that a test can pass a number or null. Dates are written day.month.year, so "5.3.2024" is 5
// March.
Record hit(const Record& id, const char* chamber, const char* date, const char* caseNo = "2023/1",
           const char* decisionNo = "2024/2")
{
    return Record{
        {"id", id}, {"daireKurul", chamber}, {"esasNo", caseNo}, {"kararNo", decisionNo}, {"kararTarihi", date}};
}

// Wraps the rows in the envelope of a successful search: the list sits at data.data, and FMTY has
// to be SUCCESS for an answer that carries metadata.
Record answerOf(const Record& hits)
{
    return Record{{"metadata", {{"FMTY", "SUCCESS"}}}, {"data", {{"data", hits}, {"recordsTotal", hits.size()}}}};
}

// Runs the real service against a local server and real boxes. A test fills `answers` by keyword,
// the service posts its search, and the server picks the answer by the keyword it finds in the
// body. What the service stored is then read back through the service or straight from the
// settings box.
class CaseCandidatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        settings = BoxStore::openBox(kSettingsBox);
        BoxStore::openBox(kNetLogBox);
        // The base address is set without a path, because the service adds /aramalist and
        // /getDokuman itself. It has to be set before the first search so that the request reaches
        // the local server.
        CourtSites::setDecisionSearch(server.url(QString()));
        TrClock::setNow(kNow);
    }
    void TearDown() override
    {
        ServiceRegistry::resetForTests();
        BoxStore::closeAll();
    }

    static CaseCandidateService& service() { return CaseCandidateService::instance(); }
    // The keyword of each request, in order.
    QStringList searched() const
    {
        QStringList out;
        // Reading only the first entry of andKelimeler is enough, since a request carries one
        // keyword. The list therefore shows how many searches ran and in which order.
        for (const HttpRequestSeen& r : server.requests())
            out << QString::fromStdString(
                Record::parse(r.body.toStdString())["data"]["andKelimeler"][0].get<std::string>());
        return out;
    }
    // A key is the source and the id joined by a colon, such as "danistay:d". Comparing lists of
    // keys checks the selection and the order together.
    static QStringList keysOf(const std::vector<CaseCandidate>& items)
    {
        QStringList out;
        for (const CaseCandidate& c : items)
            out << c.key();
        return out;
    }

    // The answer per keyword; a keyword without one gets status 500.
    QHash<QString, HttpAnswer> answers;
    // The lambda reads `answers` when a request arrives, so a test can change them between two
    // calls. `answers` is declared first and so is destroyed after the server that uses it.
    LocalHttpServer server{[this](const HttpRequestSeen& r) {
        // With exceptions turned off, a body that is not JSON gives a discarded value. It is then
        // looked up as the empty keyword instead of throwing inside the server's handler.
        const Record body = Record::parse(r.body.toStdString(), nullptr, false);
        const QString keyword = body.is_discarded()
                                    ? QString()
                                    : QString::fromStdString(body["data"]["andKelimeler"][0].get<std::string>());
        return answers.value(keyword, json(Record::object(), 500));
    }};
    std::shared_ptr<Box> settings;
};

} // namespace

TEST_F(CaseCandidatesTest, ASearchSendsTheFixedRequestAndReadsTheHits)
{
    // Six entries, of which four should survive: the one with a null id and the bare text are
    // dropped, while missing fields, an empty chamber or an unreadable date do not cost an entry
    // its place.
    answers[u8("eczacı")] = json(answerOf(Record::array({
        hit(12345, " 10. Daire ", "5.3.2024", "2023/145", "2024/88"),
        hit(nullptr, "Atlanır", "1.1.2024"),
        "metin",
        Record{{"id", "abc"}, {"esasNo", 17}},
        hit("iso", "", "2024-03-05"),
        hit("kisa", "İDDK", "05.03"),
    })));
    // The spaces around the keyword must be trimmed before sending. The server looks up the exact
    // word, so an untrimmed one would get status 500.
    const std::vector<CaseCandidate> hits = runTask(service().search(u8("  eczacı ")));

    ASSERT_EQ(server.requests().size(), 1);
    const HttpRequestSeen& request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/aramalist");
    EXPECT_EQ(request.header("X-Requested-With"), "XMLHttpRequest");
    EXPECT_EQ(request.header("Referer"), server.url(QStringLiteral("/")).toUtf8());
    // The body is compared as text, so the order of the keys and the empty fields count as well as
    // the values. A field added to the request or moved within it has to be changed here too.
    EXPECT_EQ(request.body.toStdString(),
              u8(R"({"data":{"andKelimeler":["eczacı"],"orKelimeler":[],"notAndKelimeler":[],"notOrKelimeler":[],)"
                 R"("birimAdi":"","esasYil":"","esasIlkSiraNo":"","esasSonSiraNo":"","kararYil":"",)"
                 R"("kararIlkSiraNo":"","kararSonSiraNo":"","baslangicTarihi":"","bitisTarihi":"",)"
                 R"("mevzuatNumarasi":"","mevzuatAdi":"","madde":"","siralama":"3","siralamaDirection":"desc",)"
                 R"("pageSize":30,"pageNumber":1}})")
                  .toStdString());
    EXPECT_EQ(NetLog::instance().all().front().job, u8("dış kaynak"));

    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].id, u8("12345"));
    EXPECT_EQ(hits[0].court, u8("Danıştay 10. Daire"));
    EXPECT_EQ(hits[0].caseNo, u8("2023/145"));
    EXPECT_EQ(hits[0].date, QDate(2024, 3, 5));
    EXPECT_EQ(hits[0].keyword, u8("eczacı"));
    EXPECT_EQ(hits[0].source, u8("danistay"));
    // Without a chamber the court name stands alone, with no trailing space. The next check shows
    // that a numeric case number, 17, is read as text.
    EXPECT_EQ(hits[1].court, u8("Danıştay"));
    EXPECT_EQ(hits[1].caseNo, u8("17"));
    EXPECT_EQ(hits[1].decisionNo, QString());
    EXPECT_FALSE(hits[1].date);
    // The search answer's dates are read only as day.month.year. "2024-03-05" has the wrong order
    // and separator and "05.03" has no year, so both hits stay but carry no date.
    EXPECT_FALSE(hits[2].date);
    EXPECT_FALSE(hits[3].date);
    EXPECT_EQ(hits[0].citation(), u8("Danıştay 10. Daire, E. 2023/145, K. 2024/88"));
}

TEST_F(CaseCandidatesTest, AnAnswerOfTheWrongShapeFailsWithoutStatus)
{
    const QString other = u8("Karar arama hizmeti beklenmeyen yanıt verdi.");
    const QString error = u8("Karar arama hizmeti hata verdi (istek biçimi değişmiş olabilir).");
    const QString shape = u8("Karar arama yanıtı okunamadı (biçim değişmiş olabilir).");
    // The checks run from the outside in. A root that is not an object gives the first message;
    // metadata without FMTY set to SUCCESS gives the second, even beside a valid list; with no
    // metadata, a missing or non-list data.data gives the third.
    const std::pair<Record, QString> cases[] = {
        {Record::array(), other},
        {Record{{"metadata", {{"FMTY", "ERROR"}}}, {"data", {{"data", Record::array()}}}}, error},
        {Record{{"metadata", {{"FMTD", "x"}}}, {"data", {{"data", Record::array()}}}}, error},
        {Record{{"data", Record::array()}}, shape},
        {Record{{"data", {{"data", Record::object()}}}}, shape},
    };
    for (const auto& [answer, message] : cases) {
        answers[u8("eczacı")] = json(answer);
        // The exception is caught by hand because its message and status are checked as well. The
        // status must be empty: the HTTP answer was 200, and only its content was wrong.
        try {
            runTask(service().search(u8("eczacı")));
            ADD_FAILURE() << answer.dump();
        } catch (const HttpFetchException& e) {
            EXPECT_EQ(e.message(), message) << answer.dump();
            EXPECT_FALSE(e.statusCode()) << answer.dump();
        }
    }
    // Without "metadata", a list at data.data is enough.
    answers[u8("eczacı")] = json(Record{{"data", {{"data", Record::array({hit("1", "", "1.1.2024")})}}}});
    EXPECT_EQ(runTask(service().search(u8("eczacı"))).size(), 1u);
}

TEST_F(CaseCandidatesTest, AScanSearchesTheFirstFourKeywordsMergesFiltersAndSorts)
{
    answers[u8("eczacı")] = json(answerOf(Record::array({
        hit("a", "1. Daire", "4.3.2024"), // before the window
        hit("b", "2. Daire", "5.3.2024"), // the window's first day
        hit("c", "3. Daire", ""),         // undated: kept, last
        hit("d", "4. Daire", "9.3.2024"),
    })));
    answers[u8("eczane")] = json(
        answerOf(Record::array({hit("d", "4. Daire", "9.3.2024"), hit("e", "5. Daire", "7.3.2024")})));
    answers[u8("ilaç")] = json(answerOf(Record::array()));
    // Blank keywords are skipped before the limit of four is applied. Of these seven entries two
    // are blank, so the fourth search is "reçete" and "hasta" is not sent.
    const CaseScan scan = runTask(service().scan(
        {u8(" eczacı "), QString(), u8("  "), u8("eczane"), u8("ilaç"), u8("reçete"), u8("hasta")}, QDate(2024, 3, 5)));
    EXPECT_EQ(searched(), (QStringList{u8("eczacı"), u8("eczane"), u8("ilaç"), u8("reçete")}));
    // Newest first: d on 9 March, e on 7 March, b on 5 March, then the undated c. Two searches
    // returned d, but it is listed once.
    EXPECT_EQ(keysOf(scan.items),
              (QStringList{u8("danistay:d"), u8("danistay:e"), u8("danistay:b"), u8("danistay:c")}));
    EXPECT_EQ(scan.items[0].keyword, u8("eczacı")); // the first keyword keeps a shared decision
    EXPECT_EQ(scan.at, kNow);
    // "reçete" has no prepared answer and gets status 500. The failure is noted beside its
    // keyword, and the hits of the other searches are still kept.
    ASSERT_EQ(scan.errors.size(), 1);
    EXPECT_EQ(scan.errors[0].first, u8("reçete"));
    EXPECT_EQ(scan.errors[0].second, u8("Sunucu 500 döndürdü."));

    // Stored as a whole: the cache text and then the time.
    EXPECT_EQ(keysOf(service().cached()), keysOf(scan.items));
    // Equality covers the fields as well as the keys, so it shows that nothing is lost on the way
    // through the stored text.
    EXPECT_EQ(service().cached(), scan.items);
    EXPECT_EQ(service().lastScan(), kNow);
    EXPECT_TRUE(settings->get("cases:cache")->is_string());
    EXPECT_EQ(settings->get("cases:at")->get<std::string>(), "2024-03-10T09:30:00.000");
}

TEST_F(CaseCandidatesTest, OnlyAScanWithASuccessReplacesTheCache)
{
    settings->put("cases:cache", "[]");
    settings->put("cases:at", "2024-03-01T08:00:00.000");
    // Called without arguments, the scan searches two default keywords. Neither has an answer
    // here, so both fail, and the stored list and its time must stay as they were.
    const CaseScan failed = runTask(service().scan());
    EXPECT_EQ(searched(), (QStringList{u8("eczacı"), u8("eczane")}));
    EXPECT_EQ(failed.errors.size(), 2);
    EXPECT_TRUE(failed.items.empty());
    EXPECT_EQ(settings->get("cases:cache")->get<std::string>(), "[]");
    EXPECT_EQ(settings->get("cases:at")->get<std::string>(), "2024-03-01T08:00:00.000");

    // The default window: the same day a year back.
    answers[u8("eczane")] = json(answerOf(Record::array({hit("x", "", "10.3.2023"), hit("y", "", "9.3.2023")})));
    // One successful keyword is enough to replace the cache. Counted back from 10 March 2024 the
    // window opens on 10 March 2023, so x is kept and y, a day earlier, is not.
    const CaseScan half = runTask(service().scan());
    EXPECT_EQ(half.errors.size(), 1);
    EXPECT_EQ(keysOf(service().cached()), QStringList{u8("danistay:x")});
    EXPECT_EQ(service().lastScan(), kNow);
}

TEST_F(CaseCandidatesTest, TheCacheAndTheSeenListReadLeniently)
{
    // Six entries, three of them readable. A missing source becomes "danistay", a numeric id
    // becomes text and an unreadable date becomes no date, but an entry without a usable id, or
    // one that is not an object, is skipped.
    settings->put("cases:cache",
                  R"([{"id":"1","c":"Danıştay","e":"E","k":"K","d":"2024-03-05T00:00:00.000","w":"eczacı"},)"
                  R"({"s":"yargitay","id":7},{"c":"kimliksiz"},{"id":null},"metin",{"id":"2","d":"dün"}])");
    const std::vector<CaseCandidate> cached = service().cached();
    ASSERT_EQ(cached.size(), 3u);
    EXPECT_EQ(cached[0].source, u8("danistay"));
    EXPECT_EQ(cached[0].date, QDate(2024, 3, 5));
    EXPECT_EQ(cached[0].toMap().dump(), R"({"s":"danistay","id":"1","c":"Danıştay","e":"E","k":"K",)"
                                        R"("d":"2024-03-05T00:00:00.000","w":"eczacı"})");
    EXPECT_EQ(cached[1].key(), u8("yargitay:7"));
    EXPECT_FALSE(cached[2].date);
    EXPECT_EQ(cached[2].toMap()["d"], nullptr);
    settings->put("cases:cache", "bozuk [");
    EXPECT_TRUE(service().cached().empty());

    // 1999 keys and 3 new ones keep the newest 2000; a repeated key changes nothing.
    Record seen = Record::array();
    // Key 1998 is already in the list, so only three are added: 1999 + 3 = 2002. The two oldest, 0
    // and 1, are dropped, and the list begins with danistay:2.
    for (int i = 0; i < 1999; ++i)
        seen.push_back("danistay:" + std::to_string(i));
    settings->put("cases:seen", seen);
    service().markSeen({u8("danistay:1998"), u8("n1"), u8("n2"), u8("n3")});
    const Record stored = *settings->get("cases:seen");
    ASSERT_EQ(stored.size(), 2000u);
    EXPECT_EQ(stored[0], "danistay:2");
    EXPECT_EQ(stored[1999], "n3");
    // A repeated key is not moved to the end either, so seeing a decision again does not lengthen
    // its stay in the list.
    service().markSeen({u8("n2")});
    EXPECT_EQ(*settings->get("cases:seen"), stored);
    EXPECT_TRUE(service().seen().contains(u8("n1")));
    EXPECT_FALSE(service().seen().contains(u8("danistay:0")));

    // A closed settings box reads empty and takes no write.
    BoxStore::closeBox(kSettingsBox);
    EXPECT_TRUE(service().cached().empty());
    EXPECT_TRUE(service().seen().isEmpty());
    EXPECT_FALSE(service().lastScan());
    // With no readable time of a last scan, the check counts as due.
    EXPECT_TRUE(service().autoCheckDue());
    EXPECT_NO_THROW(service().markSeen({u8("n4")}));
}

TEST_F(CaseCandidatesTest, TheDocumentAddressEncodesIdAndKeyword)
{
    // The id holds characters that would otherwise end the parameter or the query. The keyword is
    // encoded as UTF-8, so "ı" becomes %C4%B1, and a space becomes %20 rather than a plus sign.
    CaseCandidate c;
    c.id = u8("a&b=c#d");
    c.keyword = u8("eczacı ilaç");
    const QString url = c.url();
    EXPECT_TRUE(url.startsWith(server.url(QStringLiteral("/getDokuman?id=a%26b%3Dc%23d&arananKelime="))))
        << url.toStdString();
    EXPECT_TRUE(url.endsWith(QStringLiteral("eczac%C4%B1%20ila%C3%A7"))) << url.toStdString();
}

TEST_F(CaseCandidatesTest, TheAutomaticCheckRunsWeeklyAndAnnouncesGrowth)
{
    std::vector<LocalNotification> shown;
    NotificationService::instance().setRecorder([&](const LocalNotification& n) { shown.push_back(n); });
    // "old" is in the cache before the check and comes back in the answer. It must not be counted
    // as new, which leaves three of the four hits to announce.
    settings->put("cases:cache", Record::array({CaseCandidate{u8("danistay"), u8("old"), u8("Danıştay"), u8("E0"),
                                                              u8("K0"), QDate(2024, 1, 1), u8("eczacı")}
                                                    .toMap()})
                                     .dump());
    settings->put("cases:at", "2024-03-03T09:31:00.000"); // 6 days 23 hours 59 minutes ago
    answers[u8("eczacı")] = json(answerOf(Record::array({
        hit("old", "", "1.1.2024"),
        hit("n1", "1. Daire", "8.3.2024", "E1", "K1"),
        hit("n2", "2. Daire", "9.3.2024", "E2", "K2"),
        hit("n3", "3. Daire", "7.3.2024", "E3", "K3"),
    })));
    answers[u8("eczane")] = json(answerOf(Record::array()));
    runTask(CaseCandidateService::autoCheck());
    EXPECT_TRUE(server.requests().isEmpty());

    // The limit is inclusive: at exactly seven days the check runs, while one minute less sent no
    // request above.
    settings->put("cases:at", "2024-03-03T09:30:00.000"); // 7 days
    EXPECT_TRUE(service().autoCheckDue());
    runTask(CaseCandidateService::autoCheck());
    EXPECT_EQ(server.requests().size(), 2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].id, 1145132609);
    EXPECT_EQ(shown[0].title, u8("3 yeni eczacı davası kararı"));
    // The title counts all three, but the body names only the two newest: n2 from 9 March, then n1
    // from 8 March. n3 from 7 March is left out.
    EXPECT_EQ(shown[0].body, u8("Danıştay 2. Daire, E. E2, K. K2 · Danıştay 1. Daire, E. E1, K. K1"));
    EXPECT_FALSE(service().autoCheckDue());

    // One more unseen decision: the singular title.
    service().markSeen({u8("danistay:old"), u8("danistay:n1"), u8("danistay:n2"), u8("danistay:n3")});
    answers[u8("eczane")] = json(answerOf(Record::array({hit("n4", "4. Daire", "10.3.2024", "E4", "K4")})));
    // The previous check stored kNow as its time, so the clock has to move a full week before
    // another one runs.
    TrClock::setNow(kNow.addDays(7));
    runTask(CaseCandidateService::autoCheck());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].title, u8("Yeni eczacı davası kararı"));
    EXPECT_EQ(shown[1].body, u8("Danıştay 4. Daire, E. E4, K. K4"));

    // A failing check reports nothing and stays due.
    answers.clear();
    // The last successful check was at kNow plus seven days, so this one is due. Both searches now
    // fail, the stored time is not replaced, and the check is still due afterwards.
    TrClock::setNow(kNow.addDays(14));
    EXPECT_NO_THROW(runTask(CaseCandidateService::autoCheck()));
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_TRUE(service().autoCheckDue());
}
