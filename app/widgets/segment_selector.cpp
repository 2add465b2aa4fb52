/*
 * Presents a set of exclusive choices as joined buttons, in a row when they fit and stacked when
 * they don't. A click travels from the button group to the callback, while a resize goes through
 * arrange, which flips the layout's direction and then calls restyle. restyle derives corners,
 * borders, colours and icons from that direction and the theme, so it has to run after either
 * changes. The buttons paint their own label and icon and leave only the frame and background to
 * the style.
 */
#include "widgets/segment_selector.h"

#include "widgets/app_theme.h"
#include "widgets/material_icons.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace rudo {
namespace {

// What the look depends on: the theme's colours and the text scale.
QString appearanceKey()
{
    // Gives a string such as "#336699#ffffff1.2". restyle stores it and changeEvent compares
    // against it to skip events that leave the look as it is.
    const AppTheme& theme = AppTheme::current();
    return theme.scheme.primary.name() + theme.scheme.surface.name() + QString::number(TextScale::factor());
}

// At a text scale of 1.5, a size of 18 becomes 27.
int iconSize(int size) { return int(std::lround(size * TextScale::factor())); }

// A segment whose icon and label stand centred together (a styled tool
// button would put them at the left edge).
class SegmentButton : public QToolButton {
public:
    // Written by restyle and used by paintEvent, which draws the label itself and so doesn't get
    // the style sheet's text colour.
    QColor textColour;
    QColor checkedTextColour;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        const QString label = opt.text;
        const QIcon glyph = opt.icon;
        // With text and icon removed, the style draws only the background and border, and the
        // content is painted over them below.
        opt.text.clear();
        opt.icon = QIcon();
        p.drawComplexControl(QStyle::CC_ToolButton, opt);
        // This is the button's own iconSize, set in restyle, not the scaling function above.
        const QSize glyphSize = glyph.isNull() ? QSize(0, 0) : iconSize();
        const int gap = glyph.isNull() ? 0 : 8;
        const QFontMetrics metrics(font());
        const int textWidth = metrics.horizontalAdvance(label);
        // In a button 200 wide with an 18 pixel icon, a gap of 8 and text of 60, the group starts
        // at (200 - 86) / 2 = 57 and the label at 83. When the content is wider than the button it
        // starts at the left edge, so only its end is cut.
        int x = std::max(0, (width() - glyphSize.width() - gap - textWidth) / 2);
        if (!glyph.isNull()) {
            const QPixmap pm = glyph.pixmap(glyphSize, devicePixelRatioF(), QIcon::Normal,
                                            isChecked() ? QIcon::On : QIcon::Off);
            p.drawPixmap(x, (height() - glyphSize.height()) / 2, pm);
            x += glyphSize.width() + gap;
        }
        p.setPen(isChecked() ? checkedTextColour : textColour);
        p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, label);
    }
};

} // namespace

SegmentSelector::SegmentSelector(const QList<Segment>& segments, int selected, std::function<void(int)> onChosen,
                                 QWidget* parent)
    : QWidget(parent), m_row(new QBoxLayout(QBoxLayout::LeftToRight, this)), m_group(new QButtonGroup(this)),
      m_onChosen(std::move(onChosen)), m_selected(selected)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_group->setExclusive(true);
    for (int i = 0; i < segments.size(); ++i) {
        auto* button = new SegmentButton;
        button->setParent(this);
        button->setText(segments[i].label);
        button->setCheckable(true);
        button->setChecked(i == selected);
        button->setCursor(Qt::PointingHandCursor);
        button->setToolButtonStyle(segments[i].icon.isEmpty() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        TextScale::setFont(button, 14, QFont::Medium);
        // The id is the segment's index, which is what idClicked and checkedId report later.
        m_group->addButton(button, i);
        m_row->addWidget(button, 1);
        m_buttons << button;
        m_icons << segments[i].icon;
    }
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        // The group has already checked the button; the choice runs only on a change.
        if (m_selected == id)
            return;
        // Set before the callback runs, so a setSelected made inside it isn't overwritten
        // afterwards.
        m_selected = id;
        if (m_onChosen)
            m_onChosen(id);
    });
    restyle();
}

// Comes from the group, so it is -1 while no segment is checked.
int SegmentSelector::selected() const { return m_group->checkedId(); }

void SegmentSelector::setSelected(int index)
{
    if (QToolButton* b = button(index))
        b->setChecked(true);
    // setChecked doesn't emit idClicked, so a selection made in code never runs the callback.
    // Keeping m_selected in step makes a later click on this same segment count as no change.
    m_selected = index;
}

