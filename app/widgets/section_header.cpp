/*
 * Shows a section title in upper case and keeps its colour in step with the theme. Palette events
 * lead to restyle, which reads the current scheme and sets a new style sheet only when the primary
 * colour has changed.
 */
#include "widgets/section_header.h"

#include "core/turkish_text.h"
#include "widgets/app_theme.h"

#include <QEvent>

namespace rudo {
namespace {
// Material's large label: 14 points; drawn bold.
constexpr double kSize = 14;
constexpr double kLetterSpacing = 0.8;
} // namespace

SectionHeader::SectionHeader(const QString& title, QWidget* parent) : QLabel(displayText(title), parent), m_title(title)
{
    setObjectName(QStringLiteral("sectionHeader"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setContentsMargins(16, 16, 16, 6);
    TextScale::setFont(this, kSize, QFont::Bold);
    // Letter spacing goes on after the scaled font is in place, because setting that font
    // afterwards would replace it.
    QFont f = font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, kLetterSpacing);
    setFont(f);
    restyle();
}

QString SectionHeader::displayText(const QString& title) { return turkishUpper(title); }

QFont SectionHeader::headerFont()
{
    QFont f = TextScale::font(kSize, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, kLetterSpacing);
    return f;
}

bool SectionHeader::event(QEvent* event)
{
    const auto type = event->type();
    if (type == QEvent::ApplicationPaletteChange || type == QEvent::PaletteChange)
        restyle();
    return QLabel::event(event);
}

void SectionHeader::restyle()
{
    const QString color = AppTheme::current().scheme.primary.name(QColor::HexRgb);
    if (color == m_color)
        return;
    // Stored before the style sheet is set: setting it can raise another palette change, and the
    // nested restyle must find the colour unchanged and return.
    m_color = color;
    setStyleSheet(QStringLiteral("color: %1;").arg(color));
}

} // namespace rudo
