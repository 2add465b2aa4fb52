#pragma once
// The favourites and recents offered for quick opening: a compact card on the
// home screen (six favourites, six other recents), its quick row, and the full
// screen with every entry, where favourites are removed and recents cleared.
// Only entries that resolve are shown; every build reads the lists afresh.
#include "reference/nav_resolve.h"
#include "reference/ui/quick_entry.h"

#include <QWidget>

#include <vector>

class QToolButton;
class QVBoxLayout;

namespace rudo {

class AppBar;

class QuickAccessCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLimit = 6;

    QuickAccessCard(OpenMenuOperation openMenu, bool showWhenEmpty, QWidget* parent = nullptr);

    // Whether at least one favourite or one recent resolves.
    static bool hasContent();
    const std::vector<QuickEntry>& favorites() const { return m_favorites; }
    const std::vector<QuickEntry>& recents() const { return m_recents; }

private:
    void addRow(QVBoxLayout* column, const QuickEntry& entry);

    OpenMenuOperation m_openMenu;
    std::vector<QuickEntry> m_favorites;
    std::vector<QuickEntry> m_recents;
};

// The card when something resolves, else nothing at all (no space).
class HomeQuickRow : public QWidget {
    Q_OBJECT
public:
    explicit HomeQuickRow(OpenMenuOperation openMenu, QWidget* parent = nullptr);

    QuickAccessCard* card() const { return m_card; }

private:
    QuickAccessCard* m_card = nullptr;
};

class QuickAccessScreen : public QWidget {
    Q_OBJECT
public:
    explicit QuickAccessScreen(OpenMenuOperation openMenu, QWidget* parent = nullptr);

    const std::vector<QuickEntry>& favorites() const { return m_favorites; }
    const std::vector<QuickEntry>& recents() const { return m_recents; }
    // "Geçmişi temizle"; hidden while no recent resolves.
    QToolButton* clearButton() const { return m_clear; }
    // Reads the lists again and redraws.
    void redraw();
    void clearRecents();
    void removeFavorite(const QString& ref);
    QCoro::Task<> open(QuickEntry entry);

private:
    OpenMenuOperation m_openMenu;
    AppBar* m_bar;
    QToolButton* m_clear;
    QWidget* m_body = nullptr;
    std::vector<QuickEntry> m_favorites;
    std::vector<QuickEntry> m_recents;
};

} // namespace rudo
