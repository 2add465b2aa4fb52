#pragma once
// "Yatırım Analizi": the liquidity cushion against the average monthly
// expense, the net worth's course over the monthly snapshots (a line chart),
// the spread of the value over the kinds (a ring chart with its legend), the
// return of every bought asset and the market-priced assets whose value is
// more than a week old. The data is read once, when the screen is first
// shown; the screen writes nothing. A change of theme redraws it.
#include "finance/investment.h"
#include "finance/net_worth_history.h"

#include <QWidget>

#include <utility>
#include <vector>

class QChartView;
class QVBoxLayout;

namespace rudo {

class AppBar;
class FittedRowsView;

class InvestmentAnalysisScreen : public QWidget {
    Q_OBJECT
public:
    // The ring's colours, by slice position.
    static const QColor kPalette[8];

    explicit InvestmentAnalysisScreen(QWidget* parent = nullptr);

    AppBar* appBar() const { return m_appBar; }
    // What the screen works on, once loaded.
    const std::vector<Investment>& investments() const { return m_investments; }
    double monthlyExpense() const { return m_monthlyExpense; }
    const std::vector<NetWorthSnapshot>& series() const { return m_series; }
    // The charts and lists; nullptr while not shown.
    QChartView* trendChart() const { return m_trendChart; }
    QChartView* allocationChart() const { return m_allocationChart; }
    FittedRowsView* returnsList() const { return m_returns; }
    // The trend's vertical range: the smallest and the largest net (widened by
    // 1 on both sides when all are equal); the axes add a dot's room to it.
    std::pair<double, double> trendRange() const { return m_trendRange; }
    FittedRowsView* staleList() const { return m_stale; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void load();
    void rebuild();
    QWidget* liquidityCard(QWidget* parent) const;
    QWidget* trendCard(QWidget* parent);
    void addAllocation(QVBoxLayout* column, QWidget* parent);
    void addReturns(QVBoxLayout* column, QWidget* parent);
    void addStale(QVBoxLayout* column, QWidget* parent);

    AppBar* m_appBar;
    QVBoxLayout* m_root;
    QWidget* m_body = nullptr;
    QChartView* m_trendChart = nullptr;
    QChartView* m_allocationChart = nullptr;
    FittedRowsView* m_returns = nullptr;
    FittedRowsView* m_stale = nullptr;
    std::vector<Investment> m_investments;
    double m_monthlyExpense = 0;
    std::vector<NetWorthSnapshot> m_series;
    std::pair<double, double> m_trendRange;
    bool m_loaded = false;
    bool m_rebuildQueued = false;
};

} // namespace rudo
