#include "common/failing_box.h"
#include "common/local_http_server.h"
#include "common/sync_recorder.h"
#include "common/test_support.h"
#include "common/utf8_text.h"
#include "core/app_errors.h"
#include "core/app_paths.h"
#include "core/asset_store.h"
#include "core/background_tasks.h"
#include "core/data_site.h"
#include "core/service_registry.h"
#include "datapacks/data_pack_boxes.h"
#include "datapacks/data_pack_service.h"
#include "datapacks/data_pack_test_fixture.h"
#include "datapacks/remote_notice_service.h"
#include "drugs/drug_boxes.h"
#include "drugs/paid_drug_repository.h"
#include "reference/code_list_store.h"
#include "reference/content_repository.h"
#include "reference/content_store.h"
#include "reference/document_store.h"
#include "reference/menu_repository.h"
#include "reference/menu_store.h"
#include "reference/pack_state.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"
#include "system/net_log.h"
#include "system/personal_boxes.h"
#include "system/system_boxes.h"

#include "pack_writer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;

namespace {

using Json = nlohmann::ordered_json;

Json serviceMenuRecord(const std::string& id, const char* parent = nullptr)
{
    return {{"id", id},
            {"title", "Menü " + id},
            {"parentId", parent ? Json(parent) : Json(nullptr)},
            {"sortOrder", 0},
            {"isPublished", true}};
}

Json counts(int menus, int contents, int drugs)
{
    return {{"menus", menus}, {"contents", contents}, {"drugs", drugs}, {"codes", 0}};
}

// A full pack: menus m1 (and m2 ... under it), one content, one drug (unless
// `drugs` is false) and, when asked, the drug list's meta. Stored without
// compression and with a long note, so that it is far larger than a delta.
QByteArray serviceFullPack(const char* version, int menuCount = 2, bool drugs = true, bool drugMeta = false)
{
    PackWriter::Options o;
    o.level = 0;
    PackWriter w(o);
    w.header({{"format", "rudo-data-pack"}, {"version", version}, {"counts", counts(menuCount, 1, drugs ? 1 : 0)}});
    w.record("m", serviceMenuRecord("m1"));
    for (int i = 2; i <= menuCount; ++i)
        w.record("m", serviceMenuRecord(QStringLiteral("m%1").arg(i).toStdString(), "m1"));
    w.record("c", {{"id", "c1"},
                   {"menuNodeId", "m1"},
                   {"type", "note"},
                   {"title", "Şurup"},
                   {"noteText", std::string(3000, 'x')}});
    if (drugs)
        w.record("d", {{"barcode", "8690001"}, {"name", "Ağrı Kesici"}});
    if (drugMeta)
        w.record("dm", {{"builtAt", version}});
    return w.finish();
}

// A delta from `from` adding menu m3 to the two-menu tree of a full pack, and
// when asked rewriting the drug list's meta.
QByteArray deltaPack(const char* from, const char* version, int resultMenus = 3, bool drugMeta = false)
{
    PackWriter w;
    w.header({{"format", "rudo-data-pack-delta"},
              {"version", version},
              {"from", from},
              {"deletes", 0},
              {"counts", counts(1, 0, 0)},
              {"result", {{"menus", resultMenus}, {"contents", 1}, {"codes", 0}, {"drugs", 1}}}});
    w.record("m", serviceMenuRecord("m3", "m1"));
    if (drugMeta)
        w.record("dm", {{"builtAt", version}});
    return w.finish();
}

std::string serviceSha(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

HttpAnswer ok(const QByteArray& body)
{
    HttpAnswer a;
    a.chunks = {body};
    return a;
}

// A data server on 127.0.0.1 answering fixed paths, 404 elsewhere.
struct Site {
    QHash<QByteArray, HttpAnswer> answers;
    LocalHttpServer server{[this](const HttpRequestSeen& r) { return answerOrMissing(answers, r.target); }};
    QString url(const char* path) const { return server.url(qs(path)); }
    void serve(const char* path, const QByteArray& body) { answers.insert(path, ok(body)); }
    QStringList seen() const
    {
        QStringList out;
        for (const auto& r : server.requests())
            out << QString::fromUtf8(r.target);
        return out;
    }
};

struct Entry {
    const char* file;
    QByteArray bytes;
};

Json manifestFor(const char* version, const Entry& full, std::optional<Entry> delta = std::nullopt,
                 const char* deltaFrom = "v1")
{
    Json m = {{"format", "rudo-data-pack-manifest"},
              {"version", version},
              {"file", full.file},
              {"bytes", full.bytes.size()},
              {"sha256", serviceSha(full.bytes)}};
    if (delta)
        m["deltas"] = Json::array({{{"from", deltaFrom},
                                    {"file", delta->file},
                                    {"bytes", delta->bytes.size()},
                                    {"sha256", serviceSha(delta->bytes)}}});
    return m;
}

DataPackManifest serviceParsed(const Json& m) { return DataPackManifest::parse(QString::fromStdString(m.dump())); }

class DataPackServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        openDataPackTestBoxes();
        useTestDocumentsFolder();
    }
    void TearDown() override { closeDataPackTestBoxes(); }

    static DataPackService& service() { return DataPackService::instance(); }
    static std::shared_ptr<Box> meta() { return BoxStore::box(kDataPackMetaBox); }

    // The stores as after start-up: caches in memory, boxes closed.
    static void releaseStores()
    {
        runTask(ContentStore::release());
        runTask(MenuStore::release());
        runTask(CodeListStore::release());
    }

    static QStringList menuIds()
    {
        QStringList ids;
        for (const MenuNode& n : MenuRepository::all())
            ids << n.id;
        ids.sort();
        return ids;
    }

    static QStringList downloadFiles()
    {
        return QDir(AppPaths::cacheDir()).entryList({QStringLiteral("rudo_data_pack_download*")}, QDir::Files);
    }

    DataPackInstallSummary install(const Site& site, const Json& manifest, DataPackStepProgress progress = {})
    {
        return runTask(service().downloadAndInstall(site.url("/manifest.json"), serviceParsed(manifest), progress));
    }
};

// ---- the manifest address and the recorded state ----

TEST_F(DataPackServiceTest, ManifestAddressTakesOnlyLoopbackOverridesAndWrongTypesReadAsNone)
{
    const QString builtIn = DataSite::kDefaultManifestUrl;
    EXPECT_EQ(builtIn, qs("https://rudo.example/manifest.json"));
    EXPECT_EQ(service().remoteManifestUrl(), builtIn);

    service().setRemoteManifestUrl(qs("  http://127.0.0.1:8080/manifest.json "));
    EXPECT_EQ(meta()->get(DataPackService::kRemoteManifestUrlKey), Json("http://127.0.0.1:8080/manifest.json"));
    EXPECT_EQ(service().remoteManifestUrl(), qs("http://127.0.0.1:8080/manifest.json"));
    service().setRemoteManifestUrl(qs("http://localhost/m.json"));
    EXPECT_EQ(service().remoteManifestUrl(), qs("http://localhost/m.json"));

    // Another host, even over https, is kept but not used.
    service().setRemoteManifestUrl(qs("https://baska.example/manifest.json"));
    EXPECT_TRUE(meta()->containsKey(DataPackService::kRemoteManifestUrlKey));
    EXPECT_EQ(service().remoteManifestUrl(), builtIn);

    service().setRemoteManifestUrl(qs("   "));
    EXPECT_FALSE(meta()->containsKey(DataPackService::kRemoteManifestUrlKey));
    EXPECT_EQ(service().remoteManifestUrl(), builtIn);
    meta()->put(DataPackService::kRemoteManifestUrlKey, 5);
    EXPECT_EQ(service().remoteManifestUrl(), builtIn);

    DataSite::setBuiltInManifestUrl(qs("http://127.0.0.1:9/manifest.json"));
    EXPECT_EQ(service().remoteManifestUrl(), qs("http://127.0.0.1:9/manifest.json"));

    meta()->put(DataPackService::kInstalledVersionKey, 20251001);
    meta()->put(DataPackService::kInstalledAtKey, "dün");
    meta()->put(DataPackService::kInstalledSourceKey, Json::array());
    EXPECT_FALSE(service().installedVersion());
    EXPECT_FALSE(service().installedAt());
    EXPECT_FALSE(service().installedSource());
    meta()->put(DataPackService::kInstalledVersionKey, "2025.10.01");
    meta()->put(DataPackService::kInstalledAtKey, "2025-10-01T08:30:00.250");
    EXPECT_EQ(service().installedVersion(), qs("2025.10.01"));
    EXPECT_EQ(service().installedAt(), QDateTime(QDate(2025, 10, 1), QTime(8, 30, 0, 250)));
}

