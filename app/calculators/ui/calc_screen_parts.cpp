/*
 * Supplies the building blocks shared by calculator screens: the page frame and columns, styled
 * texts, coloured boxes, choice boxes and field rows, and the means to rebuild output. Colours and
 * sizes are taken from the current theme mostly when a widget is created, so a screen has to
 * rebuild its output after a change. For that it keeps a key from calcAppearanceKey(), passes its
 * change events to calcAppearanceChanged(), and on true queues its own rebuild with
 * calcRebuildLater(), which typically starts with clearLayout().
 */
#include "calculators/ui/calc_screen_parts.h"

#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/calc_views.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace rudo {
namespace {

// A 20-point glyph drawn as a picture, its name as the accessible name.
QLabel* iconLabel(const QString& name, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    const int px = calcIconSize(20);
    // Drawn for the screen's pixel ratio so that the glyph stays sharp, while the fixed size below
    // is in logical pixels. The colour is part of the picture, so a new theme needs a new label.
    label->setPixmap(MaterialIcons::pixmap(name, px, color, label->devicePixelRatioF()));
    label->setFixedSize(px, px);
    label->setAccessibleName(MaterialIcons::resolve(name));
    return label;
}

} // namespace

// Leaves the layout open below the app bar; the caller adds the body, usually with a stretch so
// that it fills the rest.
QVBoxLayout* calcScreenFrame(QWidget* screen, const QString& title)
{
    auto* root = new QVBoxLayout(screen);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(title, screen));
    return root;
}

// Returns the layout, not the widget that holds it. A caller that wants to hide the whole area
// reaches the holder through parentWidget().
QVBoxLayout* calcOutputArea(QVBoxLayout* column)
{
    auto* output = new QWidget;
    auto* layout = new QVBoxLayout(output);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    column->addWidget(output);
    return layout;
}

QVBoxLayout* calcPageColumn(QWidget* parent, int maxWidth, QScrollArea** areaOut)
{
    // At the left once the window is wider than the column.
    return scrollColumn(parent, maxWidth, {QMargins(16, 16, 16, 16), Qt::AlignTop, false, 12}, areaOut);
}

QLabel* calcText(const QString& text, double size, QFont::Weight weight, const QString& role, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Keeps text with characters such as "<" from being taken for markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    TextScale::setFont(label, size, weight);
    if (!role.isEmpty())
        label->setProperty("textRole", role);
    return label;
}

QLabel* calcNote(const QString& text, const QString& name)
{
    QLabel* label = calcText(text, 12, QFont::Normal, QStringLiteral("muted"));
    label->setObjectName(name);
    return label;
}

void addCalcHeadline(CalcResultCard* card, const QString& caption, const QString& value, const QString& name)
{
    card->addChild(calcText(caption, 14, QFont::Medium));
    QLabel* label = calcText(value, 28, QFont::Bold);
    label->setObjectName(name);
    card->addChild(label);
}

RelatedNotesButton* calcRelatedNotes(const QString& query)
{
    return new RelatedNotesButton(query, QStringLiteral("İlgili notlar"));
}

QFrame* calcDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setProperty("divider", true);
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppTheme::current().scheme.outlineVariant.name()));
    return line;
}

// Icons grow with the text: 24 at a scale of 1.3 is 31.2 and gives 31 pixels.
int calcIconSize(int size) { return int(std::lround(size * TextScale::factor())); }

CalcColorBox::CalcColorBox(const QString& text, const CalcBoxLook& look, QWidget* parent)
    : QFrame(parent), m_look(look), m_text(calcText(text, 14, look.weight))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_text->setStyleSheet(QStringLiteral("color: %1;").arg(look.foreground.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    if (!look.icon.isEmpty()) {
        // A look without an icon colour of its own draws the icon in the text colour.
        const QColor iconColor = look.iconColor.isValid() ? look.iconColor : look.foreground;
        row->addWidget(iconLabel(look.icon, iconColor, this), 0, Qt::AlignTop);
    }
    m_text->setParent(this);
    row->addWidget(m_text, 1);
}

QString CalcColorBox::text() const { return m_text->text(); }

void CalcColorBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool bordered = m_look.border.isValid();
    // A pen one pixel wide is centred on its path. Moving the path in by half a pixel keeps the
    // whole line inside the widget; on the bare edge its outer half would be cut off.
    const double inset = bordered ? 0.5 : 0;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 10, 10);
    p.fillPath(path, m_look.background);
    if (bordered) {
        p.setPen(QPen(m_look.border, 1));
        p.drawPath(path);
    }
}

