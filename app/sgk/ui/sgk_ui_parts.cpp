/*
 * Builds the colours and small widgets of the SGK screens from the theme in force at the moment of
 * each call. Nothing is cached, and the style sheets hold finished colour values, so a card or
 * divider made before a theme change keeps its old tones until it is built again.
 */
#include "sgk/ui/sgk_ui_parts.h"

#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/style_helpers.h"

#include <QLabel>
#include <QToolButton>

namespace rudo {

// The lighter tone goes on a dark background, the deeper one on a light background. QColor reads
// the six digits as opaque RGB.
QColor sgkGreen() { return AppTheme::current().isDark() ? QColor(0x81C784) : QColor(0x388E3C); }

QColor sgkOrange() { return AppTheme::current().isDark() ? QColor(0xFFB74D) : QColor(0xEF6C00); }

QColor sgkError() { return AppTheme::current().scheme.error; }

QColor sgkPrimary() { return AppTheme::current().scheme.primary; }

QColor sgkMuted() { return AppTheme::current().scheme.onSurfaceVariant; }

QFrame* sgkCard(QWidget* parent, const QColor& fill)
{
    auto* card = new QFrame(parent);
    // Styled by a property, so that callers may name the card.
    card->setProperty("sgkCard", true);
    // The default QColor is invalid, which here means that no tint was asked for.
    const QColor bg = fill.isValid() ? fill : AppTheme::current().scheme.surfaceContainerLow;
    // The selector matches the property, so labels inside the card, themselves QFrames, get no
    // background from it.
    card->setStyleSheet(
        QStringLiteral("QFrame[sgkCard=\"true\"] { background: %1; border-radius: 12px; }").arg(rgb(bg)));
    return card;
}

QLabel* sgkLabel(const QString& text, double size, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    auto* label = plainLabel(text, size, parent, weight);
    // An invalid colour leaves the one plainLabel gave.
    if (color.isValid())
        setTextColor(label, color);
    return label;
}

QLabel* sgkIcon(const QString& glyph, int size, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    showIcon(label, glyph, size, color);
    return label;
}

QToolButton* sgkIconButton(const QString& glyph, const QColor& color, const QString& tooltip, const QString& key,
                           QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(key);
    b->setAutoRaise(true);
    b->setIcon(MaterialIcons::icon(glyph, color, scaled(22)));
    b->setIconSize(QSize(scaled(22), scaled(22)));
    b->setToolTip(tooltip);
    // The button has no text, so screen readers need the tooltip as its name.
    b->setAccessibleName(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QFrame* sgkDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(rgb(AppTheme::current().scheme.outlineVariant)));
    return line;
}

} // namespace rudo
