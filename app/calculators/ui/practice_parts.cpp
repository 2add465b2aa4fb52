/*
 * Paints and wires the small controls that calculator pages are assembled from. The cards and the
 * switch read the theme colours on every paint, while glyph pixmaps are coloured once, when they
 * are made. In the compound rows the labels let the mouse through, so a click reaches the row or
 * header around them, which then flips the one button that holds the state. Callers should
 * therefore listen to that button, or to the card's own signal, and not track clicks. StretchRow
 * changes its direction from its resize event.
 */
#include "calculators/ui/practice_parts.h"

#include "calculators/ui/calc_screen_parts.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace rudo {
RowButton::RowButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Both hints come from the row's own layout; without one, the invalid QSize tells the parent
// layout that there is no preference.
QSize RowButton::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(); }
QSize RowButton::minimumSizeHint() const { return layout() ? layout()->minimumSize() : QSize(); }
// True only if something inside, such as a wrapping label, needs more height when narrower; the
// parent layout then asks heightForWidth() for the height at the width it gives.
bool RowButton::hasHeightForWidth() const { return layout() && layout()->hasHeightForWidth(); }
// -1 is Qt's value for a widget whose height does not depend on its width.
int RowButton::heightForWidth(int w) const { return layout() ? layout()->totalHeightForWidth(w) : -1; }

void RowButton::paintEvent(QPaintEvent*)
{
    // An idle row paints nothing, so the card behind it shows through.
    if (!hasFocus() && !underMouse())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = AppTheme::current().scheme.onSurface;
    // Focus wins over hover when both hold: 24 of 255 is about 9 % opacity, 12 about 5 %.
    c.setAlpha(hasFocus() ? 24 : 12);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(path, c);
}

PracticeCard::PracticeCard(QWidget* parent) : QFrame(parent) {}

void PracticeCard::paintEvent(QPaintEvent*)
{
    const ColorScheme& s = AppTheme::current().scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The 1-unit pen is centred on the path, so the half-unit inset keeps the whole outline inside
    // the widget; without it the outer half would be clipped.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(path, s.surfaceContainerLow);
    p.setPen(QPen(s.outlineVariant, 1));
    p.drawPath(path);
}

// The colours are taken once: the foreground goes into the icon pixmap and the label style sheets,
// the background into a member for painting. After a theme change the owner has to build a new
// card.
PracticeNoticeCard::PracticeNoticeCard(const QString& icon, const QString& heading, const QStringList& texts,
                                       const QColor& background, const QColor& foreground, QWidget* parent)
    : QFrame(parent), m_background(background), m_column(new QVBoxLayout), m_footer(new QVBoxLayout)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 12, 14, 12);
    outer->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    outer->addLayout(row);
    // Both member layouts start without a parent and are owned by the card once they are added to
    // its layouts; the footer sits outside the icon row, so its widgets start at the left margin
    // and not beside the icon.
    outer->addLayout(m_footer);
    const int px = calcIconSize(22);
    auto* mark = new QLabel(this);
    mark->setPixmap(MaterialIcons::pixmap(icon, px, foreground, mark->devicePixelRatioF()));
    mark->setFixedSize(px, px);
    row->addWidget(mark, 0, Qt::AlignTop);
    m_column->setSpacing(6);
    // name() gives #rrggbb without the alpha, so the labels match the icon only for an opaque
    // foreground.
    const QString colour = QStringLiteral("color: %1;").arg(foreground.name());
    if (!heading.isEmpty()) {
        QLabel* h = calcText(heading, 14, QFont::Bold);
        h->setObjectName(QStringLiteral("notice-heading"));
        h->setStyleSheet(colour);
        m_column->addWidget(h);
    }
    for (const QString& text : texts) {
        QLabel* t = calcText(text, 13);
        t->setStyleSheet(colour);
        m_column->addWidget(t);
    }
    row->addLayout(m_column, 1);
}

void PracticeNoticeCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // No outline is drawn here, so the fill can use the full rectangle without an inset.
    path.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(path, m_background);
}

PracticeSwitch::PracticeSwitch(QWidget* parent) : QAbstractButton(parent)
{
    // Being checkable is what makes a click or the space bar flip the state and emit toggled; the
    // class itself only paints.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PracticeSwitch::sizeHint() const { return {calcIconSize(48), calcIconSize(28)}; }

void PracticeSwitch::paintEvent(QPaintEvent*)
{
    const ColorScheme& s = AppTheme::current().scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 2-unit outline of the off state reaches one unit beyond the track, which this inset
    // leaves room for.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double r = track.height() / 2;
    p.setPen(isChecked() ? Qt::NoPen : QPen(s.outline, 2));
    p.setBrush(isChecked() ? s.primary : s.surfaceContainerHighest);
    p.drawRoundedRect(track, r, r);
    // The knob is larger when on. For a 48 by 28 widget the track is 46 by 26 and r is 13: on, an
    // 18-unit knob is centred at x = 34; off, a 14-unit knob at x = 14.
    const double knob = isChecked() ? track.height() - 8 : track.height() - 12;
    const double cx = isChecked() ? track.right() - r : track.left() + r;
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? s.onPrimary : s.outline);
    p.drawEllipse(QPointF(cx, track.center().y()), knob / 2, knob / 2);
    if (hasFocus()) {
        p.setPen(QPen(s.primary, 1, Qt::DotLine));
        // Without clearing the brush, the focus ring would be filled with the knob's colour and
        // cover the switch.
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    }
}

SwitchRow::SwitchRow(const QString& title, const QString& subtitle, bool on, QWidget* parent)
    : QWidget(parent), m_switch(new PracticeSwitch),
      m_subtitle(calcText(subtitle, 12, QFont::Normal, QStringLiteral("muted")))
{
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* heading = calcText(title, 15, QFont::Medium);
    // A label that took the mouse itself could keep the click from the row's handlers.
    heading->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(heading);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    // Set before any caller can connect to the switch, so the starting state is not reported as a
    // change.
    m_switch->setChecked(on);
    m_switch->setAccessibleName(title);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
}

bool SwitchRow::isOn() const { return m_switch->isChecked(); }

void SwitchRow::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    // A hidden label takes no space in the layout, so a row without a subtitle is only as tall as
    // its title or switch needs.
    m_subtitle->setVisible(!subtitle.isEmpty());
}

QString SwitchRow::subtitle() const { return m_subtitle->text(); }

// Accepting the left press makes Qt send the matching release here as well; other buttons are
// passed on to the parent.
void SwitchRow::mousePressEvent(QMouseEvent* event) { event->setAccepted(event->button() == Qt::LeftButton); }

void SwitchRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the row cancels the click, as on an ordinary button. A click on the switch
    // itself is handled there and does not arrive here, so it is not counted twice.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_switch->toggle();
}

TickRow::TickRow(const QString& text, bool checked, QWidget* parent)
    : QWidget(parent), m_box(new QCheckBox(this)), m_label(calcText(text, 13))
{
    m_box->setChecked(checked);
    m_box->setAccessibleName(text);
    m_label->setParent(this);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    // Aligned to the top so that the box stays beside the first line when the label wraps.
    row->addWidget(m_box, 0, Qt::AlignTop);
    row->addWidget(m_label, 1);
}

void TickRow::setText(const QString& text)
{
    m_label->setText(text);
    // The check box has no text of its own, so a screen reader depends on this name following the
    // label.
    m_box->setAccessibleName(text);
}

void TickRow::mousePressEvent(QMouseEvent* event) { event->setAccepted(event->button() == Qt::LeftButton); }

void TickRow::mouseReleaseEvent(QMouseEvent* event)
{
    // toggle() emits toggled but not clicked, so code that watches the box must connect to toggled
    // to notice clicks on the label.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_box->toggle();
}

