// The KÜB/KT index and the document downloads, against a local server that
// stands in for the agency.
#include "kub_test_support.h"

#include "core/app_paths.h"
#include "core/service_registry.h"
#include "core/storage_error.h"
#include "system/net_log.h"
#include "system/system_boxes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

using namespace rudo;
using test::HttpAnswer;
using test::HttpRequestSeen;
using test::LocalHttpServer;

namespace {

// The repository is fetched through repo() at each use and never kept in a variable, because
// several tests reset its registry entry and go on with a new instance.
class KubRepositoryTest : public test::DrugTest {
protected:
    static KubRepository& repo() { return KubRepository::instance(); }
    static void load() { test::runTask(repo().ensureLoaded()); }

    // The download's error (or a failure when it succeeds).
    static KubIndirmeHatasi failureOf(const QString& address)
    {
        // Only a download error is caught. Any other exception, such as a storage error, leaves
        // the helper and fails the test.
        try {
            test::runTask(repo().indir(address));
        } catch (const KubIndirmeHatasi& e) {
            return e;
        }
        // ADD_FAILURE records the failure but does not end the function, so a placeholder error
        // still has to be returned.
        ADD_FAILURE() << "the download succeeded: " << address.toStdString();
        return KubIndirmeHatasi(QString(), false);
    }
};

// Works out the expected file name without the repository's own function, so a change of the
// naming there is noticed.
QString sha1Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace

TEST_F(KubRepositoryTest, FindsTheDocumentsOfABarcode)
{
    const QString base = QStringLiteral("https://www.titck.gov.tr");
    test::installKubIndex(test::sampleKubIndex(base));
    // An index that has not been read also counts as empty; only isLoaded tells the two states
    // apart.
    EXPECT_TRUE(repo().isEmpty());
    EXPECT_FALSE(repo().isLoaded());
    load();
    ASSERT_TRUE(repo().isLoaded());
    ASSERT_FALSE(repo().isEmpty());

    // Row 12 with the kind "marka": to be checked.
    const auto marka = repo().forBarcode(QStringLiteral("8690000000012"));
    ASSERT_TRUE(marka);
    EXPECT_EQ(marka->urunAdi, QStringLiteral("MARKA ÜRÜN 5 MG 28 TABLET"));
    EXPECT_EQ(marka->eslesme, QStringLiteral("marka"));
    // The kind stored with the barcode decides whether the user is asked to check the product. A
    // match by brand alone is weak and is marked, while one by name or by brand, dose and
    // substance is not.
    EXPECT_TRUE(marka->kontrolEdilmeli());
    EXPECT_EQ(marka->eslesmeMetni(),
              QStringLiteral("yalnız marka (TİTCK'de bu markanın tek ürünü var) — ürünü kontrol edin"));
    EXPECT_EQ(marka->kubTarihi, QDate(2022, 1, 31));
    EXPECT_EQ(marka->ktTarihi, std::nullopt);
    EXPECT_EQ(marka->kubUrl, base + QStringLiteral("/belge/kub-12.pdf"));

    // Only the row number: "ad"; a barcode with blanks around it is found.
    const auto ad = repo().forBarcode(QStringLiteral("  8690000000029\t"));
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->eslesme, QStringLiteral("ad"));
    EXPECT_FALSE(ad->kontrolEdilmeli());
    EXPECT_EQ(ad->eslesmeMetni(), QStringLiteral("ürün adı aynı"));
    EXPECT_EQ(ad->ekBilgi, QStringLiteral("Deneme Firma"));
    EXPECT_EQ(ad->kubTarihi, QDate(2024, 3, 5));
    EXPECT_EQ(ad->ktTarihi, QDate(2024, 3, 6));

    // An empty KÜB address is absent; the KT stays.
    const auto onlyKt = repo().forBarcode(QStringLiteral("8690000000043"));
    ASSERT_TRUE(onlyKt);
    EXPECT_EQ(onlyKt->kubUrl, std::nullopt);
    EXPECT_EQ(onlyKt->ktUrl, base + QStringLiteral("/belge/kt-4.pdf"));
    EXPECT_EQ(onlyKt->eslesmeMetni(), QStringLiteral("marka, doz ve etkin madde aynı"));
    EXPECT_FALSE(onlyKt->kontrolEdilmeli());