// ---- fetching the manifest ----

TEST_F(DataPackServiceTest, ManifestAddressesAreCheckedBeforeAnythingIsFetched)
{
    const QString badAddress = qs("Adres geçerli bir http(s) adresi olmalı.");
    const struct {
        const char* address;
        QString message;
    } cases[] = {
        {"http://rudo.example/manifest.json", qs("Veri paketi adresi https olmalı.")},
        {"ftp://127.0.0.1/manifest.json", badAddress},
        {"https:///manifest.json", badAddress},
        {"", qs("Bu bilginin kaynağı bu sürümde ayarlanmamış.")},
    };
    for (const auto& c : cases) {
        try {
            runTask(service().fetchRemoteManifest(qs(c.address)));
            ADD_FAILURE() << c.address;
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), c.message) << c.address;
        }
    }
    EXPECT_TRUE(NetLog::instance().all().empty());
}

TEST_F(DataPackServiceTest, ManifestOfAtMost65536CharactersIsReadAndKept)
{
    // Padded with "ş" (two bytes, one character) inside an extra key.
    const auto manifestOfLength = [](qsizetype chars) {
        Json m = manifestFor("v2", {"p.gz", "x"});
        const qsizetype base = QString::fromStdString(m.dump()).size() + QString::fromStdString(R"(,"pad":"")").size();
        QString pad;
        pad.fill(QChar(0x015F), chars - base);
        m["pad"] = pad.toStdString();
        const QByteArray text = QByteArray::fromStdString(m.dump());
        EXPECT_EQ(QString::fromUtf8(text).size(), chars);
        return text;
    };
    Site site;
    site.serve("/exact.json", manifestOfLength(65536));
    site.serve("/over.json", manifestOfLength(65537));
    site.serve("/huge.json", QByteArray(300000, ' '));
    site.serve("/latin1.json", QByteArray("{\"format\":\"rudo-data-pack-manifest\",\"version\":\"\xfe\"}"));

    const DataPackManifest m = runTask(service().fetchRemoteManifest(site.url("/exact.json")));
    EXPECT_EQ(m.version, qs("v2"));
    ASSERT_TRUE(service().lastRemoteManifest());
    EXPECT_EQ(service().lastRemoteManifest()->version, qs("v2"));
    ASSERT_EQ(NetLog::instance().all().size(), 1u);
    EXPECT_EQ(NetLog::instance().all()[0].bytes, 65536);
    EXPECT_EQ(NetLog::instance().all()[0].status, 200);

    for (const char* path : {"/over.json", "/huge.json"})
        EXPECT_EQ(errorOf([&] { runTask(service().fetchRemoteManifest(site.url(path))); }),
                  qs("Manifest beklenenden büyük."))
            << path;
    EXPECT_EQ(errorOf([&] { runTask(service().fetchRemoteManifest(site.url("/latin1.json"))); }),
              qs("Manifest geçerli UTF-8 metni değil."));
    EXPECT_EQ(service().lastRemoteManifest()->version, qs("v2"));
}

TEST_F(DataPackServiceTest, ManifestStatus404FailsLogsOneEntryAndKeepsTheLastManifest)
{
    Site site;
    site.serve("/manifest.json", QByteArray::fromStdString(manifestFor("v1", {"p.gz", "x"}).dump()));
    runTask(service().fetchRemoteManifest(site.url("/manifest.json")));
    NetLog::instance().clear();

    EXPECT_EQ(errorOf([&] { runTask(service().fetchRemoteManifest(site.url("/gone.json"))); }),
              qs("Sunucu 404 döndürdü."));
    const auto entries = NetLog::instance().all();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].job, qs("veri paketi manifesti"));
    EXPECT_EQ(entries[0].status, 404);
    EXPECT_EQ(entries[0].path, qs("/gone.json"));
    EXPECT_EQ(entries[0].error, qs("Sunucu 404 döndürdü."));
    ASSERT_TRUE(service().lastRemoteManifest());
    EXPECT_EQ(service().lastRemoteManifest()->version, qs("v1"));
}

// A fetch of the manifest whose service ends while the answer is on its way
// (the reset of the process state between two simulated runs) hands the
// manifest on and touches nothing of that service, nor of the one made after
// it (which the allocator most likely puts where the ended one was).
TEST_F(DataPackServiceTest, AManifestFetchThatOutlivesItsServiceTouchesNoneOfIt)
{
    const QByteArray text = QByteArray::fromStdString(manifestFor("v2", {"v2.gz", "x"}).dump());
    Site site;
    HttpAnswer slow;
    slow.chunks = {text.left(10), text.mid(10)};
    slow.pauseMs = 300;
    site.answers.insert("/manifest.json", slow);
    QCoro::Task<DataPackManifest> fetch = service().fetchRemoteManifest(site.url("/manifest.json"));
    ASSERT_TRUE(waitFor([&] { return !site.server.requests().isEmpty(); }));
    ASSERT_TRUE(ServiceRegistry::reset(qs("DataPackService")));
    const DataPackService& next = service();
    EXPECT_EQ(runTask(std::move(fetch)).version, qs("v2"));
    EXPECT_FALSE(next.lastRemoteManifest());
    EXPECT_FALSE(next.isBusy());
}

TEST_F(DataPackServiceTest, CheckRemoteUpdateAnswersOnlyANewerVersion)
{
    Site site;
    site.serve("/manifest.json", QByteArray::fromStdString(manifestFor("2025.10.01", {"p.gz", "x"}).dump()));
    EXPECT_TRUE(runTask(service().checkRemoteUpdate(site.url("/manifest.json"))));
    meta()->put(DataPackService::kInstalledVersionKey, "2025.10.01");
    EXPECT_FALSE(runTask(service().checkRemoteUpdate(site.url("/manifest.json"))));
    meta()->put(DataPackService::kInstalledVersionKey, "2025.09.30");
    EXPECT_TRUE(runTask(service().checkRemoteUpdate(site.url("/manifest.json"))));
}

TEST_F(DataPackServiceTest, RemoteNoticeRefreshFetchesThroughTheServiceSwallowsFailuresAndNotifies)
{
    Site site;
    site.serve("/manifest.json", QByteArray::fromStdString(manifestFor("v7", {"p.gz", "x"}).dump()));
    service().setRemoteManifestUrl(site.url("/manifest.json"));
    QSignalSpy changed(&RemoteNoticeService::instance(), &RemoteNoticeService::changed);
    runTask(RemoteNoticeService::refresh());
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(service().lastRemoteManifest());
    EXPECT_EQ(service().lastRemoteManifest()->version, qs("v7"));

    service().setRemoteManifestUrl(site.url("/gone.json"));
    EXPECT_NO_THROW(runTask(RemoteNoticeService::refresh()));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(service().lastRemoteManifest()->version, qs("v7"));
}

