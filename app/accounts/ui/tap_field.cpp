#include "accounts/ui/tap_field.h"

#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/press_state.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace rudo {

TapField::TapField(const QString& iconName, int iconSize, QWidget* parent)
    : QFrame(parent), m_iconName(iconName), m_iconSize(iconSize), m_text(new QLabel(this)), m_icon(new QLabel(this))
{
    setProperty("tapField", true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
    new PressState(this, [this] { emit clicked(); });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 12, 12, 12);
    layout->setSpacing(8);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    TextScale::setFont(m_text, 16);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    restyle();
}

void TapField::setText(const QString& text)
{
    m_text->setText(text);
    setAccessibleDescription(text);
}

QString TapField::text() const { return m_text->text(); }

void TapField::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit clicked();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void TapField::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void TapField::restyle()
{
    // The look of the filled text fields of the application style sheet.
    const ColorScheme& s = AppTheme::current().scheme;
    const QString css = QStringLiteral("QFrame[tapField=\"true\"] { background: %1; border: 2px solid transparent;"
                                       " border-radius: 12px; }"
                                       "QFrame[tapField=\"true\"]:focus { border-color: %2; }"
                                       "QFrame[tapField=\"true\"] QLabel { color: %3; background: transparent; }")
                            .arg(s.surfaceContainerHighest.name(), s.primary.name(), s.onSurface.name());
    // Setting a sheet changes the palette again: only a new look is applied.
    if (styleSheet() != css)
        setStyleSheet(css);
    m_icon->setPixmap(MaterialIcons::pixmap(m_iconName, m_iconSize, s.onSurfaceVariant, devicePixelRatioF()));
}

} // namespace rudo
