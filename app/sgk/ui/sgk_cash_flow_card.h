#pragma once
// "Tahsilat ve Ödeme Takvimi": the expected SGK payments still owed, each with
// the cheques and notes falling due by its day. Takes no room without a window.
#include "sgk/sgk_cash_flow.h"

#include <QFrame>

#include <functional>

namespace rudo {

class SgkCashFlowCard : public QFrame {
    Q_OBJECT
public:
    // onOpenDocuments runs for "Çek/Senet Takibi" (the host opens the cheque and note screen).
    explicit SgkCashFlowCard(std::vector<SgkCashFlowWindow> windows, std::function<void()> onOpenDocuments = {},
                             QWidget* parent = nullptr);

    // The warning text of the first tight window, or empty.
    static QString warningText(const std::vector<SgkCashFlowWindow>& windows);
};

} // namespace rudo