// ---- download and install ----

TEST_F(DataPackServiceTest, FullPackIsCheckedInstalledRecordedAndTheDrugListReloaded)
{
    releaseStores();
    Site site;
    const QByteArray pack = serviceFullPack("v1");
    site.serve("/packs/full.gz", pack);
    Json manifest = manifestFor("v1", {"packs/full.gz", pack});
    manifest["sha256"] = QString::fromStdString(serviceSha(pack)).toUpper().toStdString();

    std::vector<std::pair<QString, std::optional<double>>> steps;
    const auto summary = install(
        site, manifest, [&steps](const QString& step, std::optional<double> f) { steps.emplace_back(step, f); });
    EXPECT_EQ(summary.header.version, qs("v1"));
    EXPECT_EQ(summary.menus, 2);
    EXPECT_EQ(service().installedVersion(), qs("v1"));
    EXPECT_EQ(service().installedSource(), qs("remote"));
    ASSERT_TRUE(service().installedAt());
    EXPECT_LT(service().installedAt()->secsTo(QDateTime::currentDateTime()), 60);
    EXPECT_EQ(menuIds(), (QStringList{qs("m1"), qs("m2")}));
    EXPECT_EQ(ContentStore::length(), 1);
    EXPECT_EQ(PaidDrugRepository::instance().count(), 1);
    EXPECT_FALSE(BoxStore::isBoxOpen(kPaidDrugsBox)); // released again after the reload
    EXPECT_TRUE(downloadFiles().isEmpty());

    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front().first, qs("İndiriliyor"));
    EXPECT_EQ(steps.back(), (std::pair<QString, std::optional<double>>(qs("Veriler hazırlanıyor"), 1.0)));
}

TEST_F(DataPackServiceTest, WrongDigestOversizeAndBadStatusInstallNothingAndLeaveNoFile)
{
    releaseStores();
    Site site;
    const QByteArray pack = serviceFullPack("v1");
    site.serve("/full.gz", pack);
    const struct {
        const char* name;
        Json manifest;
        QString message;
    } cases[] = {
        {"digest",
         [&] {
             Json m = manifestFor("v1", {"full.gz", pack});
             m["sha256"] = serviceSha("başka");
             return m;
         }(),
         qs("İndirilen paketin sağlama toplamı tutmuyor; paket kurulmadı.")},
        {"larger than its manifest size",
         [&] {
             Json m = manifestFor("v1", {"full.gz", pack});
             m["bytes"] = pack.size() - 1;
             return m;
         }(),
         qs("İndirilen paket beklenenden büyük; kurulmadı.")},
        {"missing", manifestFor("v1", {"yok.gz", pack}), qs("Sunucu 404 döndürdü.")},
        {"other host over http", manifestFor("v1", {"http://rudo.example/full.gz", pack}),
         qs("Veri paketi adresi https olmalı.")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf([&] { install(site, c.manifest); }), c.message) << c.name;
        EXPECT_TRUE(menuIds().isEmpty()) << c.name;
        EXPECT_EQ(ContentStore::length(), 0) << c.name;
        EXPECT_FALSE(service().installedVersion()) << c.name;
        EXPECT_TRUE(downloadFiles().isEmpty()) << c.name;
        EXPECT_FALSE(service().isBusy()) << c.name;
    }
}

TEST_F(DataPackServiceTest, UnknownSizeReportsDownloadProgressWithoutAFraction)
{
    Site site;
    const QByteArray pack = serviceFullPack("v1");
    HttpAnswer answer = ok(pack.left(100));
    answer.chunks.append(pack.mid(100));
    answer.pauseMs = 20;
    answer.contentLength = -2; // no Content-Length header
    site.answers.insert("/full.gz", answer);
    Json manifest = manifestFor("v1", {"full.gz", pack});
    manifest["bytes"] = 0;
    std::vector<std::optional<double>> downloading;
    install(site, manifest, [&downloading](const QString& step, std::optional<double> f) {
        if (step == qs("İndiriliyor"))
            downloading.push_back(f);
    });
    ASSERT_FALSE(downloading.empty());
    for (const auto& f : downloading)
        EXPECT_FALSE(f.has_value());
}

