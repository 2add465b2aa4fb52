// Documents that a pack lists only by address: fetched on first use, capped by
// their recorded size, checked by their digest, shared between callers.
#include "common/local_http_server.h"
#include "common/test_support.h"
#include "common/utf8_text.h"
#include "core/app_errors.h"
#include "core/app_paths.h"
#include "core/service_registry.h"
#include "datapacks/data_pack_boxes.h"
#include "datapacks/data_pack_service.h"
#include "datapacks/data_pack_test_fixture.h"
#include "drugs/drug_boxes.h"
#include "reference/document_store.h"
#include "reference/menu_store.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"
#include "system/system_boxes.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;

namespace {

using Json = nlohmann::ordered_json;

// Both connection failures, a closed port and a server that goes silent, must give this text word
// for word.
const QString kOffline = qs("Bu belge henüz cihaza indirilmemiş. İndirmek için internet bağlantısı gerekiyor; "
                            "bağlantı kurulunca yeniden açın.");

// How a run ended. An empty message means that neither of the two caught exception kinds was
// thrown, so success can be compared like any other expected text.
struct Failure {
    QString message;
    bool offline = false;
};

// The download exception has its own handler ahead of AppError, which keeps its offline flag.
// Another AppError gets a prefix that no expected text here starts with, so it cannot pass for the
// awaited failure. Exceptions of other types go through to the test runner.
Failure failureOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const DocumentDownloadException& e) {
        return {e.message(), e.offline()};
    } catch (const AppError& e) {
        return {qs("başka hata: ") + e.message(), false};
    }
    return {};
}

class DocumentDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        openDataPackTestBoxes(false);
        useTestDocumentsFolder();
        // The manifest address is also what relative document addresses resolve against while no
        // manifest can be fetched, so a record with "tam.pdf" leads to "/tam.pdf" on the test
        // server.
        service().setRemoteManifestUrl(server.url(qs("/manifest.json")));
    }
    void TearDown() override { closeDataPackTestBoxes(); }

    static DataPackService& service() { return DataPackService::instance(); }

    // A record that names its document only by address.
    static void remote(const char* id, const std::string& url, const QByteArray& bytes, std::optional<qint64> size)
    {
        // The digest goes in as upper case, so the downloads that succeed also show that the
        // comparison does not depend on the case of the hex digits.
        Json r = {{"name", "belge.pdf"}, {"sha256", dataPackSha256(bytes).toUpper().toStdString()}, {"url", url}};
        if (size)
            r["size"] = *size;
        DocumentStore::blobs().box()->put(qs(id), r);
    }
    void serve(const char* path, const QByteArray& body, int pauseMs = 0)
    {
        HttpAnswer a;
        // Sent in pieces of four bytes, so ten bytes travel as 4, 4 and 2, and an eleventh byte
        // arrives only in the last piece.
        for (qsizetype i = 0; i < body.size(); i += 4)
            a.chunks << body.mid(i, 4);
        a.pauseMs = pauseMs;
        answers.insert(path, a);
    }
    // Counts exact matches of the request target, including requests that were answered with 404.
    int requestsFor(const char* path) const
    {
        int n = 0;
        for (const auto& r : server.requests())
            n += r.target == path;
        return n;
    }

    // Declared before the server whose handler reads it: members are destroyed in reverse order,
    // so the server is gone before the table. The lookup runs per request, so a test may add
    // answers after the server has started.
    QHash<QByteArray, HttpAnswer> answers;
    LocalHttpServer server{[this](const HttpRequestSeen& r) { return answerOrMissing(answers, r.target); }};
};

