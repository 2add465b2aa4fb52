// Feedback records, the central link's feedback delivery and replies, and the
// library outbox, against a local server.
#include "central/canned_reply_repository.h"
#include "central/central_boxes.h"
#include "central/central_services.h"
#include "common/local_http_server.h"
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/central_site.h"
#include "core/record_fields.h"
#include "core/service_registry.h"
#include "core/tr_date.h"
#include "storage/box.h"
#include "storage/safe_decode.h"
#include "system/net_log.h"
#include "system/system_boxes.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace rudo;
using rudo::test::HttpAnswer;
using rudo::test::HttpRequestSeen;
using rudo::test::LocalHttpServer;
using rudo::test::runTask;

namespace {

// Items are dated backwards from this moment, and the stored and sent times are compared with it.
// It is a local time; what goes over the wire is in UTC.
const QDateTime kLinkNow(QDate(2026, 3, 5), QTime(9, 30));

// Computes the expected text from the same moment, so the comparisons hold in whatever time zone
// the tests run.
QString isoUtc(const QDateTime& t) { return fields::isoText(t.toUTC()); }

// Takes raw bytes rather than a record, so that a test can also send a body that is not JSON under
// a JSON content type.
HttpAnswer linkJson(const QByteArray& body, int status = 200)
{
    HttpAnswer a;
    a.status = status;
    a.headers = {{"Content-Type", "application/json"}};
    a.chunks = {body};
    return a;
}

// Joins the real repository, boxes and channels to a local server that plays the central service.
// A test stores items or proposals, sets `handler` to decide the answers, runs a send, sync or
// flush, and then checks both the requests that arrived and what the boxes hold.
class CentralLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        feedbackBox = BoxStore::openBox(kFeedbackBox);
        BoxStore::openBox(kCannedRepliesBox);
        BoxStore::openBox(kNetLogBox);
        centralBox = BoxStore::openBox(BoxCentralCache::kBoxName);
        // The base has a path of its own, so the requests arrive under /rudoApi. A plain http base
        // is accepted here because the server is on the loopback host.
        CentralSite::setBase(server.url(QStringLiteral("/rudoApi")));
        TrClock::setNow(kLinkNow);
    }
    void TearDown() override
    {
        ServiceRegistry::resetForTests();
        BoxStore::closeAll();
    }

    // Starting again returns the services that already run, so feedback() and library() reach the
    // same object however often they are called. After a reset of the registry the next call
    // starts a new one.
    CentralServices& central() { return *runTask(CentralServices::start()); }
    HttpFeedbackChannel& feedback() { return *central().feedbackChannel(); }
    LibraryChannel& library() { return *central().libraryChannel(); }

    // Requests to a route, in order.
    QList<HttpRequestSeen> requestsTo(const QByteArray& route) const
    {
        // The whole target is compared, so a request to /feedback/replies is not counted as one to
        // /feedback.
        QList<HttpRequestSeen> out;
        for (const HttpRequestSeen& r : server.requests())
            if (r.target == "/rudoApi" + route)
                out.append(r);
        return out;
    }
    static Record bodyOf(const HttpRequestSeen& request) { return Record::parse(request.body.toStdString()); }

    // A stored item created `minutesAgo` before now.
    FeedbackItem stored(const char* message, int minutesAgo, bool delivered = false,
                        std::optional<QString> reply = std::nullopt)
    {
        // add() takes the creation time from the clock, so the clock is set back for that one
        // call: with 10 minutes the item is created at 09:20. It is put right again before the
        // reply, whose time must be the present.
        TrClock::setNow(kLinkNow.addSecs(-60 * minutesAgo));
        const FeedbackItem item = repository.add(FeedbackCategory::content, {}, QString::fromUtf8(message),
                                                 QStringLiteral("u1"), QStringLiteral("ayse"));
        TrClock::setNow(kLinkNow);
        if (delivered)
            repository.markDelivered(item.id, kLinkNow);
        if (reply)
            repository.reply(item.id, *reply, QStringLiteral("Operatör"));
        // The item returned by add() does not have the later delivery and reply, so the record is
        // read again from the box.
        return *find(item.id);
    }
    // Goes through all(), which leaves out unreadable records, so such a record looks the same as
    // a missing one. Callers that dereference the result rely on the item being stored and
    // readable.
    std::optional<FeedbackItem> find(const QString& id) const
    {
        for (const FeedbackItem& item : repository.all())
            if (item.id == id)
                return item;
        return std::nullopt;
    }
    // Gives the ids in stored order, which is the order in which a flush sends them. An entry
    // without an id shows up as empty text.
    std::vector<QString> outboxIds() const
    {
        std::vector<QString> ids;
        for (const Record& entry : runTask(CentralServices::start())->libraryChannel()->outbox())
            ids.push_back(QString::fromStdString(entry.value("id", std::string())));
        return ids;
    }
    static LibraryResource work(const char* title)
    {
        LibraryResource r;
        r.title = QString::fromUtf8(title);
        r.type = QStringLiteral("Kitap");
        r.authors = QStringLiteral("Ecz. Ayşe Kaya");
        return r;
    }

    // Unless a test replaces it, each request is accepted with an empty object, which is enough
    // for a delivery or a proposal to count as received.
    std::function<HttpAnswer(const HttpRequestSeen&)> handler = [](const HttpRequestSeen&) { return linkJson("{}"); };
    // The lambda calls `handler` by way of the fixture on each request, so a handler set in the
    // middle of a test applies from the next request on. It is declared after `handler` so that it
    // is destroyed before it.
    LocalHttpServer server{[this](const HttpRequestSeen& r) { return handler(r); }};
    // Constructed before SetUp opens the boxes, so its constructor cannot depend on an open box.
    FeedbackRepository repository;
    std::shared_ptr<Box> feedbackBox;
    std::shared_ptr<Box> centralBox;
};

} // namespace

