// "Ayarlar ve Yetkilendirme": the two views, the entries and their pages, the
// recovery code, the notification switches, the menu set-up result and the
// encryption status.
#include "common/personal_box_reports.h"
#include "system/ui/settings_ui_support.h"

#include "accounts/ui/login_screen.h"
#include "accounts/ui/recovery_dialogs.h"
#include "common/failing_box.h"
#include "common/themed_look.h"
#include "datapacks/data_pack_boxes.h"
#include "datapacks/ui/service_health_screen.h"
#include "drugs/recall_watcher.h"
#include "home/settings_screen.h"
#include "personal/notification_service.h"
#include "reference/menu_seed_service.h"
#include "system/ui/appearance_screen.h"
#include "system/ui/net_traffic_screen.h"
#include "system/ui/settings_tiles.h"
#include "widgets/app_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEnterEvent>
#include <QFileInfo>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace rudo;
using rudo::test::buttonNamed;
using rudo::test::openDialog;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// Used to add the user, to log in and to confirm in the recovery dialogs, so these steps agree on
// one password.
const QString kPassword = QStringLiteral("parola123");
const QString kPushKey = QStringLiteral("push_notifications_enabled");

// Wraps a box and makes its writes fail with a message that holds a path below the home directory.
// It serves the check that such a path is shortened before the user sees it. Only put is
// overridden here; the rest comes from FailingBox.
class SettingsHomePathFailingBox : public test::FailingBox {
public:
    using FailingBox::FailingBox;
    void put(const BoxKey&, const Record&) override
    {
        // With a home directory of /home/x the text starts with "/home/x/RUDO/", and the
        // notification test expects "~/RUDO/" on the snack bar. Throwing before anything is
        // written leaves the earlier value in the wrapped box.
        throw StorageError(QDir::homePath() + QStringLiteral("/RUDO/be_settings.hive yazılamadı."));
    }
};

// Opens the settings hub in a shell and reads it through its widgets. The helpers start from
// hub->view() on each call instead of keeping child pointers, so they still work after a login,
// logout or refresh has changed the rows. openHub has to run before the helpers that use hub,
// which is null until then.
class SettingsScreenTest : public test::SettingsUiFixture {
protected:
    // An owner with a recovery code already (no offer after a login), logged in.
    AppUser loginOwner()
    {
        const AppUser owner = addUser(QStringLiteral("eczaci"), kPassword);
        // The login goes straight to AuthController, without LoginScreen and the offer dialog that
        // follows it there. EXPECT is used because ASSERT cannot stand in a function that returns
        // a value.
        EXPECT_FALSE(AuthController::instance().login(QStringLiteral("eczaci"), kPassword).has_value());
        return owner;
    }
    SettingsScreen* openHub()
    {
        // Pushes a new hub and moves the pointer to it, so after a second call the helpers read
        // the newer one.
        hub = push(new SettingsScreen);
        return hub;
    }

    // The rows of the logged-in list in order: headings by text, tiles and
    // blocks by key, dividers as "—".
    QStringList rows() const
    {
        QStringList out;
        auto* area = hub->view()->findChild<QScrollArea*>();
        // Follows the nesting of the view: the scrolled widget, the second item of its layout, and
        // the column of rows inside that. Nothing is checked for null on the way, so a change to
        // this nesting in the view needs the same change here.
        QLayout* column = area->widget()->layout()->itemAt(1)->widget()->layout();
        for (int i = 0; i < column->count(); ++i) {
            QWidget* w = column->itemAt(i)->widget();
            // Spacers and nested layouts have no widget and are not rows.
            if (!w)
                continue;
            // The heading test comes first and the object name is the fallback. A row with no name
            // would therefore appear as an empty string and fail the comparison instead of going
            // unnoticed.
            if (auto* h = qobject_cast<SettingsSectionHeader*>(w))
                out << h->text();
            else if (w->property("divider").toBool())
                out << QStringLiteral("—");
            else
                out << w->objectName();
        }
        return out;
    }
    // Finds a row by object name and type, as a SettingsTile unless another type is given. The
    // result is null when no such row is in the present view, and tests that dereference it at
    // once count on the row being there.
    template <typename T = SettingsTile>
    T* tile(const QString& key) const
    {
        return hub->view()->findChild<T*>(key);
    }
    QString pageTitle() const
    {
        // Reads whichever page is on top, so the same helper gives the hub's title and that of a
        // page opened from it. A page without an AppBar gives an empty string.
        auto* bar = shell->currentPage()->findChild<AppBar*>();
        return bar ? bar->title() : QString();
    }
    // Clicks the toggle inside the tile, not the tile. Qt does not deliver clicks to a disabled
    // widget, so a test that taps twice must wait until the toggle is enabled again.
    void tapSwitch(const QString& key) { QTest::mouseClick(tile<SwitchTile>(key)->toggle(), Qt::LeftButton); }
    // This is what the user sees, not what is stored; the tests compare it with the settings box
    // separately.
    bool switchOn(const QString& key) const { return tile<SwitchTile>(key)->toggle()->isChecked(); }

    SettingsScreen* hub = nullptr;
};

} // namespace

