/*
 * Shows a chosen value or prompt in a tappable frame whose icon and row come from TapFieldFrame.
 * The label is placed into that row, and the style sheet is built from the current colour scheme.
 */
#include "accounts/ui/tap_field.h"

#include "widgets/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace rudo {

TapField::TapField(const QString& iconName, int iconSize, QWidget* parent)
    : TapFieldFrame(iconName, iconSize, parent), m_text(new QLabel(this))
{
    setProperty("tapField", true);
    row()->setContentsMargins(14, 12, 12, 12);
    // Plain text keeps characters such as < in a value from being read as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    TextScale::setFont(m_text, 16);
    // Index 0 puts the text before the icon, and the stretch gives it the remaining width.
    row()->insertWidget(0, m_text, 1);
    restyle();
}

void TapField::setText(const QString& text)
{
    m_text->setText(text);
    setAccessibleDescription(text);
}

QString TapField::text() const { return m_text->text(); }

QString TapField::fieldStyleSheet() const
{
    // The look of the filled text fields of the application style sheet, the
    // error frame (setFieldError) included.
    const ColorScheme& s = AppTheme::current().scheme;
    // The transparent border reserves its 2 px, so focus does not shift the content. The error
    // rule weighs the same as the focus rule and wins by coming later.
    return QStringLiteral("QFrame[tapField=\"true\"] { background: %1; border: 2px solid transparent;"
                          " border-radius: 12px; }"
                          "QFrame[tapField=\"true\"]:focus { border-color: %2; }"
                          "QFrame[tapField=\"true\"][fieldError=\"true\"] { border-color: %4; }"
                          "QFrame[tapField=\"true\"] QLabel { color: %3; background: transparent; }")
        .arg(s.surfaceContainerHighest.name(), s.primary.name(), s.onSurface.name(), s.error.name());
}

} // namespace rudo