TEST(FeedbackItemTest, MapFormAndLenientReading)
{
    // A record without createdAt reads as created now, so the clock is fixed to give the lenient
    // item below a known time.
    TrClock::setNow(kLinkNow);
    FeedbackItem item;
    item.id = QStringLiteral("f1");
    item.userId = QStringLiteral("u1");
    item.username = QStringLiteral("ayse");
    item.message = QStringLiteral("Not eksik");
    item.createdAt = kLinkNow;
    const Record map = item.toMap();
    // The three reply fields are written as null while they are unset, but deliveredAt is left out
    // altogether until there is a delivery.
    EXPECT_EQ(map.dump(), R"({"id":"f1","userId":"u1","username":"ayse","contextLabel":"","message":"Not eksik",)"
                          R"("createdAt":"2026-03-05T09:30:00.000","category":"content","reply":null,)"
                          R"("repliedBy":null,"repliedAt":null})");
    item.deliveredAt = kLinkNow.addSecs(60);
    EXPECT_EQ(item.toMap()["deliveredAt"], "2026-03-05T09:31:00.000");
    EXPECT_EQ(FeedbackItem::fromMap(item.toMap()).deliveredAt, item.deliveredAt);

    // Damaged optional fields fall back instead of failing: a null user name reads as empty, an
    // unknown category as content, and an unreadable delivery time as not delivered. A reply of
    // spaces does not count as an answer.
    const FeedbackItem lenient = FeedbackItem::fromMap(
        Record{{"id", "f2"}, {"username", nullptr}, {"category", "xyz"}, {"deliveredAt", "dün"}, {"reply", "  "}});
    EXPECT_EQ(lenient.username, QString());
    EXPECT_EQ(lenient.category, FeedbackCategory::content);
    EXPECT_EQ(lenient.createdAt, kLinkNow);
    EXPECT_FALSE(lenient.deliveredAt);
    EXPECT_FALSE(lenient.isAnswered());
    EXPECT_EQ(FeedbackItem::fromMap(Record{{"id", "f3"}, {"category", "suggestion"}}).category,
              FeedbackCategory::suggestion);

    // Leniency ends at a missing id, an id that is not text and a message that is not text. These
    // throw, and the repository skips such records when it lists the box.
    for (const Record& bad : {Record{{"userId", "u1"}}, Record{{"id", 7}}, Record{{"id", "f4"}, {"message", 1}}})
        EXPECT_THROW(FeedbackItem::fromMap(bad), RecordTypeError) << bad.dump();
}

