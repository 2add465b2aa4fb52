/*
 * Turns a product into display texts and makes the buttons and chip strip of the market screens. A
 * button's maker sets what stays fixed and then calls its restyle function, which writes the
 * theme's colours into the style sheet as plain values. A change of theme therefore needs another
 * restyle call, and marketAppearanceChanged() tells a widget when its look is out of date. The
 * chip strip looks after its own height by listening for layout, font and size events.
 */
#include "market/ui/market_ui_parts.h"

#include "calculators/ui/calc_screen_parts.h"
#include "core/money_format.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/style_helpers.h"

#include <QEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>

namespace rudo {

QString marketProductSubtitle(const MarketProduct& product)
{
    QStringList parts;
    if (!product.brand.isEmpty())
        parts << product.brand;
    if (!product.pack.isEmpty())
        parts << product.pack;
    // The category is added without a test, so the subtitle has at least this part. A product with
    // no brand and the pack "20 tablet" gives "20 tablet · " and the category label.
    parts << marketCategoryLabel(product.category);
    return parts.join(QStringLiteral(" · "));
}

QString marketProductPriceText(const MarketProduct& product)
{
    if (!product.minPrice)
        return {};
    return formatMoneyDisplay(*product.minPrice) + QStringLiteral("'den başlayan");
}

QPushButton* marketChip(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setCheckable(true);
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    TextScale::setFont(b, 13, QFont::Medium);
    restyleMarketChip(b);
    return b;
}

void restyleMarketChip(QPushButton* chip)
{
    const ColorScheme& s = AppTheme::current().scheme;
    // The checked rule stands after the hover rule. Both are equally specific and the later one
    // wins, so a checked chip keeps its container colour under the mouse.
    chip->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                                       " border-radius: 8px; padding: 6px 12px; }"
                                       "QPushButton:hover { background: %5; }"
                                       "QPushButton:checked { color: %3; background: %4; border-color: %4; }")
                            .arg(rgb(s.onSurfaceVariant), rgb(s.outline), rgb(s.onPrimaryContainer),
                                 rgb(s.primaryContainer), rgba(s.onSurface, 0.06)));
}

QPushButton* marketOutlinedButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    TextScale::setFont(b, 14, QFont::Medium);
    restyleMarketOutlinedButton(b);
    return b;
}

void restyleMarketOutlinedButton(QPushButton* button)
{
    const ColorScheme& s = AppTheme::current().scheme;
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                                         " border-radius: 17px; padding: 8px 24px; }"
                                         "QPushButton:hover { background: %3; }"
                                         "QPushButton:disabled { color: %4; border-color: %4; }")
                              .arg(rgb(s.primary), rgb(s.outline), rgba(s.primary, 0.08), rgba(s.onSurface, 0.38)));
}

QPushButton* marketTonalButton(const QString& text, const QString& glyph, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    TextScale::setFont(b, 14, QFont::Medium);
    restyleMarketTonalButton(b, glyph);
    return b;
}

// The glyph is needed again at each restyle because the icon is drawn in a theme colour and cannot
// be recoloured afterwards. The hover colour scales the three channels by 0.94, so 200 becomes
// 188: a little darker in the same hue.
void restyleMarketTonalButton(QPushButton* button, const QString& glyph)
{
    const ColorScheme& s = AppTheme::current().scheme;
    const int icon = scaled(18);
    button->setIcon(MaterialIcons::icon(glyph, s.onPrimaryContainer, icon));
    button->setIconSize(QSize(icon, icon));
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: none;"
                       " border-radius: 17px; padding: 8px 18px 8px 14px; }"
                       "QPushButton:hover { background: %3; }")
            .arg(rgb(s.onPrimaryContainer), rgb(s.primaryContainer),
                 rgb(QColor::fromRgbF(s.primaryContainer.redF() * 0.94, s.primaryContainer.greenF() * 0.94,
                                      s.primaryContainer.blueF() * 0.94))));
}

bool MarketChipStrip::event(QEvent* e)
{
    // The base class goes first, so that the viewport already has its new width when fit()
    // compares it with the chips.
    const bool result = QScrollArea::event(e);
    if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::ApplicationFontChange || e->type() == QEvent::Resize)
        fit();
    return result;
}

// QScrollArea filters the events of the widget it holds. A chip added to the row, or one whose
// size hint changes, shows up here as a layout request of the row.
bool MarketChipStrip::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == widget() && e->type() == QEvent::LayoutRequest)
        fit();
    return QScrollArea::eventFilter(watched, e);
}

// Sets the height from the row's size hint and makes room for the scroll bar when the chips are
// wider than the viewport. Chips 500 wide and 34 high in a 400 px viewport with a 14 px bar give
// 34 + 14 + 4 = 52; in a 600 px viewport they give 34.
void MarketChipStrip::fit()
{
    if (!widget())
        return;
    const QSize content = widget()->sizeHint();
    const bool scrolls = content.width() > viewport()->width();
    const int height = content.height() + (scrolls ? horizontalScrollBar()->sizeHint().height() + 4 : 0);
    // setFixedHeight() brings a resize event and with it another fit(). The comparison ends that
    // round, since maximumHeight() then holds the height just set.
    if (height != maximumHeight())
        setFixedHeight(height);
}

QColor marketGreen() { return AppTheme::current().isDark() ? QColor(0x81C784) : QColor(0x388E3C); }

QString marketIconOr(const QString& wanted, const QString& close)
{
    // The fallback is returned without a look at the font, so the caller must pass a name that has
    // a glyph.
    return MaterialIcons::hasGlyph(MaterialIcons::resolve(wanted)) ? wanted : close;
}

bool marketAppearanceChanged(const QEvent* event, QString& appearance)
{
    const auto type = event->type();
    // One change of theme can arrive as several events. Comparing the key makes the first one
    // count and the rest return false, so a screen restyles once.
    if ((type != QEvent::ApplicationPaletteChange && type != QEvent::ApplicationFontChange)
        || calcAppearanceKey() == appearance)
        return false;
    appearance = calcAppearanceKey();
    return true;
}

} // namespace rudo
