// Extra packs: the root check, nesting, installs from the application and the
// data server, adoption of nested extras, update detection and removal.
#include "common/local_http_server.h"
#include "common/print_qstring.h"
#include "common/sync_recorder.h"
#include "common/test_support.h"
#include "common/utf8_text.h"
#include "core/app_errors.h"
#include "core/app_paths.h"
#include "core/asset_store.h"
#include "core/mask_home_dir.h"
#include "core/service_registry.h"
#include "datapacks/data_pack_boxes.h"
#include "datapacks/data_pack_service.h"
#include "datapacks/data_pack_test_fixture.h"
#include "drugs/drug_boxes.h"
#include "drugs/paid_drug_repository.h"
#include "reference/code_list_store.h"
#include "reference/content_store.h"
#include "reference/document_store.h"
#include "reference/menu_store.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"
#include "system/system_boxes.h"

#include "pack_writer.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;
using namespace rudo::test::pack_records;

namespace {

// An extra pack for `root`: the menus (id, parent) and content items given, and
// one drug line.
struct ExtraPack {
    const char* id;
    const char* root;
    std::vector<std::pair<std::string, std::string>> menus;
    std::vector<std::pair<std::string, std::string>> contents;
    // The counts in the header come from the same lists as the records, so a pack built here
    // passes the count check at the end of an install. Tests that need a mismatch write their
    // header by hand.
    QByteArray build(const char* version = "e1") const
    {
        PackWriter w;
        w.header({{"format", "rudo-data-pack"},
                  {"version", version},
                  {"extra", {{"id", id}, {"root", root}}},
                  {"counts", {{"menus", menus.size()}, {"contents", contents.size()}, {"drugs", 1}, {"codes", 0}}}});
        for (const auto& [m, parent] : menus)
            w.record("m", menuRecord(m, parent));
        for (const auto& [c, menu] : contents)
            w.record("c", contentRecord(c, menu));
        // Each pack from here carries this same drug line, which is why the header's drug count is
        // fixed at 1.
        w.record("d", {{"barcode", "8690042"}, {"name", "Ek Paket İlacı"}});
        return w.finish();
    }
};

// Size and digest are those of the pack given, but root and version are not read from it: the
// version is "e1" whatever the pack's header says. Optional fields are left out when not given,
// not written as null.
Json extraEntry(const char* id, const char* title, const char* root, const QByteArray& pack, const char* file,
                std::optional<const char*> parent = std::nullopt, std::optional<const char*> content = std::nullopt)
{
    Json e = {{"id", id},
              {"title", title},
              {"file", file},
              {"bytes", pack.size()},
              {"sha256", dataPackSha256(pack).toStdString()},
              {"root", root},
              {"version", "e1"}};
    if (parent)
        e["parent"] = *parent;
    if (content)
        e["contentSha256"] = *content;
    return e;
}

// Runs the service on test boxes and a temporary asset folder. Tests put the menus that an extra
// hangs on straight into the menu box, write a manifest and pack files as assets, and then read
// the service's marks from the meta box.
class ExtraPackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        openDataPackTestBoxes();
        useTestDocumentsFolder();
        m_root = useTempAssetRoot();
    }
    void TearDown() override { closeDataPackTestBoxes(); }

    static DataPackService& service() { return DataPackService::instance(); }
    static std::shared_ptr<Box> meta() { return BoxStore::box(kDataPackMetaBox); }
    static std::shared_ptr<Box> menus() { return BoxStore::box(kMenuBox); }
    static std::shared_ptr<Box> contents() { return BoxStore::box(kContentBox); }
    // Writes the menu as if an installed pack had brought it. Without a parent it is a top menu,
    // which is what most extras here use as their root.
    static void menu(const std::string& id, const std::optional<std::string>& parent = std::nullopt)
    {
        menus()->put(QString::fromStdString(id), menuRecord(id, parent));
    }

    // Opening for writing empties an existing file, so a second call with the same name replaces
    // the asset. The assertion ends only this helper, not the test that called it.
    void writeAsset(const char* name, const QByteArray& bytes) const
    {
        QFile f(m_root + QStringLiteral("/data/") + qs(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The main pack "ana.gz" is only named here, as these tests need just the list of extras.
    // Writing again replaces the list, and the service goes by the new one, which the tests that
    // install several packs in turn depend on.
    void writeManifest(const Json& extras) const
    {
        Json m = {{"format", "rudo-data-pack-manifest"},
                  {"version", "v1"},
                  {"file", "ana.gz"},
                  {"bytes", 1},
                  {"sha256", "ab"},
                  {"extras", extras}};
        writeAsset("manifest.json", QByteArray::fromStdString(m.dump()));
    }
    // Reads the list afresh on each call, so it follows the last manifest written. An unknown id
    // records a failure and returns an empty extra, and the test goes on.
    DataPackExtra extra(const char* id) const
    {
        for (const DataPackExtra& e : service().bundledExtras())
            if (e.id == qs(id))
                return e;
        ADD_FAILURE() << "no extra " << id;
        return {};
    }
    static QStringList ids(const std::vector<DataPackExtra>& extras)
    {
        QStringList out;
        for (const DataPackExtra& e : extras)
            out << e.id;
        return out;
    }
    // For keys that hold text; a missing key gives no value, which differs from an empty text.
    static std::optional<QString> metaText(const QString& key)
    {
        const auto v = meta()->get(key);
        if (!v)
            return std::nullopt;
        return QString::fromStdString(v->get<std::string>());
    }

    QString m_root;
};

TEST_F(ExtraPackTest, MissingRootFailsBeforeAnyRequestNamingTheParentExtra)
{
    // One pack serves all three entries, although its header names "b": the root check must fail
    // before the pack matters, and none of the .gz files is written as an asset.
    const QByteArray pack = ExtraPack{"b", "b-kok", {}, {}}.build();
    // None of the three roots is in the menu box. "b" names "a" as its parent and "c" names none,
    // which selects between the two messages below.
    writeManifest(Json::array({extraEntry("a", "Ana Ek", "a-kok", pack, "a.gz"),
                               extraEntry("b", "Alt Ek", "b-kok", pack, "b.gz", "a"),
                               extraEntry("c", "Yalnız Ek", "c-kok", pack, "c.gz")}));
    // Would answer any request; it is there to show that none comes.
    LocalHttpServer server([](const HttpRequestSeen&) { return HttpAnswer{}; });
    EXPECT_EQ(errorOf([&] { runTask(service().installExtraBundled(extra("b"))); }),
              qs("Alt Ek: önce «Ana Ek» ek paketini kurun."));
    EXPECT_EQ(errorOf([&] { runTask(service().installExtraRemote(server.url(qs("/m.json")), extra("c"))); }),
              qs("Yalnız Ek: bu ek paketin menüsü cihazda yok; önce veri paketini güncelleyin."));
    EXPECT_EQ(errorOf([&] { runTask(service().installExtraRemote(server.url(qs("/m.json")), extra("b"))); }),
              qs("Alt Ek: önce «Ana Ek» ek paketini kurun."));
    EXPECT_TRUE(server.requests().isEmpty());
    // Not even the mark of an unfinished install may be left when the root is missing.
    EXPECT_TRUE(meta()->keys().empty());
}

TEST_F(ExtraPackTest, NestingFollowsAtMost64ParentLinksOrTheNamedParent)
{
    menu("x-kok");
    std::string previous = "x-kok";
    // Builds one chain: z1 under x-kok, z2 under z1 and so on to z65. From z64 the parents are z63
    // (1st), z1 (63rd) and x-kok (64th), so z64 is the deepest menu from which x-kok is still
    // found.
    for (int i = 1; i <= 65; ++i) {
        const std::string id = (qs("z") + QString::number(i)).toStdString();
        menu(id, previous);
        previous = id;
    }
    // z64's 64th ancestor is x-kok; z65's is z1.
    const QByteArray pack = ExtraPack{"x", "x-kok", {}, {}}.build();
    // "w" and "v" have roots that are not on the device. Only "w" names a parent, so it can still
    // be placed under "x", while "v" belongs nowhere.
    writeManifest(
        Json::array({extraEntry("x", "X", "x-kok", pack, "x.gz"), extraEntry("y64", "Y64", "z64", pack, "y.gz"),
                     extraEntry("y65", "Y65", "z65", pack, "y.gz"), extraEntry("w", "W", "yok-kok", pack, "w.gz", "x"),
                     extraEntry("v", "V", "yok-kok-2", pack, "v.gz")}));
    // "y65" is missing because x-kok is its 65th ancestor, one link past the limit.
    EXPECT_EQ(ids(service().nestedExtras(extra("x"))), (QStringList{qs("y64"), qs("w")}));
    EXPECT_EQ(service().parentExtra(extra("y64"))->id, qs("x"));
    EXPECT_EQ(service().parentExtra(extra("y65"))->id, qs("y64")); // z65 lies right under z64
    EXPECT_EQ(service().parentExtra(extra("w"))->id, qs("x"));
    EXPECT_FALSE(service().parentExtra(extra("v")));
    // Whether the root is present depends only on the menu box. The limit on parent links has no
    // part in it, and a named parent does not make up for a missing root.
    EXPECT_TRUE(service().extraRootPresent(extra("y65")));
    EXPECT_FALSE(service().extraRootPresent(extra("w")));
}

TEST_F(ExtraPackTest, RemoteInstallChecksTheServersEntryAndRecordsItsDigests)
{
    menu("kok");
    const QByteArray pack = ExtraPack{"ek", "kok", {{"alt", "kok"}}, {{"c-alt", "alt"}}}.build("e2");
    // "c0ffee" is not computed from the pack. The test only follows it from the server's entry
    // into the meta box, where it must arrive unchanged.
    Json served = extraEntry("ek", "Ek", "kok", pack, "ek.gz", std::nullopt, "c0ffee");
    served["version"] = "e2";
    served["bundled"] = false;
    QHash<QByteArray, QByteArray> answers;
    // Looks the target up at each request, so the test moves the server on to its next state by
    // changing the table. What is not in the table gets a 404.
    LocalHttpServer server([&answers](const HttpRequestSeen& r) {
        HttpAnswer a;
        if (!answers.contains(r.target))
            a.status = 404;
        a.chunks = {answers.value(r.target, "yok")};
        return a;
    });
    auto manifestWith = [](const Json& extras) {
        return QByteArray::fromStdString(Json{
            {"format", "rudo-data-pack-manifest"},
            {"version", "v1"},
            {"file", "ana.gz"},
            {"bytes", 1},
            {"sha256", "ab"},
            {"extras", extras}}.dump());
    };
    // What the device knows of the extra beforehand. The install takes it only to find the
    // matching entry in the server's manifest and to compare the root.
    DataPackExtra local = *DataPackExtra::tryParse(served);
    const QString address = server.url(qs("/m.json"));

    answers.insert("/m.json", manifestWith(Json::array()));
    EXPECT_EQ(errorOf([&] { runTask(service().installExtraRemote(address, local)); }),
              qs("Bu ek paket yayında bulunamadı."));
    // "/ek.gz" is not served yet, so a request for the pack would end in a 404 failure. Getting
    // the message about the menu shows that the root is compared before the pack is fetched.
    Json elsewhere = served;
    elsewhere["root"] = "baska-kok";
    answers.insert("/m.json", manifestWith(Json::array({elsewhere})));
    EXPECT_EQ(errorOf([&] { runTask(service().installExtraRemote(address, local)); }),
              qs("Yayındaki ek paket bu menüye ait değil; kurulmadı."));
    // After two refusals there is neither a version nor a mark of an unfinished install.
    EXPECT_TRUE(meta()->keys().empty());
    EXPECT_FALSE(service().isExtraInstalled(local));

    answers.insert("/m.json", manifestWith(Json::array({served})));
    answers.insert("/ek.gz", pack);
    const auto summary = runTask(service().installExtraRemote(address, local));
    // Entry and header both say "e2" here, and the same version is then recorded for the extra.
    EXPECT_EQ(summary.header.version, qs("e2"));
    EXPECT_EQ(service().extraInstalledVersion(local), qs("e2"));
    // The digest of the file is recorded beside the content digest; later comparisons fall back on
    // it when an entry has no content digest.
    EXPECT_EQ(metaText(qs("extra_sha:ek")), dataPackSha256(pack));
    EXPECT_EQ(metaText(qs("extra_content:ek")), qs("c0ffee"));
    EXPECT_TRUE(service().isExtraInstalled(local));
    EXPECT_FALSE(service().extraUpdateAvailable(local));
    // The drug list follows the pack's drug line at once.
    EXPECT_EQ(PaidDrugRepository::instance().count(), 1);

    // A newer entry without a content digest: recorded without one, and
    // compared by the file digest from then on.
    const QByteArray next = ExtraPack{"ek", "kok", {{"alt", "kok"}}, {{"c-alt", "alt"}, {"c-2", "alt"}}}.build("e3");
    // The entry still says "e1" while the pack's header says "e3". The install goes through all
    // the same, so the two versions need not agree.
    Json plain = extraEntry("ek", "Ek", "kok", next, "ek3.gz");
    plain["bundled"] = false;
    answers.insert("/m.json", manifestWith(Json::array({plain})));
    answers.insert("/ek3.gz", next);
    // Fetching the manifest alone is enough for the update to show; nothing is installed by it.
    runTask(service().fetchRemoteManifest(address));
    EXPECT_TRUE(service().extraUpdateAvailable(local)); // file digests differ
    runTask(service().installExtraRemote(address, local));
    // The old content digest has to go with the pack it described. If it stayed, a later entry
    // with a content digest would be compared against records that have been replaced.
    EXPECT_FALSE(meta()->containsKey(qs("extra_content:ek")));
    EXPECT_FALSE(service().extraUpdateAvailable(local));
    EXPECT_EQ(service().extraSize(local).contents, 2);
}

TEST_F(ExtraPackTest, BuiltInExtraWithAWrongDigestIsRefused)
{
    menu("kok");
    const QByteArray pack = ExtraPack{"ek", "kok", {{"alt", "kok"}}, {{"c-alt", "alt"}}}.build();
    Json entry = extraEntry("ek", "Ek", "kok", pack, "ek.gz");
    // The size in the entry is right and only the digest is wrong, so the refusal comes from the
    // digest.
    entry["sha256"] = dataPackSha256("başka").toStdString();
    writeManifest(Json::array({entry}));
    writeAsset("ek.gz", pack);
    EXPECT_EQ(errorOf([&] { runTask(service().installExtraBundled(extra("ek"))); }),
              qs("Ek paketin sağlama toplamı tutmuyor; kurulmadı."));
    // Only "kok", put there by the test, is in the box: the digest is checked before the first
    // record is written.
    EXPECT_EQ(menus()->length(), 1);
    EXPECT_TRUE(meta()->keys().empty());
}

TEST_F(ExtraPackTest, NestedExtraThatCameWithItsParentIsAdoptedAndRemovedWithIt)
{
    menu("p-kok");
    menu("elsewhere");
    // Lies outside the extra but names "d-shared", the same document as an item inside the branch.
    // This is what must keep that document when the extra is removed.
    contents()->put(qs("c-out"), contentRecord("c-out", "elsewhere", "d-shared"));
    // The parent's pack carries the nested extra's branch n-kok.
    const QByteArray pack =
        ExtraPack{"p", "p-kok", {{"p-a", "p-kok"}, {"n-kok", "p-a"}, {"n-alt", "n-kok"}}, {{"c-n", "n-alt"}}}.build();
    // Only its size and digest are used, for the manifest entry. "n.gz" is not written as an
    // asset, so the nested records can have come only with the parent's pack.
    const QByteArray nestedPack = ExtraPack{"n", "n-kok", {{"n-alt", "n-kok"}}, {{"c-n", "n-alt"}}}.build();
    writeManifest(Json::array(
        {extraEntry("p", "Üst", "p-kok", pack, "p.gz"), extraEntry("n", "Alt", "n-kok", nestedPack, "n.gz")}));
    writeAsset("p.gz", pack);
    const DataPackExtra parent = extra("p");
    const DataPackExtra nested = extra("n");

    runTask(service().installExtraBundled(parent));
    EXPECT_EQ(metaText(qs("extra:p")), qs("e1"));
    // Installing the parent records the parent alone. The nested extra gets its keys from the
    // separate adoption step, which looks at what is on the device.
    EXPECT_FALSE(meta()->containsKey(qs("extra:n")));
    runTask(service().adoptNestedExtras());
    EXPECT_EQ(metaText(qs("extra:n")), qs("e1"));
    // A fixed text in the place of a digest. It equals no real digest, so the nested extra is
    // offered as an update until its own pack has been installed, as the check on
    // extraUpdateAvailable below shows.
    EXPECT_EQ(metaText(qs("extra_sha:n")), qs("ust-paketle-geldi"));
    EXPECT_FALSE(meta()->containsKey(qs("extra_content:n")));
    EXPECT_TRUE(service().extraUpdateAvailable(nested));
    EXPECT_FALSE(service().extraUpdateAvailable(parent));

    // Documents: one of an item right under the root (it stays, and so does its
    // document), 40 inside the branch, one also named outside the extra.
    contents()->put(qs("c-kok"), contentRecord("c-kok", "p-kok", "d-kok"));
    // Enough documents that a write for each one would stand out clearly against the limit of two
    // syncs checked after the removal.
    constexpr int kInBranch = 40;
    for (int i = 0; i < kInBranch; ++i) {
        const std::string n = std::to_string(i);
        contents()->put(qs("c-a") + QString::number(i), contentRecord("c-a" + n, "p-a", ("d-alt" + n).c_str()));
        DocumentStore::blobs().write(qs("d-alt") + QString::number(i), documentRecord("belge", qs("belge.pdf")));
    }
    contents()->put(qs("c-a-shared"), contentRecord("c-a-shared", "p-a", "d-shared"));
    for (const char* id : {"d-kok", "d-shared"})
        DocumentStore::blobs().write(qs(id), documentRecord("belge", qs("belge.pdf")));

    // After start-up the sizes come from the caches.
    runTask(ContentStore::release());
    runTask(MenuStore::release());
    runTask(CodeListStore::release());
    const SubtreeSize size = service().extraSize(parent);
    // The branch is counted without its root: p-a, n-kok and n-alt are the three menus. The
    // contents are the 40 items, c-a-shared and c-n, which makes 42; c-kok hangs on the root
    // itself and is left out.
    EXPECT_EQ(size.menus, 3);
    EXPECT_EQ(size.contents, kInBranch + 2);
    EXPECT_EQ(service().extraSize(nested).contents, 1);

    // The documents and the keys leave in one write per box.
    SyncRecorder recorder;
    int removed = 0;
    const QStringList syncs = recorder.during([&] { removed = runTask(service().removeExtra(parent)); });
    // The result is the number of menus removed, p-a, n-kok and n-alt, and not the 42 contents
    // that went with them.
    EXPECT_EQ(removed, 3);
    EXPECT_LE(syncs.count(qs("content_files.hive")), 2) << syncs.join(u' ').toStdString();
    // Four keys leave the meta box here, two for each extra, and they share one sync. Removing
    // them one at a time could leave a state in which only some are gone.
    EXPECT_EQ(syncs.count(qs("data_pack_meta.hive")), 1) << syncs.join(u' ').toStdString();
    for (const char* key : {"extra:p", "extra_sha:p", "extra:n", "extra_sha:n"})
        EXPECT_FALSE(meta()->containsKey(qs(key))) << key;
    EXPECT_FALSE(service().isExtraInstalled(parent));
    EXPECT_FALSE(service().isExtraInstalled(nested));
    const DocumentBlobStore blobs = DocumentStore::blobs();
    // Still named by c-kok, which stays because it hangs on the root and not inside the branch.
    EXPECT_TRUE(blobs.hasBytes(qs("d-kok")));
    // Named both inside the branch and by c-out. A document goes only when no remaining item names
    // it.
    EXPECT_TRUE(blobs.hasBytes(qs("d-shared")));
    // The whole record is gone and not just its bytes, so the document does not come back as one
    // that still needs a download.
    EXPECT_FALSE(blobs.raw(qs("d-alt0")));
    EXPECT_FALSE(QFile::exists(DocumentStore::documentsFolder() + QStringLiteral("/d-alt39")));
}

// An extra's install cut short after it wrote part of its branch (here its
// record counts fail at the end): the extra counts as not installed, shows no
// version and offers no update until an install of it finishes. One refused
// before it writes leaves no mark.
TEST_F(ExtraPackTest, AnExtraInstallCutShortIsNotInstalledUntilOneFinishes)
{
    menu("kok");
    const QByteArray good = ExtraPack{"ek", "kok", {{"alt", "kok"}}, {{"c-alt", "alt"}}}.build();
    // The header announces two menus and only "alt" is written. The counts can be compared only
    // after the records have been read, so this pack fails once part of it is already in the
    // boxes.
    PackWriter w;
    w.header({{"format", "rudo-data-pack"},
              {"version", "e1"},
              {"extra", {{"id", "ek"}, {"root", "kok"}}},
              {"counts", {{"menus", 2}, {"contents", 1}, {"drugs", 0}, {"codes", 0}}}});
    w.record("m", menuRecord("alt", "kok"));
    w.record("c", contentRecord("c-alt", "alt"));
    const QByteArray cut = w.finish();
    PackWriter other;
    // The root in the header differs from the root in the manifest entry. That is known from the
    // header, before any record has been written.
    other.header({{"format", "rudo-data-pack"}, {"version", "e1"}, {"extra", {{"id", "ek"}, {"root", "baska"}}}});
    const QByteArray elsewhere = other.finish();

    // The order matters: the refused pack must run while the meta box is still empty, and the good
    // one must start from the half-written state that the cut one leaves.
    for (const QByteArray* packFile : {&elsewhere, &cut, &good}) {
        const QByteArray& pack = *packFile;
        // The entry is built anew with the digest of the current pack, so the digest check passes
        // and each pack reaches the check it is meant for.
        writeManifest(Json::array({extraEntry("ek", "Ek", "kok", pack, "ek.gz")}));
        writeAsset("ek.gz", pack);
        const QString error = errorOf([&] { runTask(service().installExtraBundled(extra("ek"))); });
        if (packFile == &elsewhere) {
            EXPECT_EQ(error, qs("Ek paket bu menüye ait değil ya da ek paket değil; kurulmadı."));
            EXPECT_TRUE(meta()->keys().empty());
            EXPECT_FALSE(service().extraInstallIncomplete(extra("ek")));
            continue;
        }
        if (packFile == &cut) {
            EXPECT_EQ(error, qs("Ek paket eksik: kayıt sayıları başlıkla uyuşmuyor; hiçbir kayıt silinmedi."));
            EXPECT_EQ(service().extraSize(extra("ek")).contents, 1); // part of the branch is there
            // The mark must be set before the first record is written, otherwise a failure in the
            // middle would leave a partial branch with nothing to tell of it.
            EXPECT_TRUE(service().extraInstallIncomplete(extra("ek")));
            EXPECT_FALSE(service().isExtraInstalled(extra("ek")));
            EXPECT_FALSE(service().extraInstalledVersion(extra("ek")));
            // An update needs an installed version to compare with. An unfinished extra is offered
            // for installing and not for updating.
            EXPECT_FALSE(service().extraUpdateAvailable(extra("ek")));
            continue;
        }
        // An empty text means that the install threw nothing.
        EXPECT_EQ(error, QString());
        EXPECT_FALSE(service().extraInstallIncomplete(extra("ek")));
        EXPECT_TRUE(service().isExtraInstalled(extra("ek")));
        EXPECT_EQ(service().extraInstalledVersion(extra("ek")), qs("e1"));
    }
    // Removed with its other keys.
    runTask(service().removeExtra(extra("ek")));
    // The mark of the unfinished install must not outlive the extra either, so the whole box is
    // expected to be empty.
    EXPECT_TRUE(meta()->keys().empty());
}

// A parent's install cut short after it wrote the branch of a nested extra that
// has no version of its own: the nested extra counts as unfinished too, is not
// adopted, and the retry rewrites its branch in place of protecting it.
TEST_F(ExtraPackTest, ANestedBranchWrittenByAParentCutShortIsRepairedByTheRetry)
{
    menu("p-kok");
    // A complete parent without the nested branch. The parent therefore has a recorded version
    // before the next pack is cut short.
    const QByteArray first = ExtraPack{"p", "p-kok", {{"p-a", "p-kok"}}, {{"c-a", "p-a"}}}.build();
    PackWriter w;
    // Nine menus are announced and three follow, so the install fails at the counts after it has
    // written n-kok and n-alt.
    w.header({{"format", "rudo-data-pack"},
              {"version", "e1"},
              {"extra", {{"id", "p"}, {"root", "p-kok"}}},
              {"counts", {{"menus", 9}, {"contents", 2}, {"drugs", 0}, {"codes", 0}}}});
    w.record("m", menuRecord("p-a", "p-kok"));
    w.record("m", menuRecord("n-kok", "p-a"));
    w.record("m", menuRecord("n-alt", "n-kok"));
    w.record("c", contentRecord("c-a", "p-a"));
    // This item is only in the cut pack. Whether it is still there after the retry tells if the
    // nested branch was rewritten or left alone.
    w.record("c", contentRecord("c-eski", "n-alt"));
    const QByteArray cut = w.finish();
    const QByteArray good = ExtraPack{
        "p",
        "p-kok",
        {{"p-a", "p-kok"}, {"n-kok", "p-a"}, {"n-alt", "n-kok"}},
        {{"c-a", "p-a"},
         {"c-n", "n-alt"}}}.build();
    const QByteArray nestedPack = ExtraPack{"n", "n-kok", {{"n-alt", "n-kok"}}, {{"c-n", "n-alt"}}}.build();
    // Writes the manifest and the parent's pack together, as the digest in the entry has to match
    // the asset. It returns the error text, which is empty when the install succeeds.
    const auto install = [&](const QByteArray& pack) {
        writeManifest(Json::array(
            {extraEntry("p", "Üst", "p-kok", pack, "p.gz"), extraEntry("n", "Alt", "n-kok", nestedPack, "n.gz", "p")}));
        writeAsset("p.gz", pack);
        return errorOf([&] { runTask(service().installExtraBundled(extra("p"))); });
    };

    ASSERT_EQ(install(first), QString());
    EXPECT_FALSE(install(cut).isEmpty());
    EXPECT_EQ(service().extraSize(extra("n")).contents, 1); // written by the parent's pack
    // The nested extra was never installed itself. It counts as unfinished because its branch was
    // written by a parent whose install did not finish.
    EXPECT_TRUE(service().extraInstallIncomplete(extra("n")));
    EXPECT_FALSE(service().isExtraInstalled(extra("n")));
    EXPECT_FALSE(service().extraInstalledVersion(extra("n")));
    runTask(service().adoptNestedExtras());
    // Adoption would record a version for a branch that may be incomplete, and the nested extra
    // would then pass for installed.
    EXPECT_FALSE(meta()->containsKey(qs("extra:n")));

    ASSERT_EQ(install(good), QString());
    // Had the nested branch been protected as belonging to another extra, c-eski would still be
    // here and c-n would not have been written.
    EXPECT_FALSE(contents()->containsKey(qs("c-eski")));
    EXPECT_TRUE(contents()->containsKey(qs("c-n")));
    EXPECT_FALSE(service().extraInstallIncomplete(extra("n")));
    EXPECT_TRUE(service().isExtraInstalled(extra("n")));
}

// A reference box cut short by damage may have taken an extra's records with
// it: every extra with a recorded version then counts as unfinished and is
// offered again (damage to the drug boxes alone leaves the extras as they
// are); the main pack's reinstall (without drugs: the drug list stays named
// as damaged) leaves that mark, and the extra's own install clears it,
// keeping the note the pharmacist added to its branch.
TEST_F(ExtraPackTest, AnExtraWhoseRecordsDamageMayHaveCutIsOfferedAgain)
{
    menu("kok");
    const QByteArray pack = ExtraPack{"ek", "kok", {{"alt", "kok"}}, {{"c-alt", "alt"}}}.build();
    writeManifest(Json::array({extraEntry("ek", "Ek", "kok", pack, "ek.gz")}));
    writeAsset("ek.gz", pack);
    runTask(service().installExtraBundled(extra("ek")));
    ASSERT_TRUE(service().isExtraInstalled(extra("ek")));
    // Set by hand, since only the extra has been installed at this point; the checks on damage
    // below need a device that has a main pack.
    meta()->put(DataPackService::kInstalledVersionKey, "v1");
    // Not in the extra's pack but inside its branch, so each reinstall below has to keep it.
    contents()->put(qs("benim"), contentRecord("benim", "alt"));

    // Damage to the drug box makes the main install incomplete, but extras keep their menus and
    // contents elsewhere, so the extra stays installed.
    service().noteDamagedBox(kPaidDrugsBox);
    EXPECT_TRUE(service().installIncomplete());
    EXPECT_FALSE(service().extraInstallIncomplete(extra("ek")));

    service().noteDamagedBox(kContentBox);
    EXPECT_TRUE(service().extraInstallIncomplete(extra("ek")));
    EXPECT_FALSE(service().isExtraInstalled(extra("ek")));
    // The recorded version is no longer reported, as it describes records that may be missing.
    EXPECT_FALSE(service().extraInstalledVersion(extra("ek")));

    PackWriter main;
    // The header gives a count for menus only and the pack has no drug line. The content box can
    // therefore be called whole afterwards, but the drug box cannot.
    main.header({{"format", "rudo-data-pack"}, {"version", "v1"}, {"counts", {{"menus", 1}}}});
    main.record("m", menuRecord("kok"));
    writeAsset("rudo_data_pack.ndjson.gz", main.finish());
    runTask(service().installBundled({}, LocalRecords::keep));
    EXPECT_EQ(service().damagedBoxes(), QStringList{kPaidDrugsBox});
    // The main pack does not carry the extra's records, so its install says nothing about whether
    // they are complete.
    EXPECT_TRUE(service().extraInstallIncomplete(extra("ek")));

    runTask(service().installExtraBundled(extra("ek")));
    EXPECT_TRUE(service().isExtraInstalled(extra("ek")));
    // The reinstall brings back c-alt from the pack and leaves the item that the pack does not
    // know.
    EXPECT_TRUE(contents()->containsKey(qs("benim")));
    EXPECT_TRUE(contents()->containsKey(qs("c-alt")));
}

// The repair after damage: the notice is kept before the main pack writes
// (the damaged box with its newest copy, the extras then unfinished); the
// extras the application carries are installed again parents first (listed
// here child first), one that fails is kept in the notice and the next goes
// on, a downloaded one is left as it is. The notice is taken once, and only
// when the data is whole again.
TEST_F(ExtraPackTest, ARepairInstallsTheCarriedExtrasAgainAndKeepsWhatItsNoticeSays)
{
    menu("kok");
    menu("bozuk-kok");
    menu("indir-kok");
    // Carries the menu ic-kok, the root of the nested extra. The nested extra can be installed
    // only once this pack has brought its root, hence the parents-first order.
    const QByteArray parentPack =
        ExtraPack{"ust", "kok", {{"alt", "kok"}, {"ic-kok", "alt"}}, {{"c-alt", "alt"}}}.build();
    const QByteArray nestedPack = ExtraPack{"ic", "ic-kok", {{"ic-alt", "ic-kok"}}, {{"c-ic", "ic-alt"}}}.build();
    const QByteArray badPack = ExtraPack{"bozuk", "bozuk-kok", {}, {{"c-bozuk", "bozuk-kok"}}}.build();
    Json bad = extraEntry("bozuk", "Bozuk Ek", "bozuk-kok", badPack, "bozuk.gz");
    Json download = extraEntry("indir", "İndirilen Ek", "indir-kok", badPack, "indir.gz");
    // Marks the extra as one the application does not carry, so the repair has no local pack to
    // install it from.
    download["bundled"] = false;
    writeManifest(Json::array({extraEntry("ic", "İç Ek", "ic-kok", nestedPack, "ic.gz", "ust"), bad,
                               extraEntry("ust", "Üst Ek", "kok", parentPack, "ust.gz"), download}));
    writeAsset("ust.gz", parentPack);
    writeAsset("ic.gz", nestedPack);
    writeAsset("bozuk.gz", badPack);
    runTask(service().installExtraBundled(extra("ust")));
    runTask(service().installExtraBundled(extra("ic")));
    runTask(service().installExtraBundled(extra("bozuk")));
    // Two versions are recorded without an install: "indir" is in the manifest but not carried,
    // and "gitti" is not in the manifest at all. Each gets a sentence of its own in the notice.
    meta()->putAll({{qs("extra:indir"), "e1"}, {qs("extra:gitti"), "e1"}});
    meta()->put(DataPackService::kInstalledVersionKey, "v1");
    // The asset of "bozuk" no longer matches its digest.
    writeAsset("bozuk.gz", ExtraPack{"bozuk", "bozuk-kok", {}, {}}.build());

    // The damage took the nested branch; two copies of the damaged file lie beside it.
    for (const char* copy : {"content_items.hive.corrupt-20260101090000", "content_items.hive.corrupt-20260102090000",
                             "menu_nodes.hive.corrupt-20260103090000"}) {
        QFile f(BoxStore::directory() + u'/' + qs(copy));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // With ic-kok gone, the nested extra has no root until the parent's reinstall writes it again.
    menus()->remove(qs("ic-kok"));
    menus()->remove(qs("ic-alt"));
    contents()->remove(qs("c-ic"));
    service().noteDamagedBox(kContentBox);
    ASSERT_EQ(service().installDamaged(), kContentBox);
    // This path is handed over directly and has no file behind it, while an older menu copy does
    // lie in the folder. The notice must give the path it was told.
    const QString menuCopy = BoxStore::directory() + qs("/menu_nodes.hive.corrupt-20260104090000");
    service().noteDamagedCopy(kMenuBox, menuCopy);
    service().noteDamagedCopy(kSettingsBox, qs("/yok")); // not data of a pack
    // Must come before the reinstalls below. Those clear the marks of the extras they repair, and
    // the notice could then no longer name them.
    service().keepRepairNotice();
    // Told only once the data is whole again.
    EXPECT_FALSE(service().takeRepairNotice());

    QStringList steps;
    runTask(service().reinstallUnfinishedBundledExtras([&steps](const QString& step, std::optional<double>) {
        // Progress may repeat a step, so only changes of its text are kept.
        if (steps.isEmpty() || steps.last() != step)
            steps << step;
    }));
    // The manifest lists the nested extra first, but it runs last, after its parent. "bozuk" fails
    // in the first step and does not stop the two after it, and "indir" has no step.
    EXPECT_EQ(steps, (QStringList{qs("Ek paket kuruluyor: Bozuk Ek"), qs("Ek paket kuruluyor: Üst Ek"),
                                  qs("Ek paket kuruluyor: İç Ek")}));
    EXPECT_TRUE(contents()->containsKey(qs("c-ic")));
    EXPECT_TRUE(service().isExtraInstalled(extra("ust")));
    EXPECT_TRUE(service().isExtraInstalled(extra("ic")));
    // A failed reinstall leaves the extra unfinished, so it can still be installed by hand.
    EXPECT_TRUE(service().extraInstallIncomplete(extra("bozuk")));
    EXPECT_TRUE(service().extraInstallIncomplete(extra("indir")));

    // No main pack is installed in this test, so the marks that hold the notice back are cleared
    // by hand.
    meta()->putAll({{DataPackService::kFullRequiredKey, false}, {DataPackService::kDamagedBoxKey, nullptr}});
    const std::optional<DataRepairNotice> notice = service().takeRepairNotice();
    ASSERT_TRUE(notice);
    // Taking the notice removes it once the data is whole, so a second call finds nothing, stored
    // or due.
    EXPECT_FALSE(service().takeRepairNotice());
    EXPECT_FALSE(service().pendingRepairNotice());
    // The settings box was reported too but is not data of a pack, which leaves the content and
    // menu boxes.
    ASSERT_EQ(notice->files.size(), 2u);
    EXPECT_EQ(notice->files[0].box, kContentBox);
    EXPECT_EQ(notice->files[0].copyPath, BoxStore::directory() + qs("/content_items.hive.corrupt-20260102090000"));
    EXPECT_EQ(notice->files[1].box, kMenuBox);
    EXPECT_EQ(notice->files[1].copyPath, menuCopy);
    // Extras are grouped by outcome: installed again, failed with its reason, downloaded and so
    // not repairable here, and no longer listed. "gitti" appears under its id, as no entry gives
    // it a title. Paths go through maskHomeDir, so the expected text does the same.
    EXPECT_EQ(repairNoticeText(*notice),
              qs("Bozuk referans veri dosyaları bulundu; veriler yeniden kuruldu. Kişisel kayıtlarınıza, "
                 "şerhlerinize ve favorilerinize dokunulmadı.\nBozuk dosya: Notlar ve içerikler (content_items.hive). "
                 "Bozuk hâli silinmedi, kopyası saklanıyor: ")
                  + maskHomeDir(notice->files[0].copyPath)
                  + qs(".\nBozuk dosya: Menüler (menu_nodes.hive). Bozuk hâli silinmedi, kopyası saklanıyor: ")
                  + maskHomeDir(menuCopy)
                  + qs(".\n«İç Ek» ve «Üst Ek» ek paketleri de yeniden kuruldu. «Bozuk Ek» ek paketi yeniden "
                       "kurulamadı: Ek paketin sağlama toplamı tutmuyor; kurulmadı. Ayarlar ve Yetkilendirme > Veri "
                       "Paketi ekranında «Kur» ile yeniden kurun. «İndirilen Ek» ek paketi internetten indirildiği "
                       "için yeniden kurulamadı; kayıtları eksik olabilir. Ayarlar ve Yetkilendirme > Veri Paketi "
                       "ekranında «Kur» ile yeniden indirip kurun. «gitti» ek paketi bu sürümün Veri Paketi ekranında "
                       "yer almadığı için yeniden kurulamadı; kayıtları eksik olabilir."));
}

// Damage the built-in pack cannot repair (the recorded version is newer than
// it): the notice of the wait is taken once, at the first start after the
// damage was recorded, and stays stored; a damaged file it did not name yet
// makes it due again. Once the data is whole, the notice of the repair
// follows once.
TEST_F(ExtraPackTest, DamageTheBuiltInPackCannotRepairIsToldOnceThenItsRepair)
{
    menu("kok");
    const QByteArray pack = ExtraPack{"ek", "kok", {{"alt", "kok"}}, {{"c-alt", "alt"}}}.build();
    writeManifest(Json::array({extraEntry("ek", "Eczane Ek", "kok", pack, "ek.gz")}));
    writeAsset("ek.gz", pack);
    runTask(service().installExtraBundled(extra("ek")));
    meta()->put(DataPackService::kInstalledVersionKey, "v2"); // newer than the built-in "v1"

    const QString contentCopy = BoxStore::directory() + qs("/content_items.hive.corrupt-20260101090000");
    service().noteDamagedBox(kContentBox);
    service().noteDamagedCopy(kContentBox, contentCopy);
    // The recorded "v2" is above the built-in "v1". Installing the built-in pack would take the
    // data back a version, so the device has to wait for a full pack from elsewhere.
    ASSERT_FALSE(runTask(service().shouldAutoInstallBundled()));
    service().keepRepairNotice();
    // The file line and the closing lines, kept apart from the opening because they name the copy
    // and the extra whose records may be cut.
    const QString waitTail =
        qs("\nBozuk dosya: Notlar ve içerikler (content_items.hive). Bozuk hâli silinmedi, kopyası saklanıyor: ")
        + maskHomeDir(contentCopy)
        + qs(".\n«Eczane Ek» ek paketinin kayıtları da eksik olabilir. İnternet bağlantısı "
             "olduğunda otomatik güncelleme tam paketi kurar; Ayarlar ve Yetkilendirme > Veri "
             "Paketi ekranından da kurabilirsiniz.");
    std::optional<DataRepairNotice> notice = service().takeRepairNotice();
    ASSERT_TRUE(notice);
    ASSERT_TRUE(notice->waiting);
    // The least version that can end the wait, taken from the recorded one and not from the
    // built-in pack.
    EXPECT_EQ(notice->waiting->version, qs("v2"));
    EXPECT_EQ(repairNoticeText(*notice),
              qs("Bozuk bir referans veri dosyası bulundu. Son kurulan sürümün (v2) ya da daha yeni bir sürümün tam "
                 "veri paketi kurulana kadar veriler eksik olabilir. Kişisel kayıtlarınıza, şerhlerinize ve "
                 "favorilerinize dokunulmadı.")
                  + waitTail);
    // Once: neither now nor at the next start, which keeps the notice again.
    EXPECT_FALSE(service().takeRepairNotice());
    // Keeping the notice again with the same damaged file must not make it due, or the message
    // would return at each start.
    service().keepRepairNotice();
    EXPECT_FALSE(service().takeRepairNotice());
    // Taking a waiting notice only marks it as told. It stays stored, because the notice of the
    // repair is made from it later.
    ASSERT_TRUE(service().pendingRepairNotice());
    EXPECT_TRUE(service().pendingRepairNotice()->waiting);

    // Another box found damaged later: told again, with both files.
    service().noteDamagedBox(kMenuBox);
    service().keepRepairNotice();
    notice = service().takeRepairNotice();
    ASSERT_TRUE(notice);
    // The file told of before comes first and the new one is added after it.
    ASSERT_EQ(notice->files.size(), 2u);
    EXPECT_EQ(notice->files[0].box, kContentBox);
    EXPECT_EQ(notice->files[1].box, kMenuBox);
    EXPECT_TRUE(repairNoticeText(*notice).startsWith(qs("Bozuk referans veri dosyaları bulundu. Son kurulan")));
    EXPECT_FALSE(service().takeRepairNotice());

    // A full pack installed later: the notice of the repair, once.
    meta()->putAll({{DataPackService::kFullRequiredKey, false},
                    {DataPackService::kDamagedBoxKey, nullptr},
                    {DataPackService::kDamagedBoxesKey, nullptr}});
    notice = service().takeRepairNotice();
    ASSERT_TRUE(notice);
    // The same stored notice, now without the wait, so the text says that the data was installed
    // again.
    EXPECT_FALSE(notice->waiting);
    EXPECT_TRUE(repairNoticeText(*notice).startsWith(
        qs("Bozuk referans veri dosyaları bulundu; veriler yeniden kuruldu. Kişisel kayıtlarınıza")));
    EXPECT_FALSE(service().takeRepairNotice());
    // This time the notice is gone for good, unlike after the first two takings.
    EXPECT_FALSE(service().pendingRepairNotice());
}

// The notice's wording for one file, and for a file whose copy is not found;
// while the data waits for a full pack: with the version it must at least
// have (none recorded: any), the extras whose records may be cut, and where
// the pack comes from (the automatic update, when it is on).
TEST(RepairNoticeTextTest, NamesTheFileItsCopyAndWhatWasNotTouched)
{
    // Both extras are listed and differ in whether the application carries them. While the data
    // waits for a full pack this makes no difference: they share one sentence.
    DataRepairNotice::Extra extra;
    extra.id = qs("ek");
    extra.title = qs("Eczane Ek");
    extra.listed = true;
    extra.carried = true;
    DataRepairNotice::Extra downloaded = extra;
    downloaded.id = qs("indir");
    downloaded.title = qs("İndirilen Ek");
    downloaded.carried = false;
    // The last two members have defaults, so a row that ends after its text describes a finished
    // repair without extras. A wait holds the recorded version, which may be empty, and whether
    // the automatic update is on.
    const struct {
        std::vector<DamagedDataFile> files;
        const char* text;
        std::optional<DataRepairNotice::Wait> waiting = std::nullopt;
        std::vector<DataRepairNotice::Extra> extras = {};
    } cases[] = {
        {{{kPaidDrugsBox, qs("/veri/paid_drugs.hive.corrupt-20260101090000")}},
         "Bozuk bir referans veri dosyası bulundu; veriler yeniden kuruldu. Kişisel kayıtlarınıza, şerhlerinize ve "
         "favorilerinize dokunulmadı.\nBozuk dosya: İlaç veritabanı (paid_drugs.hive). Bozuk hâli silinmedi, kopyası "
         "saklanıyor: /veri/paid_drugs.hive.corrupt-20260101090000."},
        {{{kCodeListBox, QString()}},
         "Bozuk bir referans veri dosyası bulundu; veriler yeniden kuruldu. Kişisel kayıtlarınıza, şerhlerinize ve "
         "favorilerinize dokunulmadı.\nBozuk dosya: Kod listeleri (code_lists.hive). Bozuk hâlinin kopyası "
         "bulunamadı."},
        {{{kContentFilesBox, qs("/veri/content_files.hive.corrupt-20260101090000")}},
         "Bozuk bir referans veri dosyası bulundu. Son kurulan sürümün (2027.01.01) ya da daha yeni bir sürümün tam "
         "veri paketi kurulana kadar veriler eksik olabilir. Kişisel kayıtlarınıza, şerhlerinize ve favorilerinize "
         "dokunulmadı.\nBozuk dosya: Belgeler (content_files.hive). Bozuk hâli silinmedi, kopyası saklanıyor: "
         "/veri/content_files.hive.corrupt-20260101090000.\nİnternet bağlantısı olduğunda otomatik güncelleme tam "
         "paketi kurar; Ayarlar ve Yetkilendirme > Veri Paketi ekranından da kurabilirsiniz.",
         DataRepairNotice::Wait{qs("2027.01.01"), true}},
        {{{kContentBox, QString()}, {kPaidDrugsBox, qs("/veri/paid_drugs.hive.corrupt-20260101090000")}},
         "Bozuk referans veri dosyaları bulundu. Tam bir veri paketi kurulana kadar veriler eksik olabilir. Kişisel "
         "kayıtlarınıza, şerhlerinize ve favorilerinize dokunulmadı.\nBozuk dosya: Notlar ve içerikler "
         "(content_items.hive). Bozuk hâlinin kopyası bulunamadı.\nBozuk dosya: İlaç veritabanı (paid_drugs.hive). "
         "Bozuk hâli silinmedi, kopyası saklanıyor: /veri/paid_drugs.hive.corrupt-20260101090000.\n«Eczane Ek» ve "
         "«İndirilen Ek» ek paketlerinin kayıtları da eksik olabilir. Tam paketi Ayarlar ve Yetkilendirme > Veri "
         "Paketi "
         "ekranından kurun.",
         DataRepairNotice::Wait{QString(), false},
         {extra, downloaded}},
    };
    // The number of files decides between the singular and the plural opening, and an empty copy
    // path selects the sentence that the copy was not found. With an empty version the opening
    // asks for any full pack.
    for (const auto& c : cases) {
        DataRepairNotice notice;
        notice.files = c.files;
        notice.waiting = c.waiting;
        notice.extras = c.extras;
        EXPECT_EQ(repairNoticeText(notice), QString::fromUtf8(c.text));
    }
}

// An extra whose reinstall found no space says that the disk is full and what
// to free; the system's text follows as a detail, on a line of its own. An
// extra that failed for another cause says why, as before.
TEST(RepairNoticeTextTest, AnExtraThatFoundNoSpaceSaysTheDiskIsFull)
{
    DataRepairNotice::Extra full;
    full.id = qs("ek");
    full.title = qs("Eczane Ek");
    full.listed = true;
    full.carried = true;
    // Apart from id and title, this text is all that sets the two extras apart, so the advice
    // about the disk is chosen from the failure itself.
    full.failure = qs("Kutuya yazılamadı: content_items (No space left on device)");
    DataRepairNotice::Extra damaged = full;
    damaged.id = qs("bozuk");
    damaged.title = qs("Bozuk Ek");
    damaged.failure = qs("Ek paketin sağlama toplamı tutmuyor; kurulmadı.");
    DataRepairNotice notice;
    // A file without a copy path keeps the first two lines short; the lines under test come after
    // them.
    notice.files = {{kCodeListBox, QString()}};
    notice.extras = {full, damaged};

    const QStringList lines = repairNoticeText(notice).split(QLatin1Char('\n'));
    // The opening, the damaged file, one line for both extras and the detail. The system's text
    // must not stand inside the third line.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[2],
              qs("«Eczane Ek» ek paketi yeniden kurulamadı: diskte boş yer kalmadı. RUDO'nun verilerinin bulunduğu "
                 "diskte yer açın (veri klasörü: ")
                  + maskHomeDir(AppPaths::documentsDir())
                  + qs("): bu diskteki eski indirmeleri ve kullanmadığınız büyük dosyaları silin, çöp kutusunu "
                       "boşaltın. RUDO'nun veri klasöründeki dosyaları silmeyin. Sonra Ayarlar ve Yetkilendirme > "
                       "Veri Paketi ekranında «Kur» ile yeniden kurun. «Bozuk Ek» ek paketi yeniden kurulamadı: Ek "
                       "paketin sağlama toplamı tutmuyor; kurulmadı. Ayarlar ve Yetkilendirme > Veri Paketi "
                       "ekranında «Kur» ile yeniden kurun."));
    EXPECT_EQ(lines[3], qs("Ayrıntı: Kutuya yazılamadı: content_items (No space left on device)"));
}

// The extra that ships with the application, on the committed sample pack.
TEST(SampleExtraTest, InstallsAndIsRemovedCleanly)
{
    // Opened by hand because this test does not use the fixture; no temporary asset folder is set,
    // so the service reads the application's own assets.
    openDataPackTestBoxes();
    useTestDocumentsFolder();
    DataPackService& service = DataPackService::instance();
    // The main pack goes first, as it brings the menu that the extra hangs on.
    runTask(service.installBundled());
    const std::vector<DataPackExtra> extras = service.bundledExtras();
    ASSERT_EQ(extras.size(), 1u);
    const DataPackExtra sample = extras[0];
    EXPECT_FALSE(service.isExtraInstalled(sample));
    // Taken after the main pack and before the extra, so that the removal can be held to exactly
    // this state.
    const int menusBefore = BoxStore::box(kMenuBox)->length();
    const int contentsBefore = BoxStore::box(kContentBox)->length();

    // The install is started but not awaited. The service already counts as busy, so the removal
    // is refused instead of running between the install's writes.
    auto first = service.installExtraBundled(sample);
    EXPECT_EQ(errorOf([&] { runTask(service.removeExtra(sample)); }), DataPackService::kBusyMessage);
    // The refused removal must not have disturbed the install, which now runs to its end.
    runTask(std::move(first));
    EXPECT_TRUE(service.isExtraInstalled(sample));
    EXPECT_EQ(service.extraInstalledVersion(sample), sample.version);
    EXPECT_FALSE(service.extraUpdateAvailable(sample));

    const int removed = runTask(service.removeExtra(sample));
    // Equal lengths mean that the removal took what the extra had added and nothing of the main
    // pack.
    EXPECT_EQ(BoxStore::box(kMenuBox)->length(), menusBefore);
    EXPECT_EQ(BoxStore::box(kContentBox)->length(), contentsBefore);
    EXPECT_GE(removed, 0);
    EXPECT_EQ(service.extraSize(sample).menus, 0);
    EXPECT_FALSE(service.isExtraInstalled(sample));
    EXPECT_FALSE(service.extraInstalledVersion(sample));
    closeDataPackTestBoxes();
}

} // namespace
