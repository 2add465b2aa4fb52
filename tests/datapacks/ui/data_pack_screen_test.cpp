// The data-pack screen: the installed data card, the built-in, remote and extra
// installs behind their confirmations, removal, the documents of an extra and
// the check against a local data server.
#include "accounts/account_boxes.h"
#include "accounts/auth_controller.h"
#include "accounts/password_hash.h"
#include "accounts/user_repository.h"
#include "common/failing_box.h"
#include "common/local_http_server.h"
#include "common/shell_window.h"
#include "common/test_support.h"
#include "common/utf8_text.h"
#include "core/app_paths.h"
#include "core/asset_store.h"
#include "core/data_site.h"
#include "core/service_registry.h"
#include "core/size_text.h"
#include "datapacks/data_pack_boxes.h"
#include "datapacks/data_pack_service.h"
#include "datapacks/data_pack_test_fixture.h"
#include "datapacks/ui/data_pack_screen.h"
#include "drugs/drug_boxes.h"
#include "reference/document_store.h"
#include "reference/pack_mark.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"
#include "storage/box_files.h"
#include "system/system_boxes.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/snack_bar.h"

#include "pack_writer.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QUuid>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;
using namespace rudo::test::pack_records;

namespace {

// The main pack: menus "ana" and the extra's root "ek-kok", two contents and two drugs.
QByteArray mainPack(const char* version)
{
    // The header counts equal the records written below, and the success message asserted later
    // repeats them: 2 contents, 2 menus, 2 drugs. Change both together.
    PackWriter w;
    w.header({{"format", "rudo-data-pack"},
              {"version", version},
              {"counts", {{"menus", 2}, {"contents", 2}, {"drugs", 2}, {"codes", 0}}}});
    w.record("m", menuRecord("ana"));
    // The extra hangs below this menu. Until the main pack has brought it, the extra has no root
    // to be installed under.
    w.record("m", menuRecord("ek-kok"));
    w.record("c", contentRecord("c1", "ana"));
    w.record("c", contentRecord("c2", "ana"));
    w.record("d", {{"barcode", "8690001"}, {"name", "Birinci İlaç"}});
    w.record("d", {{"barcode", "8690002"}, {"name", "İkinci İlaç"}});
    return w.finish();
}

// The extra below "ek-kok": one menu with three contents.
QByteArray extraPack()
{
    // The "extra" block names the id and the root menu the records belong under. Both match the
    // manifest entry that the tests build with extraEntry().
    PackWriter w;
    w.header({{"format", "rudo-data-pack"},
              {"version", "e1"},
              {"extra", {{"id", "ek"}, {"root", "ek-kok"}}},
              {"counts", {{"menus", 1}, {"contents", 3}, {"drugs", 0}, {"codes", 0}}}});
    // The root itself is not in this pack; only its child is, which is why the installed extra is
    // shown with 1 menu and 3 records.
    w.record("m", menuRecord("ek-alt", "ek-kok"));
    for (const char* c : {"e1", "e2", "e3"})
        w.record("c", contentRecord(c, "ek-alt"));
    return w.finish();
}

Json manifest(const char* version, const QByteArray& pack, const Json& extras = Json::array())
{
    // Size and digest are computed from the real bytes, so a manifest made here fits its pack.
    // Tests that need a mismatch change the returned object afterwards.
    Json m = {{"format", "rudo-data-pack-manifest"},
              {"version", version},
              {"file", "rudo_data_pack.ndjson.gz"},
              {"bytes", pack.size()},
              {"sha256", dataPackSha256(pack).toStdString()}};
    // The key is left out when there are no extras, so a plain manifest has no empty list.
    if (!extras.empty())
        m["extras"] = extras;
    return m;
}

Json extraEntry(const char* id, const char* title, const char* root, const QByteArray& pack,
                std::optional<const char*> parent = std::nullopt, bool bundled = true)
{
    // The file name is derived from the id: "ek" gives "ek.gz", so a test that installs the extra
    // must write its asset under that name. The version is the one in the header of extraPack().
    Json e = {{"id", id},
              {"title", title},
              {"file", std::string(id) + ".gz"},
              {"bytes", pack.size()},
              {"sha256", dataPackSha256(pack).toStdString()},
              {"root", root},
              {"version", "e1"}};
    // Written only when false; a bundled extra simply has no such key.
    if (!bundled)
        e["bundled"] = false;
    // Names another extra, by id, that has to be installed before this one.
    if (parent)
        e["parent"] = *parent;
    return e;
}

// Each test fills the boxes, assets or server answers first and then calls open(), which returns a
// screen with its lists loaded. Buttons are clicked through their object names, answer() deals
// with the confirmation, and waitFor() turns the event loop until the screen or the service has
// finished.
class DataPackScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        openDataPackTestBoxes();
        // openDataPackTestBoxes() is followed by the users box, which logIn() writes to.
        openPlainBox(kUsersBox);
        useTestDocumentsFolder();
        m_root = useTempAssetRoot();
        // Points the update check at the local server before a screen is made, so no test reaches
        // the real data site.
        DataSite::setBuiltInManifestUrl(server.url(qs("/manifest.json")));

