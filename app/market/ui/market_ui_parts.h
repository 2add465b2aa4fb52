#pragma once
// Pieces the market screens share: the texts of a product, the chips and their
// scrolling row, and the outlined and tonal buttons in the theme's colours.
#include "market/market_model.h"

#include <QColor>
#include <QScrollArea>
#include <QString>

class QEvent;
class QPushButton;
class QWidget;

namespace rudo {

// "brand · pack · category label", leaving out the empty ones.
QString marketProductSubtitle(const MarketProduct& product);
// "<formatMoneyDisplay(minPrice)>'den başlayan", or empty without a minimum.
QString marketProductPriceText(const MarketProduct& product);

// A checkable filter chip; restyleMarketChip gives it the colours in force.
QPushButton* marketChip(const QString& text, QWidget* parent);
void restyleMarketChip(QPushButton* chip);

// The outlined button ("Daha fazla göster") and the tonal one ("Firmaya git").
QPushButton* marketOutlinedButton(const QString& text, QWidget* parent);
void restyleMarketOutlinedButton(QPushButton* button);
QPushButton* marketTonalButton(const QString& text, const QString& glyph, QWidget* parent);
void restyleMarketTonalButton(QPushButton* button, const QString& glyph);

// A row of chips that scrolls sideways when the window is too narrow for it;
// its height follows the chips (and the scroll bar while one shows).
class MarketChipStrip : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fit();
};

// The green of a best choice, in the theme in force.
QColor marketGreen();

// The glyph when the icon font has it, else a close one that it has.
QString marketIconOr(const QString& wanted, const QString& close);

// Whether event is an application-wide change of palette or font that changed
// the appearance key (calcAppearanceKey); if so, stores the new key.
bool marketAppearanceChanged(const QEvent* event, QString& appearance);

} // namespace rudo
