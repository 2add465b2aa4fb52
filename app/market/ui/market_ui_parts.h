#pragma once
// Pieces the marketplace screens share: the texts of a product, the chip of a
// category filter, and the outlined and tonal buttons in the theme's colours.
#include "market/market_model.h"

#include <QString>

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

} // namespace rudo