        shell = window.addShell();
        // The shell needs a page at the bottom, so that the data-pack screen can be pushed over it
        // and popped again.
        shell->setRoot(new QWidget);
    }
    void TearDown() override
    {
        // The shell goes before the wait, so an install that is still running ends with no screen
        // to report to. The boxes are closed last because that install may still write to them.
        delete shell;
        waitFor([] { return !DataPackService::instance().isBusy(); });
        processEventsFor(5);
        // A test that sets a large scale can be stopped by an assertion before it sets it back, so
        // the reset is repeated here.
        TextScale::apply(1.0);
        DataSite::setBuiltInManifestUrl({});
        closeDataPackTestBoxes();
    }

    static DataPackService& service() { return DataPackService::instance(); }
    static std::shared_ptr<Box> meta() { return BoxStore::box(kDataPackMetaBox); }

    void writeAsset(const QString& name, const QByteArray& bytes) const
    {
        // An existing asset of the same name is emptied first, and the file is closed when `f`
        // leaves the scope.
        QFile f(m_root + QStringLiteral("/data/") + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void writeManifest(const Json& m) const { writeAsset(qs("manifest.json"), QByteArray::fromStdString(m.dump())); }

    DataPackScreen* open()
    {
        window.show();
        auto* screen = new DataPackScreen;
        shell->push(screen);
        // The extras and counts are loaded after the push, so reading them earlier could find
        // nothing. This is EXPECT and not ASSERT because ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(waitFor([screen] { return screen->listsLoaded(); }));
        return screen;
    }

    static QString text(QWidget* screen, const char* name)
    {
        // A missing label gives the marker text and an empty label gives an empty string, so a
        // test can tell the two apart. `screen` may also be a single card, which limits the search
        // to that card; it must not be null.
        auto* label = screen->findChild<QLabel*>(qs(name));
        return label ? label->text() : qs("<yok>");
    }
    // Null when there is no such button, which tests use to check that an action is not offered.
    static QPushButton* button(QWidget* screen, const QString& name) { return screen->findChild<QPushButton*>(name); }
    QDialog* dialog() const
    {
        // A dialog that was closed can still be a child of the window, so only a visible one
        // counts.
        for (QDialog* d : window.findChildren<QDialog*>(qs("data-pack-dialog")))
            if (d->isVisible())
                return d;
        return nullptr;
    }
    // Waits for the confirmation and answers it; yields its text.
    QString answer(bool yes)
    {
        // Returning a marker makes the caller's text comparison fail with a readable message,
        // where going on would use a null dialog.
        if (!waitFor([this] { return dialog() != nullptr; }))
            return qs("<iletişim kutusu yok>");
        QDialog* d = dialog();
        // The text is copied before the click, because the click closes the dialog and may destroy
        // it.
        const QString body = d->findChild<QLabel*>(qs("dialogContent"))->text();
        d->findChild<QPushButton*>(qs(yes ? "dialog-yes" : "dialog-no"))->click();
        return body;
    }
    QString snack() const
    {
        // No host and no current message both give an empty string, so an empty result means that
        // nothing is shown.
        SnackBarHost* host = window.findChild<SnackBarHost*>();
        return host && host->isShowingMessage() ? host->currentText() : QString();
    }
    static void logIn()
    {
        // Stores a user with a fresh salt and the matching hash and then logs in through the
        // controller, so the screen sees a real login. The result of login() holds a value only on
        // failure.
        AppUser u;
        u.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        u.username = qs("eczaci");
        u.passwordSalt = generateSalt();
        u.passwordHash = hashPassword(qs("parola123"), u.passwordSalt);
        BoxStore::box(kUsersBox)->put(u.id, u.toMap());
        ASSERT_FALSE(AuthController::instance().login(qs("eczaci"), qs("parola123")).has_value());
    }
    // The enabled state of every action button on the screen.
    static QList<bool> actionStates(QWidget* screen)
    {
        // Hidden buttons are skipped, since the user cannot press them. An empty list would
        // satisfy a check that no button is enabled, so callers also check that it is not empty.
        QList<bool> out;
        for (QPushButton* b : screen->findChildren<QPushButton*>())
            if (!b->isHidden())
                out << b->isEnabled();
        return out;
    }

    // Looked up by request target on each request, so a test can change an answer while the server
    // runs. Declared before the server, whose handler uses it, so it is built earlier and
    // destroyed later.
    QHash<QByteArray, HttpAnswer> answers;
    LocalHttpServer server{[this](const HttpRequestSeen& r) { return answerOrMissing(answers, r.target); }};
    void serve(const char* path, const QByteArray& body, int pauseMs = 0)
    {
        // Replaces an earlier answer for the same path and sends the body as one chunk. Tests that
        // need a slow download build their own chunks.
        HttpAnswer a;
        a.chunks << body;
        a.pauseMs = pauseMs;
        answers.insert(path, a);
    }

    test::ShellWindow window;
    // Deleted by hand in TearDown(), before the window that it was added to is destroyed.
    AppShell* shell = nullptr;
    QString m_root;
};

} // namespace

TEST(DataPackScreenFormats, TimesAndSources)
{
    // As stored: no conversion to the local zone.
    EXPECT_EQ(dataPackInstallTime(QDateTime::fromString(qs("2026-03-04T05:06:07.000Z"), Qt::ISODateWithMs)),
              qs("04.03.2026 05:06"));
    // 23:30 at +03:00 is 20:30 in UTC, yet 23:30 is expected: the clock time is shown as it was
    // written, with its own offset.
    EXPECT_EQ(dataPackInstallTime(QDateTime::fromString(qs("2026-03-04T23:30:00.000+03:00"), Qt::ISODateWithMs)),
              qs("04.03.2026 23:30"));
    EXPECT_EQ(dataPackInstallTime(std::nullopt), qs("—"));
    EXPECT_EQ(dataPackSourceLabel(qs("bundled")), qs("Uygulamayla gelen paket"));
    EXPECT_EQ(dataPackSourceLabel(qs("remote")), qs("İnternetten indirilen paket"));
    EXPECT_EQ(dataPackSourceLabel(qs("manual")), qs("Elle kurulan paket"));
    // An unknown source gets the same label as no source at all.
    EXPECT_EQ(dataPackSourceLabel(qs("başka")), qs("Bu cihaz veri kaynağı (paket kurulmadı)"));
    EXPECT_EQ(dataPackSourceLabel(std::nullopt), qs("Bu cihaz veri kaynağı (paket kurulmadı)"));
}

