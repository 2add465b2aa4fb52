#pragma once
// "Hayat Durumu": the personal net worth (net value, debt ratio, asset and
// debt lines) with the pharmacy's net business position as one figure and a
// way into the pharmacy's own position. Every load writes this month's
// net-worth snapshot in the background; an empty net worth writes none.
#include "finance/net_worth.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace rudo {

class AppBar;
class ListCard;

class LifePositionScreen : public QWidget {
    Q_OBJECT
public:
    explicit LifePositionScreen(QWidget* parent = nullptr);

    // Reads the SGK receivables, the pharmacy's position and the personal
    // records again, redraws and starts the month's snapshot.
    void reload();
    // Pushes the investment list / the pharmacy position and reloads when it closes.
    QCoro::Task<> openInvestments();
    QCoro::Task<> openPharmacyPosition();

    const NetWorth& netWorth() const { return m_netWorth; }
    double businessPosition() const { return m_business; }
    // The refusal or read error shown instead of the figures, or empty.
    QString notice() const;

    AppBar* appBar() const { return m_appBar; }
    QToolButton* refreshButton() const { return m_refresh; }
    // Null while not shown.
    QLabel* netLabel() const { return m_net; }
    QLabel* hintLabel() const { return m_hint; }
    QWidget* assetsSection() const { return m_assets; }
    QWidget* debtsSection() const { return m_debts; }
    ListCard* pharmacyTile() const { return m_tile; }
    QLabel* pharmacySubtitle() const { return m_tileSubtitle; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool checkAccess();
    void clearContent();
    void rebuild();
    QCoro::Task<> openAndReload(std::function<QWidget*()> build);

    AppBar* m_appBar;
    QToolButton* m_refresh;
    QLabel* m_notice;
    QWidget* m_body;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    QLabel* m_net = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_assets = nullptr;
    QWidget* m_debts = nullptr;
    ListCard* m_tile = nullptr;
    QLabel* m_tileSubtitle = nullptr;
    NetWorth m_netWorth;
    double m_business = 0;
    bool m_loaded = false;
};

} // namespace rudo
