#include "calculators/ui/calc_screen_parts.h"

#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"

#include <QApplication>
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
    label->setPixmap(MaterialIcons::pixmap(name, px, color, label->devicePixelRatioF()));
    label->setFixedSize(px, px);
    label->setAccessibleName(MaterialIcons::resolve(name));
    return label;
}

} // namespace

QVBoxLayout* calcPageColumn(QWidget* parent, int maxWidth, QScrollArea** areaOut)
{
    // At the left once the window is wider than the column.
    return scrollColumn(parent, maxWidth, {QMargins(16, 16, 16, 16), Qt::AlignTop, false, 12}, areaOut);
}

QLabel* calcText(const QString& text, double size, QFont::Weight weight, const QString& role, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    TextScale::setFont(label, size, weight);
    if (!role.isEmpty())
        label->setProperty("textRole", role);
    return label;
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
    const double inset = bordered ? 0.5 : 0;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 10, 10);
    p.fillPath(path, m_look.background);
    if (bordered) {
        p.setPen(QPen(m_look.border, 1));
        p.drawPath(path);
    }
}

QWidget* calcIconRow(const QString& icon, const QColor& iconColor, QLabel* text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(iconLabel(icon, iconColor, row), 0, Qt::AlignTop);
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
    const auto direction = width() < m_stackBelow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (m_layout->direction() != direction)
        m_layout->setDirection(direction);
}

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
    if (focused && (focused == root || root->isAncestorOf(focused)))
        focused->clearFocus();
}

QString calcAppearanceKey()
{
    const AppTheme& theme = AppTheme::current();
    return theme.scheme.primary.name() + theme.scheme.surface.name() + QString::number(TextScale::factor());
}

QColor calcTertiaryContainer()
{
    return AppTheme::current().isDark() ? QColor(0x63, 0x3B, 0x48) : QColor(0xFF, 0xD8, 0xE4);
}

QColor calcOnTertiaryContainer()
{
    return AppTheme::current().isDark() ? QColor(0xFF, 0xD8, 0xE4) : QColor(0x31, 0x11, 0x1D);
}

} // namespace rudo