TEST_F(DataPackScreenTest, EmptyDeviceAndAnUnreadableInstallTime)
{
    DataPackScreen* screen = open();
    EXPECT_EQ(text(screen, "installed-version"), qs("Sürüm: —"));
    EXPECT_EQ(text(screen, "installed-source"), qs("Kaynak: Bu cihaz veri kaynağı (paket kurulmadı)"));
    EXPECT_EQ(text(screen, "installed-at"), qs("Kurulum zamanı: —"));
    EXPECT_EQ(text(screen, "installed-counts"), qs("0 menü · 0 içerik · 0 ilaç"));
    // No manifest has been written yet, so there is no built-in pack to offer.
    EXPECT_EQ(screen->findChild<QWidget*>(qs("newer-bundled")), nullptr);
    auto* field = screen->findChild<QLineEdit*>(qs("pack-url"));
    ASSERT_NE(field, nullptr);
    // The address is shown for information only; the user cannot edit it here.
    EXPECT_FALSE(field->isEnabled());
    EXPECT_EQ(field->text(), service().remoteManifestUrl());
    saveScreenshot(&window, qs("data_pack_empty"));

    // A time that cannot be parsed shows as a dash and must not hide the version beside it.
    meta()->put(DataPackService::kInstalledAtKey, "dün öğlen");
    meta()->put(DataPackService::kInstalledVersionKey, "2026.01.01");
    // Each state below gets a new screen, which reads the meta box afresh. The keys add up from
    // step to step, so each step also checks which state wins over the earlier ones.
    auto* fresh = new DataPackScreen;
    shell->push(fresh);
    EXPECT_EQ(text(fresh, "installed-at"), qs("Kurulum zamanı: —"));
    EXPECT_EQ(text(fresh, "installed-version"), qs("Sürüm: 2026.01.01"));

    // An install began over it and never finished: the stored install is not shown.
    meta()->put(DataPackService::kInstalledSourceKey, "remote");
    meta()->put(DataPackService::kFullRequiredKey, true);
    auto* unfinished = new DataPackScreen;
    shell->push(unfinished);
    EXPECT_EQ(text(unfinished, "installed-version"), qs("Sürüm: — (kurulum yarım kaldı; veriler eksik olabilir)"));
    EXPECT_EQ(text(unfinished, "installed-source"), qs("Kaynak: —"));
    EXPECT_EQ(text(unfinished, "installed-at"), qs("Kurulum zamanı: —"));

    // A full restore brought records that are not the installed pack's.
    meta()->put(DataPackService::kRestoredKey, true);
    // The unfinished mark is still set, so the restore text has to win over it.
    auto* restored = new DataPackScreen;
    shell->push(restored);
    EXPECT_EQ(text(restored, "installed-version"), qs("Sürüm: — (yedekten geri yüklendi; veriler eksik olabilir)"));
    EXPECT_EQ(text(restored, "installed-source"), qs("Kaynak: —"));
    EXPECT_EQ(text(restored, "installed-at"), qs("Kurulum zamanı: —"));

    // A box of the installed data was cut short by damage (said first).
    meta()->put(DataPackService::kDamagedBoxKey, kContentFilesBox.toStdString());
    auto* damaged = new DataPackScreen;
    shell->push(damaged);
    EXPECT_EQ(text(damaged, "installed-version"),
              qs("Sürüm: — (bir veri dosyası bozuk bulundu; veriler eksik olabilir)"));
    EXPECT_EQ(text(damaged, "installed-source"), qs("Kaynak: —"));
    // The list takes over from the single key written before and holds two names, so the text
    // gives the number 2.
    meta()->put(DataPackService::kDamagedBoxesKey, Json::array({kContentFilesBox.toStdString(), "paid_drugs"}));
    auto* twoDamaged = new DataPackScreen;
    shell->push(twoDamaged);
    EXPECT_EQ(text(twoDamaged, "installed-version"),
              qs("Sürüm: — (2 veri dosyası bozuk bulundu; veriler eksik olabilir)"));

    // A built-in pack older than the recorded version is never offered as newer.
    writeManifest(manifest("2025.12.01", mainPack("2025.12.01")));
    auto* older = new DataPackScreen;
    shell->push(older);
    EXPECT_EQ(older->findChild<QWidget*>(qs("newer-bundled")), nullptr);
}