bool SegmentSelector::stacked() const { return m_row->direction() == QBoxLayout::TopToBottom; }

// The row's own minimum would be the widths of the segments added together. A parent layout would
// then never make the selector narrow enough for arrange to switch to the stack.
QSize SegmentSelector::minimumSizeHint() const
{
    // As narrow as the stacked form: the widest segment; as high as the form in use.
    int width = 0;
    for (QToolButton* b : m_buttons)
        width = std::max(width, b->sizeHint().width());
    return {width, QWidget::minimumSizeHint().height()};
}

void SegmentSelector::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(width());
}

void SegmentSelector::arrange(int width)
{
    int needed = 0;
    for (QToolButton* b : m_buttons)
        needed += b->sizeHint().width();
    // Three segments of 100 stay in a row at 300 and stack at 299.
    const auto direction = width >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_row->direction() == direction)
        return;
    m_row->setDirection(direction);
    // Must follow setDirection, because restyle asks stacked() which corners to round and which
    // borders to drop.
    restyle();
}

void SegmentSelector::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    const auto type = event->type();
    if ((type == QEvent::PaletteChange || type == QEvent::FontChange) && appearanceKey() != m_appearance)
        restyle();
}

void SegmentSelector::restyle()
{
    // Recorded first, so a change event that reaches the selector during the restyling finds its
    // key up to date and doesn't start it again.
    m_appearance = appearanceKey();
    const ColorScheme& s = AppTheme::current().scheme;
    const int last = int(m_buttons.size()) - 1;
    const int icon = iconSize(18);
    const bool column = stacked();
    for (int i = 0; i <= last; ++i) {
        // Rounded outer corners: left and right ends of a row, top and bottom of a stack.
        const bool first = i == 0;
        const bool end = i == last;
        const QString r = QStringLiteral("20px");
        const QString o = QStringLiteral("0px");
        const QString topLeft = first ? r : o;
        const QString bottomRight = end ? r : o;
        // In a row the first segment gets both left corners and the last both right ones. In a
        // stack the first gets both top corners and the last both bottom ones. A single segment is
        // first and last at once, so all four are rounded.
        const QString topRight = column ? topLeft : bottomRight;
        const QString bottomLeft = column ? bottomRight : topLeft;
        // Drops the edge shared with the previous segment, so the joint is one line instead of
        // two. In the sheet it has to come after the border shorthand, which would otherwise set
        // that edge again.
        const QString joint = first    ? QString()
                              : column ? QStringLiteral(" border-top: none;")
                                       : QStringLiteral(" border-left: none;");
        m_buttons[i]->setStyleSheet(
            QStringLiteral("QToolButton { background: transparent; color: %1; border: 1px solid %2;%3"
                           " border-top-left-radius: %4; border-top-right-radius: %5;"
                           " border-bottom-left-radius: %6; border-bottom-right-radius: %7;"
                           " padding: 8px 12px; min-height: 22px; }"
                           "QToolButton:checked { background: %8; color: %9; }"
                           "QToolButton:hover:!checked { background: %10; }")
                .arg(s.onSurface.name(), s.outline.name(), joint, topLeft, topRight, bottomLeft, bottomRight,
                     s.primaryContainer.name(), s.onPrimaryContainer.name(),
                     QStringLiteral("rgba(%1, %2, %3, 20)")
                         .arg(s.onSurface.red())
                         .arg(s.onSurface.green())
                         .arg(s.onSurface.blue())));
        // The cast holds because the constructor puts nothing but SegmentButtons into m_buttons.
        auto* segment = static_cast<SegmentButton*>(m_buttons[i]);
        segment->textColour = s.onSurface;
        segment->checkedTextColour = s.onPrimaryContainer;
        if (!m_icons[i].isEmpty()) {
            // The colour is baked into the pixmaps, so they are rebuilt here whenever the theme or
            // the text scale changes. The Off and On states match the ones paintEvent asks for by
            // isChecked().
            QIcon glyph;
            glyph.addPixmap(MaterialIcons::pixmap(m_icons[i], icon, s.onSurface, devicePixelRatioF()), QIcon::Normal,
                            QIcon::Off);
            glyph.addPixmap(MaterialIcons::pixmap(m_icons[i], icon, s.onPrimaryContainer, devicePixelRatioF()),
                            QIcon::Normal, QIcon::On);
            m_buttons[i]->setIcon(glyph);
            m_buttons[i]->setIconSize(QSize(icon, icon));
        }
    }
}

} // namespace rudo