    // A short row and an unreadable date.
    const auto olcu = repo().forBarcode(QStringLiteral("8690000000050"));
    ASSERT_TRUE(olcu);
    // Cells missing at the end of a row and a date that cannot be read are absent values, not
    // errors. The extra text becomes an empty string, while dates and addresses have no value at
    // all.
    EXPECT_EQ(olcu->kubTarihi, std::nullopt);
    EXPECT_EQ(olcu->ktUrl, std::nullopt);
    EXPECT_EQ(olcu->ekBilgi, QString());
    EXPECT_TRUE(olcu->kontrolEdilmeli());

    // A row equal to the row count, an empty entry, an unknown or blank barcode.
    for (const char* none : {"8690000000036", "8690000000067", "8690000000999", "", "   "})
        EXPECT_FALSE(repo().forBarcode(QString::fromUtf8(none))) << none;

    const auto kunye = repo().kunye();
    ASSERT_TRUE(kunye);
    EXPECT_EQ(kunye->kaynak, QStringLiteral("Deneme KÜB/KT listesi"));
    EXPECT_EQ(kunye->kaynakTarihi, QDate(2025, 1, 15));
}

// The values inside entries and cells are read leniently, in contrast to the types of the outer
// fields, where a wrong one makes the whole index unusable.
TEST_F(KubRepositoryTest, MatchKindsRowNumbersAndCellsByTheirTextForm)
{
    // In these braces a list whose elements are all pairs beginning with text becomes an object,
    // and any other becomes an array. So "ilac" is a map from barcode to row number and kind, and
    // "kub" a list of rows counted from 0.
    nlohmann::json index = {
        {"ilac",
         {{"1", {0, "ad"}},
          {"2", {1.9, "olcu_etken"}},
          {"3", {"2", "baska"}},
          {"4", {-1}},
          {"5", {"x"}},
          {"6", {0, nullptr}}}},
        {"kub",
         {{"A", 0, 12.5, "2024-02-29T10:00:00", "2024-13-01", "https://titck.gov.tr/a.pdf", 7},
          {nullptr, 0, nullptr},
          {"C"}}},
    };
    test::installKubIndex(index);
    load();
    const auto a = repo().forBarcode(QStringLiteral("1"));
    ASSERT_TRUE(a);
    // Cells that are not text are taken by their text form: the number 12.5 becomes "12.5" and the
    // 7 in the address cell becomes "7".
    EXPECT_EQ(a->ekBilgi, QStringLiteral("12.5"));
    // The time behind the date is ignored. The other date of this row names a month 13 and is
    // therefore absent.
    EXPECT_EQ(a->kubTarihi, QDate(2024, 2, 29));
    EXPECT_EQ(a->ktTarihi, std::nullopt);
    EXPECT_EQ(a->ktUrl, QStringLiteral("7"));
    // 1.9 counts as row 1, whose name is null: absent, shown empty.
    const auto b = repo().forBarcode(QStringLiteral("2"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->urunAdi, QString());
    EXPECT_EQ(b->kubUrl, std::nullopt);
    // Another kind: the "olcu" text, not marked.
    const auto c = repo().forBarcode(QStringLiteral("3"));
    ASSERT_TRUE(c);
    // The row number "2" is given as text and still leads to the third row.
    EXPECT_EQ(c->urunAdi, QStringLiteral("C"));
    EXPECT_FALSE(c->kontrolEdilmeli());
    EXPECT_EQ(c->eslesmeMetni(),
              QStringLiteral("marka ve doz aynı (firma ya da etkin madde yazımı farklı) — ürünü kontrol edin"));
    // A negative row number and one that is no number lead to no row, so the barcode counts as
    // unknown.
    EXPECT_FALSE(repo().forBarcode(QStringLiteral("4")));
    EXPECT_FALSE(repo().forBarcode(QStringLiteral("5")));
    ASSERT_TRUE(repo().forBarcode(QStringLiteral("6")));
    // A null kind is treated like a missing one and does not ask for a check.
    EXPECT_FALSE(repo().forBarcode(QStringLiteral("6"))->kontrolEdilmeli());
    // Without "kaynak" and "kaynakTarihi" the source line is empty.
    ASSERT_TRUE(repo().kunye());
    EXPECT_EQ(repo().kunye()->kaynak, QString());
    EXPECT_EQ(repo().kunye()->kaynakTarihi, std::nullopt);
}

// Each case spoils one thing in an otherwise good index. The load must still end normally, with
// nothing found and no source line, and must not throw or keep the readable part.
TEST_F(KubRepositoryTest, AnUnreadableIndexIsEmpty)
{
    const nlohmann::json good = test::sampleKubIndex(QStringLiteral("https://titck.gov.tr"));
    // Works on a copy, so the cases do not affect one another.
    const auto with = [&good](const char* key, nlohmann::json value) {
        nlohmann::json copy = good;
        copy[key] = std::move(value);
        return test::gzipBytes(QByteArray::fromStdString(copy.dump()));
    };
    nlohmann::json rowNotList = good;
    // One row of the wrong type is enough to make the whole index empty, even for barcodes that
    // point to other rows.
    rowNotList["kub"][2] = "satır";
    const QByteArray plain = QByteArray::fromStdString(good.dump());
    QByteArray cut = test::gzipBytes(plain);
    // The gzip trailer is 8 bytes long, so cutting off 20 also removes the end of the compressed
    // data.
    cut.chop(20);

    const std::vector<std::pair<const char*, std::optional<QByteArray>>> cases = {
        {"eslesen is text", with("eslesen", "5")},
        {"ilacSayisi is text", with("ilacSayisi", "6")},
        {"inceleme is a number", with("inceleme", 1)},
        {"kaynak is a number", with("kaynak", 3)},
        {"ilac is a list", with("ilac", nlohmann::json::array())},
        {"an ilac value is a number", with("ilac", {{"8690000000012", 12}})},
        {"kub is an object", with("kub", nlohmann::json::object())},
        {"a row is text", test::gzipBytes(QByteArray::fromStdString(rowNotList.dump()))},
        {"not gzip", plain},
        {"gzip cut short", cut},
        {"invalid JSON", test::gzipBytes(plain.left(plain.size() - 1))},
        {"not an object", test::gzipBytes("[1, 2]")},
        {"not UTF-8", test::gzipBytes(QByteArray("{\"kaynak\": \"caf\xe9\", \"ilac\": {}}"))},
        {"missing asset", std::nullopt},
    };
    for (const auto& [name, bytes] : cases) {
        // The index is read once per instance. Without this reset every later case would pass on
        // the empty result of the first one.
        ServiceRegistry::reset(QStringLiteral("KubRepository"));
        if (bytes)
            test::installKubAsset(*bytes);
        else
            AssetStore::setRootOverride(test::tempDir() + QStringLiteral("/bos"));
        load();
        // A failed read also counts as loaded, so callers that wait for the index go on, and an
        // unusable asset is not read again and again.
        EXPECT_TRUE(repo().isLoaded()) << name;
        EXPECT_TRUE(repo().isEmpty()) << name;
        EXPECT_FALSE(repo().forBarcode(QStringLiteral("8690000000012"))) << name;
        EXPECT_FALSE(repo().kunye()) << name;
    }

    // An empty object: no source line either; a readable but undated source keeps its name.
    ServiceRegistry::reset(QStringLiteral("KubRepository"));
    test::installKubIndex(nlohmann::json::object());
    load();
    EXPECT_FALSE(repo().kunye());
    ServiceRegistry::reset(QStringLiteral("KubRepository"));
    nlohmann::json undated = good;
    // The type is right and only the content is no date, so the index stays usable and just the
    // date is absent.
    undated["kaynakTarihi"] = "dün";
    test::installKubIndex(undated);
    load();
    ASSERT_TRUE(repo().kunye());
    EXPECT_EQ(repo().kunye()->kaynak, QStringLiteral("Deneme KÜB/KT listesi"));
    EXPECT_EQ(repo().kunye()->kaynakTarihi, std::nullopt);
    EXPECT_FALSE(repo().isEmpty());
}

// Two callers ask for the index before it is in, and both must find it complete afterwards.
TEST_F(KubRepositoryTest, TheIndexIsReadOncePerRunAlsoByConcurrentCallers)
{
    // Large enough to be read on a background thread.
    nlohmann::json index = {{"ilac", nlohmann::json::object()}, {"kub", nlohmann::json::array()}};
    // Barcode 8680000000000 + i points to row i. The digests make the rows differ and compress
    // badly, so the asset stays large as gzip too.
    for (int i = 0; i < 20000; ++i) {
        const std::string digest = sha1Hex(QString::number(i)).toStdString();
        index["ilac"][std::to_string(8680000000000LL + i)] = {i};
        index["kub"].push_back({"ÜRÜN " + digest.substr(0, 8), nullptr, "", "2024-01-01", "2024-01-02",
                                "https://titck.gov.tr/k/" + digest + ".pdf",
                                "https://titck.gov.tr/t/" + digest + ".pdf"});
    }
    test::installKubIndex(index);

    std::vector<QCoro::Task<>> waiting;
    waiting.push_back(repo().ensureLoaded());
    waiting.push_back(repo().ensureLoaded());
    // Relies on the size of the index: a small one could already be in when the second call
    // returns.
    EXPECT_FALSE(repo().isLoaded());
    for (auto& task : waiting)
        test::runTask(std::move(task));
    ASSERT_TRUE(repo().isLoaded());
    const auto last = repo().forBarcode(QString::number(8680000000000LL + 19999));
    ASSERT_TRUE(last);
    // The last row carries the digest of 19999, so finding it shows that the list was read to its
    // end and that row numbers were not shifted.
    EXPECT_TRUE(last->kubUrl->endsWith(sha1Hex(QStringLiteral("19999")) + QStringLiteral(".pdf")));

    // A changed asset is not read again in this run.
    test::installKubIndex(test::sampleKubIndex(QStringLiteral("https://titck.gov.tr")));
    load();
    // The barcode of the first asset is still found and the one of the new asset is not, so the
    // repository kept what it had read.
    EXPECT_TRUE(repo().forBarcode(QStringLiteral("8680000000000")));
    EXPECT_FALSE(repo().forBarcode(QStringLiteral("8690000000012")));
}

TEST_F(KubRepositoryTest, FileNamesAndPdfCheck)
{
    // The fixed value is the SHA-1 of "abc". The name of a stored file follows from its address
    // alone, so another naming would leave files already on the device unfound.
    EXPECT_EQ(KubRepository::dosyaAdi(QStringLiteral("abc")),
              QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d.pdf"));
    // The letter ğ shows that the UTF-8 bytes of the address are hashed.
    EXPECT_EQ(KubRepository::dosyaAdi(QStringLiteral("https://titck.gov.tr/ğ.pdf")),
              sha1Hex(QStringLiteral("https://titck.gov.tr/ğ.pdf")) + QStringLiteral(".pdf"));
    // The five bytes of the head are enough, but they must stand at the very beginning and in this
    // case.
    EXPECT_TRUE(KubRepository::pdfMi("%PDF-"));
    for (const char* no : {"%PDF", "%PD", "", "<html>%PDF-1.4", "%pdf-1.4"})
        EXPECT_FALSE(KubRepository::pdfMi(QByteArray(no))) << no;
    EXPECT_EQ(KubRepository::klasor(), AppPaths::supportDir() + QStringLiteral("/kub"));
}

// The check looks at the parsed scheme and host, not at the text of the address. It runs before
// any connection is made and again for the target of a redirect.
TEST_F(KubRepositoryTest, OnlyHttpsAddressesOnTheAgencysHostsAreFetched)
{
    EXPECT_EQ(TitckSite::kubKtPage(), QStringLiteral("https://www.titck.gov.tr/kubkt"));
    EXPECT_EQ(TitckSite::host(), QStringLiteral("titck.gov.tr"));
    // The host itself and names below it are accepted, in any case of letters. Blanks around the
    // address and a space within its path do no harm.
    for (const char* ok : {"https://titck.gov.tr/a.pdf", "https://www.titck.gov.tr/a.pdf", "https://EYS.Titck.gov.tr/b",
                           " https://titck.gov.tr/storage/kt/c d.pdf "})
        EXPECT_TRUE(KubRepository::belgeAdresiMi(QString::fromUtf8(ok))) << ok;
    // A name that merely ends in the same letters is another host, and so is one that continues
    // after it. What stands before an "@" is a user name, so that address leads to example.com.
    for (const char* bad : {"http://www.titck.gov.tr/a.pdf", "ftp://titck.gov.tr/a.pdf", "https://example.com/a.pdf",
                            "https://eviltitck.gov.tr/a.pdf", "https://titck.gov.tr.example.com/a.pdf",
                            "https://titck.gov.tr@example.com/a.pdf", "file:///etc/passwd", "http://127.0.0.1/a.pdf",
                            "titck.gov.tr/a.pdf", ""})
        EXPECT_FALSE(KubRepository::belgeAdresiMi(QString::fromUtf8(bad))) << bad;

    // Refused before any request; nothing stored.
    LocalHttpServer server([](const HttpRequestSeen&) { return test::answerWith(200, test::samplePdf()); });
    const QString text = QStringLiteral("Belge indirilemedi (bağlantı): Belge adresi TİTCK'nın https adresi değil.");
    for (const QString& address :
         {QStringLiteral("http://www.titck.gov.tr/a.pdf"), QStringLiteral("ftp://titck.gov.tr/a.pdf"),
          QStringLiteral("https://example.com/a.pdf"), server.url(QStringLiteral("/a.pdf"))}) {
        // The local server stands last in this list and is refused as well, since its address is
        // not yet the base of the site.
        const auto e = failureOf(address);
        EXPECT_EQ(e.mesaj(), text) << address.toStdString();
        EXPECT_FALSE(e.aramaOner());
    }
    // The local server is the agency's site only once the base points at it,
    // and then only under its own host name.
    TitckSite::setBase(server.url(QString()));
    EXPECT_EQ(
        failureOf(
            server.url(QStringLiteral("/a.pdf")).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost")))
            .mesaj(),
        text);
    // The server has seen nothing so far, although the last refused address would have reached it
    // under the name localhost. The refusals therefore came from the address check and not from a
    // failed request.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(test::storedKubFiles().isEmpty());
    EXPECT_TRUE(test::runTask(repo().indir(server.url(QStringLiteral("/a.pdf")))).endsWith(QStringLiteral(".pdf")));
}

// Follows one document from the first request to the stored file, and then to a new repository
// instance that finds it without the network.
TEST_F(KubRepositoryTest, AGoodPdfIsStoredByItsAddressAndFoundLater)
{
    // Opened before the download, as the request is expected in the network log further down.
    BoxStore::openBox(kNetLogBox);
    LocalHttpServer server([](const HttpRequestSeen&) { return test::answerWith(200, test::samplePdf()); });
    test::installSampleKubIndex(server);
    const QString address = server.url(QStringLiteral("/belge/kub-3.pdf"));
    // Asking for the local copy does not start a download; it only tells whether there is one.
    EXPECT_EQ(repo().cihazdaki(address), std::nullopt);

    const QString path = test::runTask(repo().indir(address));
    EXPECT_EQ(path, KubRepository::klasor() + QLatin1Char('/') + sha1Hex(address) + QStringLiteral(".pdf"));
    QFile stored(path);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), test::samplePdf());
    EXPECT_EQ(test::storedKubFiles(), QStringList{sha1Hex(address) + QStringLiteral(".pdf")});
    EXPECT_EQ(repo().cihazdaki(address), path);

    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, QByteArray("GET"));
    EXPECT_EQ(server.requests()[0].header("User-Agent"), QByteArray("RUDO (eczaci odasi) KUB"));
    const auto log = NetLog::instance().all();
    // One request makes one log entry, filed under the job name "kub" with the status of the
    // answer.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].job, QStringLiteral("kub"));
    EXPECT_EQ(log[0].status, 200);

    // After a restart the stored file is found again.
    ServiceRegistry::reset(QStringLiteral("KubRepository"));
    // The new instance has no memory of the download, so the path must come from the folder and
    // the name derived from the address.
    EXPECT_EQ(repo().cihazdaki(address), path);
}

