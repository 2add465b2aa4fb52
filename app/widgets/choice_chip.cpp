/*
 * Makes the tool buttons used as chips: both kinds start from outlinedChip and share one base
 * style sheet, to which each adds its own state rules. Colours are read once, when the chip is
 * made. A choice chip passes through setChipSelected for its label, font and checked state.
 */
#include "widgets/choice_chip.h"

#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/style_helpers.h"

#include <QToolButton>

namespace rudo {

namespace {

// The colours in more must already be filled in, because arg runs on the base rule only.
QString outlinedChipSheet(const QString& outline, const QString& more)
{
    return QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; padding: 4px 10px;"
                          " background: transparent; color: %2; }")
               .arg(outline, rgb(AppTheme::current().scheme.onSurface))
           + more;
}

QToolButton* outlinedChip(const QString& key, QWidget* parent)
{
    auto* chip = new QToolButton(parent);
    chip->setObjectName(key);
    chip->setCursor(Qt::PointingHandCursor);
    return chip;
}

} // namespace

QToolButton* choiceChip(const QString& text, bool selected, const QString& key, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    QToolButton* chip = outlinedChip(key, parent);
    chip->setAccessibleName(text);
    // Keeps the bare text, so that setChipSelected can add or drop the tick without piling up
    // ticks.
    chip->setProperty("chipText", text);
    chip->setCheckable(true);
    chip->setStyleSheet(outlinedChipSheet(
        rgb(s.outline), QStringLiteral("QToolButton:checked { background: %1; color: %2; border-color: %1; }")
                            .arg(rgb(s.primaryContainer), rgb(s.onPrimaryContainer))));
    setChipSelected(chip, selected);
    return chip;
}

// A click flips the checked state by itself, but tick and font change only here. A chip without
// the chipText property would end up with no text.
void setChipSelected(QToolButton* chip, bool selected)
{
    const QString text = chip->property("chipText").toString();
    chip->setText(selected ? QStringLiteral("✓ ") + text : text);
    chip->setChecked(selected);
    TextScale::setFont(chip, 13, selected ? QFont::DemiBold : QFont::Normal);
}

QToolButton* actionChip(const QString& glyph, const QString& text, const QString& key, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    QToolButton* chip = outlinedChip(key, parent);
    chip->setText(text);
    chip->setIcon(MaterialIcons::icon(glyph, s.primary, scaled(16)));
    chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    TextScale::setFont(chip, 13);
    chip->setStyleSheet(outlinedChipSheet(
        rgb(s.outlineVariant), QStringLiteral("QToolButton:hover { background: %1; }").arg(rgba(s.primary, 0.08))));
    return chip;
}

} // namespace rudo
