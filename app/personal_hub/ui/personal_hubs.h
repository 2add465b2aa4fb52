#pragma once
// The personal and pharmacy-office hubs: the entry screen with this month's
// payment summary and three module cards, and the two module grids whose tiles
// carry the count of their current reminders. Every figure is read when the
// screen is built and again when a screen it opened closes.
#include <QColor>
#include <QCoro/QCoroTask>
#include <QMap>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace rudo {

class AppBar;
class ListCard;

// This month's payments over cheques and notes, loans, insurance and the
// amounts flagged for inclusion.
struct MonthlyPaymentSummary {
    double total = 0;
    double paid = 0;
    double remaining = 0;
    double included = 0;
};
MonthlyPaymentSummary readMonthlyPaymentSummary();
// The boxes readMonthlyPaymentSummary reads: what the summary lacks while one
// is locked.
const QStringList& monthlyPaymentSummaryBoxes();

// A hub card whose subtitle wraps instead of being cut at narrow widths (the
// subtitle label is named "kart-alt").
ListCard* hubCard(const QString& icon, const QColor& color, const QString& title, const QString& subtitle,
                  QWidget* parent);

// In place of a tile's count that cannot be told because a box of its
// reminders is locked: a lock in the chevron's colour ("kilit").
QLabel* lockedCountMark();
// In place of the bell's count badge for the same reason: a red pill of the
// size with a white lock ("zil-kilit").
QLabel* lockedBellBadge(int size, QWidget* parent);

// The relative widths of the load bar's segments: round(amount / sum * 1000),
// at least 1; amounts of 0 or less get no segment (width 0).
std::vector<int> loadBarWidths(const std::vector<double>& amounts);

// A hub screen: app bar with the bell, a scrolling column, the login refusal,
// and pushing a page with a reload when it closes.
class HubScreenBase : public QWidget {
    Q_OBJECT
public:
    QToolButton* bell() const { return m_bell; }
    // The bell's badge text, empty while hidden.
    QString bellBadge() const;
    // Whether the bell shows a lock in place of its count: some reminders are
    // missing because their box is locked.
    bool bellLocked() const;
    // The refusal shown instead of the screen, or empty.
    QString notice() const;
    const std::vector<ListCard*>& cards() const { return m_cards; }

    virtual void reload() = 0;
    QCoro::Task<> open(std::function<QWidget*()> build);

protected:
    HubScreenBase(const QString& title, const QString& objectName, bool bellBadge, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Shows the refusal when the user may not see the records; true when allowed.
    bool checkAccess();
    // The badge with the count; a lock instead while `missing` (which
    // sections' reminders the count lacks) is set, which the bell's tooltip adds.
    void setBellCount(int count, const QString& missing = {});
    void openDetached(std::function<QWidget*()> build);

    AppBar* m_bar;
    QToolButton* m_bell;
    QLabel* m_bellBadge = nullptr;
    QLabel* m_bellLock = nullptr;
    QLabel* m_notice;
    QWidget* m_body;
    QVBoxLayout* m_column;
    std::vector<ListCard*> m_cards;
};

// A module grid: tiles with their reminder-id prefix and the count of their
// reminders (a red badge from 1 on, else a chevron). While a box the tile's
// reminders come from, or a box of the section its title names
// (boxesOfSection), is locked, the tile shows a lock in place of the count and
// says why in place of its subtitle.
class HubGridScreen : public HubScreenBase {
    Q_OBJECT
public:
    struct Tile {
        QString title;
        QString subtitle;
        QString prefix;
        QString icon;
        QColor color;
        std::function<QWidget*()> build;
    };
    int count(const QString& prefix) const { return m_counts.value(prefix); }
    // Whether the tile shows a lock in place of its count: a box of its
    // reminders or of its section is locked.
    bool isCountLocked(const QString& prefix) const { return m_lockedCounts.contains(prefix); }
    void reload() override;

protected:
    HubGridScreen(const QString& title, const QString& objectName, std::vector<Tile> tiles, QWidget* parent);
    void addMenu(const std::vector<std::pair<QString, std::function<QWidget*()>>>& entries);
    // Extra content above the tiles (the load panel); reloaded with the counts.
    virtual void reloadExtra() {}

    std::vector<Tile> m_tiles;
    QMap<QString, int> m_counts;
    QStringList m_lockedCounts;
};

class DodozOdirozeScreen : public HubGridScreen {
    Q_OBJECT
public:
    explicit DodozOdirozeScreen(QWidget* parent = nullptr);
};

class BenimHayatimScreen : public HubGridScreen {
    Q_OBJECT
public:
    explicit BenimHayatimScreen(QWidget* parent = nullptr);
    // The load panel ("yuk-paneli"), null while none is shown: shown while
    // there is a load or a box it is read from is locked.
    QWidget* loadPanel() const { return m_loadPanel; }

protected:
    void reloadExtra() override;

private:
    QWidget* m_loadPanel = nullptr;
};

class DodozOdirozeHayatimHubScreen : public HubScreenBase {
    Q_OBJECT
public:
    explicit DodozOdirozeHayatimHubScreen(QWidget* parent = nullptr);
    void reload() override;
    const MonthlyPaymentSummary& summary() const { return m_summary; }
    // The summary panel ("ozet-paneli"), null while none is shown: shown while
    // there is a payment or a box it is read from is locked.
    QWidget* summaryPanel() const { return m_summaryPanel; }

private:
    MonthlyPaymentSummary m_summary;
    QWidget* m_summaryPanel = nullptr;
};

} // namespace rudo