TEST_F(DataPackServiceTest, FailedDeltasFallBackToTheFullPackSilently)
{
    const QByteArray base = serviceFullPack("v1");
    const QByteArray full = serviceFullPack("v3", 3);
    const struct {
        const char* name;
        QByteArray delta;
        bool wrongDigest;
    } cases[] = {
        {"digest", deltaPack("v1", "v3"), true},
        {"other result version", deltaPack("v1", "v2"), false},
        {"result check", deltaPack("v1", "v3", 9), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Site site;
        site.serve("/base.gz", base);
        site.serve("/full.gz", full);
        site.serve("/delta.gz", c.delta);
        install(site, manifestFor("v1", {"base.gz", base}));
        ASSERT_EQ(service().installedVersion(), qs("v1"));

        Json manifest = manifestFor("v3", {"full.gz", full}, Entry{"delta.gz", c.delta});
        ASSERT_LT(2 * c.delta.size(), full.size());
        if (c.wrongDigest)
            manifest["deltas"][0]["sha256"] = serviceSha("x");
        const auto summary = install(site, manifest);
        EXPECT_EQ(summary.header.version, qs("v3"));
        EXPECT_EQ(service().installedVersion(), qs("v3"));
        EXPECT_EQ(service().installedSource(), qs("remote"));
        EXPECT_EQ(menuIds(), (QStringList{qs("m1"), qs("m2"), qs("m3")}));
        EXPECT_EQ(site.seen().mid(1), (QStringList{qs("/delta.gz"), qs("/full.gz")}));
        EXPECT_FALSE(service().installIncomplete());
        EXPECT_TRUE(downloadFiles().isEmpty());
        for (const QString& name : {kMenuBox, kContentBox, kCodeListBox, kDataPackMetaBox})
            BoxStore::box(name)->clear();
    }
}

TEST_F(DataPackServiceTest, DeltaIsUsedWhenItWorksAndSkippedAfterOneFailedMidInstall)
{
    releaseStores();
    const QByteArray base = serviceFullPack("v1");
    const QByteArray full = serviceFullPack("v3", 3);
    const QByteArray good = deltaPack("v1", "v3");
    const QByteArray broken = deltaPack("v1", "v3", 9);
    Site site;
    site.serve("/base.gz", base);
    site.serve("/full.gz", full);
    site.serve("/good.gz", good);
    site.serve("/broken.gz", broken);
    install(site, manifestFor("v1", {"base.gz", base}));

    // A delta that reaches the manifest's version is all that is fetched.
    EXPECT_EQ(install(site, manifestFor("v3", {"full.gz", full}, Entry{"good.gz", good})).header.version, qs("v3"));
    EXPECT_EQ(site.seen().last(), qs("/good.gz"));
    EXPECT_EQ(menuIds(), (QStringList{qs("m1"), qs("m2"), qs("m3")}));

    // Back to v1; a delta fails after its header was accepted and the full
    // pack fails too: the delta's records lie beside v1's, so no version
    // counts as installed, and the next attempt goes straight to the full pack.
    install(site, manifestFor("v1", {"base.gz", base}));
    Json failing = manifestFor("v3", {"full.gz", full}, Entry{"broken.gz", broken});
    failing["sha256"] = serviceSha("x");
    EXPECT_EQ(errorOf([&] { install(site, failing); }),
              qs("İndirilen paketin sağlama toplamı tutmuyor; paket kurulmadı."));
    EXPECT_TRUE(service().installIncomplete());
    EXPECT_FALSE(service().installedVersion());
    EXPECT_EQ(meta()->get(DataPackService::kInstalledVersionKey), Json("v1"));

    const qsizetype before = site.seen().size();
    install(site, manifestFor("v3", {"full.gz", full}, Entry{"good.gz", good}));
    EXPECT_EQ(site.seen().mid(before), QStringList{qs("/full.gz")});
    EXPECT_FALSE(service().installIncomplete());
    EXPECT_EQ(service().installedVersion(), qs("v3"));
}

TEST_F(DataPackServiceTest, AnInstallCutShortRecordsNoVersionUntilAFullPackFinishes)
{
    releaseStores();
    const QByteArray base = serviceFullPack("v1");
    // Its header announces a menu more than it holds: its records are written,
    // then the count check fails.
    PackWriter cut;
    cut.header({{"format", "rudo-data-pack"}, {"version", "v2"}, {"counts", counts(4, 1, 1)}});
    for (const char* id : {"m1", "m2", "m3"})
        cut.record("m", serviceMenuRecord(id));
    cut.record("c", {{"id", "c1"}, {"menuNodeId", "m3"}, {"type", "note"}, {"title", "Yeni"}});
    cut.record("d", {{"barcode", "8690001"}, {"name", "Yeni Ad"}});
    const QByteArray cutPack = cut.finish();
    const QByteArray full = serviceFullPack("v3", 3);
    Site site;
    site.serve("/base.gz", base);
    site.serve("/cut.gz", cutPack);
    site.serve("/full.gz", full);
    site.serve("/delta.gz", deltaPack("v1", "v3"));
    install(site, manifestFor("v1", {"base.gz", base}));
    EXPECT_FALSE(service().installIncomplete());
    EXPECT_EQ(meta()->get(DataPackService::kFullRequiredKey), Json(false));

    EXPECT_EQ(errorOf([&] {
                  install(site, manifestFor("v2", {"cut.gz", cutPack}));
              }),
              qs("Veri paketi eksik: kayıt sayıları başlıkla uyuşmuyor; hiçbir kayıt silinmedi."));
    EXPECT_EQ(menuIds(), (QStringList{qs("m1"), qs("m2"), qs("m3")}));
    // v1 is not shown beside v2's records: nothing counts as installed.
    EXPECT_TRUE(service().installIncomplete());
    EXPECT_FALSE(service().installedVersion());
    EXPECT_FALSE(service().installedSource());
    EXPECT_FALSE(service().installedAt());

    // The delta from v1 is not used on what the cut install left.
    const qsizetype before = site.seen().size();
    install(site, manifestFor("v3", {"full.gz", full}, Entry{"delta.gz", deltaPack("v1", "v3")}));
    EXPECT_EQ(site.seen().mid(before), QStringList{qs("/full.gz")});
    EXPECT_FALSE(service().installIncomplete());
    EXPECT_EQ(service().installedVersion(), qs("v3"));
    EXPECT_EQ(service().installedSource(), qs("remote"));
}

// A pack refused before it writes anything leaves the installed version and
// its data as they were: no mark is set (not even a write of the meta box),
// so neither the next start nor a retry of the same pack replaces them.
TEST_F(DataPackServiceTest, APackRefusedBeforeItsFirstWriteLeavesTheInstalledVersion)
{
    const QByteArray base = serviceFullPack("v1");
    Site site;
    site.serve("/base.gz", base);
    install(site, manifestFor("v1", {"base.gz", base}));
    const auto refusedPack = [](const Json& document) {
        PackWriter w;
        w.header({{"format", "rudo-data-pack"}, {"version", "v2"}, {"counts", counts(1, 0, 0)}});
        w.record("f", document);
        w.record("m", serviceMenuRecord("m9"));
        return w.finish();
    };
    const struct {
        const char* name;
        QByteArray pack;
        const char* error;
    } cases[] = {
        {"a version name as id", refusedPack({{"id", "a~1"}, {"b64", "eA=="}}),
         "Veri paketi bozuk: geçersiz belge kimliği."},
        {"a temporary name as id", refusedPack({{"id", ".a"}, {"b64", "eA=="}}),
         "Veri paketi bozuk: geçersiz belge kimliği."},
        {"bad base64", refusedPack({{"id", "b1"}, {"b64", "!!"}}),
         "Veri paketi bozuk: belge dosyasının base64 metni geçersiz."},
        {"an extra as the main pack",
         [] {
             PackWriter w;
             w.header({{"format", "rudo-data-pack"}, {"version", "v2"}, {"extra", {{"id", "e"}, {"root", "r"}}}});
             return w.finish();
         }(),
         "Bu bir EK pakettir; ana paket olarak kurulamaz (mevcut veriyi silerdi)."},
    };
    const QString metaFile = kDataPackMetaBox + QStringLiteral(".hive");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site.serve("/v2.gz", c.pack);
        // Twice, as the automatic update retries it.
        for (int attempt = 0; attempt < 2; ++attempt) {
            SyncRecorder recorder;
            const QStringList syncs = recorder.during([&] {
                EXPECT_EQ(errorOf([&] { install(site, manifestFor("v2", {"v2.gz", c.pack})); }), qs(c.error));
            });
            EXPECT_FALSE(syncs.contains(metaFile)) << syncs.join(u' ').toStdString();
            EXPECT_FALSE(service().installIncomplete());
            EXPECT_EQ(service().installedVersion(), qs("v1"));
            EXPECT_EQ(menuIds(), (QStringList{qs("m1"), qs("m2")}));
        }
    }
}

// ---- damage found during an install ----

// The damage a start-up records: a box cut short at its opening.
void recordDamageAsStartUpDoes()
{
    BoxStore::setDamageHook([](const BoxDamage& damage) {
        if (!damage.tornTail)
            DataPackService::instance().noteDamagedBox(damage.name);
    });
}

QString boxFileOf(const QString& name) { return AppPaths::documentsDir() + u'/' + name + QStringLiteral(".hive"); }

// The copies a box's damage left beside its file.
int damagedCopiesOf(const QString& name)
{
    return int(
        QDir(AppPaths::documentsDir()).entryList({name + QStringLiteral(".hive.corrupt-*")}, QDir::Files).size());
}

// A byte of the box file's first frame, flipped while no box reads the file
// (the reference stores are released: their boxes are closed).
void damageBoxFile(const QString& name)
{
    if (name == kPaidDrugMetaBox && BoxStore::isBoxOpen(name))
        BoxStore::closeBox(name);
    ASSERT_TRUE(flipFileByte(boxFileOf(name), 8)) << name.toStdString();
}

