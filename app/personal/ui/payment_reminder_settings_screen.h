#pragma once
// "Ödeme Hatırlatma Ayarları": how many days before a credit-card payment or a
// loan installment the reminders start. Six check rows (7, 5, 3, 2, 1 days and
// "Ödeme günü"); every tick stores the whole selection at once, largest first
// (PaymentSettingsRepository). A failed write shows "Kaydedilemedi: <error>"
// and the rows show the stored days again.
#include <QWidget>

#include <set>

class QCheckBox;

namespace rudo {

class PaymentReminderSettingsScreen : public QWidget {
    Q_OBJECT
public:
    // The day counts of the rows, in their order.
    static constexpr int kDays[] = {7, 5, 3, 2, 1, 0};

    explicit PaymentReminderSettingsScreen(QWidget* parent = nullptr);

    // The row of a day count ("odeme-gunu-<n>"); nullptr for others.
    QCheckBox* dayBox(int days) const;
    const std::set<int>& selected() const { return m_selected; }

private:
    void setTicked(int days, bool ticked);
    void showSelection();

    std::set<int> m_selected;
};

} // namespace rudo
