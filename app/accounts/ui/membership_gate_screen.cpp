/*
 * Builds a centred start screen whose buttons push a login or registration page onto the
 * surrounding AppShell. Whether registration is open is asked once, in the constructor, and
 * settles both the intro text and the visibility of the second button; a later change needs a new
 * screen. The pages are pushed by a detached coroutine that does not use this screen again, so the
 * screen may be destroyed while such a page is open.
 */
#include "accounts/ui/membership_gate_screen.h"

#include "accounts/auth_controller.h"
#include "accounts/ui/login_screen.h"
#include "accounts/ui/register_screen.h"
#include "core/background_tasks.h"
#include "system/usage_service.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {
namespace {

// Pushes the page on the gate's shell; the result is not used: a login or a
// registration changes the logged-in user, and the root replaces the gate.
QCoro::Task<> pushPage(AppShell* shell, QWidget* page) { co_await shell->push(page); }

// Takes ownership of the page, which arrives without a parent. With a shell it is handed to
// push(); without one it would leak, so it is deleted here, directly, since it has not been shown
// yet.
void openPage(QWidget* gate, QWidget* page, const QString& label)
{
    AppShell* shell = AppShell::of(gate);
    if (!shell) {
        delete page;
        return;
    }
    // The coroutine gets the shell and the page but not the gate, so nothing in it dangles when
    // the gate is replaced during the wait.
    startDetached(pushPage(shell, page), label);
}

} // namespace

MembershipGateScreen::MembershipGateScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("membershipGateScreen"));
    // The account box is read each time the gate is built; the root builds it
    // again on every change of the logged-in user.
    bool registrationOpen = false;
    // If the lookup throws, the error is recorded and the flag stays false: the screen still opens
    // and offers the login, without the registration.
    try {
        registrationOpen = AuthController::instance().registrationOpen();
    } catch (...) {
        UsageService::instance().recordError(exceptionText(std::current_exception()), std::nullopt,
                                             QStringLiteral("MembershipGateScreen"));
    }

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = centredColumn(this, 380);
    QWidget* host = column->parentWidget();
    m_icon = new QLabel(host);
    m_icon->setObjectName(QStringLiteral("gateIcon"));
    m_icon->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_icon);
    column->addSpacing(12);
    auto* name = textLabel(QStringLiteral("RUDO"), 28, host);
    name->setObjectName(QStringLiteral("productName"));
    TextScale::setFont(name, 28, QFont::ExtraBold);
    name->setAlignment(Qt::AlignHCenter);
    column->addWidget(name);
    column->addSpacing(8);
    m_intro = textLabel(registrationOpen
                            ? QStringLiteral("Eczacı referans ve klinik araçlar. Devam etmek için giriş yapın ya da "
                                             "üye olun.")
                            : QStringLiteral("Eczacı referans ve klinik araçlar. Devam etmek için giriş yapın."),
                        14, host, QStringLiteral("muted"));
    m_intro->setObjectName(QStringLiteral("intro"));
    m_intro->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_intro);
    column->addSpacing(28);

    m_login = themedFilledButton(QStringLiteral("Giriş Yap"), host);
    TextScale::setFont(m_login, 15, QFont::DemiBold);
    column->addWidget(m_login);
    connect(m_login, &QPushButton::clicked, this,
            [this] { openPage(this, new LoginScreen, QStringLiteral("MembershipGateScreen.login")); });

    m_register = new QPushButton(QStringLiteral("Üye Ol"), host);
    m_register->setObjectName(QStringLiteral("outlinedButton"));
    m_register->setMinimumHeight(48);
    TextScale::setFont(m_register, 15, QFont::DemiBold);
    column->addSpacing(12);
    column->addWidget(m_register);
    // The button is created and connected in both cases and merely hidden while registration is
    // closed, so registerButton() returns a valid pointer either way.
    m_register->setVisible(registrationOpen);
    connect(m_register, &QPushButton::clicked, this,
            [this] { openPage(this, new RegisterScreen, QStringLiteral("MembershipGateScreen.register")); });

    m_icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("medication"), 64, AppTheme::current().scheme.primary,
                                            devicePixelRatioF()));
}

void MembershipGateScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The pixmap has the primary colour painted into it and does not follow a theme change, so it
    // is drawn again with the same name and size as in the constructor.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        m_icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("medication"), 64, AppTheme::current().scheme.primary,
                                                devicePixelRatioF()));
}

} // namespace rudo