TEST_F(SettingsScreenTest, LoggingInAndOutTurnsTheViewInPlace)
{
    // The user is stored but not logged in, so the hub opens in its logged-out view.
    addUser(QStringLiteral("eczaci"), kPassword);
    openHub();
    EXPECT_EQ(pageTitle(), QStringLiteral("Ayarlar ve Yetkilendirme"));
    ASSERT_FALSE(hub->showsLoggedInView());
    EXPECT_EQ(hub->view()->findChild<QLabel*>(QStringLiteral("lockIcon"))->accessibleName(), QStringLiteral("lock"));
    EXPECT_EQ(hub->view()->findChild<QLabel*>(QStringLiteral("loginInvitation"))->text(),
              QStringLiteral("İçerik düzenleme ve kullanıcı yönetimi için giriş yapmalısınız."));
    EXPECT_NE(buttonNamed(hub->view(), QStringLiteral("Görünüm (tema, yazı boyutu)")), nullptr);

    // "Görünüm (tema, yazı boyutu)" opens the appearance screen above the hub.
    QTest::mouseClick(buttonNamed(hub->view(), QStringLiteral("Görünüm (tema, yazı boyutu)")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return qobject_cast<AppearanceScreen*>(shell->currentPage()) != nullptr; }));
    shell->pop();
    processEventsFor(5);

    QTest::mouseClick(buttonNamed(hub->view(), QStringLiteral("Giriş Yap")), Qt::LeftButton);
    LoginScreen* login = nullptr;
    // The condition assigns the pointer while it waits, so once the wait succeeds login points at
    // the page that was found.
    ASSERT_TRUE(waitFor([&] { return (login = qobject_cast<LoginScreen*>(shell->currentPage())) != nullptr; }));
    login->usernameField()->setText(QStringLiteral("eczaci"));
    login->passwordField()->setText(kPassword);
    QTest::mouseClick(login->submitButton(), Qt::LeftButton);
    // An owner without a code is offered one after the login.
    QDialog* offer = openDialog(QStringLiteral("recoveryOfferDialog"));
    ASSERT_NE(offer, nullptr);
    // The offer is declined, which stores no code. The hub is expected back on top after this
    // answer.
    QTest::mouseClick(buttonNamed(offer, QStringLiteral("Daha sonra")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shell->currentPage() == hub; }));
    // The hub is the same object that was opened logged out: it changed its view instead of being
    // replaced by a new page.
    ASSERT_TRUE(hub->showsLoggedInView());
    EXPECT_EQ(tile(QStringLiteral("account"))->title(), QStringLiteral("eczaci"));
    EXPECT_EQ(tile(QStringLiteral("account"))->subtitle(), QStringLiteral("Kullanıcı"));

    QTest::mouseClick(hub->view()->findChild<QPushButton*>(QStringLiteral("logoutButton")), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !hub->showsLoggedInView(); }));
    EXPECT_FALSE(AuthController::instance().currentUser().has_value());
    EXPECT_FALSE(hub->showsLoggedInView());
    // Logging out also stays on the page; nothing was pushed or popped.
    EXPECT_EQ(shell->currentPage(), hub);
    EXPECT_NE(buttonNamed(hub->view(), QStringLiteral("Giriş Yap")), nullptr);
}

TEST_F(SettingsScreenTest, TheEntriesStandInOrderWithTheirKeysAndOpenTheirPages)
{
    // The data-pack page reads the install state kept in data_pack_meta.
    openDataPackBoxes();
    loginOwner();
    openHub();
    const QStringList expected{
        QStringLiteral("HESAP"),
        QStringLiteral("account"),
        QStringLiteral("centralAccountTile"),
        QStringLiteral("publisherKeyTile"),
        QStringLiteral("appearance"),
        QStringLiteral("recovery-code"),
        QStringLiteral("—"),
        QStringLiteral("BİLDİRİMLER"),
        QStringLiteral("recall-switch"),
        QStringLiteral("push-switch"),
        QStringLiteral("İÇERİK VE VERİ"),
        QStringLiteral("source-registry"),
        QStringLiteral("recent-changes"),
        QStringLiteral("my-annotations"),
        QStringLiteral("data-health"),
        QStringLiteral("encryption-status"),
        QStringLiteral("data-pack"),
        QStringLiteral("data-pack-auto-update"),
        QStringLiteral("—"),
        QStringLiteral("YEDEKLEME"),
        QStringLiteral("backup-settings"),
        QStringLiteral("servis-durumu"),
        QStringLiteral("internet-trafigi"),
    };
    // Tiles are compared by key and headings by text, so a reworded tile passes while a moved,
    // missing or extra row fails. rows() does not ask about visibility, which is why the two
    // reserved tiles are in the list although they are hidden.
    EXPECT_EQ(rows(), expected);
    // The reserved rows take no room.
    for (const char* empty : {"centralAccountTile", "publisherKeyTile"})
        EXPECT_FALSE(hub->view()->findChild<QWidget*>(QString::fromLatin1(empty))->isVisible()) << empty;

    // Rows that open a page, with the title its bar must show. The traffic entry, the recovery
    // code, the switches and the encryption row behave differently and have tests of their own
    // below.
    const std::pair<const char*, const char*> pages[] = {
        {"appearance", "Görünüm"},        {"source-registry", "Kaynak Kayıt Defteri"},
        {"recent-changes", "Ne Değişti"}, {"my-annotations", "Şerhlerim"},
        {"data-health", "Veri Sağlığı"},  {"data-pack", "Veri Paketi"},
        {"backup-settings", "Yedekleme"}, {"servis-durumu", "Servis Durumu"},
    };
    for (const auto& [key, title] : pages) {
        QTest::mouseClick(tile(QString::fromLatin1(key)), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return shell->currentPage() != hub; })) << key;
        EXPECT_EQ(pageTitle(), QString::fromUtf8(title)) << key;
        // Three pages: the root, the hub and the one just opened. A click that pushed its page
        // twice would give 4. The pop below brings the stack back to 2 before the next entry is
        // tried.
        EXPECT_EQ(shell->depth(), 3);
        shell->pop();
        ASSERT_TRUE(waitFor([&] { return shell->currentPage() == hub; }));
    }
}