TEST_F(CentralLinkTest, TheRepositoryListsNewestFirstAndSkipsBadRecords)
{
    const FeedbackItem older = stored("eski", 10);
    const FeedbackItem newer = stored("yeni", 5);
    // The box now holds five records. This one lacks only its time and stays readable; the two
    // after it, a bare text and a numeric id, do not.
    feedbackBox->put("zaman-yok", Record{{"id", "zaman-yok"}, {"userId", "u2"}, {"message", "zamansız"}});
    feedbackBox->put("bozuk", "metin");
    feedbackBox->put("tipsiz", Record{{"id", 12}});

    const std::vector<FeedbackItem> all = repository.all();
    ASSERT_EQ(all.size(), 3u);
    // Without createdAt an item reads as created now, so it comes first.
    EXPECT_EQ(all[0].id, QStringLiteral("zaman-yok"));
    EXPECT_EQ(all[1].id, newer.id);
    EXPECT_EQ(all[2].id, older.id);
    // The two skipped records are counted under the name of their box, so the loss can still be
    // noticed.
    EXPECT_EQ(CorruptRecords::counts().value(kFeedbackBox), 2);
    EXPECT_EQ(repository.forUser(QStringLiteral("u2")).size(), 1u);

    const Record before = feedbackBox->get(older.id).value();
    // Marking or answering an unknown id must do nothing. If it wrote a record, the box would grow
    // beyond five with an entry that was never sent in.
    repository.markDelivered(QStringLiteral("yok"), kLinkNow);
    repository.reply(QStringLiteral("yok"), QStringLiteral("Tamam"), QStringLiteral("RUDO"));
    EXPECT_EQ(feedbackBox->length(), 5);
    EXPECT_FALSE(feedbackBox->containsKey("yok"));

    // A blank reply is stored exactly as given and gets a reply time, yet the item remains
    // unanswered. This is the state in which a sync asks for its reply again.
    repository.reply(older.id, QStringLiteral("   "), QStringLiteral("RUDO"));
    const FeedbackItem blank = *find(older.id);
    EXPECT_EQ(blank.reply, QStringLiteral("   "));
    EXPECT_EQ(blank.repliedAt, kLinkNow);
    EXPECT_FALSE(blank.isAnswered());
    // Answering writes the record anew, so the creation time has to be carried over or the item
    // would change its place in the list.
    EXPECT_EQ(feedbackBox->get(older.id)->value("createdAt", std::string()), before.value("createdAt", std::string()));
}

TEST_F(CentralLinkTest, CannedRepliesAreSeededOnlyIntoAnEmptyBox)
{
    const auto box = BoxStore::box(kCannedRepliesBox);
    runTask(CannedReplyRepository::seedDefaultsIfEmpty());
    ASSERT_EQ(box->length(), 6);
    QSet<QString> texts;
    for (const Record& value : box->values())
        texts.insert(QString::fromStdString(value.get<std::string>()));
    // Compared as sets because the order in the box does not matter here. Together with the length
    // of six this also shows that no text was stored twice.
    EXPECT_EQ(texts, QSet<QString>(CannedReplyRepository::defaults().begin(), CannedReplyRepository::defaults().end()));
    EXPECT_EQ(CannedReplyRepository::defaults().front(),
              QStringLiteral("Teşekkürler, geri bildiriminiz değerlendirmeye alındı."));

    box->clear();
    // A single entry is enough to stop the seeding, so a list that the user has cut down does not
    // get the defaults back.
    box->put("kalan", "Tek yanıt");
    runTask(CannedReplyRepository::seedDefaultsIfEmpty());
    EXPECT_EQ(box->length(), 1);
}

TEST_F(CentralLinkTest, SendStoresThenDeliversAndMarksTheItem)
{
    // The item is saved first and sent afterwards, and so it outlives a failed delivery. On
    // success the returned copy and the stored one both carry the delivery time.
    const FeedbackItem item = runTask(feedback().send(FeedbackCategory::suggestion, QStringLiteral("Parasetamol"),
                                                      QStringLiteral("Doz tablosu"), QStringLiteral("u1"),
                                                      QStringLiteral("ayse")));
    ASSERT_EQ(item.deliveredAt, kLinkNow);
    EXPECT_EQ(find(item.id)->deliveredAt, kLinkNow);

    const QList<HttpRequestSeen> posts = requestsTo("/feedback");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].header("Authorization"), QByteArray());
    const QString sentAt = isoUtc(kLinkNow);
    // The sent form is not the stored one: the context and user name go out as "context" and
    // "sender", the user id is left out and the time is in UTC. The text comparison also fixes the
    // key order and the app version, so a new version has to be entered here.
    EXPECT_EQ(bodyOf(posts[0]).dump(),
              (QStringLiteral(R"({"id":"%1","category":"suggestion","context":"Parasetamol","message":"Doz tablosu",)"
                              R"("sender":"ayse","app":"1.50.0","sentAt":"%2"})")
                   .arg(item.id, sentAt))
                  .toStdString());
    const auto log = NetLog::instance().all();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log.front().job, QStringLiteral("RUDO merkezî hizmet"));
}