// Goes through the ways a download can go wrong after the address was accepted. The error text and
// the offer to search again depend on the kind of failure, but in no case may a file be left.
TEST_F(KubRepositoryTest, FailedDownloadsStoreNothing)
{
    LocalHttpServer server([](const HttpRequestSeen& r) {
        if (r.target == "/html")
            return test::answerWith(200, "<!DOCTYPE html><html><body>Belge bulunamadı</body></html>");
        if (r.target == "/kisa")
            return test::answerWith(200, "%PDF");
        if (r.target == "/yarim") {
            // The body starts with a proper PDF head, so the head check alone would accept it.
            // Only the promised length of 5000 bytes shows that the rest is missing.
            HttpAnswer a = test::answerWith(200, "%PDF-1.4 yarım");
            a.contentLength = 5000; // the server closes before the rest
            return a;
        }
        // Any other path is read as the status to answer with, so "/404" gives 404.
        return test::answerWith(r.target.mid(1).toInt(), "yok");
    });
    TitckSite::setBase(server.url(QString()));
    struct Case {
        const char* path;
        QString text;
        bool offer;
    };
    const QString renewed = QStringLiteral("TİTCK bu belgeyi yenilemiş olabilir (bağlantı artık geçersiz).");
    const QString otherPage = QStringLiteral("TİTCK PDF yerine başka bir sayfa döndürdü; belge yenilenmiş olabilir.");
    // A new search is offered where the address itself seems outdated: for 404, 410 and a page
    // that is no PDF. Server errors only ask the user to try again later, as a search would lead
    // to the same busy site.
    const std::vector<Case> cases = {
        {"/html", otherPage, true},
        {"/kisa", otherPage, true},
        {"/404", renewed, true},
        {"/410", renewed, true},
        {"/503", QStringLiteral("TİTCK yanıtı: 503. Biraz sonra yeniden deneyin."), false},
        {"/500", QStringLiteral("TİTCK yanıtı: 500. Biraz sonra yeniden deneyin."), false},
    };
    for (const Case& c : cases) {
        const auto e = failureOf(server.url(QString::fromUtf8(c.path)));
        EXPECT_EQ(e.mesaj(), c.text) << c.path;
        EXPECT_EQ(e.aramaOner(), c.offer) << c.path;
    }
    const auto cutShort = failureOf(server.url(QStringLiteral("/yarim")));
    EXPECT_TRUE(cutShort.mesaj().startsWith(QStringLiteral("Belge indirilemedi (bağlantı): ")))
        << cutShort.mesaj().toStdString();
    EXPECT_FALSE(cutShort.aramaOner());
    EXPECT_TRUE(test::storedKubFiles().isEmpty());
    // Lists every entry of the folder, so a partly written file under another name would show up
    // as well.
    EXPECT_TRUE(QDir(KubRepository::klasor()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// Both parts run with the lowered cap, so the document behind the redirect has to fit into it too.
TEST_F(KubRepositoryTest, BodyCapAndRedirectsToOtherHosts)
{
    LocalHttpServer server([](const HttpRequestSeen& r) {
        if (r.target == "/buyuk")
            return test::answerWith(200, "%PDF-" + QByteArray(2000, 'x'));
        if (r.target == "/tasindi") {
            HttpAnswer a;
            a.status = 302;
            a.headers = {{"Location", "/yeni.pdf"}};
            return a;
        }
        return test::answerWith(200, test::samplePdf());
    });
    TitckSite::setBase(server.url(QString()));
    // The large answer has 5 + 2000 = 2005 bytes and so exceeds 1000, although it begins like a
    // PDF.
    repo().setMaxBytes(1000);
    EXPECT_EQ(failureOf(server.url(QStringLiteral("/buyuk"))).mesaj(),
              QStringLiteral("Belge indirilemedi (bağlantı): Yanıt beklenenden büyük."));
    EXPECT_TRUE(test::storedKubFiles().isEmpty());

    // A redirect on the same host is followed.
    const QString moved = server.url(QStringLiteral("/tasindi"));
    // The file is named after the address that was asked for, not after the one redirected to.
    // Otherwise a later lookup with the address from the index would not find it.
    EXPECT_EQ(test::runTask(repo().indir(moved)),
              KubRepository::klasor() + QLatin1Char('/') + KubRepository::dosyaAdi(moved));
    // The requests are "/buyuk", "/tasindi" and the redirect target, in this order.
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests()[2].target, QByteArray("/yeni.pdf"));
}

// An accepted first address does not cover where it leads. Each target has to pass the same check
// before it is requested.
TEST_F(KubRepositoryTest, ARedirectToAnotherHostIsRefused)
{
    LocalHttpServer other([](const HttpRequestSeen&) { return test::answerWith(200, test::samplePdf()); });
    // The name localhost reaches the second server, so the redirect would work if it were
    // followed. Only the host name differs from the base.
    const QString elsewhere =
        other.url(QStringLiteral("/baska.pdf")).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    LocalHttpServer server([&elsewhere](const HttpRequestSeen& r) {
        HttpAnswer a;
        a.status = 302;
        a.headers = {{"Location", r.target == "/ftp" ? QByteArray("ftp://127.0.0.1/a.pdf") : elsewhere.toUtf8()}};
        return a;
    });
    TitckSite::setBase(server.url(QString()));
    const auto e = failureOf(server.url(QStringLiteral("/disari")));
    EXPECT_EQ(e.mesaj(), QStringLiteral("Belge indirilemedi (bağlantı): Belge adresi TİTCK'nın https adresi değil."));
    EXPECT_FALSE(e.aramaOner());
    // The client itself follows no redirect to another scheme: the redirect
    // status stands as the answer.
    const auto ftp = failureOf(server.url(QStringLiteral("/ftp")));
    EXPECT_EQ(ftp.mesaj(), QStringLiteral("TİTCK yanıtı: 302. Biraz sonra yeniden deneyin."));
    // Checked on the target server: the redirect was stopped before a request went out, not after
    // the answer had come in.
    EXPECT_TRUE(other.requests().isEmpty());
    EXPECT_TRUE(test::storedKubFiles().isEmpty());
}

// Callers that ask for an address while its download is running share that download and its
// outcome, good or bad. Once it has ended nothing of it is remembered except the stored file.
TEST_F(KubRepositoryTest, OneDownloadPerAddressAndACutFileIsFetchedAgain)
{
    LocalHttpServer server([](const HttpRequestSeen&) {
        HttpAnswer a = test::answerWith(200);
        a.chunks = {"%PDF-1.4\n", "gövde\n", "%%EOF\n"};
        // The pause keeps the first download open long enough for the second call to meet it while
        // it is still running.
        a.pauseMs = 60;
        return a;
    });
    TitckSite::setBase(server.url(QString()));
    const QString address = server.url(QStringLiteral("/belge.pdf"));

    std::vector<QCoro::Task<QString>> taps;
    taps.push_back(repo().indir(address));
    taps.push_back(repo().indir(address));
    const QString first = test::runTask(std::move(taps[0]));
    const QString second = test::runTask(std::move(taps[1]));
    EXPECT_EQ(first, second);
    // Both calls were made before either task was waited for, so a single request shows that the
    // second joined the first.
    EXPECT_EQ(server.requests().size(), 1);

    // A stored file that is no PDF (cut short before its head) is not served
    // and is replaced by the next download.
    QFile cut(first);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cut.write("%PD");
    cut.close();
    // The lookup reads the head of the file and does not trust its name, so the three bytes "%PD"
    // count as no stored document.
    EXPECT_EQ(repo().cihazdaki(address), std::nullopt);
    test::runTask(repo().indir(address));
    EXPECT_EQ(server.requests().size(), 2);
    // The new download replaces the damaged file under the same path, since the name depends only
    // on the address.
    EXPECT_EQ(repo().cihazdaki(address), first);
    QFile again(first);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("%PDF-1.4\ngövde\n%%EOF\n"));

    // A failed first download fails the waiting second one too; the next try asks again.
    LocalHttpServer failing([](const HttpRequestSeen&) {
        HttpAnswer a = test::answerWith(503, "meşgul");
        a.pauseMs = 50;
        return a;
    });
    TitckSite::setBase(failing.url(QString()));
    const QString busy = failing.url(QStringLiteral("/b.pdf"));
    std::vector<QCoro::Task<QString>> both;
    both.push_back(repo().indir(busy));
    both.push_back(repo().indir(busy));
    // Each waiting task has to throw on its own; the failure must not go to the first caller alone
    // and leave the second one waiting.
    for (auto& task : both)
        EXPECT_THROW(test::runTask(std::move(task)), KubIndirmeHatasi);
    EXPECT_EQ(failing.requests().size(), 1);
    // A failure is not kept for the address, so this call sends a second request and does not
    // repeat the old error.
    EXPECT_THROW(test::runTask(repo().indir(busy)), KubIndirmeHatasi);
    EXPECT_EQ(failing.requests().size(), 2);
}

// A document that arrives well but cannot be stored is reported as a storage error and not as a
// download error, so callers of indir have to handle both types.
TEST_F(KubRepositoryTest, AFileThatCannotBeWrittenIsAStorageError)
{
    LocalHttpServer server([](const HttpRequestSeen&) { return test::answerWith(200, test::samplePdf()); });
    TitckSite::setBase(server.url(QString()));
    // A file where the folder should be.
    QFile blocker(AppPaths::supportDir() + QStringLiteral("/kub"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The plain file named "kub" prevents the folder from being created, while the server would
    // deliver a valid PDF. The error can therefore only come from storing it.
    EXPECT_THROW(test::runTask(repo().indir(server.url(QStringLiteral("/a.pdf")))), StorageError);
}