// A box the delta's install opens is found damaged (a byte of its file
// flipped): the delta is refused before its first write, and the full pack
// repairs the data in the same update, as a repair does: keeping the
// pharmacist's records. Without the full pack the damage stays recorded over
// the version installed before, and the next update is the full pack.
TEST_F(DataPackServiceTest, DamageFoundWhileADeltaOpensTheBoxesTurnsTheUpdateIntoAFullRepair)
{
    releaseStores();
    recordDamageAsStartUpDoes();
    const QByteArray base = serviceFullPack("v1", 2, true, true);
    const QByteArray full = serviceFullPack("v3", 3, true, true);
    const QByteArray delta = deltaPack("v1", "v3");
    const struct {
        QString box;
        bool fullServed;
    } cases[] = {{kPaidDrugMetaBox, true}, {kPaidDrugMetaBox, false}, {kPaidDrugsBox, true},
                 {kMenuBox, true},         {kContentBox, true},       {kContentBox, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box.toStdString() + (c.fullServed ? "" : ", no full pack"));
        Site site;
        site.serve("/base.gz", base);
        site.serve("/delta.gz", delta);
        install(site, manifestFor("v1", {"base.gz", base}));
        ASSERT_EQ(service().installedVersion(), qs("v1"));
        const ContentItem own = runTask(ContentRepository::addNote(qs("m1"), qs("Notum"), qs("kendi notum")));
        damageBoxFile(c.box);
        const int copies = damagedCopiesOf(c.box);

        const Json manifest = manifestFor("v3", {"full.gz", full}, Entry{"delta.gz", delta});
        if (c.fullServed) {
            site.serve("/full.gz", full);
            install(site, manifest);
        } else {
            EXPECT_EQ(errorOf([&] { install(site, manifest); }), qs("Sunucu 404 döndürdü."));
            EXPECT_TRUE(service().installIncomplete());
            EXPECT_EQ(service().installDamaged(), c.box);
            EXPECT_FALSE(service().installedVersion());
            EXPECT_EQ(service().recordedVersion(), qs("v1"));
            EXPECT_FALSE(menuIds().contains(qs("m3"))); // nothing of the delta was written
            // The next update (which keeps the pharmacist's records, as the
            // automatic update does over data marked so): the full pack, no delta.
            site.serve("/full.gz", full);
            runTask(service().downloadAndInstall(site.url("/manifest.json"), serviceParsed(manifest), {},
                                                 LocalRecords::keep));
            EXPECT_EQ(site.seen().last(), qs("/full.gz"));
        }
        EXPECT_EQ(damagedCopiesOf(c.box), copies + 1);
        EXPECT_EQ(site.seen().mid(1, 2), (QStringList{qs("/delta.gz"), qs("/full.gz")}));
        EXPECT_FALSE(service().installIncomplete());
        EXPECT_FALSE(service().installDamaged());
        EXPECT_EQ(service().installedVersion(), qs("v3"));
        EXPECT_EQ(menuIds(), (QStringList{qs("m1"), qs("m2"), qs("m3")}));
        EXPECT_EQ(PaidDrugRepository::instance().count(), 1);
        EXPECT_EQ(BoxStore::box(kPaidDrugMetaBox)->get(qs("meta")), (Json{{"builtAt", "v3"}}));
        if (c.box != kContentBox) {
            EXPECT_NE(ContentRepository::storedItem(own.id), nullptr);
        }
    }
}

