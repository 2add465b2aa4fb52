/*
 * Shows the settings hub as one of two views: an invitation to log in, or the list of account,
 * notification, content and backup tiles. refresh() replaces the whole view with one built from
 * the current login state and stored settings; it runs when AuthController reports a change, when
 * the theme changes between light and dark, and at the end of the login, recovery code and switch
 * coroutines. Pages are pushed on the AppShell found from the widget, in detached coroutines. The
 * member coroutines hold a QPointer to the screen, as it may be destroyed while they wait.
 */
#include "home/settings_screen.h"

#include "accounts/auth_controller.h"
#include "accounts/ui/central_account_tiles.h"
#include "accounts/ui/login_screen.h"
#include "accounts/ui/recovery_dialogs.h"
#include "accounts/user_repository.h"
#include "backup/ui/backup_settings_screen.h"
#include "core/background_tasks.h"
#include "datapacks/ui/data_health_screen.h"
#include "datapacks/ui/data_pack_screen.h"
#include "datapacks/ui/service_health_screen.h"
#include "drugs/recall_watcher.h"
#include "home/data_pack_auto_update_tile.h"
#include "notes/ui/annotations_screen.h"
#include "notes/ui/recent_changes_screen.h"
#include "notes/ui/source_registry_screen.h"
#include "personal/notification_service.h"
#include "reference/menu_seed_service.h"
#include "system/ui/appearance_screen.h"
#include "system/ui/net_traffic_screen.h"
#include "system/ui/settings_tiles.h"
#include "system/usage_service.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace rudo {
namespace {

// A free coroutine, so both pointers are copied into its frame and remain available after pushOn
// has returned.
QCoro::Task<> pushPage(AppShell* shell, QWidget* page) { co_await shell->push(page); }

// Pushes a page above the context's page; without a shell the page is dropped.
void pushOn(QWidget* context, QWidget* page, const QString& label)
{
    AppShell* shell = AppShell::of(context);
    if (!shell) {
        // The pages handed in have no parent, so without a shell to take this one nothing else
        // would free it.
        delete page;
        return;
    }
    startDetached(pushPage(shell, page), label);
}

// Shows a short message through the snack bar host of the context; without a host the text is
// dropped.
void notify(QWidget* context, const QString& text)
{
    if (SnackBarHost* host = SnackBarHost::of(context))
        host->showMessage(text);
}

// Runs the notification switch and keeps its answer (a plain coroutine, so
// that guardedWrite's action need not be a capturing coroutine lambda).
QCoro::Task<> switchNotifications(bool on, bool* granted)
{
    *granted = co_await NotificationService::instance().setEnabled(on);
}

// A word-wrapped label that asks for the room of its text on one line, so it
// wraps only when it gets less.
class OneLineFirstLabel : public QLabel {
public:
    using QLabel::QLabel;
    // QLabel's own hint for word-wrapped text prefers a narrower shape of several lines. This one
    // measures the text as a single line and adds the margins and 2 spare pixels: a text 200
    // pixels wide without margins asks for 202.
    QSize sizeHint() const override
    {
        const QMargins m = contentsMargins();
        return {fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2,
                fontMetrics().height() + m.top() + m.bottom()};
    }
};

// An outlined button with a leading icon whose text wraps onto more lines when
// the window is narrow, instead of widening the column past the window.
class WrappingButton : public QPushButton {
public:
    // The text goes to QPushButton as well as to the child label, so text() still answers with it.
    // Only the label shows it, because paintEvent blanks the base button's text before drawing.
    WrappingButton(const QString& icon, const QString& text, QWidget* parent) : QPushButton(text, parent)
    {
        setObjectName(QStringLiteral("outlinedButton"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(20, 12, 20, 12);
        row->setSpacing(8);
        // Equal stretches before and after keep the icon and the text together in the middle when
        // the button is wider than they need.
        row->addStretch(1);
        m_icon = MaterialIcons::label(icon, 18, AppTheme::current().scheme.primary, this);
        // Mouse events pass through the icon, and through the label below, to the button;
        // otherwise a press on a child would have to find its own way to the click.
        m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_icon, 0, Qt::AlignVCenter);
        m_label = new OneLineFirstLabel(text, this);
        m_label->setTextFormat(Qt::PlainText);
        m_label->setWordWrap(true);
        m_label->setProperty("textRole", QStringLiteral("primary"));
        TextScale::setFont(m_label, 15, QFont::DemiBold);
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_label, 0, Qt::AlignVCenter);
        row->addStretch(1);
        setMinimumHeight(48);
        // May be narrower than its text on one line: the text wraps.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // QPushButton would size itself by its own text, so the size comes from the layout of the
    // children and is raised to a height of at least 48. A row 18 pixels high gives 12 + 18 + 12 =
    // 42 with the margins and becomes 48.
    QSize sizeHint() const override { return layout()->sizeHint().expandedTo(QSize(0, 48)); }
    // The layout's minimum lets the wrapping label shrink below its one-line width. Without this
    // override the base button's minimum would hold the column at the full text width.
    QSize minimumSizeHint() const override { return layout()->minimumSize().expandedTo(QSize(0, 48)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The frame of the button's look; the icon and the text are the children.
        QPainter p(this);
        QStyleOptionButton option;
        // Fills in the state, such as pressed, hovered, focused or disabled, so the frame follows
        // it. Text and icon are then cleared, or the style would draw them beneath the children.
        initStyleOption(&option);
        option.text.clear();
        option.icon = QIcon();
        style()->drawControl(QStyle::CE_PushButton, &option, &p, this);
    }

private:
    QLabel* m_icon;
    QLabel* m_label;
};

// Must be called inside a catch block, since std::current_exception() is null elsewhere. The
// exception is recorded and not thrown again, so a failed read costs one piece of the view and the
// rest is still built.
void recordBuildError(const QString& where)
{
    UsageService::instance().recordError(exceptionText(std::current_exception()), std::nullopt, where);
}

// An entry of the hub that opens a page.
struct PageEntry {
    const char* icon;
    const char* title;
    const char* subtitle;
    const char* key; // the stable key, the tile's object name
    // A plain function pointer, so the lambdas given here cannot capture anything. The page is
    // created when the tile is tapped, not when the hub is built.
    QWidget* (*make)();
};

// A tile that opens a page when tapped.
SettingsTile* entry(const QString& icon, const QString& title, const QString& subtitle, const QString& key,
                    QWidget* host)
{
    // Only prepares the tile; the caller connects tapped to the page it should open and adds the
    // tile to the column.
    auto* tile = new SettingsTile(icon, title, subtitle, host);
    tile->setTappable(true);
    tile->setObjectName(key);
    return tile;
}

} // namespace

SettingsScreen::SettingsScreen(QWidget* parent)
    : QWidget(parent), m_appBar(new AppBar(QStringLiteral("Ayarlar ve Yetkilendirme"), this)),
      m_root(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("settingsScreen"));
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    m_root->addWidget(m_appBar);
    // With the screen as receiver, Qt drops this connection when the screen is destroyed, so a
    // later announcement does not reach a dead object.
    connect(&AuthController::instance(), &AuthController::changed, this, &SettingsScreen::refresh);
    refresh();
}

void SettingsScreen::refresh()
{
    if (m_view) {
        // Out of the layout at once; freed after the current event, as the
        // rebuild may come from a button inside the old view.
        m_root->removeWidget(m_view);
        // deleteLater() leaves the old view a child of the screen until control is back in the
        // event loop. Hidden, it cannot show together with the new view in the meantime.
        m_view->hide();
        m_view->deleteLater();
    }
    m_loggedInView = AuthController::instance().currentUser().has_value();
    // Remembered for changeEvent, which compares it with the current theme. Once the view is
    // rebuilt the two agree, so further palette events of the same brightness do not rebuild it
    // again.
    m_builtDark = AppTheme::current().isDark();
    m_view = m_loggedInView ? buildLoggedIn() : buildLoggedOut();
    m_root->addWidget(m_view, 1);
}

void SettingsScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Icons are drawn in the theme's colours: build the view again for a new brightness.
    if (event->type() == QEvent::PaletteChange && m_view && AppTheme::current().isDark() != m_builtDark)
        refresh();
}

