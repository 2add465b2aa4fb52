/*
 * Builds the page shown when the account box reads as emptied after set-up, and leads from there
 * to a restore. The button starts openRestore as a detached task, which pushes the backup settings
 * on the surrounding AppShell and waits until they are closed. It then asks a fresh UserRepository
 * whether the state still holds, and calls the owner's callback only when it does not. The icons
 * are painted in theme colours, so refreshIcons runs once after the widgets exist and again on
 * palette or style changes.
 */
#include "accounts/ui/setup_tampered_screen.h"

#include "accounts/user_repository.h"
#include "backup/ui/backup_settings_screen.h"
#include "core/background_tasks.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {

SetupTamperedScreen::SetupTamperedScreen(std::function<void()> onResolved, QWidget* parent)
    : QWidget(parent), m_onResolved(std::move(onResolved))
{
    setObjectName(QStringLiteral("setupTamperedScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("Hesap kutusu bulunamadı"), this);
    // The page offers no way back; the restore button is the only way on.
    bar->setBackEnabled(false);
    root->addWidget(bar);

    QVBoxLayout* column = centredColumn(this, 520);
    QWidget* host = column->parentWidget();

    m_icon = new QLabel(host);
    m_icon->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_icon);
    column->addSpacing(16);

    auto* heading = textLabel(QStringLiteral("Hesap kutusu bozulmuş ya da silinmiş görünüyor."), 20, host);
    heading->setObjectName(QStringLiteral("heading"));
    TextScale::setFont(heading, 20, QFont::DemiBold);
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    column->addSpacing(12);

    auto* text = textLabel(QStringLiteral("Bu cihazda daha önce kurulum yapılmış, ancak kullanıcı hesaplarının "
                                          "tutulduğu dosya artık boş. Güvenlik gereği yeni bir yönetici hesabı "
                                          "kurulmaz: son yedeğinizden geri yükleyin. Yedeğiniz yoksa uygulamayı "
                                          "yeniden kurmadan önce durumu bildirin."),
                           14, host, QStringLiteral("muted"));
    text->setObjectName(QStringLiteral("explanation"));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    column->addSpacing(24);

    m_restore = themedFilledButton(QStringLiteral("Yedekten geri yükle"), host);
    TextScale::setFont(m_restore, 15, QFont::DemiBold);
    m_restore->setIconSize(QSize(20, 20));
    connect(m_restore, &QPushButton::clicked, this,
            [this] { startDetached(openRestore(), QStringLiteral("SetupTamperedScreen.openRestore")); });
    column->addWidget(m_restore);
    // Has to come after m_icon and m_restore are created, because it dereferences both.
    refreshIcons();
}

void SetupTamperedScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The colours are baked into the pixmaps, so unlike styled text they do not follow a theme
    // change by themselves.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshIcons();
}

void SetupTamperedScreen::refreshIcons()
{
    const ColorScheme& scheme = AppTheme::current().scheme;
    m_icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("gpp_maybe"), 96, scheme.error, devicePixelRatioF()));
    m_restore->setIcon(MaterialIcons::icon(QStringLiteral("restore"), scheme.onPrimary, 20));
}

QCoro::Task<> SetupTamperedScreen::openRestore()
{
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    // The page may be destroyed while the pushed screen is open, so no member may be touched after
    // the co_await before this pointer is checked.
    QPointer<SetupTamperedScreen> self(this);
    co_await shell->push(new BackupSettingsScreen);
    if (!self)
        co_return;
    // Closing the settings without a restore leaves the box empty, so the page simply stays and
    // the button can be used again.
    if (!UserRepository().setupTampered() && m_onResolved)
        m_onResolved();
}

} // namespace rudo
