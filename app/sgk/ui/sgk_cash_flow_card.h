#pragma once
// "Tahsilat ve Ödeme Takvimi": the expected SGK payments still owed, each with
// the cheques and notes falling due by its day, and a line for what is owed on
// invoices whose period is unknown (no day to plan by). Takes no room without
// either.
#include "sgk/sgk_cash_flow.h"

#include <QFrame>

#include <functional>

namespace rudo {

class SgkCashFlowCard : public QFrame {
    Q_OBJECT
public:
    // undatedAmount: sgkUndatedOpenAmount of the periods. onOpenDocuments runs
    // for "Çek/Senet Takibi" (the host opens the cheque and note screen).
    SgkCashFlowCard(std::vector<SgkCashFlowWindow> windows, double undatedAmount,
                    std::function<void()> onOpenDocuments = {}, QWidget* parent = nullptr);

    // Whether the card has anything to show: a window, or an undated amount owed.
    static bool hasContent(const std::vector<SgkCashFlowWindow>& windows, double undatedAmount);
    // The warning text of the first tight window, or empty.
    static QString warningText(const std::vector<SgkCashFlowWindow>& windows);
    // The line for the amount owed on invoices without a known period, or empty when none is.
    static QString undatedText(double undatedAmount);
};

} // namespace rudo
