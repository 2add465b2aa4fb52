/*
 * A focusable frame that acts as one button: presses reported by PressState and the Space, Return
 * and Enter keys all emit clicked(). restyle() applies the sheet from fieldStyleSheet() and
 * redraws the icon, and after its first call each palette change runs it again.
 */
#include "widgets/tap_field_frame.h"

#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/press_state.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace rudo {

TapFieldFrame::TapFieldFrame(const QString& glyph, int iconSize, QWidget* parent)
    : QFrame(parent), m_glyph(glyph), m_iconSize(iconSize), m_row(new QHBoxLayout(this)), m_icon(new QLabel(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
    new PressState(this, [this] { emit clicked(); });
    m_row->setSpacing(8);
    m_row->addWidget(m_icon, 0, Qt::AlignVCenter);
}

void TapFieldFrame::restyle()
{
    m_styled = true;
    const QString css = fieldStyleSheet();
    // Setting a sheet changes the palette again: only a new look is applied.
    if (styleSheet() != css)
        setStyleSheet(css);
    m_icon->setPixmap(
        MaterialIcons::pixmap(m_glyph, m_iconSize, AppTheme::current().scheme.onSurfaceVariant, devicePixelRatioF()));
}

void TapFieldFrame::setIconShown(bool shown) { m_icon->setVisible(shown); }

void TapFieldFrame::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit clicked();
        // Returns without the base class, so the key stays accepted and does not go on to the
        // parent.
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void TapFieldFrame::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // Palette changes before the first restyle() are passed over, so the look is not applied until
    // restyle() has been called once.
    if (event->type() == QEvent::PaletteChange && m_styled)
        restyle();
}

} // namespace rudo