void CalcChoiceBox::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so the arrow lies on top. styleCalcChoice() turns the style's
    // own arrow off; without that, two would show. In a box of 200 × 48 at normal text size the
    // arrow starts at x = 168, y = 12.
    QComboBox::paintEvent(event);
    const int size = calcIconSize(24);
    const QPixmap arrow = MaterialIcons::pixmap(QStringLiteral("arrow_drop_down"), size,
                                                AppTheme::current().scheme.onSurfaceVariant, devicePixelRatioF());
    QPainter p(this);
    p.drawPixmap(QRect(width() - size - 8, (height() - size) / 2, size, size), arrow);
}

void styleCalcChoice(QComboBox* box)
{
    const ColorScheme& s = AppTheme::current().scheme;
    // On focus the border grows from 1 to 2 pixels and the padding shrinks by 1, so the sum stays
    // at 12 vertically and 13 horizontally and the text does not jump. The colours are fixed in
    // the string, so a theme change needs another call.
    box->setStyleSheet(
        QStringLiteral("QComboBox { background: transparent; color: %1; border: 1px solid %2; border-radius: 12px;"
                       " padding: 11px 12px; }"
                       "QComboBox:focus { border: 2px solid %3; padding: 10px 11px; }"
                       "QComboBox::drop-down { border: none; width: 36px; }"
                       "QComboBox::down-arrow { image: none; }")
            .arg(s.onSurface.name(), s.outline.name(), s.primary.name()));
}

QWidget* calcIconRow(const QString& icon, const QColor& iconColor, QLabel* text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(iconLabel(icon, iconColor, row), 0, Qt::AlignTop);
    // The row takes over the caller's label and deletes it along with itself.
    text->setParent(row);
    layout->addWidget(text, 1);
    return row;
}

CalcFieldRow::CalcFieldRow(const QList<QWidget*>& fields, int stackBelow, QWidget* parent)
    : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this)), m_stackBelow(stackBelow)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);
    for (QWidget* field : fields)
        m_layout->addWidget(field, 1, Qt::AlignTop);
    // The width comes from the column; the fields never force it wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

bool CalcFieldRow::stacked() const { return m_layout->direction() == QBoxLayout::TopToBottom; }

void CalcFieldRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // With a limit of 480, a width of 479 stacks the fields and 480 sets them side by side.
    // Because the row ignores its fields' preferred width, turning them does not feed back into
    // the width tested here.
    const auto direction = width() < m_stackBelow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (m_layout->direction() != direction)
        m_layout->setDirection(direction);
}

// Empties the layout but keeps it usable. Widgets are deleted at once, so this must not run from a
// signal of a widget inside the layout. Nested layouts are emptied first and then deleted as
// items; spacers are simply deleted.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            delete w;
        else if (QLayout* inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

void dropFocusWithin(QWidget* root)
{
    QWidget* focused = QApplication::focusWidget();
    // isAncestorOf() does not count the widget itself, hence the separate comparison with root.
    // Focus elsewhere is left alone.
    if (focused && (focused == root || root->isAncestorOf(focused)))
        focused->clearFocus();
}

QString calcAppearanceKey()
{
    const AppTheme& theme = AppTheme::current();
    // Two colours and the text scale stand for the whole appearance; a change that touches none of
    // them causes no rebuild.
    return theme.scheme.primary.name() + theme.scheme.surface.name() + QString::number(TextScale::factor());
}

bool calcAppearanceChanged(const QEvent* event, QString& appearance)
{
    const auto type = event->type();
    if (type != QEvent::PaletteChange && type != QEvent::FontChange)
        return false;
    const QString key = calcAppearanceKey();
    if (key == appearance)
        return false;
    // Stored before returning, so the several palette and font events of one change report true
    // only once.
    appearance = key;
    return true;
}

void calcRebuildLater(QObject* screen, std::function<void()> rebuild)
{
    // Runs after the current event has been handled, when widgets can be deleted without harm. Qt
    // drops the call if the screen is destroyed first, so the function may capture the screen.
    QMetaObject::invokeMethod(screen, std::move(rebuild), Qt::QueuedConnection);
}

QColor calcTertiaryContainer()
{
    // The light background returns below as the dark theme's text colour; change the pairs
    // together to keep the contrast.
    return AppTheme::current().isDark() ? QColor(0x63, 0x3B, 0x48) : QColor(0xFF, 0xD8, 0xE4);
}

QColor calcOnTertiaryContainer()
{
    return AppTheme::current().isDark() ? QColor(0xFF, 0xD8, 0xE4) : QColor(0x31, 0x11, 0x1D);
}

} // namespace rudo
