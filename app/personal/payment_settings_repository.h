#pragma once
// The payment reminder days: "payment_reminder_days" of be_settings, the days
// before a credit-card payment or a loan installment at which the user wants
// to be reminded (0 = the payment day itself). The reminder collection uses
// the largest of them as its payment window.
#include <vector>

namespace rudo {

class PaymentSettingsRepository {
public:
    // The stored list's integer elements, largest first; [3, 2, 1, 0] when the
    // key is missing, holds no list, or leaves no integer (also while
    // be_settings is closed).
    std::vector<int> reminderDays() const;
    // Stores the list unchanged (callers pass it largest first; an empty list
    // is stored and reads back as the default). Nothing is written while
    // be_settings is closed; StorageError when the write fails.
    void setReminderDays(const std::vector<int>& days) const;

    static std::vector<int> defaultDays() { return {3, 2, 1, 0}; }
};

} // namespace rudo
