/*
 * Runs the HTTP helpers against a small server on the local machine and checks what they return,
 * what they send and which error message each failure carries. Each test gives the server a
 * function that picks the answer from the request's target, and the server keeps the requests it
 * saw for later checks. The helpers return tasks: runTask drives one to its result, and failureOf
 * drives one that is expected to end in an HttpFetchException. Several tests depend on real time,
 * with pauses and limits far enough apart to tell the cases from each other.
 */
#include "common/local_http_server.h"
#include "common/test_support.h"
#include "system/http_fetch.h"
#include "system/net_log.h"
#include "usage_test_support.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::HttpAnswer;
using rudo::test::HttpRequestSeen;
using rudo::test::LocalHttpServer;
using namespace std::chrono_literals;

namespace {

// Sends the chunks one by one with pauseMs between them and leaves the other fields, such as the
// status, at their defaults.
HttpAnswer ok(QList<QByteArray> chunks, int pauseMs = 0)
{
    HttpAnswer a;
    a.chunks = std::move(chunks);
    a.pauseMs = pauseMs;
    return a;
}

// The exception a task ends with (or a failure when it succeeds).
template <typename T>
HttpFetchException failureOf(QCoro::Task<T> task)
{
    // Only HttpFetchException is caught; another type of exception passes through and fails the
    // test by itself.
    try {
        test::runTask(std::move(task));
    } catch (const HttpFetchException& e) {
        return e;
    }
    // ADD_FAILURE does not leave the function, so an exception with an empty message is returned
    // to let the caller go on.
    ADD_FAILURE() << "the request succeeded";
    return HttpFetchException(QString());
}

HttpGetOptions withTimeout(std::chrono::milliseconds limit)
{
    HttpGetOptions o;
    o.timeout = limit;
    return o;
}

// Has its own suite name because googletest does not let TEST and TEST_F share one, and the tests
// above use TEST. The base supplies the error list read through errors().
class HttpFetchSourceTest : public test::UsageFixture {};

} // namespace

TEST(HttpFetchTest, OnlyStatus200Succeeds)
{
    LocalHttpServer server([](const HttpRequestSeen& r) {
        HttpAnswer a = ok({"gövde"});
        // The target names the status: "/404" without its slash is 404.
        a.status = r.target.mid(1).toInt();
        return a;
    });
    EXPECT_EQ(test::runTask(httpGetText(server.url(QStringLiteral("/200")))), QStringLiteral("gövde"));
    // 201 and 204 are successes in HTTP, but here they fail like the others and carry their status
    // code.
    for (int status : {404, 201, 204, 500}) {
        const auto e = failureOf(httpGetText(server.url(QStringLiteral("/%1").arg(status))));
        EXPECT_EQ(e.message(), QStringLiteral("Sunucu %1 döndürdü.").arg(status));
        EXPECT_EQ(e.statusCode(), status);
    }
    // One success and four failures make five requests.
    EXPECT_EQ(server.requests().size(), 5); // nothing retried
}

TEST(HttpFetchTest, BodyCapAcceptsExactlyTheCap)
{
    // Four of these chunks make 4 * 1024 * 1024 = 4194304 bytes, exactly the cap. The target
    // "/over" adds one byte and must fail.
    const QByteArray mib(1024 * 1024, 'a');
    LocalHttpServer server([&](const HttpRequestSeen& r) {
        QList<QByteArray> chunks{mib, mib, mib, mib};
        if (r.target == "/over")
            chunks.append("b");
        return ok(chunks);
    });
    const QString text = test::runTask(httpGetText(server.url(QStringLiteral("/exact"))));
    EXPECT_EQ(text.size(), 4 * 1024 * 1024);
    const auto e = failureOf(httpGetText(server.url(QStringLiteral("/over"))));
    EXPECT_EQ(e.message(), QStringLiteral("Yanıt beklenenden büyük."));
    // A body that is too large is not a status error, so the exception has no code although the
    // server answered.
    EXPECT_FALSE(e.statusCode().has_value());
}