TEST_F(CentralLinkTest, AFailedDeliveryLeavesTheItemPending)
{
    struct Case {
        const char* name;
        HttpAnswer answer;
    };
    // A 200 whose body is not JSON counts as a failure just like a 500, since something other than
    // the service may have answered. Neither makes send() throw; the item comes back without a
    // delivery time.
    const Case cases[] = {{"500", linkJson("{}", 500)}, {"not JSON", linkJson("tamam")}};
    for (const Case& c : cases) {
        handler = [&](const HttpRequestSeen&) { return c.answer; };
        const FeedbackItem item = runTask(feedback().send(FeedbackCategory::content, {}, QStringLiteral("x"),
                                                          QStringLiteral("u1"), QStringLiteral("ayse")));
        EXPECT_FALSE(item.deliveredAt) << c.name;
        EXPECT_FALSE(find(item.id)->deliveredAt) << c.name;
    }

    // A plain http base off the loopback host is refused before anything is sent.
    ServiceRegistry::reset(QStringLiteral("CentralServices"));
    CentralSite::setBase(QStringLiteral("http://rudo.example/rudoApi"));
    const int sent = server.requests().size();
    const FeedbackItem item = runTask(feedback().send(FeedbackCategory::content, {}, QStringLiteral("y"),
                                                      QStringLiteral("u1"), QStringLiteral("ayse")));
    EXPECT_FALSE(item.deliveredAt);
    EXPECT_EQ(server.requests().size(), sent);
}

TEST_F(CentralLinkTest, SyncStopsAtTheFirstFailedDelivery)
{
    // Two items wait for delivery. The third is delivered and unanswered, so in a sync without
    // failures it would lead to a request for replies.
    const FeedbackItem older = stored("eski", 10);
    const FeedbackItem newer = stored("yeni", 5);
    stored("yanıtsız", 20, true);
    handler = [](const HttpRequestSeen&) { return linkJson("{}", 500); };
    runTask(feedback().sync());

    // The newest pending item goes first. Its failure ends the whole sync: the older item is not
    // tried, and the replies are not asked for either.
    const QList<HttpRequestSeen> posts = requestsTo("/feedback");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(bodyOf(posts[0])["id"], newer.id.toStdString());
    EXPECT_TRUE(requestsTo("/feedback/replies").isEmpty());
    EXPECT_FALSE(find(older.id)->deliveredAt);
}

TEST_F(CentralLinkTest, SyncDeliversPendingItemsAndStoresTheRepliesAskedFor)
{
    // One item for each state a sync has to tell apart: not delivered, delivered without a reply,
    // delivered with a blank reply, and answered.
    const FeedbackItem pending = stored("bekleyen", 1);
    const FeedbackItem unanswered = stored("yanıtsız", 5, true);
    const FeedbackItem blank = stored("boş yanıtlı", 10, true, QStringLiteral("  "));
    const FeedbackItem answered = stored("yanıtlı", 15, true, QStringLiteral("Eklendi"));
    const QString x = pending.id;
    handler = [&](const HttpRequestSeen& r) {
        if (!r.target.endsWith("/replies"))
            return linkJson("{}");
        // Each entry tries one rule. The bare text and the numeric reply are skipped, the item
        // already answered keeps its first reply, and a reply without a sender is stored under
        // "RUDO", while "Ece" is kept where it is given.
        const std::string body = Record{
            {"replies", Record::array({
                            "metin",
                            Record{{"id", x.toStdString()}, {"reply", "Tamam"}},
                            Record{{"id", answered.id.toStdString()}, {"reply", "Yeniden"}},
                            Record{{"id", blank.id.toStdString()}, {"reply", 5}},
                            Record{{"id", unanswered.id.toStdString()}, {"reply", "Bakıyoruz"}, {"repliedBy", "Ece"}},
                        })}}.dump();
        return linkJson(QByteArray::fromStdString(body));
    };
    runTask(feedback().sync());

    ASSERT_EQ(requestsTo("/feedback").size(), 1);
    const QList<HttpRequestSeen> asks = requestsTo("/feedback/replies");
    ASSERT_EQ(asks.size(), 1);
    // Newest first; a blank reply is asked for again, an answered item is not.
    const Record askedIds = Record{{"ids", {x.toStdString(), unanswered.id.toStdString(), blank.id.toStdString()}}};
    EXPECT_EQ(bodyOf(asks[0]), askedIds);
    EXPECT_EQ(find(x)->reply, QStringLiteral("Tamam"));
    EXPECT_EQ(find(x)->repliedBy, QStringLiteral("RUDO"));
    EXPECT_EQ(find(x)->repliedAt, kLinkNow);
    EXPECT_EQ(find(unanswered.id)->repliedBy, QStringLiteral("Ece"));
    EXPECT_EQ(find(answered.id)->reply, QStringLiteral("Eklendi"));
    EXPECT_EQ(find(blank.id)->reply, QStringLiteral("  "));

    // Nothing delivered and unanswered: no request for replies.
    feedbackBox->clear();
    // The only item left is already answered, so there is no id to ask for. The count of one is
    // the request from the first sync.
    stored("yanıtlı", 1, true, QStringLiteral("Oldu"));
    runTask(feedback().sync());
    EXPECT_EQ(requestsTo("/feedback/replies").size(), 1);
}

