#pragma once
// "Yatırımlarım": the net-worth card (assets, debts, the debt ratio), then one
// tile per asset (value, gain, an old-value warning) or the empty text, and
// "Varlık Ekle". App-bar actions: the analysis (InvestmentAnalysisScreen, no
// reload on return) and the price refresh, which revalues the holdings with a
// quantity and a symbol from the market one after the other; while it runs
// the action is disabled and turns into a small progress circle. The walk
// finishes its writes even when the screen closes meanwhile.
#include "finance/investment.h"
#include "finance/net_worth.h"
#include "finance/price_refresh.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace rudo {

class AppBar;
class FittedRowsView;
class SnackBarHost;

class InvestmentListScreen : public QWidget {
    Q_OBJECT
public:
    explicit InvestmentListScreen(QWidget* parent = nullptr);

    // Reads the investments, cards, loans and vehicles again and rebuilds.
    void reload();
    // The price refresh (nothing while one runs).
    QCoro::Task<> refreshPrices();
    QCoro::Task<> openAnalysis();
    // The form for a new asset (none) or for the shown asset at that row.
    QCoro::Task<> openForm(std::optional<Investment> investment);
    // The delete confirmation for the asset at that row, then the delete.
    QCoro::Task<> deleteInvestment(int row);

    bool isRefreshing() const { return m_busy; }
    const std::vector<Investment>& investments() const { return m_investments; }
    const NetWorth& netWorth() const { return m_netWorth; }

    AppBar* appBar() const { return m_appBar; }
    QToolButton* analysisButton() const { return m_analysis; }
    QToolButton* refreshButton() const { return m_refresh; }
    QPushButton* addButton() const { return m_add; }
    QWidget* netWorthCard() const { return m_card; }
    QLabel* emptyLabel() const { return m_empty; }
    QLabel* listHeading() const { return m_heading; }
    FittedRowsView* tiles() const { return m_tiles; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildCard();
    void rebuildTiles();
    void setBusy(bool busy);
    void placeAddButton();
    void styleAddButton();

    AppBar* m_appBar;
    QToolButton* m_analysis;
    QToolButton* m_refresh;
    QWidget* m_spinner;
    QVBoxLayout* m_column;
    QWidget* m_card = nullptr;
    QLabel* m_empty;
    QLabel* m_heading;
    FittedRowsView* m_tiles;
    QPushButton* m_add;
    QPointer<SnackBarHost> m_snackBars;
    std::vector<Investment> m_investments;
    NetWorth m_netWorth;
    bool m_loaded = false;
    bool m_busy = false;
    bool m_restyleQueued = false;
};

// "Alınamayan fiyatlar": the failure lines separated by an empty line in a
// scrollable text, and "Kapat".
QCoro::Task<> showPriceFailures(QWidget* context, QStringList failures);

} // namespace rudo