TEST_F(SettingsScreenTest, TheTrafficPageLeadsToServiceHealthAndShowsItsNotices)
{
    loginOwner();
    openHub();
    QTest::mouseClick(tile(QStringLiteral("internet-trafigi")), Qt::LeftButton);
    NetTrafficScreen* traffic = nullptr;
    ASSERT_TRUE(waitFor([&] { return (traffic = qobject_cast<NetTrafficScreen*>(shell->currentPage())) != nullptr; }));
    auto* back = traffic->findChild<QToolButton*>(QStringLiteral("trafik-geri"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isVisible());

    // The signal is emitted by hand, so no real failure is needed to test the path from the page
    // to the snack bar. The text is read straight away, without a wait, so the notice has to
    // arrive within the emit.
    emit traffic->notice(QStringLiteral("Kayıtlar silinemedi: Disk dolu."));
    EXPECT_EQ(snack(), QStringLiteral("Kayıtlar silinemedi: Disk dolu."));

    QWidget* row = traffic->findChild<QWidget*>(QStringLiteral("trafik-servis-durumu"));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return qobject_cast<ServiceHealthScreen*>(shell->currentPage()) != nullptr; }));
    EXPECT_EQ(pageTitle(), QStringLiteral("Servis Durumu"));
    // Uncovers the traffic page, which stayed on the stack below, so the back button found earlier
    // can still be clicked.
    shell->pop();
    processEventsFor(5);
    QTest::mouseClick(back, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shell->currentPage() == hub; }));
}

TEST_F(SettingsScreenTest, TheRecoveryCodeIsCreatedThenRenewed)
{
    const AppUser owner = loginOwner();
    openHub();
    // This pointer is used for the state before a code exists. After the code is made the tile is
    // looked up again, since its subtitle and button have changed.
    SettingsTile* recovery = tile(QStringLiteral("recovery-code"));
    EXPECT_EQ(recovery->subtitle(),
              QStringLiteral("Henüz oluşturulmadı. Şifrenizi unutursanız hesabınıza dönmek için oluşturun."));
    auto* button = qobject_cast<QPushButton*>(recovery->trailing());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Oluştur"));

    // The first code: nothing is renewed, no old code is invalidated.
    QTest::mouseClick(button, Qt::LeftButton);
    // The click has returned while the dialog is still open, which lets the test fill it in. A
    // handler that blocked in exec() would hold the test inside the click.
    QDialog* confirm = openDialog();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), QStringLiteral("Kurtarma Kodu Oluştur"));
    // The labels are gathered into one list so that a failure can print the whole text of the
    // dialog, joined with "|".
    QStringList texts;
    for (QLabel* label : confirm->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Kurtarma kodunuzu oluşturmak için mevcut şifrenizi girin. Şifrenizi "
                                              "unutursanız hesabınıza bu kodla geri dönebilirsiniz.")))
        << texts.join(QLatin1Char('|')).toStdString();
    // filter matches parts of a text, so the word for "invalid" in any label would fail this. A
    // first code replaces nothing, and a warning about an old one would mislead.
    EXPECT_TRUE(texts.filter(QStringLiteral("geçersiz")).isEmpty());
    test::saveScreenshot(confirm, QStringLiteral("recovery_code_first_confirm"));
    // The dialog asks for the current password although the user is logged in, and the test gives
    // the one the account was made with.
    confirm->findChild<QLineEdit*>(QStringLiteral("currentPassword"))->setText(kPassword);
    QTest::mouseClick(buttonNamed(confirm, QStringLiteral("Oluştur")), Qt::LeftButton);
    auto* code = openDialog<RecoveryCodeDialog>();
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("Kurtarma Kodunuz"));
    code->savedBox()->setChecked(true);
    QTest::mouseClick(code->okButton(), Qt::LeftButton);

    // The button's new text is the sign that the flow has finished after the dialog closed. The
    // null check covers a moment in which the tile has no button as its trailing widget.
    ASSERT_TRUE(waitFor([&] {
        auto* b = qobject_cast<QPushButton*>(tile(QStringLiteral("recovery-code"))->trailing());
        return b && b->text() == QStringLiteral("Yenile");
    }));
    // The row could change its text without a code having been saved, so the store is asked as
    // well.
    EXPECT_TRUE(UserRepository().hasRecoveryCode(owner.id));
    EXPECT_EQ(
        tile(QStringLiteral("recovery-code"))->subtitle(),
        QStringLiteral("Oluşturuldu. Şifrenizi unutursanız giriş ekranındaki \"Şifremi unuttum\" ile kullanılır."));

    // With a code, the same button renews it.
    QTest::mouseClick(qobject_cast<QPushButton*>(tile(QStringLiteral("recovery-code"))->trailing()), Qt::LeftButton);
    confirm = openDialog();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), QStringLiteral("Kurtarma Kodunu Yenile"));
    confirm->findChild<QLineEdit*>(QStringLiteral("currentPassword"))->setText(kPassword);
    QTest::mouseClick(buttonNamed(confirm, QStringLiteral("Yenile")), Qt::LeftButton);
    code = openDialog<RecoveryCodeDialog>();
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("Yeni Kurtarma Kodunuz"));
    code->savedBox()->setChecked(true);
    // The dialog may be deleted or just hidden after the click. QPointer becomes null in the first
    // case, so the wait below can test for both without touching a deleted object.
    const QPointer<RecoveryCodeDialog> renewed(code);
    QTest::mouseClick(code->okButton(), Qt::LeftButton);
    // The renewal ends once its dialog has closed.
    EXPECT_TRUE(waitFor([&] { return !renewed || !renewed->isVisible(); }));
}

