#pragma once
// "Pazar": the entry to purchasing. One card per tool (the marketplace, the
// net-cost calculator and, while the personal records are available, the
// cheapest depot of one's own purchases); a tap records the opening in the
// usage statistics and opens the tool. The visible cards are worked out at
// every build (each time the hub is shown), so a login shows on return.
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace rudo {

class PazarHubScreen : public QWidget {
    Q_OBJECT
public:
    // One card of the hub.
    struct Entry {
        QString title; // also the usage record's name after "arac:pazar/"
        QString subtitle;
        QString icon; // a Material glyph
        std::function<QWidget*()> build;
        bool needsPersonal = false;
    };

    explicit PazarHubScreen(QWidget* parent = nullptr);

    static QString title() { return QStringLiteral("Pazar"); }
    // The three tools in display order.
    static const std::vector<Entry>& entries();
    // The entries shown to the current user on the current device.
    static std::vector<const Entry*> visibleEntries();

    // The titles of the cards on show.
    QStringList shownTitles() const;
    // Records the opening and pushes the tool of the visible card at index.
    void open(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();

    QVBoxLayout* m_column;
    std::vector<const Entry*> m_shown;
    QString m_appearance;
};

} // namespace rudo