TEST(HttpFetchTest, LimitAppliesToEachWaitNotToTheWholeTransfer)
{
    LocalHttpServer server([](const HttpRequestSeen& r) {
        if (r.target == "/silent") {
            HttpAnswer a;
            a.silent = true;
            return a;
        }
        HttpAnswer a = ok({"bir", "iki", "üç", "dört", "beş"}, 150);
        // "/stall" announces 1000 bytes but sends only one short piece, so the client keeps
        // waiting for the rest.
        if (r.target == "/stall") {
            a.chunks = {"başladı"};
            a.stall = true;
            a.contentLength = 1000;
        }
        return a;
    });

    // Pieces every 150 ms under a 600 ms limit: the transfer takes longer than
    // the limit and still succeeds.
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(test::runTask(httpGetText(server.url(QStringLiteral("/slow")), withTimeout(600ms))),
              QStringLiteral("birikiüçdörtbeş"));
    // Five pieces have four pauses between them, 4 * 150 = 600 ms, which shows that the limit was
    // really outlasted.
    EXPECT_GE(t.elapsed(), 600);

    t.restart();
    auto e = failureOf(httpGetText(server.url(QStringLiteral("/stall")), withTimeout(300ms)));
    EXPECT_EQ(e.message(), QStringLiteral("Sunucu zamanında yanıt vermedi."));
    // The bound lies 50 ms under the limit to leave room for a timer that fires a little early.
    EXPECT_GE(t.elapsed(), 250);

    // Here not even the headers arrive, so the limit has to cover the first wait too.
    e = failureOf(httpGetText(server.url(QStringLiteral("/silent")), withTimeout(300ms)));
    EXPECT_EQ(e.message(), QStringLiteral("Sunucu zamanında yanıt vermedi."));
}

TEST(HttpFetchTest, WholeBodyLimitBoundsASlowTransfer)
{
    // Pieces every 150 ms: each wait is short, the whole body takes 600 ms.
    LocalHttpServer server([](const HttpRequestSeen&) { return ok({"bir", "iki", "üç", "dört", "beş"}, 150); });
    // Calls the lower layer directly to choose the last argument. No wait comes near the 400 ms
    // limit, so get(false) succeeds; with get(true) the same limit covers the whole 600 ms body
    // and runs out.
    const auto get = [&](bool whole) {
        return http::detail::sendRaw(
            QUrl(server.url(QStringLiteral("/slow"))), std::nullopt, {}, 1000, "GET", [](qint64) {}, [](int) {}, 400ms,
            {}, whole);
    };
    EXPECT_EQ(test::runTask(get(false)), QByteArray("birikiüçdörtbeş"));
    EXPECT_EQ(failureOf(get(true)).message(), QStringLiteral("Sunucu zamanında yanıt vermedi."));
}

