#include "shell/rudo_app.h"

#include "accounts/auth_controller.h"
#include "accounts/ui/first_run_screen.h"
#include "accounts/ui/membership_gate_screen.h"
#include "accounts/ui/setup_tampered_screen.h"
#include "accounts/user_access.h"
#include "accounts/user_repository.h"
#include "home/menu_screen.h"
#include "system/app_settings.h"
#include "system/disclaimer.h"
#include "system/ui/disclaimer_screen.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmapCache>
#include <QPropertyAnimation>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

#include <optional>

namespace rudo {
namespace {

bool gated()
{
    return UserAccess::instance().requireMembership() && !AuthController::instance().currentUser().has_value();
}

// Fades a picture of the widget's previous look out over 200 ms.
void crossFade(QWidget* widget, const QPixmap& before)
{
    if (before.isNull() || !widget->isVisible())
        return;
    auto* cover = new QLabel(widget);
    cover->setPixmap(before);
    cover->setGeometry(widget->rect());
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* effect = new QGraphicsOpacityEffect(cover);
    cover->setGraphicsEffect(effect);
    cover->show();
    cover->raise();
    auto* fade = new QPropertyAnimation(effect, "opacity", cover);
    fade->setDuration(200);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QPropertyAnimation::finished, cover, &QObject::deleteLater);
    fade->start();
}

} // namespace

// ---------------------------------------------------------------------------

AppRoot::AppRoot(QWidget* parent) : QWidget(parent), m_gatedBefore(gated())
{
    setObjectName(QStringLiteral("appRoot"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&AuthController::instance(), &AuthController::changed, this, &AppRoot::rebuild);
    connect(&UserAccess::instance(), &UserAccess::changed, this, &AppRoot::rebuild);
    rebuild();
}

void AppRoot::show(Screen screen, QWidget* widget)
{
    if (m_current) {
        // The old screen may be the one whose callback got here.
        m_current->hide();
        layout()->removeWidget(m_current);
        m_current->deleteLater();
    }
    m_shown = screen;
    m_current = widget;
    layout()->addWidget(widget);
    widget->show();
}

void AppRoot::rebuild()
{
    UserRepository repository;
    if (!m_setupGuard)
        m_setupGuard = repository.setupTampered();
    if (*m_setupGuard) {
        if (m_shown != Screen::setupGuard || !m_current) {
            show(Screen::setupGuard, new SetupTamperedScreen([self = QPointer<AppRoot>(this)] {
                     if (!self)
                         return;
                     UserRepository repo;
                     self->m_setupGuard = repo.setupTampered();
                     self->m_firstRun = repo.needsFirstRunSetup();
                     self->rebuild();
                 }));
        }
        return;
    }
    if (!m_firstRun)
        m_firstRun = repository.needsFirstRunSetup();
    if (*m_firstRun) {
        if (m_shown != Screen::firstRun || !m_current) {
            show(Screen::firstRun, new FirstRunScreen([self = QPointer<AppRoot>(this)] {
                     if (!self)
                         return;
                     self->m_firstRun = false;
                     self->rebuild();
                 }));
        }
        return;
    }
    if (!m_terms)
        m_terms = !disclaimerAccepted();
    if (*m_terms) {
        if (m_shown != Screen::terms || !m_current) {
            show(Screen::terms, new DisclaimerScreen(std::function<void()>([self = QPointer<AppRoot>(this)] {
                     if (!self)
                         return;
                     self->m_terms = false;
                     self->rebuild();
                 })));
        }
        return;
    }
    rebuildHome();
}

void AppRoot::rebuildHome()
{
    const bool isGated = gated();
    if (isGated && !m_gatedBefore) {
        // After the current event: pop every pushed page so the gate is seen.
        QTimer::singleShot(0, this, [this] {
            if (AppShell* shell = AppShell::of(this)) {
                while (shell->canPop())
                    shell->pop();
            }
        });
    }
    m_gatedBefore = isGated;
    if (isGated) {
        // The gate reads the account box each time it is drawn.
        show(Screen::membershipGate, new MembershipGateScreen);
    } else if (m_shown != Screen::home || !m_current) {
        show(Screen::home, new MenuScreen(std::nullopt, QStringLiteral("RUDO")));
    }
}

// ---------------------------------------------------------------------------

RudoApp::RudoApp(QWidget* parent) : AppShell(parent)
{
    setWindowTitle(QStringLiteral("RUDO"));
    applyAppearance();
    m_root = new AppRoot;
    setRoot(m_root);

    AppSettings& settings = AppSettings::instance();
    connect(&settings, &AppSettings::themeModeChanged, this, &RudoApp::appearanceChanged);
    connect(&settings, &AppSettings::textScaleChanged, this, &RudoApp::appearanceChanged);
}

void RudoApp::applyAppearance()
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    static bool styled = false;
    static std::optional<Brightness> applied;
    if (!styled) {
        styled = true;
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // No pixmap cache. The style caches what it draws under the key of the
        // widget's palette, which is the widget's own (the application palette
        // and the style sheets give each widget one), so nothing cached was
        // ever drawn again for another widget; and Qt 6.4 keeps every key text
        // it was given even after the pixmap is dropped, so the cache grew with
        // each screen opened. Drawing anew costs less than the cache saved.
        QPixmapCache::setCacheLimit(0);
        // The toolkit's own texts (standard buttons, context menus) in Turkish.
        auto* translator = new QTranslator(app);
        if (translator->load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
    const AppSettings& settings = AppSettings::instance();
    const Brightness brightness = settings.isDark() ? Brightness::dark : Brightness::light;
    const double scale = settings.textScale();
    if (applied && *applied == brightness && qFuzzyCompare(TextScale::factor(), scale)
        && qFuzzyCompare(QApplication::font().pointSizeF(), TextScale::basePointSize() * scale))
        return;
    applied = brightness;
    TextScale::trackOwnSizes();
    const AppTheme theme = buildAppTheme(brightness);
    AppTheme::setCurrent(theme);
    QApplication::setPalette(theme.palette());
    app->setStyleSheet(theme.styleSheet(scale));
    // The new sheet put widget fonts back to their first styled sizes.
    TextScale::apply(scale);
}

void RudoApp::appearanceChanged()
{
    const bool wasDark = AppTheme::current().isDark();
    const bool dark = AppSettings::instance().isDark();
    QPixmap before;
    if (wasDark != dark && isVisible())
        before = grab();
    applyAppearance();
    crossFade(this, before);
}

} // namespace rudo