// The header's checked state is the only record of whether the card is open; the body's visibility
// and the chevron are derived from it.
CollapsibleCard::CollapsibleCard(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), m_header(new RowButton(this)), m_title(calcText(title, 15, QFont::DemiBold)),
      m_chevron(new QLabel), m_body(new QWidget(this)), m_content(new QVBoxLayout(m_body))
{
    auto* column = new QVBoxLayout(this);
    // One unit is left free on each side so that the header and body do not cover the painted
    // outline.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    m_header->setCheckable(true);
    auto* headRow = new QHBoxLayout(m_header);
    headRow->setContentsMargins(14, 10, 10, 10);
    headRow->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_title);
    if (!subtitle.isEmpty()) {
        QLabel* sub = calcText(subtitle, 12, QFont::Normal, QStringLiteral("muted"));
        sub->setObjectName(QStringLiteral("card-subtitle"));
        sub->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(sub);
    }
    headRow->addLayout(texts, 1);
    m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    headRow->addWidget(m_chevron, 0, Qt::AlignVCenter);
    m_header->setAccessibleName(title);
    column->addWidget(m_header);
    m_content->setContentsMargins(14, 4, 14, 14);
    m_content->setSpacing(10);
    column->addWidget(m_body);
    m_body->setVisible(false);
    // A user's click and a call to setExpanded() both end up here. The body and chevron are
    // updated before the signal goes out, so a listener sees the card in its new state.
    connect(m_header, &QAbstractButton::toggled, this, [this](bool on) {
        m_body->setVisible(on);
        setExpanded(on);
        emit expandedChanged(on);
    });
    // The header is already unchecked, so this emits nothing and only gives the chevron its first
    // pixmap.
    setExpanded(false);
}

bool CollapsibleCard::isExpanded() const { return m_header->isChecked(); }

// On a closed card, setExpanded(true) checks the header; toggled calls this again, the states now
// match, and expandedChanged(true) is emitted once before the outer call repeats the same updates.
// Calling it with the current state emits nothing but redraws the chevron in the present theme
// colour.
void CollapsibleCard::setExpanded(bool expanded)
{
    if (m_header->isChecked() != expanded)
        m_header->setChecked(expanded); // comes back here through toggled
    m_body->setVisible(expanded);
    const int px = calcIconSize(24);
    m_chevron->setPixmap(MaterialIcons::pixmap(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                               px, AppTheme::current().scheme.onSurfaceVariant,
                                               m_chevron->devicePixelRatioF()));
    m_chevron->setFixedSize(px, px);
}

void CollapsibleCard::setTitle(const QString& title)
{
    m_title->setText(title);
    m_header->setAccessibleName(title);
}

void CollapsibleCard::paintEvent(QPaintEvent*)
{
    const ColorScheme& s = AppTheme::current().scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(path, s.surfaceContainerLow);
    p.setPen(QPen(s.outlineVariant, 1));
    p.drawPath(path);
}

StretchRow::StretchRow(const QList<QWidget*>& widgets, const QList<int>& stretches, int stackBelow, QWidget* parent)
    : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this)), m_widgets(widgets),
      m_stretches(stretches), m_stackBelow(stackBelow)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    for (int i = 0; i < widgets.size(); ++i) {
        // Proportions rule, not the widgets' own wishes.
        QSizePolicy policy = widgets[i]->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        widgets[i]->setSizePolicy(policy);
        // With the Ignored policy only the stretches count: 2 and 1 in a 308-unit row share the
        // 300 left after the 8-unit gap as 200 and 100, unless a widget has a fixed minimum width.
        // A widget without an entry in the list gets 1.
        m_layout->addWidget(widgets[i], stretches.value(i, 1));
    }
}

bool StretchRow::stacked() const { return m_layout->direction() == QBoxLayout::TopToBottom; }

