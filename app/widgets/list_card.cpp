/*
 * Builds one tappable card from an avatar, a column of texts and an optional widget at the end of
 * the row. The constructor splits the title into code and rest and lays out the fixed parts; the
 * setters then add to that layout or replace widgets in it. Mouse clicks come through PressState
 * and keys through keyPressEvent(), and both end in tapped(). Hover, focus and press only change
 * the tint that paintEvent() lays over the background.
 */
#include "widgets/list_card.h"

#include "core/code_title.h"
#include "widgets/app_theme.h"
#include "widgets/elided_label.h"
#include "widgets/material_icons.h"
#include "widgets/press_state.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace rudo {
namespace {

constexpr double kTitleSize = 15;
constexpr double kCodeSize = 13;
constexpr double kSubtitleSize = 12;

// The icon at 18 points in the colour, on a disc of the colour at 15 %.
class Avatar : public QWidget {
public:
    Avatar(const QString& icon, const QColor& color, QWidget* parent) : QWidget(parent), m_icon(icon), m_color(color)
    {
        setFixedSize(2 * ListCard::kAvatarRadius, 2 * ListCard::kAvatarRadius);
        setAccessibleName(MaterialIcons::resolve(icon));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor disc = m_color;
        disc.setAlphaF(0.15);
        p.setPen(Qt::NoPen);
        p.setBrush(disc);
        p.drawEllipse(rect());
        const int size = 18;
        // The glyph is rendered for the screen's pixel ratio but placed in logical pixels: on the
        // 36-pixel disc it starts at (36 - 18) / 2 = 9.
        const QPixmap glyph = MaterialIcons::pixmap(m_icon, size, m_color, devicePixelRatioF());
        p.drawPixmap((width() - size) / 2, (height() - size) / 2, glyph);
    }

private:
    QString m_icon;
    QColor m_color;
};

// The title on one line: the code (when there is one) in bold in the primary
// colour, then the rest; cut with an ellipsis where it does not fit.
class TitleLine : public QWidget {
public:
    TitleLine(QString code, QString text, QWidget* parent)
        : QWidget(parent), m_code(std::move(code)), m_text(std::move(text))
    {
        // With a code, the bold belongs to the code and the rest is set in normal weight; without
        // one, the whole title is semi-bold.
        TextScale::setFont(this, kTitleSize, m_code.isEmpty() ? QFont::DemiBold : QFont::Normal);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // Counts the code in its own font plus one space of the title font, the same gap paintEvent()
    // leaves. A narrower sum would elide a title that has room.
    QSize sizeHint() const override
    {
        const QFontMetrics text(font());
        int w = text.horizontalAdvance(m_text);
        if (!m_code.isEmpty())
            w += QFontMetrics(codeFont()).horizontalAdvance(m_code) + text.horizontalAdvance(QLatin1Char(' '));
        return {w, lineHeight()};
    }
    // A minimum width of 0 lets the layout squeeze the line, and paintEvent() then shortens the
    // text.
    QSize minimumSizeHint() const override { return {0, lineHeight()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QFontMetrics textMetrics(font());
        const QFontMetrics codeMetrics(codeFont());
        // Both parts stand on one baseline, placed by the larger ascent, so the smaller code does
        // not float above the title.
        const int ascent = std::max(textMetrics.ascent(), m_code.isEmpty() ? 0 : codeMetrics.ascent());
        const int baseline = (height() - lineHeight()) / 2 + ascent;
        int x = 0;
        if (!m_code.isEmpty()) {
            // The code has first claim on the width and the rest gets what remains. When the code
            // fills the line, the rest is not drawn at all.
            const QString code = codeMetrics.elidedText(m_code, Qt::ElideRight, width());
            p.setFont(codeFont());
            p.setPen(AppTheme::current().scheme.primary);
            p.drawText(x, baseline, code);
            x += codeMetrics.horizontalAdvance(code) + textMetrics.horizontalAdvance(QLatin1Char(' '));
        }
        if (x >= width())
            return;
        p.setFont(font());
        p.setPen(AppTheme::current().scheme.onSurface);
        p.drawText(x, baseline, textMetrics.elidedText(m_text, Qt::ElideRight, width() - x));
    }

private:
    // Weight 800 at 13 points, scaled with the title's own size.
    QFont codeFont() const
    {
        QFont f = font();
        // Derived from the current font so that the code follows the title's scaling: a title at
        // 18 points gives 18 * 13 / 15 = 15.6.
        f.setPointSizeF(f.pointSizeF() * kCodeSize / kTitleSize);
        f.setWeight(QFont::ExtraBold);
        return f;
    }
    int lineHeight() const
    {
        // The code font counts only when there is a code, as in the ascent above; the two must
        // agree for the text to sit centred.
        return std::max(QFontMetrics(font()).height(), m_code.isEmpty() ? 0 : QFontMetrics(codeFont()).height());
    }

    QString m_code;
    QString m_text;
};

} // namespace

ListCard::ListCard(const QString& icon, const QColor& color, const QString& title, const QString& subtitle,
                   std::optional<int> rowPosition, QWidget* parent)
    : QFrame(parent), m_title(title), m_titleText(title), m_rowPosition(rowPosition),
      m_press(new PressState(this, [this] { emit tapped(); }))
{
    setObjectName(QStringLiteral("listCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without a split, m_code stays empty and m_titleText keeps the whole title from the
    // initializer list.
    if (const auto split = splitCodeTitle(title)) {
        m_code = split->code;
        m_titleText = split->text;
    }

    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(16, 8, 12, 8);
    m_row->setSpacing(16);
    m_row->addWidget(new Avatar(icon, color, this), 0, Qt::AlignVCenter);

    m_texts = new QVBoxLayout;
    m_texts->setSpacing(2);
    m_titleLine = new TitleLine(m_code, m_titleText, this);
    m_texts->addWidget(m_titleLine);
    if (!subtitle.isEmpty()) {
        m_subtitle = new ElidedLabel(subtitle, this);
        TextScale::setFont(m_subtitle, kSubtitleSize);
        m_subtitle->setTextColor(AppTheme::current().scheme.outline);
        m_texts->addWidget(m_subtitle);
    }
    // The stretch of 1 gives the texts the spare width, which pushes a trailing widget to the end
    // of the row.
    m_row->addLayout(m_texts, 1);
}

// Each call appends below what is there, so a second extra does not replace the first. Null is
// ignored.
void ListCard::setExtra(QWidget* extra)
{
    if (!extra)
        return;
    extra->setParent(this);
    m_texts->addWidget(extra);
}

void ListCard::setTitleView(QWidget* view)
{
    if (!view)
        return;
    view->setParent(this);
    // replaceWidget() hands back the layout item of the old widget, which the caller must delete;
    // the widget itself is deleted separately. m_titleLine then points at the new view, so a later
    // call can replace that one in turn.
    delete m_texts->replaceWidget(m_titleLine, view);
    delete m_titleLine;
    m_titleLine = view;
}

void ListCard::setTrailing(QWidget* trailing)
{
    // deleteLater() keeps the old widget alive until the event loop runs again, so a handler of
    // its own signal may call this. Null just takes the trailing widget away.
    if (m_trailing)
        m_trailing->deleteLater();
    m_trailing = trailing;
    if (!trailing)
        return;
    trailing->setParent(this);
    m_row->addWidget(trailing, 0, Qt::AlignVCenter);
}

QColor ListCard::background() const
{
    const ColorScheme& s = AppTheme::current().scheme;
    // Position 0 gets the surface colour, position 1 the lower tone, and no position the lower
    // tone as well.
    return m_rowPosition && *m_rowPosition % 2 == 0 ? s.surface : s.surfaceContainerLow;
}

void ListCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(background());
    p.drawRoundedRect(rect(), 12, 12);
    if (m_hovered || hasFocus()) {
        QColor ink = AppTheme::current().scheme.onSurface;
        // The stronger tint needs hover or focus too, because a press alone does not enter this
        // branch.
        ink.setAlphaF(m_press->isPressed() ? 0.10 : 0.05);
        p.setBrush(ink);
        p.drawRoundedRect(rect(), 12, 12);
    }
}

void ListCard::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit tapped();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void ListCard::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QFrame::enterEvent(event);
}

void ListCard::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QFrame::leaveEvent(event);
}

} // namespace rudo
