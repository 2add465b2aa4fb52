#pragma once
// The root view shown once start-up has finished. RudoApp applies the
// appearance settings (theme mode and text scale, followed live), the theme and
// the Turkish locale, and holds the navigation frame whose first page is
// AppRoot. AppRoot chooses the first screen: the set-up guard, the owner-account
// form, the terms, the membership gate or the home screen, and keeps the choice
// current as the logged-in user changes.
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace rudo {

class AppRoot : public QWidget {
    Q_OBJECT
public:
    enum class Screen { setupGuard, firstRun, terms, membershipGate, home };

    explicit AppRoot(QWidget* parent = nullptr);

    Screen shownScreen() const { return m_shown; }
    QWidget* currentScreen() const { return m_current; }

private:
    void rebuild();
    void rebuildHome();
    void show(Screen screen, QWidget* widget);

    // Computed when first reached, then changed only by the screens' callbacks.
    std::optional<bool> m_setupGuard;
    std::optional<bool> m_firstRun;
    std::optional<bool> m_terms;
    // Whether the membership gate was shown at the last build of the home part.
    bool m_gatedBefore;
    Screen m_shown = Screen::home;
    QPointer<QWidget> m_current;
};

// The navigation frame of the whole application, with AppRoot as its first page.
class RudoApp : public AppShell {
    Q_OBJECT
public:
    explicit RudoApp(QWidget* parent = nullptr);

    AppRoot* root() const { return m_root; }

    // Applies the theme for the settings' theme mode and their text scale to the
    // whole application, and the Turkish locale.
    static void applyAppearance();

private:
    void appearanceChanged();

    AppRoot* m_root;
};

} // namespace rudo