// Damage found during an install (told here once its records are written)
// stays recorded unless the install rewrote that box whole: its version is
// recorded as the floor, no version is shown, and the next update is the
// full pack, which clears it.
TEST_F(DataPackServiceTest, DamageFoundDuringAnInstallStaysUntilAnInstallRewritesThatBoxWhole)
{
    const QByteArray base = serviceFullPack("v1", 2, true, true);
    const QByteArray full3 = serviceFullPack("v3", 3, true, true);
    const QByteArray repair = serviceFullPack("v4", 3, true, true);
    const struct {
        const char* name;
        QByteArray pack;
        bool delta;
        QString box;
        bool cleared;
    } cases[] = {
        {"delta, drug meta", deltaPack("v1", "v3"), true, kPaidDrugMetaBox, false},
        {"delta carrying the drug meta, drug meta", deltaPack("v1", "v3", 3, true), true, kPaidDrugMetaBox, true},
        {"delta, drugs", deltaPack("v1", "v3"), true, kPaidDrugsBox, false},
        {"delta, contents", deltaPack("v1", "v3"), true, kContentBox, false},
        {"delta, documents", deltaPack("v1", "v3"), true, kContentFilesBox, false},
        {"full without drugs, drugs", serviceFullPack("v3", 3, false), false, kPaidDrugsBox, false},
        {"full without drugs, drug meta", serviceFullPack("v3", 3, false), false, kPaidDrugMetaBox, false},
        {"full carrying only the drug meta, drug meta", serviceFullPack("v3", 3, false, true), false, kPaidDrugMetaBox,
         true},
        {"full, drugs", serviceFullPack("v3", 3), false, kPaidDrugsBox, true},
        {"full, drug meta", serviceFullPack("v3", 3), false, kPaidDrugMetaBox, true},
        {"full, menus", serviceFullPack("v3", 3), false, kMenuBox, true},
        {"full, documents", serviceFullPack("v3", 3), false, kContentFilesBox, true},
        {"full, note versions", serviceFullPack("v3", 3), false, kContentVersionsBox, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Site site;
        site.serve("/base.gz", base);
        site.serve("/full3.gz", full3);
        site.serve("/v3.gz", c.pack);
        site.serve("/v4.gz", repair);
        install(site, manifestFor("v1", {"base.gz", base}));
        ASSERT_EQ(service().installedVersion(), qs("v1"));

        bool told = false;
        const DataPackStepProgress damage = [&](const QString& step, std::optional<double> fraction) {
            if (!told && step == qs("Veriler hazırlanıyor") && fraction == 1.0) {
                told = true;
                service().noteDamagedBox(c.box);
            }
        };
        install(site,
                c.delta ? manifestFor("v3", {"full3.gz", full3}, Entry{"v3.gz", c.pack})
                        : manifestFor("v3", {"v3.gz", c.pack}),
                damage);
        ASSERT_TRUE(told);
        EXPECT_EQ(site.seen().last(), qs("/v3.gz"));
        EXPECT_EQ(service().recordedVersion(), qs("v3"));
        EXPECT_EQ(service().installIncomplete(), !c.cleared);
        EXPECT_EQ(service().installDamaged(), c.cleared ? std::nullopt : std::optional<QString>(c.box));
        EXPECT_EQ(service().installedVersion(), c.cleared ? std::optional<QString>(qs("v3")) : std::nullopt);
        if (!c.cleared) {
            EXPECT_TRUE(service().isUpdateVersion(qs("v3")));
            EXPECT_FALSE(service().isUpdateVersion(qs("v2")));
            const qsizetype before = site.seen().size();
            install(site, manifestFor("v4", {"v4.gz", repair}, Entry{"d4.gz", deltaPack("v3", "v4")}, "v3"));
            EXPECT_EQ(site.seen().mid(before), QStringList{qs("/v4.gz")});
            EXPECT_FALSE(service().installIncomplete());
            EXPECT_FALSE(service().installDamaged());
            EXPECT_EQ(service().installedVersion(), qs("v4"));
        }
        for (const QString& name : {kMenuBox, kContentBox, kCodeListBox, kDataPackMetaBox})
            BoxStore::box(name)->clear();
    }
}

// Two boxes damaged, found at the start (noted before the install) or during
// an install, or named by data stored in an older form: each stays named
// until an install that rewrote it whole has finished, the mark with the
// last. The first name stays readable alone (older versions read it), and a
// list left without a name (an older version cleared the mark) is stale.
TEST_F(DataPackServiceTest, SeveralDamagedBoxesStayNamedUntilEachIsRewrittenWhole)
{
    const QByteArray base = serviceFullPack("v1", 2, true, true);
    const QByteArray withoutDrugs = serviceFullPack("v3", 3, false);
    const QByteArray onlyDrugMeta = serviceFullPack("v3", 3, false, true);
    const QByteArray whole = serviceFullPack("v3", 3, true, true);
    const QByteArray repair = serviceFullPack("v4", 3, true, true);
    const auto names = [](std::initializer_list<std::string> boxes) {
        Json list = Json::array();
        for (const std::string& box : boxes)
            list.push_back(box);
        return list;
    };
    const struct {
        const char* name;
        Json stored;         // written over the base install's record
        QStringList atStart; // noted before the install
        QStringList during;  // noted once its records are written
        QByteArray pack;
        bool delta;
        QStringList left;
    } cases[] = {
        {"contents and drugs at start, a full pack without drugs",
         Json::object(),
         {kContentBox, kPaidDrugsBox},
         {},
         withoutDrugs,
         false,
         {kPaidDrugsBox}},
        {"drugs at start, contents during a full pack without drugs",
         Json::object(),
         {kPaidDrugsBox},
         {kContentBox},
         withoutDrugs,
         false,
         {kPaidDrugsBox}},
        {"drug meta at start, menus and drugs during a full pack carrying only the drug meta",
         Json::object(),
         {kPaidDrugMetaBox},
         {kMenuBox, kPaidDrugsBox},
         onlyDrugMeta,
         false,
         {kPaidDrugsBox}},
        {"drugs and drug meta during a delta",
         Json::object(),
         {},
         {kPaidDrugsBox, kPaidDrugMetaBox},
         deltaPack("v1", "v3"),
         true,
         {kPaidDrugsBox, kPaidDrugMetaBox}},
        {"contents and documents at start, a whole full pack",
         Json::object(),
         {kContentBox, kContentFilesBox},
         {},
         whole,
         false,
         {}},
        {"stored by an older version: the drugs alone",
         {{"dataPackFullRequired", true}, {"dataPackDamagedBox", "paid_drugs"}},
         {},
         {},
         withoutDrugs,
         false,
         {kPaidDrugsBox}},
        {"stored by an older version: the drugs, then contents found",
         {{"dataPackFullRequired", true}, {"dataPackDamagedBox", "paid_drugs"}},
         {kContentBox},
         {},
         withoutDrugs,
         false,
         {kPaidDrugsBox}},
        {"a list an older version left when it cleared the mark",
         {{"dataPackDamagedBoxes", names({"paid_drugs"})}},
         {kContentBox},
         {},
         withoutDrugs,
         false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : {kMenuBox, kContentBox, kCodeListBox, kDataPackMetaBox})
            BoxStore::box(name)->clear();
        Site site;
        site.serve("/base.gz", base);
        site.serve("/v3.gz", c.pack);
        site.serve("/v4.gz", repair);
        install(site, manifestFor("v1", {"base.gz", base}));
        ASSERT_EQ(service().installedVersion(), qs("v1"));
        for (auto it = c.stored.begin(); it != c.stored.end(); ++it)
            meta()->put(QString::fromStdString(it.key()), it.value());
        for (const QString& box : c.atStart)
            service().noteDamagedBox(box);

        bool told = false;
        const DataPackStepProgress damage = [&](const QString& step, std::optional<double> fraction) {
            if (!told && step == qs("Veriler hazırlanıyor") && fraction == 1.0) {
                told = true;
                for (const QString& box : c.during)
                    service().noteDamagedBox(box);
            }
        };
        install(site,
                c.delta ? manifestFor("v3", {"full3.gz", whole}, Entry{"v3.gz", c.pack})
                        : manifestFor("v3", {"v3.gz", c.pack}),
                damage);
        EXPECT_EQ(site.seen().last(), qs("/v3.gz"));
        EXPECT_EQ(service().recordedVersion(), qs("v3"));
        EXPECT_EQ(service().damagedBoxes(), c.left);
        EXPECT_EQ(service().installIncomplete(), !c.left.isEmpty());
        if (c.left.isEmpty()) {
            EXPECT_EQ(meta()->get(DataPackService::kDamagedBoxKey).value_or(nullptr), Json(nullptr));
            EXPECT_EQ(service().installedVersion(), qs("v3"));
            continue;
        }
        // Stored as older versions read it: the first box's name, as text.
        EXPECT_EQ(meta()->get(DataPackService::kDamagedBoxKey), Json(c.left.first().toStdString()));
        EXPECT_EQ(service().installDamaged(), c.left.first());
        EXPECT_FALSE(service().installedVersion());

        // The next update is a full pack (no delta), which rewrites them all.
        const qsizetype before = site.seen().size();
        install(site, manifestFor("v4", {"v4.gz", repair}, Entry{"d4.gz", deltaPack("v3", "v4")}, "v3"));
        EXPECT_EQ(site.seen().mid(before), QStringList{qs("/v4.gz")});
        EXPECT_TRUE(service().damagedBoxes().isEmpty());
        EXPECT_FALSE(service().installIncomplete());
        EXPECT_EQ(meta()->get(DataPackService::kDamagedBoxKey), Json(nullptr));
        EXPECT_EQ(meta()->get(DataPackService::kDamagedBoxesKey), Json(nullptr));
        EXPECT_EQ(service().installedVersion(), qs("v4"));
    }
}

// ---- the built-in pack ----

class BundledPackTest : public DataPackServiceTest {
protected:
    void SetUp() override
    {
        DataPackServiceTest::SetUp();
        m_root = useTempAssetRoot();
    }
    void writeAsset(const char* name, const QByteArray& bytes) const
    {
        QFile f(m_root + QStringLiteral("/data/") + qs(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void writeManifest(const char* version) const
    {
        Json m = manifestFor(version, {"rudo_data_pack.ndjson.gz", "x"});
        m["extras"] = Json::array({{{"id", "ek"},
                                    {"title", "Ek"},
                                    {"file", "ek.gz"},
                                    {"bytes", 1},
                                    {"sha256", "ab"},
                                    {"root", "ek-kok"},
                                    {"version", "1"}}});
        writeAsset("manifest.json", QByteArray::fromStdString(m.dump()));
    }
    QString m_root;
};

TEST_F(BundledPackTest, FirstRunDecision)
{
    EXPECT_FALSE(runTask(service().shouldAutoInstallBundled())); // no built-in manifest
    writeManifest("2025.10.01");
    EXPECT_TRUE(runTask(service().shouldAutoInstallBundled())); // empty device

    BoxStore::box(kMenuBox)->put(qs("m1"), serviceMenuRecord("m1"));
    EXPECT_FALSE(runTask(service().shouldAutoInstallBundled())); // records from no pack
    const struct {
        const char* installed;
        bool expected;
    } cases[] = {{"2025.09.30", true}, {"2025.10.01", false}, {"2025.10.02", false}};
    for (const auto& c : cases) {
        meta()->put(DataPackService::kInstalledVersionKey, c.installed);
        EXPECT_EQ(runTask(service().shouldAutoInstallBundled()), c.expected) << c.installed;
    }
    EXPECT_TRUE(service().bundledManifest());
    EXPECT_FALSE(service().newerBundledManifest());

    // An install left unfinished is redone by the built-in pack unless that
    // is older than the version recorded before; it is offered as newer only
    // when it is newer than that version.
    meta()->put(DataPackService::kFullRequiredKey, true);
    const struct {
        std::optional<const char*> recorded;
        bool redone;
        bool newer;
    } unfinished[] = {{std::nullopt, true, true},
                      {"2025.09.30", true, true},
                      {"2025.10.01", true, false},
                      {"2025.10.02", false, false}};
    for (const auto& c : unfinished) {
        SCOPED_TRACE(c.recorded.value_or("yok"));
        if (c.recorded)
            meta()->put(DataPackService::kInstalledVersionKey, *c.recorded);
        else
            meta()->remove(DataPackService::kInstalledVersionKey);
        EXPECT_EQ(runTask(service().shouldAutoInstallBundled()), c.redone);
        EXPECT_EQ(service().newerBundledManifest().has_value(), c.newer);
    }
    meta()->put(DataPackService::kFullRequiredKey, false);
    EXPECT_FALSE(runTask(service().shouldAutoInstallBundled()));
}

// A box of the installed data cut short by damage asks for a full pack: no
// version counts as installed until one is installed; the built-in pack is
// that pack only when it is not older than the version recorded before. A
// personal box, a device without a recorded pack and an install already
// unfinished are left as they are.
TEST_F(BundledPackTest, DamageToTheInstalledDataAsksForAFullPack)
{
    writeManifest("2025.10.01");
    writeAsset("rudo_data_pack.ndjson.gz", serviceFullPack("2025.10.01"));
    BoxStore::box(kMenuBox)->put(qs("m1"), serviceMenuRecord("m1"));

    service().noteDamagedBox(kContentFilesBox); // no pack recorded
    EXPECT_FALSE(service().installIncomplete());
    const struct {
        const char* recorded;
        bool builtInNow;
    } cases[] = {{"2025.09.30", true}, {"2025.10.01", true}, {"2025.10.02", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recorded);
        meta()->putAll(
            {{DataPackService::kInstalledVersionKey, c.recorded}, {DataPackService::kFullRequiredKey, false}});
        service().noteDamagedBox(encryptedBoxNames().front()); // a personal box
        EXPECT_FALSE(service().installIncomplete());
        service().noteDamagedBox(kContentFilesBox);
        EXPECT_TRUE(service().installIncomplete());
        EXPECT_EQ(service().installDamaged(), kContentFilesBox);
        EXPECT_FALSE(service().installedVersion());
        EXPECT_EQ(runTask(service().shouldAutoInstallBundled()), c.builtInNow);
    }

    // Noted while data_pack_meta is closed: nothing can record it, so the
    // note throws (the box stays uncut) and the damage stays noted; it is
    // set once data_pack_meta is open.
    meta()->putAll({{DataPackService::kInstalledVersionKey, "2025.10.01"}, {DataPackService::kFullRequiredKey, false}});
    BoxStore::closeBox(kDataPackMetaBox);
    EXPECT_THROW(service().noteDamagedBox(kPaidDrugsBox), StorageError);
    openDataPackBoxes();
    EXPECT_FALSE(service().installIncomplete());
    service().applyNotedDamage();
    EXPECT_EQ(service().installDamaged(), kPaidDrugsBox);

    // An install that begins writing takes the mark over: cut short, it is
    // redone by a full pack, never by one older than the recorded version;
    // the damage stays named.
    meta()->put(DataPackService::kInstalledVersionKey, "2025.10.02");
    EXPECT_FALSE(runTask(service().shouldAutoInstallBundled()));
    PackWriter cut;
    cut.header({{"format", "rudo-data-pack"}, {"version", "2025.10.03"}, {"counts", counts(3, 0, 0)}});
    cut.record("m", serviceMenuRecord("m1"));
    const QByteArray cutPack = cut.finish();
    writeAsset("rudo_data_pack.ndjson.gz", cutPack);
    EXPECT_EQ(errorOf([&] { runTask(service().installBundled()); }),
              qs("Veri paketi eksik: kayıt sayıları başlıkla uyuşmuyor; hiçbir kayıt silinmedi."));
    EXPECT_TRUE(service().installIncomplete());
    EXPECT_EQ(service().installDamaged(), kPaidDrugsBox);
    EXPECT_FALSE(runTask(service().shouldAutoInstallBundled()));
    EXPECT_EQ(service().recordedVersion(), qs("2025.10.02"));
    // A damage noted now is named too, after the first.
    service().noteDamagedBox(kContentBox);
    EXPECT_EQ(service().installDamaged(), kPaidDrugsBox);
    EXPECT_EQ(service().damagedBoxes(), (QStringList{kPaidDrugsBox, kContentBox}));

    // The full pack clears both.
    writeAsset("rudo_data_pack.ndjson.gz", serviceFullPack("2025.10.01"));
    runTask(service().installBundled());
    EXPECT_FALSE(service().installIncomplete());
    EXPECT_FALSE(service().installDamaged());
    EXPECT_EQ(meta()->get(DataPackService::kDamagedBoxKey), Json(nullptr));
    EXPECT_EQ(meta()->get(DataPackService::kDamagedBoxesKey), Json(nullptr));
    EXPECT_EQ(service().installedVersion(), qs("2025.10.01"));
}

// The damaged box is cut once its note returns: a mark that cannot be
// written makes the note throw, and the damage stays noted until a write of
// the mark succeeds (the next note, or the start-up's applyNotedDamage).
TEST_F(BundledPackTest, DamageWhoseMarkCannotBeWrittenStaysNoted)
{
    meta()->putAll({{DataPackService::kInstalledVersionKey, "2025.10.01"}, {DataPackService::kFullRequiredKey, false}});
    const std::shared_ptr<Box> real = meta();
    test::FailingBox::install(kDataPackMetaBox);
    EXPECT_THROW(service().noteDamagedBox(kMenuBox), StorageError);
    EXPECT_THROW(service().applyNotedDamage(), StorageError);
    BoxStore::registerBox(kDataPackMetaBox, real);
    EXPECT_FALSE(service().installIncomplete());
    service().applyNotedDamage();
    EXPECT_TRUE(service().installIncomplete());
    EXPECT_EQ(service().installDamaged(), kMenuBox);

    // Written once: a later note names its own box.
    meta()->putAll({{DataPackService::kFullRequiredKey, false}, {DataPackService::kDamagedBoxKey, nullptr}});
    service().applyNotedDamage();
    EXPECT_FALSE(service().installIncomplete());
    service().noteDamagedBox(kCodeListBox);
    EXPECT_EQ(service().installDamaged(), kCodeListBox);
}

// Puts into the meta box what a full restore of records of that pack sets
// (none: neither the backup nor its records told it).
void restoreRecordsOf(const std::shared_ptr<Box>& meta, const std::optional<BackedUpPack>& pack)
{
    RestoredPacks restored;
    restored.state.pack = pack;
    const PackStateChanges changes = restoredPackChanges(*meta, restored);
    meta->putAll(changes.puts);
    meta->removeAll(changes.removals);
}

// A full restore of records from another pack (over a newer install here)
// leaves the data asking for a full pack at least as new as the restored one:
// the built-in pack installs itself (keeping the pharmacist's records) only
// when it is that new, and is offered as newer only when it is newer. Records
// whose pack the backup did not name are repaired only by a pack from the data
// server. A full install clears the mark.
TEST_F(BundledPackTest, RestoredRecordsWaitForAPackAtLeastAsNewAsThem)
{
    const struct {
        const char* name;
        std::optional<BackedUpPack> restored;
        const char* builtIn;
        bool builtInNow;
        bool offeredAsNewer;
    } cases[] = {
        {"an older built-in pack", BackedUpPack{qs("2025.02.15"), true}, "2000.01.01-ornek", false, false},
        {"a built-in pack as new", BackedUpPack{qs("2025.02.15"), true}, "2025.02.15", true, false},
        {"a newer built-in pack", BackedUpPack{qs("2025.02.15"), true}, "2025.03.01", true, true},
        {"records left unfinished", BackedUpPack{qs("2025.02.15"), false}, "2025.02.15", true, false},
        {"records of no pack", BackedUpPack{std::nullopt, true}, "2000.01.01-ornek", true, true},
        {"a pack the backup did not name", std::nullopt, "2030.01.01", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeManifest(c.builtIn);
        meta()->clear();
        meta()->putAll({{DataPackService::kInstalledVersionKey, "2025.05.01"},
                        {DataPackService::kInstalledSourceKey, "remote"},
                        {DataPackService::kFullRequiredKey, false},
                        {DataPackService::kExtraVersionPrefix + qs("ek"), "3"}});
        restoreRecordsOf(meta(), c.restored);

        const std::optional<QString> floor = c.restored ? c.restored->version : std::nullopt;
        EXPECT_TRUE(service().installIncomplete());
        EXPECT_TRUE(service().installRestored());
        EXPECT_EQ(service().restoredVersionUnknown(), !c.restored);
        EXPECT_FALSE(service().installDamaged());
        EXPECT_FALSE(service().installedVersion());
        EXPECT_FALSE(service().installedSource());
        EXPECT_EQ(service().recordedVersion(), floor);
        EXPECT_EQ(runTask(service().shouldAutoInstallBundled()), c.builtInNow);
        EXPECT_EQ(service().newerBundledManifest().has_value(), c.offeredAsNewer);
        EXPECT_TRUE(service().isUpdateVersion(qs("2025.05.01")));
        EXPECT_TRUE(service().isUpdateVersion(qs("2025.02.15")));
        EXPECT_EQ(service().isUpdateVersion(qs("2025.01.01")), !floor);
        // The extra's branch is the backup's now: it counts as unfinished.
        EXPECT_EQ(meta()->get(DataPackService::kExtraIncompletePrefix + qs("ek")), Json(true));
        // Damage found in the restored records later asks for the same pack:
        // the repair never installs an older one over them.
        service().noteDamagedBox(kContentBox);
        EXPECT_EQ(service().recordedVersion(), floor);
        EXPECT_EQ(runTask(service().shouldAutoInstallBundled()), c.builtInNow);
        EXPECT_EQ(service().newerBundledManifest().has_value(), c.offeredAsNewer);
    }

    // The same pack, whole on both sides: nothing to repair.
    meta()->clear();
    meta()->putAll({{DataPackService::kInstalledVersionKey, "2025.02.15"}, {DataPackService::kFullRequiredKey, false}});
    RestoredPacks same;
    same.state.pack = BackedUpPack{qs("2025.02.15"), true};
    EXPECT_TRUE(restoredPackChanges(*meta(), same).empty());

    // A full install of a pack at least that new clears the mark.
    restoreRecordsOf(meta(), BackedUpPack{qs("2025.02.01"), true});
    writeManifest("2025.03.01");
    writeAsset("rudo_data_pack.ndjson.gz", serviceFullPack("2025.03.01"));
    ASSERT_TRUE(runTask(service().shouldAutoInstallBundled()));
    runTask(service().installBundled({}, LocalRecords::keep));
    EXPECT_FALSE(service().installIncomplete());
    EXPECT_FALSE(service().installRestored());
    EXPECT_EQ(service().installedVersion(), qs("2025.03.01"));
    EXPECT_EQ(meta()->get(DataPackService::kRestoredKey), Json(nullptr));
}

TEST_F(BundledPackTest, ExtraRootsAreKnownOnlyAfterLoading)
{
    writeManifest("1");
    EXPECT_FALSE(service().isExtraRoot(qs("ek-kok")));
    EXPECT_EQ(runTask(service().loadExtraRoots()), QSet<QString>{qs("ek-kok")});
    EXPECT_TRUE(service().isExtraRoot(qs("ek-kok")));
    EXPECT_FALSE(service().isExtraRoot(qs("m1")));
    EXPECT_FALSE(service().isExtraRoot(std::nullopt));
}

TEST_F(BundledPackTest, InstallBundledWritesRecordsRecordsTheSourceAndReloadsTheDrugList)
{
    EXPECT_EQ(errorOf([&] { runTask(service().installBundled()); }),
              qs("Uygulamayla gelen veri paketi bulunamadı: assets/data/rudo_data_pack.ndjson.gz"));
    EXPECT_FALSE(service().installedVersion());
    EXPECT_FALSE(service().installedSource());

    writeManifest("2025.10.01");
    writeAsset("rudo_data_pack.ndjson.gz", serviceFullPack("2025.10.01"));
    std::vector<std::optional<double>> fractions;
    auto first = service().installBundled([&fractions](const QString& step, std::optional<double> f) {
        EXPECT_EQ(step, qs("Veriler hazırlanıyor"));
        fractions.push_back(f);
    });
    // A second pack operation meanwhile is refused.
    EXPECT_EQ(errorOf([&] { runTask(service().installBundled()); }), DataPackService::kBusyMessage);
    EXPECT_EQ(errorOf([&] { install(Site(), manifestFor("v9", {"p.gz", "x"})); }), DataPackService::kBusyMessage);
    const auto summary = runTask(std::move(first));

    EXPECT_EQ(summary.header.version, qs("2025.10.01"));
    EXPECT_EQ(service().installedVersion(), qs("2025.10.01"));
    EXPECT_EQ(service().installedSource(), qs("bundled"));
    EXPECT_EQ(BoxStore::box(kMenuBox)->length(), 2);
    EXPECT_EQ(PaidDrugRepository::instance().count(), 1);
    EXPECT_EQ(PaidDrugRepository::instance().all()[0].name, qs("Ağrı Kesici"));
    EXPECT_EQ(fractions.back(), std::optional<double>(1.0));
    EXPECT_FALSE(runTask(service().shouldAutoInstallBundled()));
    EXPECT_FALSE(service().installIncomplete());
}

// The drug list read after the first screen may end while an install writes
// the drug box: its release then leaves the box open, and the install ends
// well, with the new list read.
TEST_F(BundledPackTest, TheDrugListsReleaseDoesNotCloseTheDrugBoxUnderAnInstall)
{
    writeManifest("2025.10.01");
    PackWriter w;
    w.header({{"format", "rudo-data-pack"}, {"version", "2025.10.01"}, {"counts", counts(0, 0, 1000)}});
    for (int i = 0; i < 1000; ++i)
        w.record("d", {{"barcode", "869" + std::to_string(1000000 + i)}, {"name", "İlaç " + std::to_string(i)}});
    writeAsset("rudo_data_pack.ndjson.gz", w.finish());
    BoxStore::box(kPaidDrugsBox)->put(qs("8690000000000"), Json{{"barcode", "8690000000000"}, {"name", "Eski"}});
    bool released = false;
    const DataPackStepProgress progress = [&released](const QString&, std::optional<double>) {
        if (released)
            return;
        released = true;
        PaidDrugRepository::instance().load();
        startDetached(PaidDrugRepository::instance().releaseBox(), qs("test.releaseBox"));
    };
    runTask(service().installBundled(progress));
    EXPECT_TRUE(released);
    EXPECT_EQ(PaidDrugRepository::instance().count(), 1000);
    EXPECT_EQ(service().installedVersion(), qs("2025.10.01"));
}

TEST_F(BundledPackTest, TheMarkReachesTheDiskBeforeAnyRecordAndTheVersionAfterThemAll)
{
    writeManifest("2025.10.01");
    writeAsset("rudo_data_pack.ndjson.gz", serviceFullPack("2025.10.01"));
    const QString metaFile = kDataPackMetaBox + QStringLiteral(".hive");
    SyncRecorder recorder;
    const QStringList syncs = recorder.during([&] { runTask(service().installBundled()); });
    // One sync each: the mark first, the version with the mark cleared last.
    EXPECT_EQ(syncs.count(metaFile), 2) << syncs.join(qs(", ")).toStdString();
    EXPECT_EQ(syncs.indexOf(metaFile), 0) << syncs.join(qs(", ")).toStdString();
    EXPECT_EQ(syncs.lastIndexOf(metaFile), syncs.size() - 1) << syncs.join(qs(", ")).toStdString();
    EXPECT_FALSE(service().installIncomplete());
}

} // namespace