TEST_F(DataPackScreenTest, BuiltInPackAndExtraInstallThenRemoveOnlyWhenLoggedIn)
{
    const QByteArray pack = mainPack("2026.12.01");
    const QByteArray extra = extraPack();
    writeAsset(qs("rudo_data_pack.ndjson.gz"), pack);
    writeAsset(qs("ek.gz"), extra);
    // Documents that are fetched later: 3,000,000 bytes divided by 1,048,576 is 2.86, which the
    // confirmation below shows as 2,9 MB.
    Json lazy = extraEntry("ek", "Ek Bölüm", "ek-kok", extra);
    lazy["lazyFiles"] = {{"count", 4}, {"bytes", 3000000}};
    // Three extras cover three cases: "ek" hangs from a root in the main pack, "ic" names "ek" as
    // its parent, and "yetim" has a root that no pack here brings and names no parent.
    writeManifest(manifest("2026.12.01", pack,
                           Json::array({lazy, extraEntry("ic", "İç Bölüm", "ic-kok", extra, "ek"),
                                        extraEntry("yetim", "Yetim", "yok-kok", extra)})));

    DataPackScreen* screen = open();
    ASSERT_NE(screen->findChild<QWidget*>(qs("newer-bundled")), nullptr);
    saveScreenshot(&window, qs("data_pack_newer_bundled"));
    // Before the main pack the extra's root is missing: locked tiles.
    // A pack under a megabyte gives its size in kilobytes, not "0.0 MB".
    ASSERT_LT(extra.size(), 1048064);
    EXPECT_TRUE(fileSizeText(extra.size()).endsWith(qs(" KB")));
    // The parent is named by its title, found through its id. "yetim" has no parent entry, so its
    // text below falls back to a general phrase.
    EXPECT_EQ(text(screen->findChild<QWidget*>(qs("extra-ic")), "extra-subtitle"),
              qs("Önce «Ek Bölüm» kurulmalı · ") + fileSizeText(extra.size()));
    EXPECT_EQ(text(screen->findChild<QWidget*>(qs("extra-yetim")), "extra-subtitle"),
              qs("Önce «içinde bulunduğu bölüm» kurulmalı · ") + fileSizeText(extra.size()));

    // Declining the replace confirmation installs nothing.
    button(screen, qs("newer-bundled-install"))->click();
    const QString confirm = answer(false);
    EXPECT_TRUE(confirm.endsWith(qs("etkilenmez.\n\nDevam edilsin mi?"))) << confirm.toStdString();
    // Lets the event loop turn, so an install started in spite of the refusal would have time to
    // show itself.
    processEventsFor(20);
    EXPECT_EQ(service().installedVersion(), std::nullopt);

    button(screen, qs("newer-bundled-install"))->click();
    answer(true);
    // Both conditions are needed: the screen may not be busy yet right after the answer, and the
    // message appears only at the end.
    ASSERT_TRUE(waitFor([&] { return !screen->isBusy() && !snack().isEmpty(); }, 10000));
    EXPECT_EQ(snack(), qs("Veri paketi kuruldu: 2 içerik, 2 menü, 2 ilaç."));
    EXPECT_EQ(text(screen, "installed-version"), qs("Sürüm: 2026.12.01"));
    EXPECT_EQ(text(screen, "installed-source"), qs("Kaynak: Uygulamayla gelen paket"));
    EXPECT_EQ(text(screen, "installed-at"), qs("Kurulum zamanı: ") + dataPackInstallTime(service().installedAt()));
    EXPECT_EQ(text(screen, "installed-counts"), qs("2 menü · 2 içerik · 2 ilaç"));
    // The installed version now equals the built-in one, so the offer has gone.
    EXPECT_EQ(screen->findChild<QWidget*>(qs("newer-bundled")), nullptr);

    QWidget* card = screen->findChild<QWidget*>(qs("extra-ek"));
    ASSERT_NE(card, nullptr);
    // The main pack brought the extra's root, so the tile is no longer locked.
    EXPECT_TRUE(text(card, "extra-subtitle").startsWith(qs("Kurulu değil · ")));
    EXPECT_TRUE(text(card, "extra-subtitle").endsWith(qs(" · 4 belge açılınca iner")));
    button(screen, qs("extra-install-ek"))->click();
    const QString extraText = answer(true);
    EXPECT_TRUE(extraText.startsWith(qs("Bu bölüm cihaza eklenir;")));
    EXPECT_TRUE(extraText.contains(qs("\n\nBelgeler (4 adet, 2,9 MB) şimdi inmez:")));
    // The message of the main install may still be showing, so the wait asks for the text with 3
    // contents.
    ASSERT_TRUE(
        waitFor([&] { return !screen->isBusy() && snack().startsWith(qs("Veri paketi kuruldu: 3 içerik")); }, 10000));
    // Looked up again, since the refresh after an install may have replaced the card.
    card = screen->findChild<QWidget*>(qs("extra-ek"));
    EXPECT_EQ(text(card, "extra-subtitle"), qs("Kurulu · 1 menü, 3 kayıt"));
    // Nobody logged in: no "Kaldır", and the action itself does nothing.
    EXPECT_EQ(button(screen, qs("extra-remove-ek")), nullptr);
    // Called directly, as there is no button to press. The rule about login therefore has to hold
    // in the action itself; neither a question nor a change may follow.
    runTask(screen->removeExtra(service().bundledExtras().front()));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(service().extraInstalledVersion(service().bundledExtras().front()), qs("e1"));

    window.resize(1000, 720);
    saveScreenshot(&window, qs("data_pack_installed"));
    TextScale::apply(1.3);
    window.resize(420, 720);
    saveScreenshot(&window, qs("data_pack_installed_narrow"));
    // Nothing wider than the narrow window: the column does not scroll sideways.
    auto* area = screen->findChild<QScrollArea*>();
    // The content must fit the visible part of the scroll area, so at 420 wide and 1.3 text the
    // labels have to wrap.
    EXPECT_LE(area->widget()->width(), area->viewport()->width());
    TextScale::apply(1.0);
    window.resize(1000, 720);

    logIn();
    // The screen was open before the login, so the button has to appear without opening it again.
    ASSERT_TRUE(waitFor([&] { return button(screen, qs("extra-remove-ek")) != nullptr; }));
    button(screen, qs("extra-remove-ek"))->click();
    answer(true);
    ASSERT_TRUE(waitFor([&] { return snack() == qs("Ek Bölüm kaldırıldı."); }));
    // Once removed, the extra can be installed again, because its root belongs to the main pack
    // and remains.
    EXPECT_NE(button(screen, qs("extra-install-ek")), nullptr);
}