TEST(HttpFetchTest, HeadersUserAgentAndJsonBody)
{
    LocalHttpServer server([](const HttpRequestSeen&) { return ok({R"({"tamam":true,"ad":"İlaç"})"}); });

    test::runTask(httpGetText(server.url(QStringLiteral("/a"))));
    // The index is the order of arrival, so a request added between these would shift the later
    // checks.
    EXPECT_EQ(server.requests()[0].header("User-Agent"), QByteArray("RUDO/1.0 (eczacilik bilgi uygulamasi)"));

    HttpGetOptions o;
    // The lower-case name still replaces the default User-Agent: header names are matched without
    // regard to case.
    o.headers = {{QStringLiteral("user-agent"), QStringLiteral("Kendi/2.0")},
                 {QStringLiteral("X-Ek"), QStringLiteral("1")}};
    test::runTask(httpGetText(server.url(QStringLiteral("/b")), o));
    EXPECT_EQ(server.requests()[1].header("User-Agent"), QByteArray("Kendi/2.0"));
    EXPECT_EQ(server.requests()[1].header("X-Ek"), QByteArray("1"));

    // The caller's content-type is passed only to show that it loses: a JSON post keeps its own,
    // unlike the User-Agent above.
    const Record answer = test::runTask(httpPostJson(server.url(QStringLiteral("/c")), Record{{"soru", "ğüşiöç"}},
                                                     {{QStringLiteral("content-type"), QStringLiteral("text/plain")}}));
    EXPECT_EQ(answer["ad"], "İlaç");
    const HttpRequestSeen& post = server.requests()[2];
    EXPECT_EQ(post.method, QByteArray("POST"));
    EXPECT_EQ(post.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    EXPECT_EQ(post.header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(QString::fromUtf8(post.body), QStringLiteral(R"({"soru":"ğüşiöç"})"));

    const Record got = test::runTask(httpGetJson(server.url(QStringLiteral("/d"))));
    EXPECT_EQ(got["tamam"], true);
    EXPECT_EQ(server.requests()[3].header("Accept"), QByteArray("application/json"));
}

TEST(HttpFetchTest, DecodesAsUtf8WithReplacementAndRejectsNonJson)
{
    LocalHttpServer server([](const HttpRequestSeen& r) {
        // The byte 0xE9 starts a UTF-8 sequence that the following space cannot continue. It
        // becomes one U+FFFD and the space is kept.
        if (r.target == "/latin")
            return ok({QByteArray("caf\xe9 ", 5), "tamam"});
        return ok({"<html>değil</html>"});
    });
    EXPECT_EQ(test::runTask(httpGetText(server.url(QStringLiteral("/latin")))),
              QStringLiteral("caf") + QChar(0xFFFD) + QStringLiteral(" tamam"));
    // The status is 200, so the failure comes from parsing the body.
    EXPECT_EQ(failureOf(httpGetJson(server.url(QStringLiteral("/html")))).message(),
              QStringLiteral("Sunucu geçerli JSON döndürmedi."));
}

TEST(HttpFetchTest, FollowsRedirectsAndReportsUnreachableServers)
{
    LocalHttpServer server([](const HttpRequestSeen& r) {
        if (r.target == "/eski") {
            HttpAnswer a;
            a.status = 302;
            a.headers = {{"Location", "/yeni"}};
            return a;
        }
        return ok({"yeni"});
    });
    EXPECT_EQ(test::runTask(httpGetText(server.url(QStringLiteral("/eski")))), QStringLiteral("yeni"));

    quint16 freePort = 0;
    {
        // Port 0 lets the system pick a free port. The probe closes at the end of this block, so
        // nothing listens there when the request is made; without the block it would still be
        // open.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        freePort = probe.serverPort();
    }
    const auto e = failureOf(httpGetText(QStringLiteral("http://127.0.0.1:%1/x").arg(freePort)));
    EXPECT_EQ(e.message(), QStringLiteral("İnternet bağlantısı yok ya da sunucuya ulaşılamıyor."));
}

TEST(HttpFetchTest, ParseHttpUri)
{
    EXPECT_EQ(parseHttpUri(QStringLiteral("  https://a.b/x?q=1  ")).toString(), QStringLiteral("https://a.b/x?q=1"));
    // With the second argument true, plain http is accepted for localhost, in either case, and for
    // 127.0.0.1. Other hosts need https, as the last check shows.
    EXPECT_EQ(parseHttpUri(QStringLiteral("http://LOCALHOST:8080/p"), true).port(), 8080);
    EXPECT_EQ(parseHttpUri(QStringLiteral("http://127.0.0.1/p"), true).host(), QStringLiteral("127.0.0.1"));
    const QString bad = QStringLiteral("Adres geçerli bir http(s) adresi olmalı.");
    // The error must come out of the task and not out of the call that creates it, since failureOf
    // catches only while the task runs.
    for (const char* text : {"ftp://a.b/x", "https://", "https:///yol", "a.b/x", "javascript:alert(1)"})
        EXPECT_EQ(failureOf(httpGetText(QString::fromUtf8(text))).message(), bad) << text;
    // parseHttpUri is a plain function that throws at once, so failureOf, which takes a task,
    // cannot be used here.
    try {
        parseHttpUri(QStringLiteral("http://veri.example/paket"), true);
        ADD_FAILURE();
    } catch (const HttpFetchException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Veri paketi adresi https olmalı."));
    }
}

TEST(HttpFetchTest, GetBytesKeepsTheRawBodyAndPutsRedirectsToTheCheck)
{
    LocalHttpServer server([](const HttpRequestSeen& r) {
        if (r.target.startsWith("/git")) {
            HttpAnswer a;
            a.status = 302;
            // "/git" leads to the allowed target and "/git2" to the refused one.
            a.headers = {{"Location", r.target == "/git" ? "/ham" : "/yasak"}};
            return a;
        }
        // The length is given because the body holds a zero byte, at which a plain C string would
        // end.
        return ok({QByteArray("caf\xe9\x00\xff", 6)});
    });
    EXPECT_EQ(test::runTask(httpGetBytes(server.url(QStringLiteral("/ham")))), QByteArray("caf\xe9\x00\xff", 6));

    std::vector<QUrl> asked;
    HttpGetOptions o;
    // Returning nothing lets the redirect go ahead; returning a text stops it, and that text
    // becomes the exception's message.
    o.checkRedirect = [&asked](const QUrl& target) -> std::optional<QString> {
        asked.push_back(target);
        if (target.path() == QLatin1String("/yasak"))
            return QStringLiteral("Bu adrese gidilmez.");
        return std::nullopt;
    };
    EXPECT_EQ(test::runTask(httpGetBytes(server.url(QStringLiteral("/git")), o)), QByteArray("caf\xe9\x00\xff", 6));
    const auto e = failureOf(httpGetBytes(server.url(QStringLiteral("/git2")), o));
    EXPECT_EQ(e.message(), QStringLiteral("Bu adrese gidilmez."));
    EXPECT_FALSE(e.statusCode().has_value());
    // An ASSERT, because the next lines index into the list.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], QUrl(server.url(QStringLiteral("/ham"))));
    EXPECT_EQ(asked[1], QUrl(server.url(QStringLiteral("/yasak"))));
    // The refused target was never asked for.
    QList<QByteArray> targets;
    for (const auto& r : server.requests())
        targets << r.target;
    // The first "/ham" is the direct request at the start of the test, the second the followed
    // redirect. No "/yasak" comes after "/git2".
    EXPECT_EQ(targets, (QList<QByteArray>{"/ham", "/git", "/ham", "/git2"}));
}

// An address with nothing before its path (its base is empty) or on the build's
// placeholder host: the user hears that the source is not set up, the error
// record gets the address, and nothing is sent.
TEST_F(HttpFetchSourceTest, ASourceWithoutAnAddressIsNotSetUp)
{
    BoxStore::openBox(kNetLogBox);
    for (const char* text :
         {"", "  ", "/api/ibb/nobetcieczaneler", "https://rudo.example/manifest.json", "https://veri.rudo.example/x"}) {
        const QString address = QString::fromUtf8(text);
        // The placeholder host counts with a subdomain too, as in veri.rudo.example, and text made
        // of spaces counts as empty.
        EXPECT_TRUE(isSourceAddressUnset(address)) << text;
        const HttpFetchException e = failureOf(httpGetText(address));
        EXPECT_TRUE(e.isSourceNotSetUp()) << text;
        EXPECT_EQ(e.message(), QStringLiteral("Bu bilginin kaynağı bu sürümde ayarlanmamış.")) << text;
        EXPECT_EQ(failureOf(httpPostJson(address, Record::object())).message(), e.message()) << text;
    }
    EXPECT_TRUE(NetLog::instance().all().empty());
    const Record list = errors();
    ASSERT_FALSE(list.empty());
    // The last address tried is the last one in the list above. The user's message leaves the
    // address out, so this record is the place to find it.
    EXPECT_EQ(list.back()["m"], "Kaynak adresi ayarlanmamış: https://veri.rudo.example/x");

    // Real addresses and malformed ones are not taken for a missing source.
    for (const char* text :
         {"https://www.titck.gov.tr/", "http://127.0.0.1:1/x", "https://rudo.example.com/", "ftp://a.b/x", "a.b/x"})
        EXPECT_FALSE(isSourceAddressUnset(QString::fromUtf8(text))) << text;
    // A malformed address fails as well, but as an ordinary bad address, so callers can tell the
    // two apart.
    EXPECT_FALSE(failureOf(httpGetText(QStringLiteral("a.b/x"))).isSourceNotSetUp());
}