TEST_F(CentralLinkTest, AMistypedRepliedByEndsTheRepliesOfThatAnswer)
{
    const FeedbackItem first = stored("ilk", 5, true);
    const FeedbackItem second = stored("ikinci", 10, true);
    const FeedbackItem third = stored("üçüncü", 15, true);
    // All three items are already delivered, so the sync sends nothing but the request for
    // replies, and one answer for every route is enough.
    handler = [&](const HttpRequestSeen&) {
        const std::string body = Record{
            {"replies", Record::array({
                            Record{{"id", first.id.toStdString()}, {"reply", "Bir"}, {"repliedBy", nullptr}},
                            Record{{"id", second.id.toStdString()}, {"reply", "İki"}, {"repliedBy", 3}},
                            Record{{"id", third.id.toStdString()}, {"reply", "Üç"}},
                        })}}.dump();
        return linkJson(QByteArray::fromStdString(body));
    };
    runTask(feedback().sync());
    // Replies are stored one at a time in the order of the answer. A null sender is allowed and
    // becomes "RUDO"; the number 3 is not, so the second reply is not stored and the third is not
    // reached. The first stays, and the sync still ends without an exception.
    EXPECT_EQ(find(first.id)->reply, QStringLiteral("Bir"));
    EXPECT_EQ(find(first.id)->repliedBy, QStringLiteral("RUDO"));
    EXPECT_FALSE(find(second.id)->reply);
    EXPECT_FALSE(find(third.id)->reply);
}

TEST_F(CentralLinkTest, AProposalQueuedAgainKeepsOneEntryAtTheEnd)
{
    // Status 503 keeps proposals in the outbox, so their order can be checked after each
    // submission.
    handler = [](const HttpRequestSeen&) { return linkJson("{}", 503); };
    runTask(library().submitted(QStringLiteral("a"), work("Birinci")));
    runTask(library().submitted(QStringLiteral("b"), work("İkinci")));
    TrClock::setNow(kLinkNow.addSecs(60));
    // The second submission of "a" removes the older entry and goes to the end: a, b becomes b, a.
    // Only the corrected title is left to be sent, with the time of the new submission.
    runTask(library().submitted(QStringLiteral("a"), work("Birinci, düzeltilmiş")));
    EXPECT_EQ(outboxIds(), (std::vector<QString>{QStringLiteral("b"), QStringLiteral("a")}));
    const Record last = library().outbox().back();
    EXPECT_EQ(last["title"], "Birinci, düzeltilmiş");
    EXPECT_EQ(last["sentAt"], isoUtc(kLinkNow.addSecs(60)).toStdString());
    EXPECT_TRUE(isoUtc(kLinkNow).endsWith(QLatin1Char('Z')));
    std::vector<std::string> keys;
    for (auto it = last.begin(); it != last.end(); ++it)
        keys.push_back(it.key());
    // The keys are compared in stored order, which follows the order in which the body is built
    // and not the alphabet.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"id", "title", "type", "authors", "year", "publisher", "summary", "audience",
                                        "access", "url", "source", "submittedBy", "rights", "app", "sentAt"}));

    // Once the last entry is accepted the key is deleted, not stored as [].
    handler = [](const HttpRequestSeen&) { return linkJson("{}"); };
    runTask(library().flush());
    EXPECT_FALSE(centralBox->containsKey("v_library_outbox"));
    const int sent = server.requests().size();
    // With no key in the box there is nothing to send, so a repeated flush makes no request.
    runTask(library().flush());
    EXPECT_EQ(server.requests().size(), sent);
}