TEST_F(DataPackScreenTest, DeviceSourceExtraAndRemoteExtraTexts)
{
    const QByteArray pack = mainPack("2026.12.01");
    const QByteArray extra = extraPack();
    // No pack file is written in this test: the texts come from the manifest and the boxes alone.
    // The second extra is marked as not bundled.
    writeManifest(manifest("2026.12.01", pack,
                           Json::array({extraEntry("yerel", "Yerel Bölüm", "y-kok", extra),
                                        extraEntry("uzak", "Uzak Bölüm", "u-kok", extra, std::nullopt, false)})));
    auto menus = BoxStore::box(kMenuBox);
    auto contents = BoxStore::box(kContentBox);
    // Both roots exist, so neither tile is locked.
    for (const char* root : {"y-kok", "u-kok"})
        menus->put(qs(root), menuRecord(root));
    // Records lie below the first root, but no installed version is recorded for the extra. That
    // is what makes this device their source.
    menus->put(qs("y-alt"), menuRecord("y-alt", "y-kok"));
    contents->put(qs("y1"), contentRecord("y1", "y-alt"));
    // Logged in, so a missing remove button cannot be explained by the login rule.
    logIn();

    DataPackScreen* screen = open();
    // The root is not counted: "y-kok" and "y-alt" are two menus in the box, but the text says 1.
    EXPECT_EQ(text(screen->findChild<QWidget*>(qs("extra-yerel")), "extra-subtitle"),
              qs("Bu cihaz veri kaynağı: 1 menü, 1 kayıt (kaldırılamaz)"));
    // Records made on this device must not be removable as if they came from a pack, so the tile
    // has no button at all.
    EXPECT_EQ(screen->findChild<QWidget*>(qs("extra-yerel"))->findChild<QPushButton*>(), nullptr);
    EXPECT_EQ(text(screen->findChild<QWidget*>(qs("extra-uzak")), "extra-subtitle"),
              qs("Kurulu değil · ") + fileSizeText(extra.size()) + qs(" · internetten indirilir"));
    button(screen, qs("extra-install-uzak"))->click();
    EXPECT_EQ(answer(false), qs("Bu paket uygulamayla gelmez; ") + fileSizeText(extra.size())
                                 + qs(" internetten indirilip cihaza eklenir. Diğer menüleriniz, içerikleriniz ve "
                                      "kişisel verileriniz değişmez. İstediğiniz zaman kaldırabilirsiniz."));

    // An install of the local extra cut short: not shown as installed, offered again.
    meta()->put(DataPackService::kExtraIncompletePrefix + qs("yerel"), true);
    DataPackScreen* cut = open();
    EXPECT_EQ(text(cut->findChild<QWidget*>(qs("extra-yerel")), "extra-subtitle"),
              qs("Kurulumu yarım kaldı; yeniden kurun · ") + fileSizeText(extra.size()));
    ASSERT_NE(button(cut, qs("extra-install-yerel")), nullptr);
    // An unfinished extra offers only another install, even to a logged-in user.
    EXPECT_EQ(button(cut, qs("extra-remove-yerel")), nullptr);
    saveScreenshot(&window, qs("data_pack_extra_cut_short"));
}

