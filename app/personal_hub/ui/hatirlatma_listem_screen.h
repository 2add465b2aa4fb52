#pragma once
// "Hatırlatma Listem": the calendar modules ("Randevularım", "Özel Günler") as
// cards with their current reminder counts (a red badge from 1 on, otherwise a
// chevron), and a bell in the app bar that opens "Hatırlatmalar" with the sum
// of the counts as its badge. While a box of a card's reminders is locked the
// card shows a lock in place of its count and says why in place of its
// subtitle, and the bell shows a lock in place of the sum. The counts are read
// on start and again whenever a screen opened from here closes.
#include <QColor>
#include <QCoro/QCoroTask>
#include <QMap>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QToolButton;

namespace rudo {

class ListCard;

class HatirlatmaListemScreen : public QWidget {
    Q_OBJECT
public:
    explicit HatirlatmaListemScreen(QWidget* parent = nullptr);

    // Collects the reminders again and updates the counts and badges.
    void reload();

    // The count of the feature with that title (0 when none).
    int count(const QString& title) const { return m_counts.value(title); }
    QToolButton* bell() const { return m_bell; }
    // The bell's badge text, empty while it is hidden.
    QString bellBadge() const;
    // Whether the bell shows a lock in place of the sum.
    bool bellLocked() const;
    // The feature cards in their order.
    const std::vector<ListCard*>& cards() const { return m_cards; }
    // The text shown instead of the cards (login or read error), or empty.
    QString notice() const;

    // Pushes the page and reloads on return.
    QCoro::Task<> open(std::function<QWidget*()> build);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Feature {
        QString title;
        QString subtitle;
        QString icon;
        QColor color;
        QStringList prefixes;
        std::function<QWidget*()> build;
    };
    static std::vector<Feature> features();
    // `locked`: why the count is not shown, or empty.
    void setCount(std::size_t feature, int count, const QString& locked);

    QToolButton* m_bell;
    QLabel* m_bellBadge;
    QLabel* m_bellLock;
    QLabel* m_notice;
    QWidget* m_body;
    std::vector<Feature> m_features;
    std::vector<ListCard*> m_cards;
    std::vector<QWidget*> m_trailings;
    QMap<QString, int> m_counts;
};

} // namespace rudo
