#pragma once
// The coloured band at the top of the home screen: the greeting with the
// logged-in user's name, the brand, the app-wide search field, the row of
// action tiles and a live clock with the date. From an inner width of 600 it
// is one row laid out 1180 wide and scaled down below 1180; narrower, three
// lines. The own-password change flow starts from its key tile.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace rudo {

class HeaderIconBox;
class ScaledBox;

// "6 Ekim 2026 · Salı": day, Turkish month name, year, " · ", weekday name.
QString headerDateText(const QDateTime& time);
// "09:05" and ":07" of the clock's first line.
QString clockHoursMinutes(const QDateTime& time);
QString clockSeconds(const QDateTime& time);
// Fills the widget with the home screen's blue band, darker at the left.
void paintHomeBand(QWidget* widget);

// The one focus handle of the home search field ("ana-ekran-arama"): the
// header attaches its field, the search tile asks for the focus.
class HomeSearchFocus : public QObject {
    Q_OBJECT
public:
    HomeSearchFocus();
    void attach(QLineEdit* field);
    QLineEdit* field() const { return m_field; }
    void requestFocus();

private:
    QPointer<QLineEdit> m_field;
};
HomeSearchFocus& homeSearchFocus();

// The live clock: hours and minutes large, the seconds smaller, the date below,
// redrawn every second while shown.
class HeaderClock : public QWidget {
    Q_OBJECT
public:
    explicit HeaderClock(QWidget* parent = nullptr);

    QString timeText() const; // "09:05:07" as shown on the first line
    QString dateText() const;
    void tick();

private:
    QTimer m_timer;
    QLabel* m_hoursMinutes;
    QLabel* m_seconds;
    QLabel* m_date;
};

// The tiles: search, refresh, appearance, settings, (password), feedback,
// help, (backup), (logout); the bracketed ones only while someone is logged
// in. Rebuilt after a screen it pushed is closed and on login changes.
class HomeHeaderActions : public QWidget {
    Q_OBJECT
public:
    HomeHeaderActions(std::function<void()> refresh, std::function<void()> help, QWidget* parent = nullptr);

    // The tooltips of the tiles, in order ("" for the appearance button).
    QStringList tileTooltips() const;
    HeaderIconBox* tile(const QString& tooltip) const;
    // Builds the tiles anew.
    void rebuild();
    // Rebuilds when the login state differs from the one the tiles show (after
    // a pushed screen closed, on login changes). Tiles that stay the same are
    // kept, so a click right after a page closed is not lost to a rebuild.
    void refresh();
    QCoro::Task<> confirmLogout();

private:
    QCoro::Task<> pushScreen(QWidget* page);

    std::function<void()> m_refresh;
    std::function<void()> m_help;
    QHBoxLayout* m_row;
    std::optional<bool> m_builtLoggedIn; // the login state the tiles were built for
};

class HomeHeader : public QWidget {
    Q_OBJECT
public:
    enum class Layout { threeLines, scaledRow, row };
    static constexpr int kSideMargin = 20;
    static constexpr int kRowWidth = 1180;
    static constexpr int kNarrowBelow = 600;

    HomeHeader(std::function<void()> refresh, std::function<void()> help, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QAction* searchIcon() const { return m_searchIcon; }
    QAction* clearAction() const { return m_clear; }
    HomeHeaderActions* actions() const { return m_actions; }
    HeaderClock* clock() const { return m_clock; }
    // The user's name line; hidden while nobody is logged in.
    QLabel* userName() const { return m_userName; }

    Layout layoutMode() const { return m_mode; }
    // The row's scale (1 unless the row is scaled down).
    double rowScale() const;
    static Layout layoutFor(int innerWidth);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildIdentity();
    QWidget* buildBrand();
    void refreshUser();
    void relayout(Layout mode);
    void applyWidth();
    void gatherPieces();

    QWidget* m_identity;
    QLabel* m_userName = nullptr;
    QWidget* m_brand;
    QLineEdit* m_search;
    QAction* m_searchIcon;
    QAction* m_clear;
    HomeHeaderActions* m_actions;
    HeaderClock* m_clock;
    QVBoxLayout* m_root;
    QWidget* m_frame = nullptr;    // what the current layout built
    ScaledBox* m_rowBox = nullptr; // the row (row layouts)
    Layout m_mode = Layout::row;
    bool m_laidOut = false;
};

// Asks the logged-in user for the current password, then for a new one twice,
// and sets it; "Şifreniz değiştirildi." afterwards. Nothing without a user.
QCoro::Task<> showChangeOwnPasswordDialog(QWidget* context);

} // namespace rudo
