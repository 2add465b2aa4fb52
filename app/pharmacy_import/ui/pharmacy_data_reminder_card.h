#pragma once
// The stale-data reminder as a card: hidden (taking no room) while nothing is
// due; otherwise an update icon, the reminder in bold, "Bu ay hatırlatma"
// (snooze until next month) and "Veri yükle" (the import). Rebuilt on every
// change of the pharmacy data store.
#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class QGridLayout;
class QLabel;
class QPushButton;

namespace rudo {

class PharmacyDataReminderCard : public QWidget {
    Q_OBJECT
public:
    // onImport, when set, is awaited by "Veri yükle" (the analysis screen passes
    // its own import); without it the card pushes the import screen itself.
    explicit PharmacyDataReminderCard(std::function<QCoro::Task<>()> onImport = {}, QWidget* parent = nullptr);

    // Asks the reminder afresh and shows or hides the card.
    void rebuild();
    // Whether a reminder is shown.
    bool isDue() const { return m_due; }
    QString message() const;
    QPushButton* snoozeButton() const { return m_snooze; }
    QPushButton* loadButton() const { return m_load; }

    // The actions behind the two buttons.
    void snooze();
    QCoro::Task<> load();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();
    // The buttons beside the text, or under it where the width runs out.
    void arrange(int width);

    std::function<QCoro::Task<>()> m_onImport;
    QWidget* m_frame;
    QGridLayout* m_grid;
    QWidget* m_buttons;
    bool m_stacked = false;
    QLabel* m_icon;
    QLabel* m_text;
    QPushButton* m_snooze;
    QPushButton* m_load;
    bool m_due = false;
};

} // namespace rudo