// Records restored from a backup that named no pack and are not exactly a
// carried pack's: the version is unknown, the screen says what came and offers
// the built-in pack; its confirmation says what it replaces (the restored pack
// records, which may be newer) and what it keeps (the pharmacist's records).
// Only a confirmed install changes anything; it keeps the pharmacist's note.
TEST_F(DataPackScreenTest, RestoredRecordsOfAnUnknownPackOfferTheBuiltInPack)
{
    writeAsset(qs("rudo_data_pack.ndjson.gz"), mainPack("2026.12.01"));
    writeManifest(manifest("2026.12.01", mainPack("2026.12.01")));
    // "ana" and "eski" carry the pack mark and "benim" does not. This mark decides at the end
    // which record is deleted and which is kept.
    Json ana = menuRecord("ana");
    Json old = contentRecord("eski", "ana");
    setPackMark(ana);
    setPackMark(old);
    BoxStore::box(kMenuBox)->put(qs("ana"), ana);
    BoxStore::box(kContentBox)->put(qs("eski"), old);
    BoxStore::box(kContentBox)->put(qs("benim"), contentRecord("benim", "ana"));
    // The state a restore leaves behind when the backup named no pack: no version, a full install
    // required, and both restore marks set.
    const Json unknown = {{DataPackService::kInstalledVersionKey.toStdString(), nullptr},
                          {DataPackService::kFullRequiredKey.toStdString(), true},
                          {DataPackService::kRestoredKey.toStdString(), true},
                          {DataPackService::kRestoredVersionUnknownKey.toStdString(), true}};
    for (auto it = unknown.begin(); it != unknown.end(); ++it)
        meta()->put(QString::fromStdString(it.key()), it.value());
    // The confirmation is put together from these pieces: the opening, the counts if there are
    // any, what is replaced, how many records are kept, and what is not touched.
    const QString keeps = qs(" Kişisel modülleriniz (Dodoz Odiroze/Hayatım), favorileriniz ve kullanıcılarınız "
                             "etkilenmez.\n\nDevam edilsin mi?");
    const QString opening = qs("Yedekten gelen verilerin hangi veri paketi sürümünden geldiği bilinmiyor; uygulamayla "
                               "gelen 2026.12.01 sürümünden daha yeni de olabilir. Kurulursa yedekten gelen paket "
                               "kayıtları");
    const QString replaced = qs(" bu paketteki kayıtlarla değiştirilir; pakette olmayanlar silinir. İlaç veritabanı "
                                "da bu paketteki hâline gelir. Bu cihazda eklenen ya da değiştirilen ");

    // A restore of an earlier version counted nothing: the texts say no numbers.
    DataPackScreen* uncounted = open();
    // One line break means two lines. With counts the text has a third line, as checked further
    // down.
    EXPECT_EQ(text(uncounted, "restored-offer-text").count(u'\n'), 1);
    ASSERT_NE(button(uncounted, qs("restored-offer-install")), nullptr);
    button(uncounted, qs("restored-offer-install"))->click();
    EXPECT_EQ(answer(false), opening + replaced + qs("kayıtlar korunur.") + keeps);

    // One marked menu, one marked content, no code lists and one record of the user's own, which
    // matches what was put in the boxes above.
    meta()->put(qs("dataPackRestoredRecords"), Json{{"menus", 1}, {"contents", 1}, {"codeLists", 0}, {"own", 1}});
    DataPackScreen* screen = open();
    EXPECT_EQ(text(screen, "installed-version"),
              qs("Sürüm: bilinmiyor (yedekten geri yüklendi; yedek, kayıtlarının hangi veri paketinden geldiğini "
                 "söylemiyor)"));
    // With an unknown version nothing can be called newer, so only the restore offer is shown.
    EXPECT_EQ(screen->findChild<QWidget*>(qs("newer-bundled")), nullptr);
    EXPECT_EQ(text(screen, "restored-offer-text"),
              qs("Sürüm 2026.12.01\nYedekten gelen: 1 menü, 1 içerik ve 0 kod listesi bir veri paketinden; 1 kayıt "
                 "bu cihazda eklenmiş ya da değiştirilmiş.\nKurulursa paket kayıtları bu paketteki hâline gelir; bu "
                 "cihazda eklenen ya da değiştirilen kayıtlar korunur. Kurmazsanız veriler olduğu gibi kalır; "
                 "internetten tam paket kurulunca da tamamlanır."));
    saveScreenshot(&window, qs("data_pack_restored_offer"));
    button(screen, qs("restored-offer-install"))->click();
    EXPECT_EQ(answer(false),
              opening + qs(" (1 menü, 1 içerik ve 0 kod listesi)") + replaced + qs("1 kayıt korunur.") + keeps);
    processEventsFor(20);
    // After a refusal the version is still unknown and the old pack record is still there.
    EXPECT_TRUE(service().restoredVersionUnknown());
    EXPECT_TRUE(BoxStore::box(kContentBox)->containsKey(qs("eski")));

    // Confirmed, and cut short once it wrote a menu: the screen no longer
    // shows the records as the backup brought them; it offers the pack again.
    const std::shared_ptr<Box> contents = BoxStore::box(kContentBox);
    // Only the content box is swapped for a failing one. mainPack() writes its menus before its
    // contents, so a menu has already been stored when the install breaks off.
    BoxStore::registerBox(kContentBox, std::make_shared<FailFromBox>(contents, 0));
    button(screen, qs("restored-offer-install"))->click();
    answer(true);
    ASSERT_TRUE(waitFor([&] { return !screen->isBusy() && snack().startsWith(qs("Kurulum başarısız: ")); }, 10000));
    // The real box goes back before the next screen reads its records and before the retry writes
    // to it.
    BoxStore::registerBox(kContentBox, contents);
    DataPackScreen* reopened = open();
    // The screen that ran the install and one opened afterwards must agree, so the state comes
    // from what was stored and not from the memory of one screen.
    for (DataPackScreen* shown : {screen, reopened}) {
        EXPECT_EQ(text(shown, "installed-version"), qs("Sürüm: — (kurulum yarım kaldı; veriler eksik olabilir)"));
        EXPECT_EQ(text(shown, "restored-offer-text"),
                  qs("Sürüm 2026.12.01\nKurulumu yarım kaldı; yeniden kurun.\nKurulursa paket kayıtları bu paketteki "
                     "hâline gelir; bu cihazda eklenen ya da değiştirilen kayıtlar korunur. Kurmazsanız veriler olduğu "
                     "gibi kalır; internetten tam paket kurulunca da tamamlanır."));
    }
    saveScreenshot(&window, qs("data_pack_restored_offer_cut_short"));
    screen = reopened;
    button(screen, qs("restored-offer-install"))->click();
    // The counts described the records as the backup brought them. After a partial install they no
    // longer hold, so the text is again the one without numbers.
    EXPECT_EQ(answer(true), opening + replaced + qs("kayıtlar korunur.") + keeps);
    ASSERT_TRUE(waitFor([&] { return !screen->isBusy() && snack().startsWith(qs("Veri paketi kuruldu: ")); }, 10000));
    EXPECT_EQ(service().installedVersion(), qs("2026.12.01"));
    EXPECT_FALSE(service().installRestored());
    // The stored counts are cleared too, so a later screen cannot show them.
    EXPECT_EQ(meta()->get(qs("dataPackRestoredRecords")), Json(nullptr));
    // "eski" carries the pack mark and is not in the new pack, so it is deleted. "benim" has no
    // mark and stays.
    EXPECT_FALSE(BoxStore::box(kContentBox)->containsKey(qs("eski")));
    EXPECT_TRUE(BoxStore::box(kContentBox)->containsKey(qs("benim")));
    EXPECT_EQ(screen->findChild<QWidget*>(qs("restored-offer")), nullptr);
    EXPECT_EQ(text(screen, "installed-version"), qs("Sürüm: 2026.12.01"));
}