TEST_F(DocumentDownloadTest, RecordedSizeCapsTheTransferAndOnlyCheckedBytesAreStored)
{
    const QByteArray body("0123456789");
    serve("/tam.pdf", body);
    serve("/fazla.pdf", body + "X");
    serve("/bozuk.pdf", "9876543210");
    // Each record carries the digest of "0123456789"; what differs is the answer. "fazla" sends 11
    // bytes against a size of 10, "bozuk" sends ten bytes with another digest, "eksik" has no
    // answer, and "yabanci" names an address that is turned away. "boyutsuz" fetches the good file
    // without a recorded size.
    const struct {
        const char* id;
        const char* url;
        std::optional<qint64> size;
        QString failure;
    } cases[] = {
        {"fazla", "fazla.pdf", 10, qs("İndirilen belge beklenenden büyük; kaydedilmedi.")},
        {"bozuk", "bozuk.pdf", 10, qs("İndirilen belgenin sağlama toplamı tutmuyor; kaydedilmedi.")},
        {"eksik", "eksik.pdf", 10, qs("Belge indirilemedi: sunucu 404 döndürdü.")},
        {"yabanci", "http://example.com/a.pdf", 10, qs("Belgenin indirileceği adres geçersiz.")},
        {"tam", "tam.pdf", 10, {}},
        {"boyutsuz", "tam.pdf", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        remote(c.id, c.url, body, c.size);
        // Needing a download is judged from the record alone: it is true even for the address that
        // ensureDocument then rejects.
        EXPECT_TRUE(runTask(service().documentNeedsDownload(qs(c.id))));
        std::vector<std::optional<double>> fractions;
        const Failure f = failureOf([&] {
            runTask(service().ensureDocument(qs(c.id), [&](std::optional<double> x) { fractions.push_back(x); }));
        });
        EXPECT_EQ(f.message, c.failure);
        EXPECT_FALSE(f.offline);
        const DocumentBlobStore blobs = DocumentStore::blobs();
        EXPECT_EQ(blobs.hasBytes(qs(c.id)), c.failure.isEmpty());
        // A failed attempt leaves the record as it was, so the document can be asked for again.
        EXPECT_EQ(runTask(service().documentNeedsDownload(qs(c.id))), !c.failure.isEmpty());
        if (c.failure.isEmpty()) {
            EXPECT_EQ(DocumentStore::bytes(qs(c.id)), body);
            const Record stored = *blobs.raw(qs(c.id));
            // Holds for "boyutsuz" too, whose record had no size: a finished download writes the
            // real length, here 10, into the record and keeps the address.
            EXPECT_EQ(stored["size"], 10);
            EXPECT_EQ(stored["url"], c.url);
            ASSERT_FALSE(fractions.empty());
            // Progress is a share of the recorded size, so it ends at 1.0 when there is one.
            // Without it the calls still come, but the last one carries no fraction.
            EXPECT_EQ(fractions.back(), c.size ? std::optional<double>(1.0) : std::nullopt);
        }
    }
    // Checked once after the whole table, so it covers the refused transfers as well as the stored
    // ones.
    EXPECT_TRUE(QDir(AppPaths::cacheDir()).entryList({qs("rudo_belge_indirme*")}, QDir::Files).isEmpty());
}

TEST_F(DocumentDownloadTest, RecordsThatCannotBeFetchedAreNotFound)
{
    DocumentStore::blobs().box()->put(qs("sayi-sha"), Json{{"url", "a.pdf"}, {"sha256", 12}});
    DocumentStore::blobs().box()->put(qs("bos-url"), Json{{"url", ""}, {"sha256", "ab"}});
    for (const char* id : {"sayi-sha", "bos-url", "hic-yok"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(failureOf([&] { runTask(service().ensureDocument(qs(id))); }).message,
                  qs("Belge veritabanında bulunamadı."));
    }
    // The two calls ask for different things. A digest of the wrong type still counts as a
    // document to download, although ensureDocument reports it as not found; an empty address or
    // an unknown id does not.
    EXPECT_TRUE(runTask(service().documentNeedsDownload(qs("sayi-sha"))));
    EXPECT_FALSE(runTask(service().documentNeedsDownload(qs("bos-url"))));
    EXPECT_FALSE(runTask(service().documentNeedsDownload(qs("hic-yok"))));
}

TEST_F(DocumentDownloadTest, RelativeAddressesResolveAgainstTheFilesBaseOrTheManifestAddress)
{
    const QByteArray body("belge");
    serve("/belge.pdf", body);
    serve("/dosyalar/belge.pdf", body);
    remote("a", "belge.pdf", body, std::nullopt);
    runTask(service().ensureDocument(qs("a"))); // no manifest to be had: the manifest's address
    EXPECT_EQ(requestsFor("/belge.pdf"), 1);

    // The manifest only has to parse and give the files' base; the pack "p.gz" it names is not
    // served.
    const Json manifest = {{"format", "rudo-data-pack-manifest"},
                           {"version", "v1"},
                           {"file", "p.gz"},
                           {"bytes", 1},
                           {"sha256", "ab"},
                           {"filesBaseUrl", server.url(qs("/dosyalar/")).toStdString()}};
    // Served only after "a" was fetched. The failed manifest request is not held against later
    // calls, as "b" already resolves against the new base.
    serve("/manifest.json", QByteArray::fromStdString(manifest.dump()));
    remote("b", "belge.pdf", body, std::nullopt);
    remote("c", server.url(qs("/belge.pdf")).toStdString(), body, std::nullopt);
    runTask(service().ensureDocument(qs("b")));
    runTask(service().ensureDocument(qs("c"))); // absolute: as it is
    EXPECT_EQ(requestsFor("/dosyalar/belge.pdf"), 1);
    // One request from "a" and one from "c"; "b" went to the files' base.
    EXPECT_EQ(requestsFor("/belge.pdf"), 2);
}

TEST_F(DocumentDownloadTest, NoConnectionOrASilentServerIsTheOfflineFailure)
{
    {
        // The server lives only inside this block. The record keeps its address, so the download
        // below meets a closed port.
        LocalHttpServer stopped([](const HttpRequestSeen&) { return HttpAnswer{}; });
        remote("kapali", stopped.url(qs("/a.pdf")).toStdString(), "belge", 5);
    }
    const Failure closed = failureOf([] { runTask(service().ensureDocument(qs("kapali"))); });
    EXPECT_EQ(closed.message, kOffline);
    EXPECT_TRUE(closed.offline);

    HttpAnswer stall;
    // Three of the five announced bytes arrive and then nothing more, so only a time limit can end
    // this transfer.
    stall.chunks = {"bel"};
    stall.contentLength = 5;
    stall.stall = true;
    answers.insert("/sessiz.pdf", stall);
    remote("sessiz", "sessiz.pdf", "belge", 5);
    // Short limits, so that the silent server is given up on within the test.
    service().setDocumentTimeouts(std::chrono::milliseconds(3000), std::chrono::milliseconds(300));
    const Failure silent = failureOf([] { runTask(service().ensureDocument(qs("sessiz"))); });
    EXPECT_EQ(silent.message, kOffline);
    EXPECT_TRUE(silent.offline);
    EXPECT_FALSE(DocumentStore::blobs().hasBytes(qs("sessiz")));
}

TEST_F(DocumentDownloadTest, TwoCallersShareOneRequest)
{
    const QByteArray body("paylasilan belge");
    serve("/ortak.pdf", body, 20);
    remote("ortak", "ortak.pdf", body, body.size());
    auto first = service().ensureDocument(qs("ortak"));
    auto second = service().ensureDocument(qs("ortak"));
    // Neither task has been awaited yet, but the download is already registered, and once only
    // although it was asked for twice.
    EXPECT_EQ(service().runningDocumentDownloads(), QList<QString>{qs("ortak")});
    // The second caller is awaited first: it must see the finished document without relying on the
    // first caller being awaited.
    runTask(std::move(second));
    EXPECT_TRUE(DocumentStore::blobs().hasBytes(qs("ortak")));
    runTask(std::move(first));
    EXPECT_EQ(requestsFor("/ortak.pdf"), 1);
    EXPECT_TRUE(service().runningDocumentDownloads().isEmpty());
}

TEST_F(DocumentDownloadTest, AllDocumentsOfAnExtraOneAfterAnother)
{
    BoxStore::box(kMenuBox)->put(qs("kok"), Json{{"id", "kok"}, {"title", "Kök"}, {"parentId", nullptr}});
    BoxStore::box(kMenuBox)->put(qs("alt"), Json{{"id", "alt"}, {"title", "Alt"}, {"parentId", "kok"}});
    // Even positions go under "kok" and odd ones under "alt", so "d1" is named from both menus and
    // must count once.
    const char* docs[] = {"d1", "d2", "d3", "bos", "yerel", "d1"};
    for (int i = 0; i < 6; ++i) {
        const std::string id = (qs("c") + QString::number(i)).toStdString();
        BoxStore::box(kContentBox)
            ->put(QString::fromStdString(id), Json{{"id", id},
                                                   {"menuNodeId", i % 2 ? "alt" : "kok"},
                                                   {"type", "document"},
                                                   {"title", id},
                                                   {"fileId", docs[i]}});
    }
    for (const char* id : {"d1", "d2", "d3"}) {
        const QByteArray body = QByteArray("belge ") + id;
        serve((QByteArray("/") + id + ".pdf").constData(), body);
        remote(id, std::string(id) + ".pdf", body, std::nullopt);
    }
    // Without an address it cannot be fetched: it adds to the total, but neither to the pending
    // count nor, with its size of 7, to the pending bytes.
    remote("bos", "", "x", 7);
    DocumentStore::blobs().write(qs("yerel"), documentRecord("yerel", qs("yerel.pdf")));

    DataPackExtra extra;
    extra.id = qs("ek");
    extra.root = qs("kok");
    const PendingDocuments pending = runTask(service().pendingDocuments(extra));
    EXPECT_EQ(pending.count, 3);
    // The three pending records have no recorded size, so the sum stays 0 while the count is 3.
    EXPECT_EQ(pending.bytes, 0);
    EXPECT_EQ(pending.total, 5);

    QStringList steps;
    bool anyFraction = false;
    const int fetched = runTask(service().downloadAllDocuments(extra, [&](const QString& s, std::optional<double> f) {
        // A step may be reported many times during one transfer; only changes of its text are
        // kept.
        if (steps.isEmpty() || steps.back() != s)
            steps << s;
        anyFraction = anyFraction || f.has_value();
    }));
    EXPECT_EQ(fetched, 3);
    EXPECT_EQ(steps, (QStringList{qs("Belgeler indiriliyor (1/3)"), qs("Belgeler indiriliyor (2/3)"),
                                  qs("Belgeler indiriliyor (3/3)")}));
    EXPECT_FALSE(anyFraction);
    // "bos" still has no bytes, but it does not count as pending.
    EXPECT_EQ(runTask(service().pendingDocuments(extra)).count, 0);
}

} // namespace