TEST_F(CentralLinkTest, AFlushDropsAcceptedAndRefusedEntriesAndStopsAtOtherFailures)
{
    struct Case {
        int secondStatus;
        std::vector<QString> left;
        int posts;
    };
    // Only entry 2 gets the status of the case. With 500, entry 1 is accepted and removed, entry 2
    // fails and the flush stops: two requests, with 2 and 3 left. With 400, entry 2 is refused for
    // good and dropped, entry 3 is still sent, and nothing is left after three requests.
    const Case cases[] = {
        {500, {QStringLiteral("2"), QStringLiteral("3")}, 2},
        {400, {}, 3},
    };
    for (const Case& c : cases) {
        // The list is written straight into the box, so each case starts with the same three
        // entries whatever the one before left behind.
        Record list = Record::array();
        for (const char* id : {"1", "2", "3"})
            list.push_back(LibraryChannel::proposalBody(QString::fromLatin1(id), work(id)));
        centralBox->put("v_library_outbox", list);
        // The server keeps the requests of earlier cases, so the count is taken as a difference.
        const int before = server.requests().size();
        handler = [&](const HttpRequestSeen& r) {
            return linkJson("{}", bodyOf(r)["id"] == "2" ? c.secondStatus : 200);
        };
        runTask(library().flush());
        EXPECT_EQ(server.requests().size() - before, c.posts) << c.secondStatus;
        EXPECT_EQ(outboxIds(), c.left) << c.secondStatus;
    }

    // A stored value that is not a list reads as empty and is replaced.
    centralBox->put("v_library_outbox", Record{{"id", "eski"}});
    EXPECT_TRUE(library().outbox().empty());
    // The failing answer keeps the new proposal in the outbox, where it can be seen to have taken
    // the place of the unreadable value.
    handler = [](const HttpRequestSeen&) { return linkJson("{}", 500); };
    runTask(library().submitted(QStringLiteral("yeni"), work("Yeni")));
    EXPECT_EQ(outboxIds(), std::vector<QString>{QStringLiteral("yeni")});
}

TEST_F(CentralLinkTest, StartPublishesTheChannelsAndSyncAllRunsBoth)
{
    const FeedbackItem pending = stored("bekleyen", 1);
    // One item and one proposal wait, so that a single syncAll() has work for both channels.
    centralBox->put("v_library_outbox",
                    Record::array({LibraryChannel::proposalBody(QStringLiteral("k1"), work("Kitap"))}));
    CentralServices* services = runTask(CentralServices::start());
    ASSERT_EQ(CentralServices::instance(), services);
    // A second start must not build a second link: it returns the same pointer, and channels
    // handed out earlier stay in use.
    EXPECT_EQ(runTask(CentralServices::start()), services);
    FeedbackChannel::setInstance(services->feedbackChannel());
    EXPECT_EQ(FeedbackChannel::instance(), services->feedbackChannel());

    // The item is delivered first and, being unanswered, is then asked about in the same run. That
    // accounts for two of the three requests; the proposal is the third.
    runTask(services->syncAll());
    EXPECT_TRUE(find(pending.id)->deliveredAt);
    EXPECT_FALSE(centralBox->containsKey("v_library_outbox"));
    // One delivery, one replies request, one proposal; each logged under the link's job.
    const auto log = NetLog::instance().all();
    ASSERT_EQ(log.size(), 3u);
    for (const NetLogEntry& entry : log)
        EXPECT_EQ(entry.job, QStringLiteral("RUDO merkezî hizmet"));

    // Dropping the services takes away the channel that was set as the feedback instance above.
    // instance() must then give the local channel rather than a pointer to the old one.
    ServiceRegistry::reset(QStringLiteral("CentralServices"));
    EXPECT_EQ(CentralServices::instance(), nullptr);
    EXPECT_NE(dynamic_cast<LocalFeedbackChannel*>(FeedbackChannel::instance()), nullptr);
}