TEST_F(DataPackScreenTest, CheckAgainstTheDataServer)
{
    meta()->put(DataPackService::kInstalledVersionKey, "2026.06.01");
    const QByteArray newer = mainPack("2026.12.01");
    writeManifest(manifest("2026.06.01", newer));
    DataPackScreen* screen = open();
    // Clicks the check button and waits until the screen is idle, so the lines after each call see
    // the finished result.
    const auto check = [&] {
        button(screen, qs("check-update"))->click();
        EXPECT_TRUE(waitFor([&] { return !screen->isBusy(); }, 10000));
    };

    // The same version and an older one both count as up to date. The two manifests describe the
    // same bytes, which are not downloaded here.
    for (const char* version : {"2026.06.01", "2026.01.01"}) {
        serve("/manifest.json", QByteArray::fromStdString(manifest(version, newer).dump()));
        check();
        EXPECT_EQ(text(screen, "message"), qs("Veri paketiniz güncel."));
        EXPECT_EQ(screen->findChild<QWidget*>(qs("remote-card")), nullptr);
    }

    // Data left unfinished (or damaged): the recorded version may be installed
    // again, but is not called newer, and an older one is not offered.
    meta()->put(DataPackService::kFullRequiredKey, true);
    for (const char* version : {"2026.06.01", "2026.01.01"}) {
        serve("/manifest.json", QByteArray::fromStdString(manifest(version, newer).dump()));
        check();
        // Only the recorded version may repair the data. Offering the older one would put the
        // device back to earlier records.
        if (qs(version) == qs("2026.06.01")) {
            EXPECT_EQ(text(screen, "remote-title"), qs("Kurulu sürüm yeniden kurulabilir: 2026.06.01"));
        } else {
            EXPECT_EQ(text(screen, "message"), qs("Veri paketiniz güncel."));
            EXPECT_EQ(screen->findChild<QWidget*>(qs("remote-card")), nullptr);
        }
    }
    // Clears the unfinished state, so the checks below compare plain versions again.
    meta()->put(DataPackService::kFullRequiredKey, false);
    // The check also stored the address it used.
    EXPECT_EQ(meta()->get(DataPackService::kRemoteManifestUrlKey),
              Json(server.url(qs("/manifest.json")).toStdString()));

    Json zero = manifest("2026.12.01", newer);
    // A size of 0 means that the size is not known, so the label is there but empty and does not
    // claim zero kilobytes.
    zero["bytes"] = 0;
    serve("/manifest.json", QByteArray::fromStdString(zero.dump()));
    check();
    EXPECT_EQ(text(screen, "remote-title"), qs("Yeni sürüm: 2026.12.01"));
    EXPECT_EQ(text(screen, "remote-size"), QString());
    // The marker text shows that the earlier "up to date" message was removed and not just
    // emptied.
    EXPECT_EQ(text(screen, "message"), qs("<yok>"));

    // A wrong digest: the service refuses, nothing is installed.
    Json bad = manifest("2026.12.01", newer);
    // The digest has the right length and form but belongs to other bytes, so the refusal comes
    // from comparing it with the downloaded pack.
    bad["sha256"] = std::string(64, 'a');
    serve("/manifest.json", QByteArray::fromStdString(bad.dump()));
    serve("/rudo_data_pack.ndjson.gz", newer);
    check();
    EXPECT_EQ(text(screen, "remote-size"), fileSizeText(newer.size()));
    button(screen, qs("remote-install"))->click();
    answer(true);
    ASSERT_TRUE(waitFor([&] { return !screen->isBusy() && !snack().isEmpty(); }, 10000));
    EXPECT_TRUE(snack().startsWith(qs("Kurulum başarısız: "))) << snack().toStdString();
    // The refused download leaves the recorded version as it was.
    EXPECT_EQ(service().installedVersion(), qs("2026.06.01"));

    // The download is slow: every action button is disabled meanwhile.
    serve("/manifest.json", QByteArray::fromStdString(manifest("2026.12.01", newer).dump()));
    check();
    HttpAnswer slow;
    // Pieces of 64 bytes, the last one possibly shorter: a pack of 640 bytes would go out in 10
    // chunks. The pauses keep the download going long enough to look at the screen.
    for (qsizetype i = 0; i < newer.size(); i += 64)
        slow.chunks << newer.mid(i, 64);
    slow.pauseMs = 40;
    answers.insert("/rudo_data_pack.ndjson.gz", slow);
    button(screen, qs("remote-install"))->click();
    answer(true);
    // Waits until the screen is busy and the progress bar exists; earlier the buttons could still
    // be enabled.
    ASSERT_TRUE(waitFor([&] { return screen->isBusy() && screen->findChild<QProgressBar*>(qs("progress")); }));
    const QList<bool> states = actionStates(screen);
    // An empty list would pass the next check without proving anything.
    EXPECT_FALSE(states.isEmpty());
    EXPECT_FALSE(states.contains(true));
    saveScreenshot(&window, qs("data_pack_busy"), 0);
    ASSERT_TRUE(waitFor([&] { return !screen->isBusy(); }, 20000));
    EXPECT_EQ(snack(), qs("Veri paketi kuruldu: 2 içerik, 2 menü, 2 ilaç."));
    EXPECT_EQ(text(screen, "installed-source"), qs("Kaynak: İnternetten indirilen paket"));
    EXPECT_EQ(screen->findChild<QWidget*>(qs("remote-card")), nullptr);

    // An unreachable server.
    {
        // The server lives only inside this block. Its address is kept, but nothing listens there
        // any more once the block ends.
        LocalHttpServer stopped([](const HttpRequestSeen&) { return HttpAnswer{}; });
        DataSite::setBuiltInManifestUrl(stopped.url(qs("/manifest.json")));
    }
    check();
    EXPECT_TRUE(text(screen, "message").startsWith(qs("Denetlenemedi: "))) << text(screen, "message").toStdString();
    EXPECT_EQ(screen->findChild<QWidget*>(qs("remote-card")), nullptr);
}

