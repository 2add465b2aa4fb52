#pragma once
// "Eczane Durumu": the pharmacy's net position (receivables less
// liabilities) with its coverage sentence, the receivables, liabilities and
// monthly fixed costs, and the SGK cash flow. Reads on opening, on "Yenile"
// and when the SGK receivables screen opened from here closes.
#include "analytics/pharmacy_position.h"
#include "sgk/sgk_cash_flow.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace rudo {

class AppBar;

class PharmacyPositionScreen : public QWidget {
    Q_OBJECT
public:
    explicit PharmacyPositionScreen(QWidget* parent = nullptr);

    // Reads everything again and redraws; throws when a read fails (the
    // shown position stays).
    void reload();
    const PharmacyPosition& position() const { return m_position; }
    const std::vector<SgkCashFlowWindow>& cashFlow() const { return m_windows; }
    AppBar* appBar() const { return m_appBar; }
    QToolButton* refreshButton() const { return m_refresh; }
    // The sentence under the net figure, or empty when none is shown.
    static QString coverageSentence(const PharmacyPosition& position);

    // Pushes the SGK receivables screen and reloads when it closes.
    QCoro::Task<> openReceivables();
    QCoro::Task<> openDocuments();

private:
    // reload, a failure reported as an uncaught error.
    void reloadReported();
    void rebuild();
    QWidget* netCard(QWidget* parent);

    AppBar* m_appBar;
    QToolButton* m_refresh;
    QVBoxLayout* m_root;
    QWidget* m_content = nullptr;
    PharmacyPosition m_position;
    std::vector<SgkCashFlowWindow> m_windows;
    double m_undatedSgk = 0; // owed on SGK invoices of no known period: outside the windows
};

} // namespace rudo
