/*
 * Builds small widgets, two of which adapt while they are on screen. The button renews its style
 * sheet and icon when the appearance key differs from the one it last used, and the row chooses
 * its direction again on a resize or a layout request. Both compare with the state in force before
 * they act, because setting a style sheet or a direction can raise further events that lead back
 * here.
 */
#include "calculators/ui/growth_ui_parts.h"

#include "calculators/ui/calc_screen_parts.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"

#include <QEvent>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace rudo {

OutlinedIconButton::OutlinedIconButton(const QString& icon, const QString& text, QWidget* parent)
    : QPushButton(text, parent), m_icon(icon)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    TextScale::setFont(this, 14, QFont::DemiBold);
    restyle();
}

void OutlinedIconButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    const auto type = event->type();
    if ((type == QEvent::PaletteChange || type == QEvent::FontChange) && calcAppearanceKey() != m_appearance)
        restyle();
}

void OutlinedIconButton::restyle()
{
    // The key is stored before the style sheet is set: setStyleSheet can itself raise a font or
    // palette change, and changeEvent then finds equal keys and stops instead of calling restyle
    // again.
    m_appearance = calcAppearanceKey();
    const ColorScheme& s = AppTheme::current().scheme;
    setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                 " border-radius: 20px; padding: 9px 16px; text-align: center; }"
                                 "QPushButton:hover { background: rgba(%3, %4, %5, 20); }")
                      .arg(s.primary.name(), s.outline.name())
                      .arg(s.primary.red())
                      .arg(s.primary.green())
                      .arg(s.primary.blue()));
    const int px = calcIconSize(18);
    setIcon(QIcon(MaterialIcons::pixmap(m_icon, px, s.primary, devicePixelRatioF())));
    setIconSize(QSize(px, px));
}

RadioOption::RadioOption(const QString& label, const QString& subtitle, QWidget* parent)
    : QWidget(parent), m_radio(new QRadioButton(label, this)),
      m_subtitle(calcText(subtitle, 12, QFont::Normal, QStringLiteral("muted"), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(0);
    TextScale::setFont(m_radio, 14);
    m_radio->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_radio);
    // Under the label, past the indicator.
    m_subtitle->setContentsMargins(26, 0, 0, 0);
    column->addWidget(m_subtitle);
    m_subtitle->setVisible(false);
}

void RadioOption::setSubtitleShown(bool shown) { m_subtitle->setVisible(shown); }

AdaptiveRow::AdaptiveRow(int spacing, QWidget* parent)
    : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
}

void AdaptiveRow::addWidget(QWidget* widget)
{
    m_items << widget;
    m_layout->addWidget(widget, 1);
}

bool AdaptiveRow::inRow() const { return m_layout->direction() == QBoxLayout::LeftToRight; }

// With the sum of the items as its least width, a parent layout would not shrink the row far
// enough for arrange to stack it.
QSize AdaptiveRow::minimumSizeHint() const
{
    // As narrow as the stacked form; as high as the form in use.
    int width = 0;
    for (QWidget* item : m_items)
        width = std::max(width, item->minimumSizeHint().width());
    return {width, QWidget::minimumSizeHint().height()};
}

bool AdaptiveRow::event(QEvent* event)
{
    // A child's text (and so its natural width) changed.
    if (event->type() == QEvent::LayoutRequest)
        arrange(width());
    return QWidget::event(event);
}

void AdaptiveRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(width());
}

// Items 100, 120 and 80 wide with a spacing of 12 need 2 * 12 + 300 = 324: a width of 324 keeps
// them side by side, 323 stacks them. The max keeps an empty row from counting a negative gap. The
// direction is set only when it differs, as setting it asks for a new layout, which comes back
// through event.
void AdaptiveRow::arrange(int width)
{
    int needed = std::max(0, int(m_items.size()) - 1) * m_layout->spacing();
    for (QWidget* item : m_items)
        needed += item->sizeHint().width();
    const auto direction = width >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_layout->direction() != direction)
        m_layout->setDirection(direction);
}

} // namespace rudo