TEST_F(DataPackScreenTest, InstallEndingAfterTheScreenClosedShowsNothing)
{
    meta()->put(DataPackService::kInstalledVersionKey, "2026.06.01");
    const QByteArray newer = mainPack("2026.12.01");
    serve("/manifest.json", QByteArray::fromStdString(manifest("2026.12.01", newer).dump()));
    // The download has to be slow enough to be still running when the page is closed below.
    HttpAnswer slow;
    for (qsizetype i = 0; i < newer.size(); i += 64)
        slow.chunks << newer.mid(i, 64);
    slow.pauseMs = 20;
    answers.insert("/rudo_data_pack.ndjson.gz", slow);
    DataPackScreen* screen = open();
    button(screen, qs("check-update"))->click();
    ASSERT_TRUE(waitFor([&] { return !screen->isBusy(); }, 10000));
    button(screen, qs("remote-install"))->click();
    answer(true);
    // Asks the service and not the screen, because the point is that the install itself has
    // started before the page goes.
    ASSERT_TRUE(waitFor([&] { return service().isBusy(); }));
    // Turns null when the screen is destroyed, which a plain pointer could not show.
    QPointer<DataPackScreen> guard(screen);
    ASSERT_TRUE(AppShell::popPageOf(screen));
    // A popped page may be deleted only when the event loop gets to it. Sending the deferred
    // deletes now makes sure that the screen is gone while the install is still running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(guard);
    ASSERT_TRUE(waitFor([] { return !DataPackService::instance().isBusy(); }, 20000));
    // Closing the screen does not cancel the install: it runs to its end and records its version.
    EXPECT_TRUE(waitFor([&] { return service().installedVersion() == qs("2026.12.01"); }));
    EXPECT_EQ(snack(), QString());
}

TEST_F(DataPackScreenTest, AllDocumentsWithTheServerStoppedHalfway)
{
    const QByteArray pack = mainPack("2026.12.01");
    writeManifest(manifest("2026.12.01", pack, Json::array({extraEntry("ek", "Ek Bölüm", "ek-kok", pack)})));
    // The extra is marked as installed by hand, so the pack named in the manifest is not unpacked
    // in this test.
    meta()->put(DataPackService::kExtraVersionPrefix + qs("ek"), "e1");
    BoxStore::box(kMenuBox)->put(qs("ek-kok"), menuRecord("ek-kok"));
    BoxStore::box(kMenuBox)->put(qs("ek-alt"), menuRecord("ek-alt", "ek-kok"));
    // Three contents below the extra, each pointing to its own document, give the total of 3 in
    // the text.
    for (const auto& [content, file] : {std::pair{"c0", "d0"}, std::pair{"c1", "d1"}, std::pair{"c2", "d2"}})
        BoxStore::box(kContentBox)->put(qs(content), contentRecord(content, "ek-alt", file));
    const QByteArray body("belge");
    // Stores a document that is known but not on the device: name, digest, address and size,
    // without the bytes.
    const auto remote = [&](const char* id, const QString& url, qint64 size) {
        Json r = {{"name", "belge.pdf"},
                  {"sha256", dataPackSha256(body).toStdString()},
                  {"url", url.toStdString()},
                  {"size", size}};
        DocumentStore::blobs().box()->put(qs(id), r);
    };
    // "d0" is written with its bytes, so one of the three documents counts as present from the
    // start.
    DocumentStore::blobs().write(qs("d0"), documentRecord("d0", qs("d0.pdf")));
    serve("/d1.pdf", body);
    // The size 5 is the real length of "belge".
    remote("d1", server.url(qs("/d1.pdf")), 5);
    {
        // "d2" gets the address of a server that ends with this block, so its download cannot
        // connect.
        LocalHttpServer stopped([](const HttpRequestSeen&) { return HttpAnswer{}; });
        remote("d2", stopped.url(qs("/d2.pdf")), 4999995);
    }

    DataPackScreen* screen = open();
    EXPECT_EQ(text(screen, "extra-docs-count"), qs("1/3 belge cihazda · kalanlar açılınca iner"));
    ASSERT_NE(button(screen, qs("extra-docs-all-ek")), nullptr);
    // The two missing documents add up to 5 + 4,999,995 = 5,000,000 bytes, which is 4.77 times
    // 1,048,576 and shows as 4,8 MB.
    EXPECT_EQ(button(screen, qs("extra-docs-all-ek"))->text(), qs("Hepsini indir (4,8 MB)"));
    saveScreenshot(&window, qs("data_pack_documents"));
    button(screen, qs("extra-docs-all-ek"))->click();
    ASSERT_TRUE(waitFor([&] { return !screen->isBusy(); }, 10000));
    EXPECT_EQ(snack(), qs("İndirme yarıda kaldı: internet bağlantısı yok. İnen belgeler cihazda; bağlantı kurulunca "
                          "kalanları indirebilirsiniz."));
    // What arrived before the failure stays stored, so a second attempt has only "d2" left to
    // fetch.
    EXPECT_TRUE(DocumentStore::blobs().hasBytes(qs("d1")));
    EXPECT_EQ(text(screen, "extra-docs-count"), qs("2/3 belge cihazda · kalanlar açılınca iner"));
    // Only the 5 bytes of "d1" are gone from the sum, so 4,999,995 bytes still round to 4,8 MB.
    // The count above is what shows the progress.
    EXPECT_EQ(button(screen, qs("extra-docs-all-ek"))->text(), qs("Hepsini indir (4,8 MB)"));
}