// The widest single widget sets the minimum in both directions: 120 and 90 give 120. Side by side,
// the Ignored policy hides the widgets' minimum widths from the layout, so its own hint could be
// too narrow, while their sum could keep the row from ever shrinking far enough to stack.
QSize StretchRow::minimumSizeHint() const
{
    int width = 0;
    for (QWidget* w : m_widgets)
        width = std::max(width, w->minimumSizeHint().width());
    return {width, QWidget::minimumSizeHint().height()};
}

void StretchRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The limit itself still counts as wide: with stackBelow at 360, a width of 359 stacks and 360
    // does not.
    const auto direction = width() < m_stackBelow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // Ordinary resizes stop here; policies and stretches are touched only when the direction
    // flips.
    if (m_layout->direction() == direction)
        return;
    m_layout->setDirection(direction);
    for (int i = 0; i < m_widgets.size(); ++i) {
        QSizePolicy policy = m_widgets[i]->sizePolicy();
        // In a column the widgets use their normal width policy and stretch 0, because the
        // stretches are meant as shares of the width and would otherwise divide the height.
        // Turning back to a row restores both.
        policy.setHorizontalPolicy(direction == QBoxLayout::TopToBottom ? QSizePolicy::Preferred
                                                                        : QSizePolicy::Ignored);
        m_widgets[i]->setSizePolicy(policy);
        m_layout->setStretch(i, direction == QBoxLayout::TopToBottom ? 0 : m_stretches.value(i, 1));
    }
}

// The button is returned without a parent; adding it to a layout hands over ownership. Its glyph
// is a pixmap in the theme colour of the moment, so a theme change calls for a new button.
QPushButton* practiceFilledButton(const QString& glyph, const QString& text, const QString& key)
{
    auto* b = new QPushButton(text);
    b->setObjectName(key);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(40);
    TextScale::setFont(b, 14, QFont::DemiBold);
    const int px = calcIconSize(18);
    b->setIcon(QIcon(MaterialIcons::pixmap(glyph, px, AppTheme::current().scheme.onPrimary, b->devicePixelRatioF())));
    b->setIconSize(QSize(px, px));
    // The 20-unit radius is half the minimum height of 40, which gives fully round ends.
    b->setStyleSheet(QStringLiteral("QPushButton { background: palette(highlight); color: palette(highlighted-text);"
                                    " border: none; border-radius: 20px; padding: 8px 20px; }"));
    return b;
}

QPushButton* practiceTextButton(const QString& glyph, const QString& text, const QString& key)
{
    auto* b = new QPushButton(text);
    b->setObjectName(key);
    b->setCursor(Qt::PointingHandCursor);
    b->setFlat(true);
    b->setMinimumHeight(36);
    TextScale::setFont(b, 14, QFont::DemiBold);
    const int px = calcIconSize(18);
    b->setIcon(QIcon(MaterialIcons::pixmap(glyph, px, AppTheme::current().scheme.primary, b->devicePixelRatioF())));
    b->setIconSize(QSize(px, px));
    // Left alignment keeps the glyph and text at the start when a layout stretches the button.
    b->setStyleSheet(QStringLiteral("QPushButton { color: palette(highlight); border: none; padding: 6px 12px;"
                                    " text-align: left; }"));
    return b;
}

QAbstractButton* practiceIconButton(const QString& glyph, const QString& tooltip, const QString& key)
{
    auto* b = new QToolButton;
    b->setObjectName(key);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    const int px = calcIconSize(22);
    b->setIcon(
        QIcon(MaterialIcons::pixmap(glyph, px, AppTheme::current().scheme.onSurfaceVariant, b->devicePixelRatioF())));
    b->setIconSize(QSize(px, px));
    return b;
}

void acceptOnlyAmountCharacters(QLineEdit* edit)
{
    // Only the characters are checked, not the number: an empty field and "1,,2" both pass, so the
    // text still has to be parsed. The line edit owns the validator.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), edit));
}

} // namespace rudo