TEST_F(SettingsScreenTest, TheNotificationSwitchNeedsThePermissionAndReportsAFailedSave)
{
    loginOwner();
    openHub();
    // The override answers for the system's permission, so the outcome does not depend on the
    // machine running the test.
    NotificationService::instance().setPermissionOverride(false);
    EXPECT_FALSE(switchOn(QStringLiteral("push-switch")));

    // Refused: the switch stays off and nothing is stored.
    tapSwitch(QStringLiteral("push-switch"));
    ASSERT_TRUE(waitFor([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), QStringLiteral("Bildirim izni verilmedi. Sistem Ayarları'ndan uygulamaya bildirim izni vermeniz "
                                      "gerekiyor."));
    EXPECT_FALSE(switchOn(QStringLiteral("push-switch")));
    // The key must be absent, not stored as false: a refused permission leaves the settings as
    // they were.
    EXPECT_FALSE(settings->get(kPushKey).has_value());

    // Granted: on and stored.
    shell->snackBars()->hideMessage();
    // The notice of the refusal was hidden just before, so the empty snack bar checked at the end
    // of this step shows that the granted tap raised none.
    NotificationService::instance().setPermissionOverride(true);
    tapSwitch(QStringLiteral("push-switch"));
    ASSERT_TRUE(waitFor([&] { return settings->get(kPushKey) == Record(true); }));
    // The value is stored before the toggle is enabled again. Without this wait the next tap could
    // fall on a disabled toggle and be lost.
    ASSERT_TRUE(waitFor([&] { return tile<SwitchTile>(QStringLiteral("push-switch"))->toggle()->isEnabled(); }));
    EXPECT_TRUE(switchOn(QStringLiteral("push-switch")));
    EXPECT_TRUE(snack().isEmpty());

    // A failing write: the masked error, and the switch shows what is stored.
    BoxStore::registerBox(kSettingsBox, std::make_shared<SettingsHomePathFailingBox>(BoxStore::box(kSettingsBox)));
    // The switch is on, so this tap tries to store false. The write throws, the true from the step
    // before remains, and the switch has to return to on.
    tapSwitch(QStringLiteral("push-switch"));
    ASSERT_TRUE(waitFor([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), QStringLiteral("Bildirim ayarı kaydedilemedi: ~/RUDO/be_settings.hive yazılamadı."));
    ASSERT_TRUE(waitFor([&] { return tile<SwitchTile>(QStringLiteral("push-switch"))->toggle()->isEnabled(); }));
    EXPECT_TRUE(switchOn(QStringLiteral("push-switch")));
}

// Differs from the push switch in what a refusal does. There the switch stays off and nothing is
// stored; here true is stored, the switch stays on, and the refusal brings just a notice, because
// the count of new announcements still shows on the home screen.
TEST_F(SettingsScreenTest, TheRecallSwitchStaysOnWithoutThePermission)
{
    loginOwner();
    // A stored text reads as on, and the hub still opens.
    settings->put(QStringLiteral("recall:enabled"), Record("evet"));
    openHub();
    NotificationService::instance().setPermissionOverride(false);
    EXPECT_TRUE(switchOn(QStringLiteral("recall-switch")));

    // Off: stored, no permission asked.
    tapSwitch(QStringLiteral("recall-switch"));
    ASSERT_TRUE(waitFor([&] { return settings->get(QStringLiteral("recall:enabled")) == Record(false); }));
    // The box may change before the widget does, so the switch gets a wait of its own.
    EXPECT_TRUE(waitFor([&] { return !switchOn(QStringLiteral("recall-switch")); }));
    EXPECT_TRUE(snack().isEmpty());

    // On with the permission refused: it stays on, with the notice.
    tapSwitch(QStringLiteral("recall-switch"));
    ASSERT_TRUE(waitFor([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), QStringLiteral("Bildirim izni verilmedi; yeni duyuru sayısı ana ekranda yine görünür."));
    // Read without a further wait: by the time the notice is on show, the choice has to be in the
    // box.
    EXPECT_EQ(settings->get(QStringLiteral("recall:enabled")), Record(true));
    EXPECT_TRUE(switchOn(QStringLiteral("recall-switch")));

    // A failing write: the message, and the switch shows the stored value.
    shell->snackBars()->hideMessage();
    test::FailingBox::install(kSettingsBox);
    // The tap tries to store false over true. The write fails, so the stored true is what the
    // switch must show again.
    tapSwitch(QStringLiteral("recall-switch"));
    ASSERT_TRUE(waitFor([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), QStringLiteral("Ayar kaydedilemedi: Disk dolu."));
    EXPECT_TRUE(waitFor([&] { return switchOn(QStringLiteral("recall-switch")); }));
}

TEST_F(SettingsScreenTest, TheMenuSetUpBlockShowsOnlyMenusThatWereAdded)
{
    loginOwner();
    openHub();
    // No marker record exists yet, so there is no result to show.
    EXPECT_EQ(hub->view()->findChild<QWidget*>(QStringLiteral("menu-seed")), nullptr);

    // The sample pack: nothing added, its root menus absent. Nothing is shown.
    Record result = Record::object();
    result["createdCount"] = 0;
    result["missingRoots"] = Record::array({"A", "B"});
    settings->put(MenuSeedService::markerKey(), result);
    hub->refresh();
    // An absence cannot be waited for, so the event loop gets a fixed turn in which a wrongly
    // added block would have time to appear.
    processEventsFor(20);
    EXPECT_EQ(hub->view()->findChild<QWidget*>(QStringLiteral("menu-seed")), nullptr);

    // The missing roots stay as they were and the count alone changes from 0 to 3, so the count is
    // what decides whether the block is shown.
    result["createdCount"] = 3;
    settings->put(MenuSeedService::markerKey(), result);
    hub->refresh();
    ASSERT_TRUE(waitFor([&] { return hub->view()->findChild<QWidget*>(QStringLiteral("menu-seed")) != nullptr; }));
    // Takes three rows starting at the push switch. This pins the block to the gap between the
    // notification switches and the next heading.
    EXPECT_EQ(
        rows().mid(rows().indexOf(QStringLiteral("push-switch")), 3),
        (QStringList{QStringLiteral("push-switch"), QStringLiteral("menu-seed"), QStringLiteral("İÇERİK VE VERİ")}));
    auto* block = hub->view()->findChild<QWidget*>(QStringLiteral("menu-seed"));
    EXPECT_NE(block->findChild<SettingsSectionHeader*>(), nullptr);
    EXPECT_EQ(block->findChild<SettingsSectionHeader*>()->text(), QStringLiteral("MENÜ KURULUMU"));
    auto* line = block->findChild<QLabel*>(QStringLiteral("menuSeedCreated"));
    ASSERT_NE(line, nullptr);
    // Both parts of the record appear: createdCount 3 gives the first sentence, and the roots A
    // and B are joined as "(A, B)" in the second.
    EXPECT_EQ(line->text(), QStringLiteral("3 yeni menü eklendi. Veri paketinde bulunmayan üst menülerin (A, B) alt "
                                           "menüleri eklenmedi."));
    // A calm note, never in the error colour.
    for (QLabel* label : block->findChildren<QLabel*>())
        EXPECT_NE(label->property("textRole").toString(), QStringLiteral("error"));

    // With no missing roots the second sentence has to go, leaving "3 yeni menü eklendi." alone.
    result["missingRoots"] = Record::array();
    settings->put(MenuSeedService::markerKey(), result);
    hub->refresh();
    EXPECT_TRUE(waitFor([&] {
        auto* shown = hub->view()->findChild<QLabel*>(QStringLiteral("menuSeedCreated"));
        return shown && shown->text() == QStringLiteral("3 yeni menü eklendi.");
    }));
}

TEST_F(SettingsScreenTest, TheEncryptionTileReportsThePersonalBoxes)
{
    // Builds a report from the boxes that opened encrypted, those that opened plain, and those
    // that stayed locked, each with its reason.
    const auto report = [](QStringList encrypted, QStringList plain,
                           std::vector<std::pair<QString, BoxLockReason>> locked) {
        return test::personalBoxesReport(std::move(encrypted), std::move(plain), std::move(locked));
    };
    // The keychain answered without the key.
    const auto keyLost = [](PersonalBoxesReport r) {
        // Boxes waiting for a key carry the reason noKey both when the keychain is out of reach
        // and when it lacks the key. This flag tells the two apart and switches the expected text
        // from unreachableLine to keyLostLine.
        r.keyMissing = true;
        return r;
    };
    const QStringList some{QStringLiteral("be_loans"), QStringLiteral("be_staff")};
    const auto damaged = BoxLockReason::unreadableFile;
    const auto noKey = BoxLockReason::noKey;
    const QString plainLine = QStringLiteral("Sistem anahtarlığına erişilemedi; kişisel veriler bu açılışta şifresiz. "
                                             "Sonraki açılışta yeniden denenecek.");
    // The number is part of the expected text, so the line fits cases with two noKey boxes. In
    // "damaged and keyless" three boxes are locked, but the damaged one is named in a sentence of
    // its own and the count stays 2.
    const QString unreachableLine = QStringLiteral(
        "Şifreli kişisel veriler açılamadı (2 kutu): sistem anahtarlığına erişilemedi. Verileriniz silinmedi; bu "
        "oturumda boş görünür. Sistem anahtarlığına erişimi düzeltip RUDO'yu yeniden başlatın.");
    const QString keyLostLine = QStringLiteral(
        "Şifreli kişisel veriler açılamadı (2 kutu): şifreleme anahtarı sistem anahtarlığında bulunamadı. Verileriniz "
        "silinmedi; bu oturumda boş görünür. Şifreleme anahtarı sistem anahtarlığına geri yüklenince RUDO'yu yeniden "
        "başlatın.");
    // Starts with a space because it is appended to the sentence that names the sections.
    const QString kept = QStringLiteral(" Kayıtlar silinmedi; nasıl geri alınacağı en üstteki uyarıda yazıyor.");
    // Each case gives a report with the icon and the full subtitle expected for it. The closed
    // lock stands where boxes opened encrypted and none opened plain, so in "plain" a single plain
    // box beside two encrypted ones is enough for "lock_open". A damaged file does not open the
    // lock by itself; it changes the wording to the boxes that did open.
    const struct {
        const char* name;
        PersonalBoxesReport report;
        const char* icon;
        QString subtitle;
    } cases[] = {
        {"all encrypted", report(some, {}, {}), "lock",
         QStringLiteral(
             "Açık: kişisel kutular bu cihazda AES ile şifreli saklanıyor (anahtar işletim sistemi anahtar "
             "zincirinde). Dışa aktardığınız yedek dosyaları, yedek parolası tanımlıysa AES ile şifrelenir.")},
        {"no keychain: encrypted boxes wait",
         report({}, {}, {{QStringLiteral("be_banks"), noKey}, {QStringLiteral("be_loans"), noKey}}), "lock_open",
         unreachableLine},
        {"the key lost",
         keyLost(report({}, {}, {{QStringLiteral("be_banks"), noKey}, {QStringLiteral("be_loans"), noKey}})),
         "lock_open", keyLostLine},
        // Boxes without a marker opened plain beside those waiting for the lost key.
        {"the key lost beside plain boxes",
         keyLost(report({}, some, {{QStringLiteral("be_banks"), noKey}, {QStringLiteral("be_expenses"), noKey}})),
         "lock_open",
         QStringLiteral("Şifreleme anahtarı sistem anahtarlığında bulunamadı; açılan kişisel bölümler bu açılışta "
                        "şifresiz. Sonraki açılışta yeniden denenecek.\n")
             + keyLostLine},
        // No keychain and two damaged plain files: no key is blamed for them.
        {"two damaged plain files",
         report({}, some, {{QStringLiteral("be_banks"), damaged}, {QStringLiteral("be_expenses"), damaged}}),
         "lock_open",
         plainLine
             + QStringLiteral("\nKayıtları açılamayan bölümler: Banka Listesi ve Masraf İşlemleri (kayıt "
                              "dosyaları bozuk).")
             + kept},
        // Two files of one section are one section.
        {"one section's two files",
         report({}, some,
                {{QStringLiteral("be_expense_categories"), damaged}, {QStringLiteral("be_expenses"), damaged}}),
         "lock_open",
         plainLine + QStringLiteral("\nKayıtları açılamayan bölüm: Masraf İşlemleri (kayıt dosyaları bozuk).") + kept},
        // A damaged file and an encrypted box waiting for its key, beside plain ones.
        {"damaged and keyless",
         report({}, some,
                {{QStringLiteral("be_banks"), damaged},
                 {QStringLiteral("be_saved_passwords"), noKey},
                 {QStringLiteral("be_password_lock"), noKey}}),
         "lock_open",
         QStringLiteral("Sistem anahtarlığına erişilemedi; açılan kişisel bölümler bu açılışta şifresiz. Sonraki "
                        "açılışta yeniden denenecek.\nKayıtları açılamayan bölüm: Banka Listesi (kayıt dosyası "
                        "bozuk).")
             + kept + QStringLiteral("\n") + unreachableLine},
        // With the key at hand: the opened boxes are encrypted, one file is damaged.
        {"a damaged encrypted file", report(some, {}, {{QStringLiteral("be_expenses"), damaged}}), "lock",
         QStringLiteral("Açılan kişisel kutular bu cihazda AES ile şifreli saklanıyor (anahtar işletim sistemi "
                        "anahtar zincirinde).\nKayıtları açılamayan bölüm: Masraf İşlemleri (kayıt dosyası bozuk).")
             + kept},
        {"a box held elsewhere", report(some, {}, {{QStringLiteral("be_loans"), BoxLockReason::other}}), "lock",
         QStringLiteral("Açılan kişisel kutular bu cihazda AES ile şifreli saklanıyor (anahtar işletim sistemi "
                        "anahtar zincirinde).\nKayıtları açılamayan bölüm: Banka Kredi Takibim.")
             + kept},
        {"plain", report(some, {QStringLiteral("be_banks")}, {}), "lock_open", plainLine},
        {"nothing opened", PersonalBoxesReport{}, "lock_open", QStringLiteral("Bu ortamda şifreleme kullanılmıyor.")},
    };
    for (const auto& c : cases) {
        // The tile is built straight from the report, so no box, keychain or hub is needed for
        // these cases.
        EncryptionStatusTile tile(c.report);
        EXPECT_EQ(tile.title(), QStringLiteral("Kişisel veri şifrelemesi"));
        EXPECT_EQ(tile.iconName(), QString::fromLatin1(c.icon)) << c.name;
        // The whole text is compared, which also fixes the order of its parts: first the state of
        // the opened boxes, then the damaged sections, then the boxes waiting for a key. Two files
        // of one section give the singular "bölüm" but the plural "dosyaları".
        EXPECT_EQ(tile.subtitle(), c.subtitle) << c.name;
        // Green only while every box opened under the key.
        EXPECT_EQ(tile.iconColor(), c.report.keyInUse() ? QColor(0x4C, 0xAF, 0x50) : QColor(0xFF, 0x57, 0x22))
            << c.name;
        // Box files stay out of the sentence.
        for (const QString& box : encryptedBoxNames())
            EXPECT_FALSE(tile.subtitle().contains(box)) << c.name;
        // A keychain that answered is never said to be out of reach.
        EXPECT_FALSE(c.report.keyMissing && tile.subtitle().contains(QStringLiteral("erişilemedi"))) << c.name;
    }

    // The hub shows this process's opening of the personal boxes.
    test::runTask(PersonalBoxes::open(test::documentsDir()));
    // The hub takes its report from the latest opening in this process, so the boxes are opened
    // before openHub. If they did not all open encrypted, the lock icon checked below would prove
    // nothing.
    ASSERT_TRUE(PersonalBoxes::last().allEncrypted());
    loginOwner();
    openHub();
    EXPECT_EQ(tile(QStringLiteral("encryption-status"))->iconName(), QStringLiteral("lock"));
}

TEST_F(SettingsScreenTest, TwoDamagedPlainBoxesWithoutAKeychainAreNamedAndNoKeyIsBlamed)
{
    // Two plain boxes of an earlier version, each with a damaged byte.
    test::damagePlainBoxes({QStringLiteral("be_banks"), QStringLiteral("be_expenses")});
    // The keychain fails just for this opening and is put right afterwards, so the login and the
    // hub do not meet the failure.
    test::keychain().failing = true;
    const PersonalBoxesReport report = test::runTask(PersonalBoxes::open(test::documentsDir()));
    test::keychain().failing = false;
    // Just the two damaged boxes are locked. Plain boxes do not need the key to open, so the
    // failing keychain is not the reason these two stay shut.
    ASSERT_EQ(report.locked, (QStringList{QStringLiteral("be_banks"), QStringLiteral("be_expenses")}));

    loginOwner();
    openHub();
    SettingsTile* status = tile(QStringLiteral("encryption-status"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(
        status->subtitle(),
        QStringLiteral("Sistem anahtarlığına erişilemedi; kişisel veriler bu açılışta şifresiz. Sonraki "
                       "açılışta yeniden denenecek.\nKayıtları açılamayan bölümler: Banka Listesi ve Masraf İşlemleri "
                       "(kayıt dosyaları bozuk). Kayıtlar silinmedi; nasıl geri alınacağı en üstteki uyarıda "
                       "yazıyor."));
    // These words open the sentence about encrypted boxes that wait for a key. Here they would
    // send the user to the keychain when the cause is two damaged files.
    EXPECT_FALSE(status->subtitle().contains(QStringLiteral("Şifreli kişisel veriler açılamadı")));
    // The row may lie below the visible part of the list, so it is scrolled into view for the
    // screenshot.
    hub->view()->findChild<QScrollArea*>()->ensureWidgetVisible(status);
    processEventsFor(20);
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("settings_encryption_damaged_plain")));
}

TEST_F(SettingsScreenTest, TheEncryptionRowIsAnInformationPanelThatOpensNothing)
{
    test::applyTheme(1.0);
    // Given a name so that it lives until the end of the test; an unnamed temporary would be
    // destroyed at the end of this line.
    const test::ThemedLook look(1.0);
    loginOwner();
    openHub();
    processEventsFor(50);
    auto* info = tile(QStringLiteral("encryption-status"));
    auto* entry = tile(QStringLiteral("data-health"));
    ASSERT_TRUE(info && entry);
    hub->view()->findChild<QScrollArea*>()->ensureWidgetVisible(info);
    processEventsFor(20);
    // An arrow cursor, no keyboard focus and no trailing widget: neither mouse nor keyboard is
    // offered anything to act on.
    EXPECT_EQ(info->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(info->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(info->trailing(), nullptr);
    // At rest it does not look like the entries beside it.
    const QPoint blank(info->width() - 24, info->height() / 2);
    // The sampled point lies 24 pixels in from the right edge at half height, so for a row of 600
    // by 60 it is (576, 30). Comparing one pixel there, away from the differing texts, makes the
    // background decide. The images also serve as the resting state for the press checks below.
    const QImage infoAtRest = info->grab().toImage();
    const QImage entryAtRest = entry->grab().toImage();
    EXPECT_NE(infoAtRest.pixelColor(blank), entryAtRest.pixelColor(blank));
    // Hovered and pressed, an entry shows it and the information row does not;
    // a click on it opens nothing.
    for (SettingsTile* row : {entry, info}) {
        const QPoint centre = row->rect().center();
        // The hover is sent by hand, with the same point given relative to the row, to its window
        // and to the screen. sendEvent delivers it before returning, so the event can live on the
        // stack.
        QEnterEvent enter(centre, row->mapTo(row->window(), centre), row->mapToGlobal(centre));
        QApplication::sendEvent(row, &enter);
        QTest::mousePress(row, Qt::LeftButton, {}, centre);
        const QImage pressed = row->grab().toImage();
        if (row == entry) {
            // Shows that the simulated hover and press do change an ordinary entry. Without this
            // check, an unchanged information row could merely mean that the events had no effect.
            EXPECT_NE(pressed, entryAtRest);
            // Released outside the row, at (-5, -5), so the press does not become a click and the
            // entry's page does not open. The check for the hub at the end depends on this.
            QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(-5, -5));
        } else {
            EXPECT_EQ(pressed, infoAtRest);
            // Released inside the row, which completes a real click; the hub must still be on top
            // afterwards.
            QTest::mouseRelease(row, Qt::LeftButton, {}, centre);
        }
    }
    processEventsFor(20);
    EXPECT_EQ(shell->currentPage(), hub);
    test::saveScreenshot(shell.get(), QStringLiteral("settings_encryption_row"));
}

TEST_F(SettingsScreenTest, Screenshots)
{
    // Stored once before the loop, because both rounds log in as the same user.
    addUser(QStringLiteral("eczaci"), kPassword);
    Record result = Record::object();
    result["createdCount"] = 3;
    result["missingRoots"] = Record::array({"Kılavuzlar", "Mevzuat"});
    // Stored before the first hub is opened, so the pictures of the logged-in view include the
    // menu set-up block.
    settings->put(MenuSeedService::markerKey(), result);
    // Two rounds: normal text at 1000 by 720, then text at 1.3 times the size in a window 380
    // wide, where texts are more likely to be cut off.
    for (const double scale : {1.0, 1.3}) {
        test::applyTheme(scale);
        const bool narrow = scale > 1.0;
        shell->resize(narrow ? QSize(380, 720) : QSize(1000, 720));
        const QString suffix = narrow ? QStringLiteral("_narrow_1_3x") : QString();
        // The first round ends logged in, so without this the second would open the hub in the
        // wrong view for its first picture.
        AuthController::instance().logout();
        openHub();
        processEventsFor(50);
        // Expects an empty list of clipped texts. On a failure the comparison prints the texts
        // that did not fit.
        EXPECT_EQ(test::settledClippedTexts(hub), QStringList());
        EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("settings_logged_out") + suffix));
        // Logs in while the hub is open, so the hub has to change its view by itself before the
        // next picture.
        ASSERT_FALSE(AuthController::instance().login(QStringLiteral("eczaci"), kPassword).has_value());
        processEventsFor(50);
        EXPECT_EQ(test::settledClippedTexts(hub), QStringList());
        EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("settings_logged_in") + suffix));
        // The rest of the list.
        auto* area = hub->view()->findChild<QScrollArea*>();
        // The list is longer than the window can be relied on to show, so a second picture is
        // taken from its lower end.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("settings_logged_in_end") + suffix));
        // Takes this round's hub off the stack, so the next openHub does not pile a second one on
        // it.
        shell->pop();
        processEventsFor(10);
    }

    // The dark theme, applied while the hub is open (it draws its icons again).
    test::applyTheme(1.0);
    // The loop left the window at the narrow size. The user is still logged in from its last
    // round, so the hub opened next needs no login.
    shell->resize(1000, 720);
    openHub();
    processEventsFor(20);
    const AppTheme dark = buildAppTheme(Brightness::dark);
    // The dark theme is set piece by piece, as the current theme, the palette and the style sheet,
    // with the hub already on show. A hub opened afterwards would not test the change of theme.
    AppTheme::setCurrent(dark);
    QApplication::setPalette(dark.palette());
    qApp->setStyleSheet(dark.styleSheet(1.0));
    TextScale::apply(1.0);
    // The change of theme must not throw the hub back to its logged-out view.
    EXPECT_TRUE(waitFor([&] { return hub->showsLoggedInView(); }));
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("settings_logged_in_dark")));
}