QWidget* SettingsScreen::buildLoggedOut()
{
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("loggedOutView"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = centredColumn(view, 420);
    // The widget that carries the column is the parent of the widgets below, so they belong to the
    // view and go with it at the next refresh().
    QWidget* host = column->parentWidget();

    QLabel* icon = MaterialIcons::label(QStringLiteral("lock"), 64, AppTheme::current().scheme.onSurfaceVariant, host);
    icon->setObjectName(QStringLiteral("lockIcon"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto* text = textLabel(QStringLiteral("İçerik düzenleme ve kullanıcı yönetimi için giriş yapmalısınız."), 16, host);
    text->setObjectName(QStringLiteral("loginInvitation"));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    column->addSpacing(24);

    QPushButton* login = themedFilledButton(QStringLiteral("Giriş Yap"), host);
    login->setProperty("key", QStringLiteral("login"));
    TextScale::setFont(login, 15, QFont::DemiBold);
    column->addWidget(login);
    // The button variable named login hides the method of that name, hence the explicit this-> in
    // the lambda.
    connect(login, &QPushButton::clicked, this,
            [this] { startDetached(this->login(), QStringLiteral("SettingsScreen.login")); });

    column->addSpacing(12);
    // Theme and text size can be changed without an account, so this entry is offered in the
    // logged-out view too.
    auto* appearance = new WrappingButton(QStringLiteral("palette"), QStringLiteral("Görünüm (tema, yazı boyutu)"),
                                          host);
    column->addWidget(appearance);
    connect(appearance, &QPushButton::clicked, this,
            [this] { open(new AppearanceScreen, QStringLiteral("SettingsScreen.appearance")); });
    return view;
}

QWidget* SettingsScreen::buildLoggedIn()
{
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("loggedInView"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = settingsListColumn(view, 760);
    QWidget* host = column->parentWidget();
    // Dereferenced without a check: the method may be called only while a user is logged in, which
    // refresh() tests immediately before. The copy serves the account tile and the recovery code
    // lookup.
    const AppUser user = *AuthController::instance().currentUser();

    // Account.
    column->addWidget(new SettingsSectionHeader(QStringLiteral("Hesap"), host));
    auto* account = new SettingsTile(QStringLiteral("account_circle"), user.username, QStringLiteral("Kullanıcı"),
                                     host);
    account->setObjectName(QStringLiteral("account"));
    QPushButton* logout = makeTextButton(QStringLiteral("Çıkış Yap"));
    logout->setObjectName(QStringLiteral("logoutButton"));
    TextScale::setFont(logout, 14, QFont::DemiBold);
    account->setTrailing(logout);
    // The logout's announcement rebuilds this screen into the invitation.
    connect(logout, &QPushButton::clicked, this, [] { AuthController::instance().logout(); });
    column->addWidget(account);
    column->addWidget(new CentralAccountTile(host));
    column->addWidget(new PublisherKeyTile(host));

    SettingsTile* appearance = entry(QStringLiteral("palette"), QStringLiteral("Görünüm"),
                                     QStringLiteral("Tema (açık/koyu) ve yazı boyutu"), QStringLiteral("appearance"),
                                     host);
    connect(appearance, &SettingsTile::tapped, this,
            [this] { open(new AppearanceScreen, QStringLiteral("SettingsScreen.appearance")); });
    column->addWidget(appearance);

    // Stays false when the lookup throws: the failure is recorded and the tile reads as if no code
    // had been created yet.
    bool hasCode = false;
    try {
        hasCode = UserRepository().hasRecoveryCode(user.id);
    } catch (...) {
        recordBuildError(QStringLiteral("SettingsScreen.recoveryCode"));
    }
    auto* recovery = new SettingsTile(
        QStringLiteral("key"), QStringLiteral("Kurtarma Kodu"),
        hasCode
            ? QStringLiteral("Oluşturuldu. Şifrenizi unutursanız giriş ekranındaki \"Şifremi unuttum\" ile kullanılır.")
            : QStringLiteral("Henüz oluşturulmadı. Şifrenizi unutursanız hesabınıza dönmek için oluşturun."),
        host);
    recovery->setObjectName(QStringLiteral("recovery-code"));
    // The button runs the same action either way; only its wording follows hasCode, as the
    // subtitle does.
    QPushButton* renew = makeTextButton(hasCode ? QStringLiteral("Yenile") : QStringLiteral("Oluştur"));
    renew->setObjectName(QStringLiteral("recoveryCodeButton"));
    TextScale::setFont(renew, 14, QFont::DemiBold);
    recovery->setTrailing(renew);
    connect(renew, &QPushButton::clicked, this,
            [this] { startDetached(renewRecoveryCode(), QStringLiteral("SettingsScreen.recoveryCode")); });
    column->addWidget(recovery);

    // Notifications.
    column->addSpacing(8);
    column->addWidget(settingsDivider(host));
    column->addWidget(new SettingsSectionHeader(QStringLiteral("Bildirimler"), host));
    auto* recall = new SwitchTile(QStringLiteral("warning_amber"), QStringLiteral("TİTCK geri çekme bildirimleri"),
                                  QStringLiteral("Yeni geri çekme duyurusu yayımlanınca bildirim gösterir (uygulama "
                                                 "açıkken 3 saatte bir denetlenir)."),
                                  RecallWatcher::instance().isEnabled(), host);
    recall->setObjectName(QStringLiteral("recall-switch"));
    // clicked, unlike toggled, is not emitted by setChecked(), so setting the switch from code
    // does not start a write.
    connect(recall->toggle(), &QAbstractButton::clicked, this, [this, recall](bool on) {
        // Locked while the change runs, so a second click cannot start another one beside it. It
        // is not enabled again here: the refresh at the end of changeRecall replaces the whole
        // tile with a new one.
        recall->toggle()->setEnabled(false);
        startDetached(changeRecall(on), QStringLiteral("SettingsScreen.recall"));
    });
    column->addWidget(recall);
    auto* push = new SwitchTile(QStringLiteral("notifications_active"), QStringLiteral("Push bildirimleri etkin"),
                                QStringLiteral("Hatırlatmalar (vade/geçerlilik tarihleri, randevular vb.) için sistem "
                                               "bildirimi gösterir. Bildirimler yalnız RUDO açıkken gelir; kapalıyken "
                                               "zamanı gelenler, gecikmiş ve bugünkü hatırlatmalar olarak bir sonraki "
                                               "açılışta gösterilir."),
                                m_notificationSettings.isEnabled(), host);
    push->setObjectName(QStringLiteral("push-switch"));
    connect(push->toggle(), &QAbstractButton::clicked, this, [this, push](bool on) {
        // Locked for the same reason as the recall switch; changeNotifications ends in a refresh
        // that brings a new, usable tile.
        push->toggle()->setEnabled(false);
        startDetached(changeNotifications(on), QStringLiteral("SettingsScreen.notifications"));
    });
    column->addWidget(push);

    // Adds a section only when the last menu set-up created something; otherwise the content
    // section follows the switches directly.
    addMenuSeedResult(column, host);

    // Content and data.
    column->addWidget(new SettingsSectionHeader(QStringLiteral("İçerik ve veri"), host));
    // The order of this table is the order on the screen. Each key serves twice: as the tile's
    // object name and as the end of the label its page is opened with.
    const PageEntry pages[] = {
        {"source", "Kaynak Kayıt Defteri", "İçeriklerin kaynakları, tarihleri ve güncellik uyarıları",
         "source-registry", [] { return static_cast<QWidget*>(new SourceRegistryScreen); }},
        {"history", "Ne Değişti", "Son günlerde güncellenen notlar ve her birinde neyin değiştiği", "recent-changes",
         [] { return static_cast<QWidget*>(new RecentChangesScreen); }},
        {"edit_note", "Şerhlerim", "İçeriklere iliştirdiğiniz kişisel notlar; yalnızca size görünür", "my-annotations",
         [] { return static_cast<QWidget*>(new AnnotationsScreen); }},
        {"health_and_safety", "Veri Sağlığı", "Yedek alınıyor mu ve dolu mu, şifreleme, boş dallar, eksik künye",
         "data-health", [] { return static_cast<QWidget*>(new DataHealthScreen); }},
    };
    const auto addPage = [&](const PageEntry& p) {
        // Titles and subtitles hold Turkish letters and are decoded as UTF-8; icon names and keys
        // are plain ASCII, for which Latin-1 is enough.
        SettingsTile* tile = entry(QString::fromLatin1(p.icon), QString::fromUtf8(p.title),
                                   QString::fromUtf8(p.subtitle), QString::fromLatin1(p.key), host);
        // The function pointer and the label are copied out of the entry because the table and the
        // temporaries passed to addPage no longer exist when the tile is tapped.
        const auto make = p.make;
        // The key "data-pack", for example, gives the label "SettingsScreen.data-pack".
        const QString label = QStringLiteral("SettingsScreen.") + QString::fromLatin1(p.key);
        connect(tile, &SettingsTile::tapped, this, [this, make, label] { open(make(), label); });
        column->addWidget(tile);
    };
    for (const auto& p : pages)
        addPage(p);
    // This tile has a class of its own and stands between two page entries, so the data pack entry
    // comes after the loop in a separate call to keep the order.
    column->addWidget(new EncryptionStatusTile(host));
    addPage({"inventory_2", "Veri Paketi", "Menü, içerik ve ilaç veritabanı sürümü; güncelleme", "data-pack",
             [] { return static_cast<QWidget*>(new DataPackScreen); }});
    column->addWidget(new DataPackAutoUpdateTile(host));

    // Backup and maintenance.
    column->addSpacing(8);
    column->addWidget(settingsDivider(host));
    column->addWidget(new SettingsSectionHeader(QStringLiteral("Yedekleme"), host));
    addPage({"backup", "Yedekleme", "Yedek al, geri yükle, konumlar ve yedek parolası", "backup-settings",
             [] { return static_cast<QWidget*>(new BackupSettingsScreen); }});
    addPage({"dns", "Servis Durumu", "Kur, haber, nöbetçi eczane gibi dış servisler çalışıyor mu", "servis-durumu",
             [] { return static_cast<QWidget*>(new ServiceHealthScreen); }});
    // Not added through addPage, because this page needs its signals connected before it is shown,
    // which makeTrafficScreen() does.
    SettingsTile* traffic = entry(QStringLiteral("data_usage"), QStringLiteral("İnternet Trafiği"),
                                  QStringLiteral("Uygulamanın yaptığı istekler, indirilen veri ve hatalar"),
                                  QStringLiteral("internet-trafigi"), host);
    connect(traffic, &SettingsTile::tapped, this,
            [this] { open(makeTrafficScreen(), QStringLiteral("SettingsScreen.internet-trafigi")); });
    column->addWidget(traffic);
    // Takes up the spare height, so the tiles stay together at the top of a tall window.
    column->addStretch(1);
    return view;
}

void SettingsScreen::addMenuSeedResult(QVBoxLayout* column, QWidget* host)
{
    // Remains empty when lastResult() throws, and the check below then leaves the section out just
    // as it does when nothing was created.
    std::optional<MenuSeedResult> result;
    try {
        result = MenuSeedService::lastResult();
    } catch (...) {
        recordBuildError(QStringLiteral("SettingsScreen.menuSeed"));
    }
    // A set-up that added nothing says nothing: root menus missing from the
    // installed pack are simply not there, not a fault of this device.
    if (!result || result->createdCount <= 0)
        return;
    // Divider, heading and text share one block, so the section appears or is absent as a whole.
    auto* block = new QWidget(host);
    block->setObjectName(QStringLiteral("menu-seed"));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(4);
    layout->addWidget(settingsDivider(block));
    layout->addWidget(new SettingsSectionHeader(QStringLiteral("Menü Kurulumu"), block));
    // With 3 menus created and the roots A and B missing, the text starts with "3 yeni menü
    // eklendi." and the second sentence names "(A, B)". Without missing roots only the first
    // sentence is shown.
    QString text = QString::number(result->createdCount) + QStringLiteral(" yeni menü eklendi.");
    if (!result->missingRoots.isEmpty())
        text += QStringLiteral(" Veri paketinde bulunmayan üst menülerin (")
                + result->missingRoots.join(QStringLiteral(", ")) + QStringLiteral(") alt menüleri eklenmedi.");
    auto* created = textLabel(text, 14, block);
    created->setObjectName(QStringLiteral("menuSeedCreated"));
    created->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(created);
    column->addWidget(block);
}

void SettingsScreen::open(QWidget* page, const QString& label) { pushOn(this, page, label); }

QWidget* SettingsScreen::makeTrafficScreen()
{
    auto* traffic = new NetTrafficScreen;
    // The traffic page is sender, receiver and context at once: the service page opens above it,
    // its notices appear on it, and both connections end with it. Nothing here depends on the
    // settings screen still being there.
    connect(traffic, &NetTrafficScreen::serviceHealthRequested, traffic,
            [traffic] { pushOn(traffic, new ServiceHealthScreen, QStringLiteral("NetTrafficScreen.serviceHealth")); });
    connect(traffic, &NetTrafficScreen::notice, traffic, [traffic](const QString& text) { notify(traffic, text); });
    return traffic;
}

QCoro::Task<> SettingsScreen::login()
{
    // A QPointer becomes null when the screen is destroyed, which may happen while the login page
    // is open; it is therefore tested before the refresh.
    QPointer<SettingsScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    // A login announced by AuthController may already have rebuilt the view by the time this
    // resumes. The refresh below reads the state afresh, so running it again merely builds the
    // same view once more.
    co_await shell->push(new LoginScreen);
    if (self)
        self->refresh();
}

QCoro::Task<> SettingsScreen::renewRecoveryCode()
{
    QPointer<SettingsScreen> self(this);
    // Read again at the click instead of being taken from the time the view was built. The copy
    // lives in the coroutine frame, so it stays valid throughout the wait below.
    const std::optional<AppUser> user = AuthController::instance().currentUser();
    if (!user)
        co_return;
    co_await regenerateRecoveryCode(this, *user);
    // The new view asks hasRecoveryCode() again, so after a first code the button changes from
    // "Oluştur" to "Yenile".
    if (self)
        self->refresh();
}

QCoro::Task<> SettingsScreen::changeRecall(bool on)
{
    QPointer<SettingsScreen> self(this);
    // The setting is stored before permission is requested. Switching off, or a write that did not
    // succeed, skips the request and goes straight to the refresh.
    const bool stored = guardedWriteSync(
        this, [on] { RecallWatcher::instance().setEnabled(on); }, QStringLiteral("Ayar kaydedilemedi"));
    if (stored && on) {
        // A refusal does not undo the setting: the watcher stays enabled and the user is only told
        // that no notification will appear.
        const bool granted = co_await NotificationService::instance().requestPermission();
        if (!self)
            co_return;
        if (!granted)
            notify(self, QStringLiteral("Bildirim izni verilmedi; yeni duyuru sayısı ana ekranda yine görünür."));
    }
    // The rebuilt switch takes its position from RecallWatcher, so after a failed write it shows
    // the watcher's state and not the clicked one.
    self->refresh();
}

QCoro::Task<> SettingsScreen::changeNotifications(bool on)
{
    QPointer<SettingsScreen> self(this);
    // Lives in the coroutine frame, so the pointer given to switchNotifications stays valid during
    // the wait. It keeps false if setEnabled() throws before it answers.
    bool granted = false;
    const bool stored = co_await guardedWrite(
        this, [on, &granted] { return switchNotifications(on, &granted); },
        QStringLiteral("Bildirim ayarı kaydedilemedi"));
    if (!self)
        co_return;
    // Only switching on can lead to this notice: stored with permission refused shows it, while a
    // failed write is left to the text given to guardedWrite. Switching off says nothing, whatever
    // the answer was.
    if (stored && on && !granted)
        notify(self, QStringLiteral("Bildirim izni verilmedi. Sistem Ayarları'ndan uygulamaya bildirim izni vermeniz "
                                    "gerekiyor."));
    // Builds the switch from m_notificationSettings again, which also replaces the tile disabled
    // at the click.
    self->refresh();
}

} // namespace rudo
