#pragma once
// "Ürün teklifleri": one product's offers from every provider, the cheapest
// available first, each with the way to the firm's page. The offers load once
// when the screen opens; an answer that finds the screen gone is dropped.
#include "market/market_model.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QFrame>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace rudo {

class MarketRegistry;

class PazaryeriUrunScreen : public QWidget {
    Q_OBJECT
public:
    PazaryeriUrunScreen(MarketProduct product, MarketRegistry& registry, QWidget* parent = nullptr);
    ~PazaryeriUrunScreen() override;

    static QString title();

    const MarketProduct& product() const;
    // None until the offers arrived.
    const std::optional<std::vector<MarketOffer>>& offers() const;

    // "Firmaya git": the sample explanation when the offer has no usable link,
    // else the click is logged and the browser asked to open the firm's page.
    QCoro::Task<> goToFirm(MarketOffer offer);

protected:
    bool event(QEvent* event) override;

private:
    struct State;
    QCoro::Task<> load();
    void render();

    std::unique_ptr<State> d;
};

// One offer: the seller with the cheapest badge and the sample tag, the unit
// price, the difference to the cheapest, availability, minimum and delivery,
// and "Firmaya git". Object name "market-offer-<providerId>-<seller>".
class MarketOfferCard : public QFrame {
    Q_OBJECT
public:
    MarketOfferCard(const MarketOffer& offer, bool cheapest, bool sample, std::optional<double> difference,
                    QWidget* parent = nullptr);

    bool isCheapest() const { return m_cheapest; }
    QLabel* priceLabel() const { return m_price; }
    // "En ucuzdan … pahalı", or nullptr without a difference.
    QLabel* differenceLabel() const { return m_difference; }
    QLabel* detailLabel() const { return m_detail; }
    QPushButton* firmButton() const { return m_firm; }
    // The colours in force (after a change of theme).
    void restyle();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_cheapest;
    bool m_outOfStock;
    QLabel* m_seller;
    QLabel* m_badge = nullptr;
    QLabel* m_price;
    QLabel* m_difference = nullptr;
    QLabel* m_detail;
    QPushButton* m_firm;
};

// "Örnek teklif": why a sample offer leads nowhere. Object name
// "market-sample-offer-dialog".
class SampleOfferDialog : public QDialog {
    Q_OBJECT
public:
    explicit SampleOfferDialog(QWidget* parent = nullptr);
    QPushButton* okButton() const { return m_ok; }

private:
    QPushButton* m_ok;
};

} // namespace rudo
